/*
 * Keeps named sets of settings in one profile file, a section for each name, and offers them in a
 * combo box. The core writes and reads the sections through tag messages; this code supplies name
 * and path, then rebuilds the list from the file. Selecting an entry restores it at once and
 * refreshes the owner dialog. Backup copies the whole file and adds a section naming the driver,
 * which Restore checks before it replaces the store and then removes from it. An empty store path
 * stops each of these operations.
 */
#include "UserPreference.h"

#include <mbstring.h>

#include <cstring>
#include <memory>
#include <new>

#include "Functions.h"
#include "InfoLog.h"
#include "MainDlg.h"
#include "PreferenceRules.h"
#include "SettingOwner.h"
#include "UICtrl.h"
#include "UISettings.h"
#include "mfc/FileDialog.h"
#include "orv/IsisMessages.h"

namespace orv::ui {

using namespace orv::isis;

namespace {

constexpr const char* kUnit = "UserPreference";
constexpr int kDriverStringBytes = 128;
constexpr DWORD kDriverNameChars = 128;
constexpr const char* kRestoreRefused = "The '%s' setting cannot be restored. The current settings are kept.";

// Only the address travels in the message, so the string must outlive the DrvSend call; pass a
// named string, not a temporary that ends earlier.
LONG TextArg(const std::string& text) { return static_cast<LONG>(reinterpret_cast<INT_PTR>(text.c_str())); }

std::string DriverName(COrvUICtrl* ui) {
    IOrvCommonInformation* information = ui ? ui->information() : nullptr;
    const char* name = information ? information->GetInformationString(ORV_INFO_NAME_WITH_FLATBED) : nullptr;
    return name ? name : "";
}

// PIX_DRV_GET_STRING into its 128-byte buffer; the text ends within it.
std::string DriverString(COrvUICtrl* ui, LONG number) {
    char buffer[kDriverStringBytes] = {};
    const int rc = DrvSend(ui ? ui->driver() : nullptr, PIX_DRV_GET_STRING, number,
                           static_cast<LONG>(reinterpret_cast<INT_PTR>(buffer)));
    // A refusal is only logged; the zeroed buffer then normally yields an empty text, and the
    // backup goes on.
    if (rc != 0) LogError("error %d %s %d", rc, kUnit, __LINE__);
    return std::string(buffer, strnlen(buffer, sizeof(buffer)));
}

// Pairs of a shown text and a pattern with | between them, closed by ||, the form the class
// library's file dialog takes.
std::string FileFilter(COrvUICtrl* ui) {
    return TranslateUIText(ui, "User Preference file (*.dat)") + " | *.dat | " +
           TranslateUIText(ui, "All Files (*.*)") + " | *.*||";
}

// Translates the caption but not the text, so callers pass text already translated, with names
// already put in.
int Box(mfc::CWnd* dialog, COrvUICtrl* ui, const std::string& text, const char* caption, UINT type) {
    return ::MessageBoxA(dialog ? dialog->GetSafeHwnd() : nullptr, text.c_str(), TranslateUIText(ui, caption).c_str(),
                         type);
}

}  // namespace

void CannotWrite(mfc::CWnd* dialog, COrvUICtrl* ui) {
    Box(dialog, ui, TranslateUIText(ui, "Can't write to file."), "Error", MB_ICONERROR);
    LogError("Can't write to file");
}

BEGIN_MESSAGE_MAP(CUserPreference, mfc::CComboBox)
    ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()

std::vector<std::string> ReadPreferenceSections(const std::string& path) {
    // The buffer is sized from the two ini limits rather than from the file, so raising the number
    // of preferences also needs the higher limit there.
    const uint32_t bytes = SectionBufferBytes(GetMaxUserPreferenceStrings(), GetMaxUserPreferences());
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[bytes]());
    if (!buffer || path.empty()) return {};
    const DWORD got = GetPrivateProfileSectionNamesA(buffer.get(), bytes, path.c_str());
    // The returned count leaves out the null that closes the list, so one is added: the names "a"
    // and "bc" give 5, and 6 bytes are split.
    return SplitSectionNames(buffer.get(), got < bytes ? got + 1 : bytes);
}

// Null while the combo box has no owner; the callers then work without a driver and with an empty
// driver name.
COrvUICtrl* CUserPreference::UIObject() {
    ISettingOwner* owner = OwnerOf(*this);
    return owner ? owner->GetUIObject() : nullptr;
}

