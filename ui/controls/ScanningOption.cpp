/*
 * Chooses between standard scanning, scan ahead and single page, which live in two tags,
 * TAG_SCANAHEAD and TAG_TWAIN_SCANMODE. Fill narrows the list to one disabled entry when the
 * flatbed or blank page skipping leaves no choice. OnSelChange writes both tags for each entry, so
 * no earlier choice lingers, then rereads them and lets the owner refresh the other controls.
 */
#include "ScanningOption.h"

#include "ControlTags.h"
#include "InfoLog.h"

namespace orv::ui {

namespace {
constexpr DWORD kStandard = 0;
constexpr DWORD kScanAhead = 1;
constexpr DWORD kSinglePage = 2;
}  // namespace

BEGIN_MESSAGE_MAP(CScanningOption, mfc::CComboBox)
    ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()

void CScanningOption::Fill() {
    if (!HasWindow(*this)) return;
    COrvUICtrl* ui = UIObjectOf(*this);
    ResetContent();
    if (ShowRequestOf(ui).modal != 0) {
        EnableWindow(FALSE);
        ShowWindow(SW_HIDE);
        return;
    }
    const LONG place = GetTagLong(ui, isis::TAG_DOCUMENT_PLACE);
    const LONG skipBlank = GetTagLong(ui, isis::TAG_USER1);
    // The flatbed is tested first, so it gets single page even with blank page skipping on.
    if (place == kPlaceFlatbed) {
        AddItem(*this, TranslateUIText(ui, "Scan Single Page"), kSinglePage);
        SetCurSel(0);
        EnableWindow(FALSE);
    } else if (skipBlank == 0) {
        EnableWindow(TRUE);
        AddItem(*this, TranslateUIText(ui, "Standard image"), kStandard);
        AddItem(*this, TranslateUIText(ui, "Scan Ahead"), kScanAhead);
        AddItem(*this, TranslateUIText(ui, "Scan Single Page"), kSinglePage);
        ShowCurrent();
    } else {
        AddItem(*this, TranslateUIText(ui, "Scan Ahead"), kScanAhead);
        SetCurSel(0);
        EnableWindow(FALSE);
    }
}

void CScanningOption::ShowCurrent() {
    COrvUICtrl* ui = UIObjectOf(*this);
    const LONG scanAhead = GetTagLong(ui, isis::TAG_SCANAHEAD);
    const LONG twainMode = GetTagLong(ui, isis::TAG_TWAIN_SCANMODE);
    // A scan mode of 1 wins whatever scan ahead says: 1 with scan ahead 1 shows single page.
    const DWORD wanted = twainMode == 1 ? kSinglePage : scanAhead != 0 ? kScanAhead : kStandard;
    if (!SelectFirst(*this, [wanted](DWORD value) { return value == wanted; })) SetCurSel(0);
}

void CScanningOption::OnSelChange() {
    std::string text;
    DWORD value = 0;
    if (!SelectedItem(*this, &text, &value)) return;
    LogInfo("[UI]scanning side %s", text.c_str());
    COrvUICtrl* ui = UIObjectOf(*this);
    if (value == kStandard || value == kScanAhead) {
        SetTagLong(ui, isis::TAG_SCANAHEAD, value == kScanAhead ? 1 : 0);
        SetTagLong(ui, isis::TAG_TWAIN_SCANMODE, 0);
    } else if (value == kSinglePage) {
        SetTagLong(ui, isis::TAG_SCANAHEAD, 0);
        SetTagLong(ui, isis::TAG_TWAIN_SCANMODE, 1);
        const LONG place = GetTagLong(ui, isis::TAG_DOCUMENT_PLACE);
        // Single page scanning has one side only, so folio and blank page skipping go off and the
        // side returns to simplex: TAG_USER125 at 0 for the automatic place, scan type 3 for the
        // main scanner.
        SetTagLong(ui, TAG_USER32, 0);
        SetTagLong(ui, isis::TAG_USER1, 0);
        if (place == kPlaceAutomatic) SetTagLong(ui, TAG_USER125, 0);
        if (place == kPlaceMainScanner) SetTagLong(ui, isis::TAG_SCANTYPE, 3);
    }
    ShowCurrent();
    if (ISettingOwner* owner = OwnerOf(*this)) owner->Refresh(this);
}

}  // namespace orv::ui
