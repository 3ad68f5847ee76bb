// How the windows of a batch become the one area, depth and resolution the
// device scans with. Portable: no Windows header.
#pragma once

#include <cstdint>

#include "WindowSettings.h"

namespace orv::area {

// change_area_mode values.
constexpr int32_t kAreaMode470 = 470;  // 192-unit blocks
constexpr int32_t kAreaMode380 = 380;  // unchanged
constexpr int32_t kWidthStep = 48;     // every other mode rounds the width to this
constexpr int32_t kBlockStep = 192;

// The resolution the device scans with for a requested one (change_res_mode).
int32_t ResolutionStep(int32_t mode, int32_t dpi);

// The union of the two rectangles into `into`; one of zero width or length
// does not count.
void UniteArea(WindowSettings& into, const WindowSettings& window);

enum class RoundingNote { None, OverMaxWidth470, OverMaxWidthShifted };
// Rounds the merged area's left edge and width; tells when the maximum width
// forced a change.
RoundingNote RoundArea(int32_t mode, int32_t maxWidth, WindowSettings& s);

// Cuts the merged area's length at the glass's end (maxLength, from the
// glass's top): the unit refuses a window past its glass. True when it did.
bool CutToGlassLength(int32_t maxLength, WindowSettings& s);

// A window's area follows the orientation setting (rotate_type 0 or 1).
void MoveForOrientation(int32_t rotateType, int32_t orientation, int32_t maxWidth, int32_t maxLength,
                        WindowSettings& w);

// The first non-zero value among the windows of each switch that affects how
// the device scans.
struct MergedSwitches {
    int32_t erase_back_page = 0;  // low 16 bits
    int32_t detect_page_type = 0;
    int32_t drop_out = 0;
    int32_t enhance_color = 0;
    int32_t reduce_moire = 0;
    int32_t orientation = 0;
    int32_t barcode = 0;
    int32_t auto_resolution = 0;

    void take(const WindowSettings& s, const WindowOptions& o);
};

// Depth and resolution of the merged side: gray for 1-bit windows, colour for
// switches that need colour, resolution floors, then the resolution step.
void ApplyScanDepthAndResolution(int32_t resMode, const MergedSwitches& m, WindowSettings& s);

// a x b / c in 64 bits, clamped to 32 bits; 0 when c is 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

}  // namespace orv::area
