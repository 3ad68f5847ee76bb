/*
 * Keeps the box in step with its tag and decides from the document place whether the box can be
 * used. A click writes the tag, reads it back and then tells the owner through the virtual
 * NotifyParent, so the derived box changes only that last step.
 */
#include "CoverOpen.h"

#include "InfoLog.h"
#include "ControlTags.h"

namespace orv::ui {

BEGIN_MESSAGE_MAP(CCoverOpen, mfc::CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

COrvUICtrl* CCoverOpen::GetUIObject() { return UIObjectOf(*this); }

void CCoverOpen::NotifyParent(mfc::CWnd* origin) {
    (void)origin;  // the main dialog refreshes with the box as origin
    if (ISettingOwner* owner = OwnerOf(*this)) owner->Refresh(this);
}

void CCoverOpen2::NotifyParent(mfc::CWnd* origin) {
    if (!HasWindow(*this)) return;
    if (ISettingOwner* owner = OwnerOf(*this)) owner->Refresh(origin);
}

void CCoverOpen::ShowCurrent() {
    if (!HasWindow(*this)) return;
    SetCheck(GetTagLong(GetUIObject(), isis::TAG_COVER_OPENED_SCAN) != 0 ? BST_CHECKED : BST_UNCHECKED);
}

bool CCoverOpen::IsOffered() {
    if (!HasWindow(*this)) return false;
    // Two choices are not enough; three are.
    return GetChoiceCount(GetUIObject(), isis::TAG_DOCUMENT_PLACE) > 2;
}

bool CCoverOpen::IsApplicable() {
    if (!HasWindow(*this)) return false;
    const LongRead place = ReadLong(GetUIObject(), isis::TAG_DOCUMENT_PLACE);
    // A failed read counts as applicable, so an unknown place does not disable the item.
    return !place.ok() || place.value != kPlaceMainScanner;
}

void CCoverOpen::ApplyAvailability(HWND item) {
    if (!item) return;
    if (IsOffered()) {
        ::EnableWindow(item, TRUE);
    } else {
        ::ShowWindow(item, SW_HIDE);
    }
    // Must follow the first step, since it overrides it: with three choices and the main scanner
    // selected, the item is first enabled and then disabled.
    if (IsApplicable()) {
        ::ShowWindow(item, SW_SHOW);
    } else {
        ::EnableWindow(item, FALSE);
    }
}

void CCoverOpen::OnClicked() {
    const bool on = GetCheck() == BST_CHECKED;
    LogInfo(on ? "[UI]CoverOpenScan ON" : "[UI]CoverOpenScan OFF");
    SetTagLong(GetUIObject(), isis::TAG_COVER_OPENED_SCAN, on ? 1 : 0);
    ShowCurrent();
    NotifyParent(this);
}

}  // namespace orv::ui
