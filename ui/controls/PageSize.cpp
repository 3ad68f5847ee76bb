/*
 * Lists page sizes by the driver's own names, with an optional detection entry in front, and keeps
 * the list and two tags in step. Detection outranks the name: while its tag is nonzero,
 * ShowCurrent doesn't look at the size. Fill and OnSelChange reach the driver through the parent
 * dialog's UI object, whereas ApplySaved sends tags through that dialog's own interface.
 */
#include "PageSize.h"

#include <cstring>

#include "InfoLog.h"
#include "ControlTags.h"
#include "orv/IsisMessages.h"

namespace orv::ui {

namespace {
constexpr DWORD kDetectItem = 1;  // "Match original size"
constexpr DWORD kNamedItem = 0;
}  // namespace

BEGIN_MESSAGE_MAP(CPageSize, mfc::CComboBox)
    ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()

ISettingOwner* CPageSize::Owner() {
    if (!HasWindow(*this)) return nullptr;
    mfc::CWnd* parent = GetParent();
    if (!parent) return nullptr;
    // The exact runtime class name decides, so a class derived from either dialog with a runtime
    // class of its own is turned away before the cast.
    const char* name = parent->GetRuntimeClass()->m_lpszClassName;
    if (std::strcmp(name, "CMainDlg") != 0 && std::strcmp(name, "CAreaDialog") != 0) return nullptr;
    return dynamic_cast<ISettingOwner*>(parent);
}

void CPageSize::Fill() {
    if (!HasWindow(*this)) return;
    ISettingOwner* owner = Owner();
    COrvUICtrl* ui = owner ? owner->GetUIObject() : nullptr;
    ResetContent();
    if (GetChoiceCount(ui, isis::TAG_DETECTPAGESIZE) > 1) {
        AddItem(*this, TranslateUIText(ui, "Match original size~COMMONDRIVER"), kDetectItem);
    }
    const int count = GetChoiceCount(ui, isis::TAG_PAGESIZE);
    // All names share one item value, so the entry's text is what identifies a size and what
    // OnSelChange writes to the tag.
    for (int i = 0; i < count; ++i) AddItem(*this, GetPageSizeChoiceName(ui, i), kNamedItem);
    ShowCurrent();
}

void CPageSize::ShowCurrent() {
    ISettingOwner* owner = Owner();
    COrvUICtrl* ui = owner ? owner->GetUIObject() : nullptr;
    if (GetTagLong(ui, isis::TAG_DETECTPAGESIZE) != 0) {
        // Fill puts the detection entry first, ahead of the names.
        SetCurSel(0);
        return;
    }
    // Exact and case-sensitive, which the list's own search is not.
    const std::string current = GetTagAscii(ui, isis::TAG_PAGESIZE);
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        if (ItemText(*this, i) == current) {
            SetCurSel(i);
            return;
        }
    }
}

void CPageSize::OnSelChange() {
    std::string text;
    DWORD value = 0;
    if (!SelectedItem(*this, &text, &value)) return;
    LogInfo("[UI]PageSize %s", text.c_str());
    ISettingOwner* owner = Owner();
    COrvUICtrl* ui = owner ? owner->GetUIObject() : nullptr;
    if (value == kNamedItem) {
        // Detection has to go off as well, or ShowCurrent would jump back to the first entry.
        SetTagLong(ui, isis::TAG_DETECTPAGESIZE, 0);
        SetTagAscii(ui, isis::TAG_PAGESIZE, text.c_str());
    } else if (value == kDetectItem) {
        SetTagLong(ui, isis::TAG_DETECTPAGESIZE, 1);
    }
    ShowCurrent();
    if (owner) owner->Refresh(this);
}

void CPageSize::ApplySaved(bool detect, const char* name) {
    if (!IsSeparationSavingEnabled()) return;
    ISettingOwner* owner = Owner();
    if (!owner) return;
    if (detect) {
        owner->SendTag(isis::PIX_TAG_SET_LONG, isis::TAG_DETECTPAGESIZE, 1);
        return;
    }
    owner->SendTag(isis::PIX_TAG_SET_LONG, isis::TAG_DETECTPAGESIZE, 0);
    owner->SendTag(isis::PIX_TAG_SET_ASCII, isis::TAG_PAGESIZE, reinterpret_cast<LONG>(name ? name : ""));
}

}  // namespace orv::ui
