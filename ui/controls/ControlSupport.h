// What the setting controls share: the class library's controls, the owner
// lookup and the list operations every combo box control repeats.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "mfc/Controls.h"
#include "mfc/Wnd.h"

#include "Functions.h"
#include "SettingOwner.h"
#include "UICtrl.h"
#include "UISettings.h"

namespace orv::ui {

// A read that tells whether it failed (the value is then 0).
struct LongRead {
    int result;
    LONG value;
    bool ok() const { return result == 0; }
};
LongRead ReadLong(COrvUICtrl* ui, WORD tag);
LongRead ReadCount(COrvUICtrl* ui, WORD tag);

// The stored show request of the UI object (options, modal); all zero without one.
const ORVUISHOWPARAM& ShowRequestOf(COrvUICtrl* ui);
bool HasDriver(COrvUICtrl* ui);

// A control whose window does not exist ignores Fill.
bool HasWindow(const mfc::CWnd& control);
// The UI object of the control's owner, or null.
COrvUICtrl* UIObjectOf(mfc::CWnd& control);

// Adds `text` with `value` as its item data.
void AddItem(mfc::CComboBox& list, const std::string& text, DWORD value);
std::string ItemText(mfc::CComboBox& list, int index);
// The selected item's text and data; false when nothing is selected.
bool SelectedItem(mfc::CComboBox& list, std::string* text, DWORD* value);
// Selects the first item whose data `matches`; false (selection kept) when none does.
bool SelectFirst(mfc::CComboBox& list, const std::function<bool(DWORD)>& matches);

}  // namespace orv::ui
