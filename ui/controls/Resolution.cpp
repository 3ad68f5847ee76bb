/*
 * Offers the driver's resolutions and changes them without moving the scan area on the page. The
 * area tags are in pixels, so OnSelChange wraps the write in a CAreaRescaler, which takes the area
 * at the old resolution and writes it back at the new one. Fill also decides whether the list is
 * usable: a lock or automatic resolution disables it.
 */
#include "Resolution.h"

#include <cstdio>

#include "AreaRescale.h"
#include "ControlTags.h"
#include "InfoLog.h"
#include "ItemValue.h"

namespace orv::ui {

namespace {

constexpr LONG kPlainMaximumDpi = 300;  // above it only with the moire filter on
constexpr uint32_t kResolutionLocked = 0x02;  // TAG_USER91
// The order matches m_area, as the constructor and destructor go through both with one index.
constexpr WORD kAreaTags[4] = {isis::TAG_XPOSITION, isis::TAG_YPOSITION, isis::TAG_IMAGEWIDTH,
                               isis::TAG_IMAGELENGTH};

// A resolution read as {1, 0} when the read fails.
LONG CurrentResolution(COrvUICtrl* ui) {
    LONG numerator = 1, denominator = 0;
    // A failed read resets both parts, so a half-filled pair never reaches ResolutionOf.
    if (ReadTagRational(ui, isis::TAG_XRESOLUTION, &numerator, &denominator) != 0) numerator = 1, denominator = 0;
    return ResolutionOf(numerator, denominator);
}

LONG OfferedResolution(COrvUICtrl* ui, int index) {
    LONG numerator = 1, denominator = 0;
    if (ReadChoiceRational(ui, isis::TAG_XRESOLUTION, index, &numerator, &denominator) != 0) {
        numerator = 1, denominator = 0;
    }
    return ResolutionOf(numerator, denominator);
}

}  // namespace

CAreaRescaler::CAreaRescaler(COrvUICtrl* ui, LONG oldDpi, LONG newDpi) : m_ui(ui), m_newDpi(newDpi) {
    m_margin = GetTagLong(ui, isis::TAG_MARGIN);
    SetTagLong(ui, isis::TAG_MARGIN, 0);
    // Must run while the driver still has the old resolution: 600 pixels at 300 dpi are 2 inches,
    // kept as 2400 units, and become 400 pixels at 200 dpi.
    for (int i = 0; i < 4; ++i) m_area[i] = PixelsToAreaUnits(GetTagLong(ui, kAreaTags[i]), oldDpi);
}

CAreaRescaler::~CAreaRescaler() {
    for (int i = 0; i < 4; ++i) SetTagLong(m_ui, kAreaTags[i], AreaUnitsToPixels(m_area[i], m_newDpi));
    // The margin returns last, so the area is written with it still at 0.
    SetTagLong(m_ui, isis::TAG_MARGIN, m_margin);
}

BEGIN_MESSAGE_MAP(CResolution, mfc::CComboBox)
    ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()

void CResolution::Fill() {
    if (!HasWindow(*this)) return;
    COrvUICtrl* ui = UIObjectOf(*this);
    ResetContent();
    const LongRead moire = ReadLong(ui, isis::TAG_FILTER_MOIRE);
    const bool highAllowed = moire.ok() && moire.value == 1;
    const int count = GetChoiceCount(ui, isis::TAG_XRESOLUTION);
    for (int i = 0; i < count; ++i) {
        const LONG dpi = OfferedResolution(ui, i);
        // An unreadable filter counts as off: 400 dpi is then left out, 300 stays.
        if (dpi > kPlainMaximumDpi && !highAllowed) continue;
        char text[32];
        std::snprintf(text, sizeof text, "%d dpi", static_cast<int>(dpi));
        AddItem(*this, text, static_cast<DWORD>(dpi));
    }
    ShowCurrent();
    // Checked after ShowCurrent, so a locked list keeps its resolutions, and before automatic
    // resolution, whose single entry a locked list never gets.
    if (static_cast<uint32_t>(GetTagLong(ui, TAG_USER91)) & kResolutionLocked) {
        EnableWindow(FALSE);
        return;
    }
    const LongRead automatic = ReadLong(ui, isis::TAG_AUTO_RESOLUTION);
    if (automatic.ok() && automatic.value != 0) {
        ResetContent();
        AddItem(*this, TranslateUIText(ui, "Detect automatically~COMMONDRIVER"), 0);
        SetCurSel(0);
        EnableWindow(FALSE);
        return;
    }
    EnableWindow(TRUE);
}

void CResolution::ShowCurrent() {
    const LONG dpi = CurrentResolution(UIObjectOf(*this));
    SelectFirst(*this, [dpi](DWORD value) { return static_cast<LONG>(value) == dpi; });
}

void CResolution::OnSelChange() {
    std::string text;
    DWORD value = 0;
    if (!SelectedItem(*this, &text, &value)) return;
    const LONG dpi = static_cast<LONG>(value);
    LogInfo("[UI]dpi %d dpi", static_cast<int>(dpi));
    COrvUICtrl* ui = UIObjectOf(*this);
    const LONG oldDpi = CurrentResolution(ui);
    if (oldDpi == 0) {
        // No resolution to carry the area from (a numerator of 0 or below its
        // denominator): the area stays as it is.
        SetTagRational(ui, isis::TAG_XRESOLUTION, dpi, 1);
    } else {
        // The block ends the rescaler's life before ShowCurrent and Refresh, so both run with the
        // area already converted.
        CAreaRescaler area(ui, oldDpi, dpi);
        SetTagRational(ui, isis::TAG_XRESOLUTION, dpi, 1);
    }
    ShowCurrent();
    if (ISettingOwner* owner = OwnerOf(*this)) owner->Refresh(this);
}

}  // namespace orv::ui