std::string CUserPreference::StorePath() { return GetUserPreferencePath(UIObject()); }

void CUserPreference::Fill() {
    if (m_hWnd == nullptr) return;
    ResetContent();
    auto* main = dynamic_cast<CMainDlg*>(OwnerOf(*this));
    // With preferences locked the list stays empty and disabled, and nothing in Fill enables it
    // again.
    if (main && main->PreferencesLocked()) {
        EnableWindow(FALSE);
        return;
    }
    // The blank first entry lets the box show that no preference is chosen.
    AddString("");
    for (const std::string& name : ReadPreferenceSections(StorePath())) AddString(name.c_str());
}

// Compares with the entries as last filled, not with the file. Case is ignored, so "Photo" counts
// as existing beside "photo"; the multibyte comparison keeps the two bytes of one character
// together.
int CUserPreference::CheckName(const std::string& name) const {
    if (IsInvalidPreferenceName(name)) return kNameInvalid;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        std::string entry;
        GetLBText(i, entry);
        if (_mbsicmp(reinterpret_cast<const unsigned char*>(entry.c_str()),
                     reinterpret_cast<const unsigned char*>(name.c_str())) == 0)
            return kNameExists;
    }
    return kNameValid;
}

bool CUserPreference::SelectName(const std::string& name) {
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        std::string entry;
        GetLBText(i, entry);
        if (_mbsicmp(reinterpret_cast<const unsigned char*>(entry.c_str()),
                     reinterpret_cast<const unsigned char*>(name.c_str())) == 0) {
            // Selecting by message sends no CBN_SELCHANGE, so this does not restore the
            // preference.
            SetCurSel(i);
            return true;
        }
    }
    return false;
}

int CUserPreference::Save(const std::string& name, bool check) {
    // Without the check a name already in the list goes straight to the core, which is how a
    // caller saves over an existing preference.
    if (check) {
        const int rc = CheckName(name);
        if (rc != kNameValid) return rc;
    }
    const std::string path = StorePath();
    // Without a store path the profile functions would write into win.ini.
    if (path.empty()) {
        LogError("no user preference store %s %d", kUnit, __LINE__);
        return kNoStore;
    }
    COrvUICtrl* ui = UIObject();
    if (const int rc = DrvSend(ui ? ui->driver() : nullptr, PIX_TAG_SAVE_FILE, TextArg(name), TextArg(path)); rc != 0) {
        LogError("[UI]user preference %s not saved (%d)", name.c_str(), rc);
        return kNotSaved;
    }
    // Rebuilding the list drops the selection, so the name has to be selected afterwards.
    Fill();
    // The saved name, not the first entry it begins: "ab" must not select "abc".
    SelectName(name);
    return 0;
}

std::string CUserPreference::SelectedText() const {
    const int selected = GetCurSel();
    std::string text;
    if (selected >= 0) GetLBText(selected, text);
    return text;
}

bool CUserPreference::DeleteCurrent() {
    const int selected = GetCurSel();
    // No selection is reported as -1, and there is then nothing to delete.
    if (selected < 0) return false;
    std::string text;
    GetLBText(selected, text);
    // Exactly the selected entry: the first one it begins could be another.
    DeleteString(static_cast<UINT>(selected));
    const std::string path = StorePath();
    // A null key removes the whole section with all its values, not a single entry.
    if (!path.empty()) WritePrivateProfileStringA(text.c_str(), nullptr, nullptr, path.c_str());
    Fill();
    return true;
}

void CUserPreference::OnSelChange() {
    // Index and text are both taken before the refresh below, which may change the list.
    const int selected = GetCurSel();
    const std::string text = SelectedText();
    LogInfo("[UI]user preference:%s", text.c_str());
    const std::string path = StorePath();
    COrvUICtrl* ui = UIObject();
    if (path.empty()) {
        // No store to read the entry from: the settings stay as they are, and the user hears why.
        LogError("no user preference store %s %d", kUnit, __LINE__);
        Box(GetParent(), ui, TranslateUIText(ui, "Can't open file."), "Error", MB_ICONERROR);
    } else if (const int rc = DrvSend(ui ? ui->driver() : nullptr, PIX_TAG_RESTORE_FILE, TextArg(text), TextArg(path));
               rc != 0) {
        // The core takes a section whole or not at all: the settings stay as
        // they were, so the list no longer names them, and the user hears why.
        LogError("[UI]user preference %s refused (%d)", text.c_str(), rc);
        Box(GetParent(), ui, WithName(TranslateUIText(ui, kRestoreRefused), text), "Error", MB_ICONERROR);
        if (ISettingOwner* owner = OwnerOf(*this)) owner->Refresh(nullptr);
        return;
    }
    if (ISettingOwner* owner = OwnerOf(*this)) owner->Refresh(this);
    // Selects the chosen entry again, whatever the refresh did to the selection.
    SetCurSel(selected);
}

