/*
 * Shows the page size detection tag in the box and writes the box's state back on a click.
 */
#include "AutoSize.h"

#include "InfoLog.h"

namespace orv::ui {

BEGIN_MESSAGE_MAP(CAutoSize, mfc::CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

void CAutoSize::ShowCurrent() {
    SetCheck(GetTagLong(UIObjectOf(*this), isis::TAG_DETECTPAGESIZE) != 0 ? BST_CHECKED : BST_UNCHECKED);
}

void CAutoSize::OnClicked() {
    const bool on = GetCheck() == BST_CHECKED;
    LogInfo(on ? "[UI]Autosize ON" : "[UI]Autosize OFF");
    SetTagLong(UIObjectOf(*this), isis::TAG_DETECTPAGESIZE, on ? 1 : 0);
    // Reads the tag back, so the box follows the stored value before the owner refreshes.
    ShowCurrent();
    if (ISettingOwner* owner = OwnerOf(*this)) owner->Refresh(this);
}

}  // namespace orv::ui
