/*
 * Fills the unit list, selects the item for the driver's current unit, and on a choice writes the
 * unit back and has the owner refresh the dialog.
 */
#include "Unit.h"

#include "InfoLog.h"
#include "ControlTags.h"

namespace orv::ui {

BEGIN_MESSAGE_MAP(CUnit, mfc::CComboBox)
    ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()

void CUnit::Fill() {
    if (!HasWindow(*this)) return;
    COrvUICtrl* ui = UIObjectOf(*this);
    ResetContent();
    AddItem(*this, TranslateUIText(ui, "Pixels"), 0);
    AddItem(*this, TranslateUIText(ui, "Inches"), 1);
    AddItem(*this, TranslateUIText(ui, "Centimeters"), 2);
    ShowCurrent();
    // A failed read counts as 0: the list stays usable.
    EnableWindow(GetTagLong(ui, isis::TAG_DETECTPAGESIZE) == 0);
}

void CUnit::ShowCurrent() {
    const LONG unit = GetTagLong(UIObjectOf(*this), isis::TAG_RESUNIT);
    // A unit without an item, or an unselectable one, falls back to Pixels.
    if (!SelectFirst(*this, [unit](DWORD value) { return static_cast<LONG>(value) == unit; })) SetCurSel(0);
}

void CUnit::OnSelChange() {
    std::string text;
    DWORD value = 0;
    if (!SelectedItem(*this, &text, &value)) return;
    LogInfo("[UI]unit %s", text.c_str());
    SetTagLong(UIObjectOf(*this), isis::TAG_RESUNIT, static_cast<LONG>(value));
    // Reads the tag again, so the list shows the unit the driver now reports.
    ShowCurrent();
    if (ISettingOwner* owner = OwnerOf(*this)) owner->Refresh(this);
}

}  // namespace orv::ui