void BackupPreferences(mfc::CWnd* dialog, COrvUICtrl* ui) {
    LogInfo("[UI]Backup button");
    const std::string filter = FileFilter(ui);
    // FALSE makes it a save dialog. It asks before an existing file is chosen, and CopyFileA
    // below, also given FALSE, then replaces the target without failing.
    mfc::CFileDialog chooser(FALSE, nullptr, "*.dat", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), dialog,
                             0, FALSE);
    if (chooser.DoModal() != IDOK) {
        LogTrace("[UI]Backup button end(cancel)");
        return;
    }
    std::string target;
    const std::string store = GetUserPreferencePath(ui);
    // The order counts: BackupCopyPath sets the target that CopyFileA uses, and a failure at any
    // step ends in the same message.
    if (store.empty() || !BackupCopyPath(chooser.GetPathName(), &target) ||
        !CopyFileA(store.c_str(), target.c_str(), FALSE)) {
        CannotWrite(dialog, ui);
    } else {
        // Written after the copy, which replaces the whole target and would wipe out an info
        // section put there earlier.
        const std::string version = DriverString(ui, kStringVersion);
        WritePrivateProfileStringA(kInfoSection, "strDriverName", DriverName(ui).c_str(), target.c_str());
        WritePrivateProfileStringA(kInfoSection, "strDriverVersion",
                                   DriverVersionFrom(version.c_str(), version.size() + 1).c_str(), target.c_str());
        WritePrivateProfileStringA(kInfoSection, "strDriverCopyright",
                                   DriverString(ui, kStringCopyright).c_str(), target.c_str());
    }
    LogTrace("[UI]Backup button end");
}

// Stopped means that the store was not touched: the question and both checks come before the copy.
// Replaced means that the store now holds the backup's preferences; this function neither refills
// a list nor applies a setting, so that is left to the caller.
RestoreOutcome RestorePreferences(mfc::CWnd* dialog, COrvUICtrl* ui) {
    LogInfo("[UI]Restore button");
    const std::string filter = FileFilter(ui);
    mfc::CFileDialog chooser(TRUE, nullptr, "*.dat", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter.c_str(), dialog, 0,
                             FALSE);
    if (chooser.DoModal() != IDOK) return RestoreOutcome::Stopped;
    const std::string source = chooser.GetPathName();
    // No is the default button, so pressing Enter by habit does not replace the store.
    if (Box(dialog, ui, TranslateUIText(ui, "All current settings will be lost if you restore. Continue?"), "Restore",
            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        LogInfo("[UI]Restore button end(cancel)");
        return RestoreOutcome::Stopped;
    }
    char name[kDriverNameChars] = {};
    GetPrivateProfileStringA(kInfoSection, "strDriverName", "", name, kDriverNameChars, source.c_str());
    // The default is an empty text, so a file that cannot be read and one without the driver's
    // name both end here.
    if (name[0] == '\0') {
        Box(dialog, ui, TranslateUIText(ui, "Can't open file."), "Error", MB_ICONERROR);
        return RestoreOutcome::Stopped;
    }
    const std::string running = DriverName(ui);
    // An exact comparison, case included. Without an information interface the running name is
    // empty and no file passes, since an empty name was refused above.
    if (running != name) {
        Box(dialog, ui, WithName(TranslateUIText(ui, "This is not settings file of %s."), running), "Error",
            MB_ICONERROR);
        return RestoreOutcome::Stopped;
    }
    const std::string store = GetUserPreferencePath(ui);
    if (store.empty() || !CopyFileA(source.c_str(), store.c_str(), FALSE)) {
        CannotWrite(dialog, ui);
        return RestoreOutcome::CopyFailed;
    }
    // The info section describes a backup; in the store each section stands for a preference, so
    // it is removed whole.
    WritePrivateProfileStringA(kInfoSection, nullptr, nullptr, store.c_str());
    return RestoreOutcome::Replaced;
}

}  // namespace orv::ui
