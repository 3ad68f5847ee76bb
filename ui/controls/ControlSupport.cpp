#include "ControlSupport.h"

#include <vector>

namespace orv::ui {

bool HasWindow(const mfc::CWnd& control) {
    return control.m_hWnd != nullptr && IsWindow(control.m_hWnd);
}

ISettingOwner* OwnerOf(mfc::CWnd& control) {
    if (!HasWindow(control)) return nullptr;
    return dynamic_cast<ISettingOwner*>(control.GetParent());
}

COrvUICtrl* UIObjectOf(mfc::CWnd& control) {
    ISettingOwner* owner = OwnerOf(control);
    return owner ? owner->GetUIObject() : nullptr;
}

void AddItem(mfc::CComboBox& list, const std::string& text, DWORD value) {
    const int index = list.AddString(text.c_str());
    if (index >= 0) list.SetItemData(index, value);
}

std::string ItemText(mfc::CComboBox& list, int index) {
    const int length = list.GetLBTextLen(index);
    if (length < 0) return {};
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    list.GetLBText(index, text.data());
    return text.data();
}

bool SelectedItem(mfc::CComboBox& list, std::string* text, DWORD* value) {
    const int index = list.GetCurSel();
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
