// User preferences: named snapshots of all settings, one section each of
// userpreference.dat in the user's application data folder. The core writes
// and reads a section's keys (PIX_TAG_SAVE_FILE / PIX_TAG_RESTORE_FILE); the
// list here only names, deletes and copies them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "mfc/Controls.h"

namespace orv::ui {

class COrvUICtrl;

// CheckName's answers.
constexpr int kNameValid = 0;
constexpr int kNameInvalid = 1;
constexpr int kNameExists = 2;
// Save's answer when there is no store (no usable "AppData"): nothing saved.
constexpr int kNoStore = 3;
// Save's answer when the core could not write the preference.
constexpr int kNotSaved = 4;

// The main dialog's list (5000): the empty entry, then the store's sections
// in file order.
class CUserPreference : public mfc::CComboBox {
public:
    void Fill();
    int CheckName(const std::string& name) const;
    // Check set and CheckName not 0: that value, nothing done. Without a
    // store kNoStore, nothing done. Otherwise the core writes the section:
    // kNotSaved, the list as it was, when it could not; else the list is
    // filled again with the saved name selected, and 0.
    int Save(const std::string& name, bool check);
    // Deletes the selected entry's section; false without a selection.
    bool DeleteCurrent();
    std::string SelectedText() const;
    // Selects the entry equal (ignoring case) to `name`; false when none is.
    bool SelectName(const std::string& name);

protected:
    void OnSelChange();
    DECLARE_MESSAGE_MAP()

private:
    COrvUICtrl* UIObject();
    std::string StorePath();
};

// The section names of the store at `path`, in file order.
std::vector<std::string> ReadPreferenceSections(const std::string& path);

// The box "Can't write to file." over `dialog`, and its log line.
void CannotWrite(mfc::CWnd* dialog, COrvUICtrl* ui);

// The Back Up and Restore buttons of the main dialog.
void BackupPreferences(mfc::CWnd* dialog, COrvUICtrl* ui);
enum class RestoreOutcome { Stopped, CopyFailed, Replaced };
// Replaced: the store is the chosen backup without its INFO section (the
// list wants filling again).
RestoreOutcome RestorePreferences(mfc::CWnd* dialog, COrvUICtrl* ui);

// The section the backup copy carries and the store never keeps.
constexpr const char* kInfoSection = "\\\\INFO";

}  // namespace orv::ui
