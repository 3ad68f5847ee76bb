// The test dialog: it and each of its controls write what reaches them into
// one log, named after the object, so the tests see which object handled what
// and in which order.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ProbeIds.h"
#include "mfc/afxwin.h"

namespace mfctest {

using Log = std::vector<std::string>;

// The log of the dialog that owns a control (its parent's object).
Log& OwnerLog(const mfc::CWnd& control);

class CProbeCombo : public mfc::CComboBox {
protected:
    void OnSelChange();
    DECLARE_MESSAGE_MAP()
};

class CProbeCheck : public mfc::CButton {
protected:
    void OnClicked();
    DECLARE_MESSAGE_MAP()
};

class CProbeSlider : public mfc::CSliderCtrl {
protected:
    void HScroll(UINT code, UINT position);
    DECLARE_MESSAGE_MAP()
};

class CProbeDialog : public mfc::CDialog {
    DECLARE_DYNAMIC(CProbeDialog)
public:
    explicit CProbeDialog(Log& log, UINT templateId = IDD_PROBE) : CDialog(templateId), m_log(log) {}

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(mfc::CDataExchange* dx) override;
    void PostNcDestroy() override;

    Log& m_log;
    bool m_refuseCreate = false;  // OnCreate answers -1
    bool m_keepOpenOnOK = false;  // a modeless dialog's OK leaves the window
    bool m_rightToLeft = false;   // OnCreate lays the dialog out right to left
    std::string m_name = "first";  // exchanged with IDC_NAME
    std::function<void()> m_onMore;  // runs in the More button's handler

    CProbeCombo m_source;
    CProbeCheck m_deskew;
    CProbeSlider m_brightness;
    CProbeCheck m_absent;  // IDC_ABSENT: the template has no such item

protected:
    int OnCreate(LPCREATESTRUCTA createStruct);
    void OnDestroy();
    void OnMore();
    void OnSourceChangedHere();
    void OnOtherChanged();
    LRESULT OnScannerChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

}  // namespace mfctest
