/*
 * Lists the document places and turns the user's choice into driver tags. Fill builds the entries,
 * whose item value is the place itself, and ShowCurrent selects the one the driver reports. A
 * selection writes the place, lets the owning dialog restore what goes with it, reads the tag back
 * into the list and then refreshes the other controls.
 */
#include "MainScannerFlatbed.h"

#include "InfoLog.h"
#include "ControlTags.h"

namespace orv::ui {

BEGIN_MESSAGE_MAP(CMainScannerFlatbed, mfc::CComboBox)
    ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()

void CMainScannerFlatbed::Fill() {
    if (!HasWindow(*this)) return;
    COrvUICtrl* ui = UIObjectOf(*this);
    ResetContent();
    // Three places (automatic, flatbed, main scanner) only with a flatbed.
    if (GetChoiceCount(ui, isis::TAG_DOCUMENT_PLACE) == 3) {
        AddItem(*this, TranslateUIText(ui, "Auto"), kPlaceAutomatic);
        AddItem(*this, TranslateUIText(ui, "Main Scanner"), kPlaceMainScanner);
        AddItem(*this, TranslateUIText(ui, "Flatbed"), kPlaceFlatbed);
    } else {
        AddItem(*this, TranslateUIText(ui, "Main Scanner"), kPlaceMainScanner);
    }
    ShowCurrent();
}

void CMainScannerFlatbed::ShowCurrent() {
    const LONG place = GetTagLong(UIObjectOf(*this), isis::TAG_DOCUMENT_PLACE);
    SelectFirst(*this, [place](DWORD value) { return static_cast<LONG>(value) == place; });
}

void CMainScannerFlatbed::OnSelChange() {
    std::string text;
    DWORD value = 0;
    if (!SelectedItem(*this, &text, &value)) return;
    LogInfo("[UI]MainScanner/Flatbed %s", text.c_str());
    COrvUICtrl* ui = UIObjectOf(*this);
    SetTagLong(ui, isis::TAG_DOCUMENT_PLACE, static_cast<LONG>(value));
    SetTagLong(ui, TAG_USER32, 0);
    ISettingOwner* owner = OwnerOf(*this);
    // Needs the new place in the tag first, and can change settings, so ShowCurrent and Refresh
    // follow it.
    if (owner) owner->RestorePlaceSettings();
    ShowCurrent();
    if (owner) owner->Refresh(this);
}

}  // namespace orv::ui
