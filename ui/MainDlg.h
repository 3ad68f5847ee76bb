// The main settings dialog: the source, mode, page size, resolution,
// brightness, contrast, scanning side, deskew, ambient light and scanning
// option controls over the driver's tags, inside a transaction that OK
// commits and Cancel rolls back. With separation saving on it keeps page
// size, mode, resolution and area per document place.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "CoverOpen.h"
#include "Deskew.h"
#include "MainScannerFlatbed.h"
#include "Mode.h"
#include "PageSize.h"
#include "Resolution.h"
#include "ScanningOption.h"
#include "ScanningSide.h"
#include "SettingOwner.h"
#include "SettingTransaction.h"
#include "ToneSliders.h"
#include "UserPreference.h"
#include "mfc/Controls.h"
#include "mfc/Dialog.h"
#include "mfc/DialogTemplate.h"
#include "orv/IsisTags.h"

namespace orv::ui {

class COrvUICtrl;

// What the main dialog keeps of one document place.
struct PerPlaceSettings {
    std::string pageSizeName;
    DWORD pageSizeItemData = 0;
    isis::Rational xResolution{0, 1};
    isis::Rational yResolution{0, 1};
    DWORD modeItemData = 0;
    isis::Rational left{0, 1};
    isis::Rational top{0, 1};
    isis::Rational width{0, 1};
    isis::Rational length{0, 1};
};

constexpr UINT kScannerInformationChanged = WM_APP + 1;
constexpr int kPlaceCount = 3;

class CMainDlg : public mfc::CDialog, public ISettingOwner {
    DECLARE_DYNAMIC(CMainDlg)
public:
    explicit CMainDlg(COrvUICtrl* ui);
    ~CMainDlg() override;

    // Runs the dialog modally from the chosen template with the translated
    // font; IDOK, IDCANCEL, or -1 when it could not start.
    INT_PTR RunModal(HWND parent);
    // Creates it modeless; the window, or null (the last error set).
    HWND CreateModeless(HWND parent);

    // ISettingOwner
    COrvUICtrl* GetUIObject() override { return m_ui; }
    void Refresh(mfc::CWnd* cause) override;
    void RestorePlaceSettings() override;
    int SendTag(WORD msg, LONG p1, LONG p2) override;

    void StorePlaceSettings(int place = -1);
    bool IsFlatbedSelectable();
    void EnableAllControls(BOOL enable);
    void ApplyDefaults();

    const PerPlaceSettings& place(int n) const { return m_places[n]; }
    bool runsModally() const { return m_runsModally; }
    // Bit 0x1000 of a modal request's ui_flags (a modeless request carries the
    // core's record address there, not flags).
    bool PreferencesLocked() const;

protected:
    void DoDataExchange(mfc::CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    int OnCreate(LPCREATESTRUCTA createStruct);
    LRESULT OnScannerInformationChanged(WPARAM, LPARAM);
    void OnMore();
    void OnAbout();
    void OnHelpButton();
    void OnArea();
    void OnDefault();
    void OnSave();
    void OnDelete();
    void OnBackup();
    void OnRestore();
    void OnAutoSizeOption();
    DECLARE_MESSAGE_MAP()

private:
    void CaptureDefaultAreas();
    void InitTexts();
    void UpdateDeleteButton();
    void UpdateAreaButton();
    void UpdateAutoSizeOptionButton();
    bool IsArabic() const;
    int CallBack(bool ok);
    void Enable(int id, BOOL enable);
    void Show(int id, int command);

    COrvUICtrl* m_ui;
    CMode m_mode;
    CPageSize m_pageSize;
    CResolution m_resolution;
    CUserPreference m_userPreference;
    CMainScannerFlatbed m_source;
    CDeskew m_deskew;
    CScanningSide m_scanningSide;
    CBrightness m_brightness;
    CContrast m_contrast;
    CCoverOpen m_coverOpen;
    CScanningOption m_scanningOption;
    PerPlaceSettings m_places[kPlaceCount];
    std::unique_ptr<CSettingTransaction> m_transaction;
    mfc::CDialogTemplate m_template;
    bool m_runsModally = false;
};

}  // namespace orv::ui
