/*
 * Builds three dialogs from templates, so that the setting controls run in real windows against a
 * scripted driver. Each Open lays out the items and creates the dialog; DoDataExchange ties the
 * control members to them by id, so an id exchanged there must also be in the template. A change
 * made through Choose, Click or Slide reaches the control, which writes to the driver and may
 * notify its owner. Sequence then gives those writes and notes in one order.
 */
#include "ControlDialogs.h"

#include <commctrl.h>

#include "DialogDriver.h"

#include <vector>

namespace orvtest {

using mfc::CDialog;
IMPLEMENT_DYNAMIC(CMainDlg, CDialog)
IMPLEMENT_DYNAMIC(CAreaDialog, CDialog)
IMPLEMENT_DYNAMIC(CMoreDialog, CDialog)

void RecordingOwner::Bind(ScriptedDriver& driver, orv::ui::COrvUICtrl* ui) {
    m_driver = &driver;
    m_ui = ui;
    // The notes hold positions in the former driver's record and would mean nothing in the new
    // one.
    m_notes.clear();
}

// Merges by position: a note stored with 2 comes after record[0] and record[1] and before
// record[2]. Positions count the reads too, so the record must not be filtered before the merge.
std::vector<std::string> RecordingOwner::Sequence() const {
    const std::vector<std::string> record = m_driver->Record();
    std::vector<std::string> sequence;
    auto note = m_notes.begin();
    // The extra round at i == size brings out the notes made after the last line, such as the
    // refresh that ends a change.
    for (size_t i = 0; i <= record.size(); ++i) {
        for (; note != m_notes.end() && note->first == i; ++note) sequence.push_back(note->second);
        if (i == record.size()) break;
        // The writes: what the controls change, not what they read.
        if (record[i].rfind("SET_", 0) == 0) sequence.push_back(record[i]);
    }
    return sequence;
}

void RecordingOwner::ClearRecord() {
    m_driver->ClearRecord();
    m_notes.clear();
}

int Sent(const ScriptedDriver& driver, const std::string& line) {
    int count = 0;
    for (const std::string& sent : driver.Record()) count += sent == line;
    return count;
}

// The values are all 0, so a control that looks at the values needs SetChoices instead.
void OfferCount(ScriptedDriver& driver, WORD tag, int count) {
    driver.SetChoices(tag, std::vector<LONG>(static_cast<size_t>(count), 0));
}

void MarkTranslations(ScriptedDriver& driver) {
    static const char* const kTexts[] = {
        "Auto", "Main Scanner", "Flatbed", "Match original size~COMMONDRIVER", "Detect automatically~COMMONDRIVER",
        "Black and White", "Error Diffusion", "Advanced Text Enhancement", "Advanced Text Enhancement II",
        "256-level Gray", "24-bit Color", "None", "Simplex", "Duplex", "Skip blank page", "Folio",
        "Standard image", "Scan Ahead", "Scan Single Page", "Pixels", "Inches", "Centimeters",
    };
    for (const char* text : kTexts) {
        const std::string shown = text;
        // The key keeps its "~COMMONDRIVER" suffix, but the marked text stops before the tilde;
        // without a tilde, substr takes the whole text.
        driver.SetTranslation(text, "T:" + shown.substr(0, shown.find('~')));
    }
}

bool CMainDlg::Open() {
    m_template.ComboBox(5005, 10, 10).ComboBox(5006, 10, 30).ComboBox(5007, 10, 50).ComboBox(5008, 10, 70);
    m_template.ComboBox(5009, 10, 90).ComboBox(5034, 10, 110);
    m_template.Slider(5010, 150, 10).Label(5032, 280, 10, "0").Slider(5011, 150, 30).Label(5031, 280, 30, "0");
    m_template.CheckBox(5012, 150, 60, "Deskew").CheckBox(5026, 150, 80, "Ambient light");
    return CreateIndirect(m_template.get(), nullptr) != FALSE;
}

void CMainDlg::DoDataExchange(mfc::CDataExchange* exchange) {
    mfc::CDialog::DoDataExchange(exchange);
    mfc::DDX_Control(exchange, 5005, m_source);
    mfc::DDX_Control(exchange, 5006, m_mode);
    mfc::DDX_Control(exchange, 5007, m_pageSize);
    mfc::DDX_Control(exchange, 5008, m_side);
    mfc::DDX_Control(exchange, 5009, m_resolution);
    mfc::DDX_Control(exchange, 5034, m_option);
    mfc::DDX_Control(exchange, 5010, m_brightness);
    mfc::DDX_Control(exchange, 5011, m_contrast);
    mfc::DDX_Control(exchange, 5012, m_deskew);
    mfc::DDX_Control(exchange, 5026, m_coverOpen);
}

bool CAreaDialog::Open() {
    m_template.ComboBox(5043, 10, 10).ComboBox(5007, 10, 30);
    return CreateIndirect(m_template.get(), nullptr) != FALSE;
}

void CAreaDialog::DoDataExchange(mfc::CDataExchange* exchange) {
    mfc::CDialog::DoDataExchange(exchange);
    mfc::DDX_Control(exchange, 5043, m_unit);
    mfc::DDX_Control(exchange, 5007, m_pageSize);
}

bool CMoreDialog::Open() {
    m_template.CheckBox(5026, 10, 10, "Ambient light").CheckBox(5027, 10, 30, "Detect size");
    m_template.Label(5035, 10, 50, "Note").Button(5036, 10, 70, "Settings");
    return CreateIndirect(m_template.get(), nullptr) != FALSE;
}

void CMoreDialog::DoDataExchange(mfc::CDataExchange* exchange) {
    mfc::CDialog::DoDataExchange(exchange);
    mfc::DDX_Control(exchange, 5026, m_coverOpen);
    mfc::DDX_Control(exchange, 5027, m_autoSize);
}

std::vector<std::string> Items(HWND dialog, int id) { return DialogDriver::ListItems(GetDlgItem(dialog, id)); }

std::string Selected(HWND dialog, int id) {
    const int index = static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
    if (index < 0) return {};
    return Items(dialog, id)[static_cast<size_t>(index)];
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
bool Visible(HWND dialog, int id) {
    // Reads the item's own style bit, because IsWindowVisible would also be false while the dialog
    // itself is hidden.
    return (GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
}
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

std::string Text(HWND dialog, int id) {
    char text[256] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

bool Choose(HWND dialog, int id, const std::string& text) { return DialogDriver::Choose(dialog, id, text); }

void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// TBM_SETPOS moves the thumb without telling the parent, so the WM_HSCROLL of a drag is sent by
// hand, with the slider in lParam.
void Slide(HWND dialog, int id, int position) {
    HWND slider = GetDlgItem(dialog, id);
    SendMessageA(slider, TBM_SETPOS, TRUE, position);
    SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, position), reinterpret_cast<LPARAM>(slider));
}

}  // namespace orvtest
