// The feature dialogs, written once for both text builds (TCHAR): data
// exchange and validation, edits losing the focus, and a custom-class item
// with its own object. Each writes what reaches it into a log.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "FeatureIds.h"
#include "mfc/afxwin.h"

namespace mfctest {

using FeatureLog = std::vector<std::string>;

// The class of the canvas item, registered with the dialog's instance
// (AfxRegisterClass); a failure throws the resource exception.
constexpr const TCHAR* kCanvasClass = _T("OrvMfcTestCanvas");
void RegisterCanvasClass();

class CExchangeDialog : public mfc::CDialogEx {
public:
    CExchangeDialog() : CDialogEx(IDD_EXCHANGE) {}
    void DoDataExchange(mfc::CDataExchange* dx) override;

    mfc::tstring m_word = _T("brisk");
    int m_edge = 12;
    int m_side = 1;
};

// An edit that handles its own WM_KILLFOCUS, then lets the edit do its part.
class CAreaEdit : public mfc::CEdit {
public:
    FeatureLog* m_log = nullptr;

protected:
    void OnKillFocus(mfc::CWnd* newWindow);
    DECLARE_MESSAGE_MAP()
};

class CFocusDialog : public mfc::CDialog {
public:
    explicit CFocusDialog(FeatureLog& log) : CDialog(IDD_FOCUS), m_log(log) { m_left.m_log = &log; }
    void DoDataExchange(mfc::CDataExchange* dx) override;

    FeatureLog& m_log;
    CAreaEdit m_left;

protected:
    void OnLeftKillFocus();
    void OnTopKillFocus();
    DECLARE_MESSAGE_MAP()
};

// Counts its ends, so a test sees that a handler's exception was deleted.
class CCountedException : public mfc::CResourceException {
public:
    ~CCountedException() override { ++s_deleted; }
    static int s_deleted;
};

class CCanvas : public mfc::CWnd {
public:
    FeatureLog* m_log = nullptr;
    static constexpr COLORREF kFill = RGB(0, 255, 0);

protected:
    void OnPaint();
    void OnLButtonDown(UINT keys, mfc::CPoint point);
    void OnMouseMove(UINT keys, mfc::CPoint point);
    void OnLButtonUp(UINT keys, mfc::CPoint point);
    void OnRButtonDown(UINT keys, mfc::CPoint point);  // throws CCountedException*
    void OnRButtonUp(UINT keys, mfc::CPoint point);    // AfxThrowResourceException
    BOOL OnSetCursor(mfc::CWnd* window, UINT hitTest, UINT message);
    void OnCaptureChanged(mfc::CWnd* newCapture);
    void OnDestroy();
    LRESULT OnWhichCursor(WPARAM, LPARAM);  // WM_APP: logs whether the wait cursor shows
    LRESULT OnFlush(WPARAM event, LPARAM);  // WM_APP + 1: sets the event
    DECLARE_MESSAGE_MAP()
};

class CCanvasDialog : public mfc::CDialog {
public:
    explicit CCanvasDialog(FeatureLog& log) : CDialog(IDD_CANVAS), m_log(log) { m_canvas.m_log = &log; }
    BOOL OnInitDialog() override;
    void DoDataExchange(mfc::CDataExchange* dx) override;

    FeatureLog& m_log;
    CCanvas m_canvas;
};

}  // namespace mfctest
