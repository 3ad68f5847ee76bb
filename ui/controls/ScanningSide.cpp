/*
 * Presents four ways of scanning sides as one list, though they are spread over several tags. With
 * the automatic place, simplex, duplex and blank page skipping are the values 0, 1 and 2 of
 * TAG_USER125; elsewhere they use the scan type and TAG_USER1, while folio has TAG_USER32 in both
 * cases. Fill offers what the driver supports, ShowCurrent works the tags back into an entry, and
 * OnSelChange clears the competing tags, writes the chosen ones, reads them back and has the owner
 * refresh.
 */
#include "ScanningSide.h"

#include "ControlTags.h"
#include "InfoLog.h"
#include "ItemValue.h"

namespace orv::ui {

namespace {

constexpr DWORD kSimplex = MakeItemValue(isis::TAG_SCANTYPE, 3);
constexpr DWORD kDuplex = MakeItemValue(isis::TAG_SCANTYPE, 4);
constexpr DWORD kSkipBlankPage = MakeItemValue(isis::TAG_USER1, 1);
constexpr DWORD kFolio = MakeItemValue(TAG_USER32, 1);
constexpr LONG kScanTypeDuplex = 4;

bool OffersDuplex(COrvUICtrl* ui) {
    const int count = GetChoiceCount(ui, isis::TAG_SCANTYPE);
    for (int i = 0; i < count; ++i) {
        if (GetChoiceLong(ui, isis::TAG_SCANTYPE, i) == kScanTypeDuplex) return true;
    }
    return false;
}

// Scan type items match by their value too; the others by their tag alone.
bool SideMatches(DWORD item, DWORD wanted) {
    // Simplex and duplex share TAG_SCANTYPE and differ only in 3 or 4, so the tag alone would
    // select simplex for both.
    if (ItemTag(item) != ItemTag(wanted)) return false;
    return ItemTag(wanted) != isis::TAG_SCANTYPE || ItemHigh(item) == ItemHigh(wanted);
}

}  // namespace

BEGIN_MESSAGE_MAP(CScanningSide, mfc::CComboBox)
    ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()

void CScanningSide::Fill() {
    if (!HasWindow(*this)) return;
    COrvUICtrl* ui = UIObjectOf(*this);
    ResetContent();
    const LONG place = GetTagLong(ui, isis::TAG_DOCUMENT_PLACE);
    const LONG twainMode = GetTagLong(ui, isis::TAG_TWAIN_SCANMODE);
    AddItem(*this, TranslateUIText(ui, "Simplex"), kSimplex);
    // The flatbed and single page scanning have one side only.
    const bool choosable = place != kPlaceFlatbed && twainMode != 1;
    // Otherwise simplex stands alone and the list is disabled below.
    if (choosable) {
        if (OffersDuplex(ui)) AddItem(*this, TranslateUIText(ui, "Duplex"), kDuplex);
        if (GetChoiceCount(ui, isis::TAG_USER1) > 1) AddItem(*this, TranslateUIText(ui, "Skip blank page"), kSkipBlankPage);
        if (GetChoiceCount(ui, TAG_USER32) > 1) AddItem(*this, TranslateUIText(ui, "Folio"), kFolio);
    }
    ShowCurrent();
    EnableWindow(choosable);
}

void CScanningSide::ShowCurrent() {
    COrvUICtrl* ui = UIObjectOf(*this);
    const LONG place = GetTagLong(ui, isis::TAG_DOCUMENT_PLACE);
    const LONG folio = GetTagLong(ui, TAG_USER32);
    DWORD wanted = 0;
    if (place != kPlaceAutomatic) {
        wanted = kSimplex;
        if (place == kPlaceMainScanner) {
            // The order matters: choosing skip or folio leaves the scan type as it was, perhaps at
            // 4, so duplex is asked for last.
            if (GetTagLong(ui, isis::TAG_USER1) != 0) {
                wanted = kSkipBlankPage;
            } else if (folio != 0) {
                wanted = kFolio;
            } else if (GetTagLong(ui, isis::TAG_SCANTYPE) == kScanTypeDuplex) {
                wanted = kDuplex;
            }
        }
    } else if (folio != 0) {
        // Folio comes before TAG_USER125, which OnSelChange leaves at 0 for folio and which would
        // read as simplex.
        wanted = kFolio;
    } else {
        switch (GetTagLong(ui, TAG_USER125)) {
        case 0: wanted = kSimplex; break;
        case 1: wanted = kDuplex; break;
        case 2: wanted = kSkipBlankPage; break;
        default: return;  // no item stands for it
        }
    }
    SelectFirst(*this, [wanted](DWORD value) { return SideMatches(value, wanted); });
}

void CScanningSide::OnSelChange() {
    std::string text;
    DWORD value = 0;
    if (!SelectedItem(*this, &text, &value)) return;
    LogInfo("[UI]scanning side %s", text.c_str());
    COrvUICtrl* ui = UIObjectOf(*this);
    const LONG place = GetTagLong(ui, isis::TAG_DOCUMENT_PLACE);
    // Clears all three first, so no earlier choice competes with the new one; the scan type isn't
    // cleared, just overwritten by simplex or duplex.
    SetTagLong(ui, TAG_USER32, 0);
    SetTagLong(ui, isis::TAG_USER1, 0);
    SetTagLong(ui, TAG_USER125, 0);
    const WORD tag = ItemTag(value);
    const bool skipBlank = tag == isis::TAG_USER1;
    if (place != kPlaceAutomatic) {
        if (tag == isis::TAG_SCANTYPE) SetTagLong(ui, isis::TAG_SCANTYPE, ItemHigh(value));
        if (tag == TAG_USER32) SetTagLong(ui, TAG_USER32, 1);
        if (skipBlank) SetTagLong(ui, isis::TAG_USER1, 1);
    } else {
        if (value == kSimplex) SetTagLong(ui, TAG_USER125, 0);
        // The scan type is left alone here: with the automatic place, duplex is the 1 in
        // TAG_USER125.
        if (value == kDuplex) SetTagLong(ui, TAG_USER125, 1);
        if (tag == TAG_USER32) SetTagLong(ui, TAG_USER32, 1);
        if (skipBlank) SetTagLong(ui, TAG_USER125, 2);
    }
    // Skipping blank pages needs the pages read ahead, not one by one.
    if (skipBlank) {
        SetTagLong(ui, isis::TAG_SCANAHEAD, 1);
        SetTagLong(ui, isis::TAG_TWAIN_SCANMODE, 0);
    }
    ShowCurrent();
    if (ISettingOwner* owner = OwnerOf(*this)) owner->Refresh(this);
}

}  // namespace orv::ui
