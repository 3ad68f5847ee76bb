// Test dialogs holding the setting controls, each its own recording owner:
// refreshes and place restores go into the driver's record beside the writes.
// Their class names are those the controls look for ("CMainDlg", "CAreaDialog").
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "AutoSize.h"
#include "CoverOpen.h"
#include "Deskew.h"
#include "MainScannerFlatbed.h"
#include "Mode.h"
#include "PageSize.h"
#include "Resolution.h"
#include "ScanningOption.h"
#include "ScanningSide.h"
#include "ToneSliders.h"
#include "Unit.h"
#include "mfc/Dialog.h"

#include "ScriptedDriver.h"
#include "TestTemplate.h"

namespace orvtest {

class RecordingOwner : public orv::ui::ISettingOwner {
public:
    RecordingOwner(ScriptedDriver& driver, orv::ui::COrvUICtrl* ui) : m_driver(&driver), m_ui(ui) {}
    // Another driver and UI object from now on (a table row's own).
    void Bind(ScriptedDriver& driver, orv::ui::COrvUICtrl* ui);

    orv::ui::COrvUICtrl* GetUIObject() override { return m_ui; }
    void Refresh(mfc::CWnd* cause) override { Note(cause ? "refresh " + std::to_string(cause->GetDlgCtrlID()) : "refresh"); }
    void RestorePlaceSettings() override { Note("restore places"); }
    int SendTag(WORD msg, LONG p1, LONG p2) override { return m_driver->DrvSend(msg, p1, p2); }

    // The driver's writes with the owner's notes among them, in order.
    std::vector<std::string> Sequence() const;
    void ClearRecord();

private:
    void Note(const std::string& line) { m_notes.emplace_back(m_driver->Record().size(), line); }

    ScriptedDriver* m_driver;
    orv::ui::COrvUICtrl* m_ui;
    std::vector<std::pair<size_t, std::string>> m_notes;  // {record lines before it, note}
};

// How often the driver's record holds `line`.
int Sent(const ScriptedDriver& driver, const std::string& line);
// A choice list of `count` values, when only its size matters.
void OfferCount(ScriptedDriver& driver, WORD tag, int count);
// Marks every text the controls translate ("T:Simplex"), so that a test sees
// which item texts went through the translation.
void MarkTranslations(ScriptedDriver& driver);

// The main dialog's setting controls.
class CMainDlg : public mfc::CDialog, public RecordingOwner {
    DECLARE_DYNAMIC(CMainDlg)
public:
    CMainDlg(ScriptedDriver& driver, orv::ui::COrvUICtrl* ui) : RecordingOwner(driver, ui) {}
    bool Open();

    orv::ui::CMainScannerFlatbed m_source;
    orv::ui::CMode m_mode;
    orv::ui::CPageSize m_pageSize;
    orv::ui::CScanningSide m_side;
    orv::ui::CResolution m_resolution;
    orv::ui::CScanningOption m_option;
    orv::ui::CBrightness m_brightness;
    orv::ui::CContrast m_contrast;
    orv::ui::CDeskew m_deskew;
    orv::ui::CCoverOpen m_coverOpen;

protected:
    void DoDataExchange(mfc::CDataExchange* exchange) override;

private:
    TestTemplate m_template{"Main controls"};
};

// The area dialog's unit and page size lists.
class CAreaDialog : public mfc::CDialog, public RecordingOwner {
    DECLARE_DYNAMIC(CAreaDialog)
public:
    CAreaDialog(ScriptedDriver& driver, orv::ui::COrvUICtrl* ui) : RecordingOwner(driver, ui) {}
    bool Open();

    orv::ui::CUnit m_unit;
    orv::ui::CPageSize m_pageSize;

protected:
    void DoDataExchange(mfc::CDataExchange* exchange) override;

private:
    TestTemplate m_template{"Area controls"};
};

// The More dialog's boxes, with the text and the button that follow the box.
class CMoreDialog : public mfc::CDialog, public RecordingOwner {
    DECLARE_DYNAMIC(CMoreDialog)
public:
    CMoreDialog(ScriptedDriver& driver, orv::ui::COrvUICtrl* ui) : RecordingOwner(driver, ui) {}
    bool Open();

    orv::ui::CAutoSize m_autoSize;
    orv::ui::CCoverOpen2 m_coverOpen;

protected:
    void DoDataExchange(mfc::CDataExchange* exchange) override;

private:
    TestTemplate m_template{"More controls"};
};

// What a test reads of a dialog item.
std::vector<std::string> Items(HWND dialog, int id);
std::string Selected(HWND dialog, int id);
bool Enabled(HWND dialog, int id);
bool Visible(HWND dialog, int id);
bool Checked(HWND dialog, int id);
std::string Text(HWND dialog, int id);
// The user's changes, as the controls hear them.
bool Choose(HWND dialog, int id, const std::string& text);
void Click(HWND dialog, int id);
void Slide(HWND dialog, int id, int position);

}  // namespace orvtest
