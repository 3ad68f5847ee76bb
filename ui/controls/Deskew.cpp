/*
 * Mirrors the deskew tag in the box; a click writes the tag, shows the value read back and has the
 * owner refresh.
 */
#include "Deskew.h"

#include "InfoLog.h"
#include "ControlTags.h"

namespace orv::ui {

BEGIN_MESSAGE_MAP(CDeskew, mfc::CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

void CDeskew::ShowCurrent() {
    SetCheck(GetTagLong(UIObjectOf(*this), isis::TAG_FILTER_DESKEW) != 0 ? BST_CHECKED : BST_UNCHECKED);
}

bool CDeskew::IsEnabled() {
    COrvUICtrl* ui = UIObjectOf(*this);
    if (GetTagLong(ui, isis::TAG_DOCUMENT_PLACE) == kPlaceFlatbed) return true;
    // A single choice leaves nothing to switch, so off the flatbed a count of 1 disables the box
    // and 2 enables it.
    return GetChoiceCount(ui, isis::TAG_FILTER_DESKEW) > 1;
}

void CDeskew::OnClicked() {
    const bool on = GetCheck() == BST_CHECKED;
    LogInfo(on ? "[UI]Deskew ON" : "[UI]Deskew OFF");
    SetTagLong(UIObjectOf(*this), isis::TAG_FILTER_DESKEW, on ? 1 : 0);
    ShowCurrent();
    if (ISettingOwner* owner = OwnerOf(*this)) owner->Refresh(this);
}

}  // namespace orv::ui
