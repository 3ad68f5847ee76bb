/*
 * Links a setting control to its dialog and to the driver behind it. A control finds its owner
 * through its parent window and the UI object through that owner, and either step may end in null.
 * The list helpers keep each item's value in its item data, so selection goes by value and not by
 * the shown text.
 */
#include "ControlSupport.h"

namespace orv::ui {

LongRead ReadLong(COrvUICtrl* ui, WORD tag) {
    LONG value = 0;
    const int result = ReadTagLong(ui, tag, &value);
    return {result, result == 0 ? value : 0};
}

LongRead ReadCount(COrvUICtrl* ui, WORD tag) {
    int count = 0;
    const int result = ReadChoiceCount(ui, tag, &count);
    return {result, result == 0 ? count : 0};
}

const ORVUISHOWPARAM& ShowRequestOf(COrvUICtrl* ui) {
    static const ORVUISHOWPARAM kNone{};
    return ui ? ui->showBlock() : kNone;
}

bool HasDriver(COrvUICtrl* ui) { return ui && ui->driver(); }

bool HasWindow(const mfc::CWnd& control) {
    return control.m_hWnd != nullptr && IsWindow(control.m_hWnd);
}

ISettingOwner* OwnerOf(mfc::CWnd& control) {
    if (!HasWindow(control)) return nullptr;
    // The cast gives null when the parent is not a setting owner, so callers must test the result.
    return dynamic_cast<ISettingOwner*>(control.GetParent());
}

COrvUICtrl* UIObjectOf(mfc::CWnd& control) {
    ISettingOwner* owner = OwnerOf(control);
    return owner ? owner->GetUIObject() : nullptr;
}

void AddItem(mfc::CComboBox& list, const std::string& text, DWORD value) {
    const int index = list.AddString(text.c_str());
    // AddString answers a negative index on failure, and then there is no item to attach the value
    // to. Its index is used because a sorted list may not append.
    if (index >= 0) list.SetItemData(index, value);
}

std::string ItemText(mfc::CComboBox& list, int index) {
    std::string text;
    list.GetLBText(index, text);
    return text;
}

bool SelectedItem(mfc::CComboBox& list, std::string* text, DWORD* value) {
    const int index = list.GetCurSel();
    // Both outputs are left untouched here.
    if (index < 0) return false;
    *text = ItemText(list, index);
    *value = static_cast<DWORD>(list.GetItemData(index));
    return true;
}

bool SelectFirst(mfc::CComboBox& list, const std::function<bool(DWORD)>& matches) {
    const int count = list.GetCount();
    for (int i = 0; i < count; ++i) {
        if (matches(static_cast<DWORD>(list.GetItemData(i)))) {
            list.SetCurSel(i);
            return true;
        }
    }
    return false;
}

}  // namespace orv::ui
