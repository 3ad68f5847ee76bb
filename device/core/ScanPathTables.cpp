/*
 * Looks up how to scan a requested resolution: the device resolution, an enlargement factor, extra
 * lines and whether to rescale. ChooseResolution hands the request to one model's function, which
 * tries the exact table rows in a switch first and then the range rows, and those always set
 * rescale. Model13 and Model15 pass part of their ranges on to helpers that Model7 also uses, so
 * an edit there can reach several variants. Nothing is stored between calls.
 */
#include "ScanPathTables.h"

namespace kestrel {

namespace {

constexpr uint8_t kGlassModeDirect = 1;
constexpr uint8_t kGlassModeEnlarged = 2;

// Shorthands for the table rows.
constexpr ResolutionChoice D(uint16_t device) { return {device, 0, 0, 0, 0, false}; }
constexpr ResolutionChoice Up(uint16_t device, uint8_t k, bool rescale, uint8_t extra = 0) {
    return {device, k, uint16_t(device * k), extra, 0, rescale};
}
constexpr ResolutionChoice Scaled(ResolutionChoice c) { return {c.device, c.factor, c.target, c.extraLines, c.skipLines, true}; }

// 1200 dpi on the glass, by the unit's glass mode.
ResolutionChoice Glass1200(uint8_t glassMode) {
    if (glassMode == kGlassModeDirect) return {1200, 0, 0, 4, 4, false};
    if (glassMode == kGlassModeEnlarged) return Up(600, 2, true);
    // Any other mode yields device 0, which GlassRange passes on with rescale set, so test device
    // and not rescale.
    return D(0);
}

// Below 100 dpi every side scans 100, or 75 for the low-resolution option below 50.
ResolutionChoice Low(uint16_t r, bool lowResolution) { return Scaled(D(r < 50 && lowResolution ? 75 : 100)); }

// Requested values that are not a table row: the range's row, always rescaled.
ResolutionChoice GlassRange(uint16_t r, uint8_t glassMode, bool lowResolution) {
    if (r < 100) return Low(r, lowResolution);
    if (r < 200) return Scaled(D(200));
    if (r < 300) return Scaled(D(300));
    if (r < 600) return Scaled(D(600));
    return Scaled(Glass1200(glassMode));
}

ResolutionChoice Model7(uint16_t r, ScanSide side, uint8_t glassMode, bool lowResolution) {
    const bool glass = side == ScanSide::Glass, colour = side == ScanSide::FeederColour;
    switch (r) {
    case 100:
    case 150: return D(r);
    // Colour from the feeder scans at 150 and enlarges to 600, then rescales down to the asked
    // 200.
    case 200: return colour ? Up(150, 4, true) : D(200);
    case 300: return colour ? Up(150, 2, true, 4) : D(300);
    case 600: return glass ? D(600) : colour ? Up(150, 4, true, 4) : Up(300, 2, true);
    case 1200: return glass ? Glass1200(glassMode) : colour ? Up(150, 8, false, 4) : Up(300, 4, true);
    default: break;
    }
    // Feeder requests below 100 share the glass path, because Low ignores the side: 60 becomes a
    // rescaled 100.
    if (glass || r < 100) return GlassRange(r, glassMode, lowResolution);
    if (colour) {
        if (r < 200) return Up(150, 4, true);
        if (r < 300) return Up(150, 2, true);
        // For instance 400 in colour gives 150 x 4 = 600 with 3 extra lines, where the exact 600
        // row takes 4.
        if (r < 600) return Up(150, 4, true, 3);
        return Up(150, 8, true);
    }
    if (r < 200) return Up(150, 4, true);
    if (r < 600) return Up(300, 2, true);
    return Up(300, 4, true);
}

ResolutionChoice Model13(uint16_t r, ScanSide side, uint8_t glassMode, bool lowResolution) {
    if (side == ScanSide::Glass) return Model7(r, side, glassMode, lowResolution);
    const bool colour = side == ScanSide::FeederColour;
    switch (r) {
    case 100:
    case 150: return D(r);
    case 200: return colour ? Up(150, 4, true) : D(200);
    case 300: return colour ? Up(150, 2, true) : Up(200, 2, true);
    case 600: return colour ? Up(150, 4, false, 4) : Up(200, 4, true);
    case 1200: return colour ? Up(150, 8, false, 4) : Up(200, 6, true);
    default: break;
    }
    // Model7's switch has the same cases as the one above, so a value that gets here can only
    // reach its range rows.
    if (colour || r < 100) return Model7(r, side, glassMode, lowResolution);
    if (r < 200) return Up(150, 4, true);
    if (r < 600) return Up(200, 4, true);
    return Up(200, 6, true);
}

ResolutionChoice Model15(uint16_t r, ScanSide side, uint8_t glassMode, bool lowResolution) {
    const bool glass = side == ScanSide::Glass, colour = side == ScanSide::FeederColour;
    switch (r) {
    // 75 is an exact row only in this variant; Model7 sends it to Low, which gives 100.
    case 75:
    case 100:
    case 150: return D(r);
    case 200: return D(colour ? 150 : 200);
    case 300:
    case 600: return D(glass ? r : colour ? 150 : 300);
    case 1200: return glass ? ResolutionChoice{1200, 0, 0, 4, 4, false} : D(colour ? 150 : 300);
    default: break;
    }
    if (r < 100) return Low(r, lowResolution);
    if (glass) {
        // Only 100 to 599 goes on, so GlassRange's 1200 dpi row is not used from here; the
        // enlarged mode gets a plain 600 below, without the factor of 2.
        if (r < 600) return GlassRange(r, glassMode, lowResolution);
        if (glassMode == kGlassModeDirect) return {1200, 0, 0, 4, 4, true};
        return Scaled(D(glassMode == kGlassModeEnlarged ? 600 : 0));
    }
    if (r < 200) return Scaled(D(150));
    return Scaled(D(colour ? 150 : 300));
}

}  // namespace

ResolutionChoice ChooseResolution(ScanPathVariant variant, uint16_t r, ScanSide side, uint8_t glassMode,
                                  bool lowResolution) {
    switch (variant) {
    case ScanPathVariant::Model13: return Model13(r, side, glassMode, lowResolution);
    case ScanPathVariant::Model15: return Model15(r, side, glassMode, lowResolution);
    case ScanPathVariant::Model7: break;
    }
    return Model7(r, side, glassMode, lowResolution);
}

}  // namespace kestrel
