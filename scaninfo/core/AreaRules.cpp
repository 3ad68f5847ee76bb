#include "AreaRules.h"

#include <algorithm>
#include <cstdint>

namespace orv::area {

namespace {

constexpr int32_t kColorSpp = 3;
constexpr int32_t kByteBps = 8;
constexpr int32_t kMoireFine = 1;    // reduce moire 1 needs at least 600 dpi
constexpr int32_t kMoireCoarse = 2;  // reduce moire 2 needs at least 300 dpi
constexpr int32_t kFineDpi = 600;
constexpr int32_t kDetectionDpi = 300;  // orientation, barcode and automatic resolution

bool Empty(const WindowSettings& w) { return w.width_mud == 0 || w.length_mud == 0; }

// The area arithmetic runs in 64 bits and is clamped once, at the store.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// value rounded up to a multiple of step (step > 0), in 64 bits.
int64_t RoundUp(int64_t value, int64_t step) { return (value + step - 1) / step * step; }

}  // namespace

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return 0;
    return Clamp32(static_cast<int64_t>(a) * b / c);
}

void UniteArea(WindowSettings& into, const WindowSettings& window) {
    if (Empty(window)) return;
    if (Empty(into)) {
        into.left_mud = window.left_mud;
        into.top_mud = window.top_mud;
        into.width_mud = window.width_mud;
        into.length_mud = window.length_mud;
        return;
    }
    const int64_t left = std::min(into.left_mud, window.left_mud);
    const int64_t top = std::min(into.top_mud, window.top_mud);
    const int64_t right = std::max<int64_t>(static_cast<int64_t>(into.left_mud) + into.width_mud,
                                            static_cast<int64_t>(window.left_mud) + window.width_mud);
    const int64_t bottom = std::max<int64_t>(static_cast<int64_t>(into.top_mud) + into.length_mud,
                                             static_cast<int64_t>(window.top_mud) + window.length_mud);
    into.left_mud = static_cast<int32_t>(left);
    into.top_mud = static_cast<int32_t>(top);
    into.width_mud = static_cast<int32_t>(std::min<int64_t>(right - left, INT32_MAX));
    into.length_mud = static_cast<int32_t>(std::min<int64_t>(bottom - top, INT32_MAX));
}

RoundingNote RoundArea(int32_t mode, int32_t maxWidth, WindowSettings& s) {
    if (mode == kAreaMode380) return RoundingNote::None;
    if (mode == kAreaMode470) {
        const int32_t offset = s.left_mud % kBlockStep;
        s.left_mud = s.left_mud / kBlockStep * kBlockStep;
        s.width_mud = Clamp32(RoundUp(static_cast<int64_t>(s.width_mud) + offset, kBlockStep));
        if (static_cast<int64_t>(s.left_mud) + s.width_mud > maxWidth) {
            // The whole glass in whole blocks, like every other width here: the
            // glass's own width (10224) gives 2556 pixels at 300 dpi, which the
            // device layer refuses (whole bytes in every image type).
            s.left_mud = 0;
            s.width_mud = maxWidth >= kBlockStep ? maxWidth / kBlockStep * kBlockStep : maxWidth;
            return RoundingNote::OverMaxWidth470;
        }
        return RoundingNote::None;
    }
    s.width_mud = Clamp32(RoundUp(s.width_mud, kWidthStep));
    if (static_cast<int64_t>(s.left_mud) + s.width_mud > maxWidth) {
        s.left_mud = Clamp32(std::max<int64_t>(0, static_cast<int64_t>(maxWidth) - s.width_mud));
        return RoundingNote::OverMaxWidthShifted;
    }
    return RoundingNote::None;
}

bool CutToGlassLength(int32_t maxLength, WindowSettings& s) {
    if (s.top_mud < 0 || s.top_mud >= maxLength || static_cast<int64_t>(s.top_mud) + s.length_mud <= maxLength)
        return false;
    s.length_mud = maxLength - s.top_mud;
    return true;
}

void MoveForOrientation(int32_t rotateType, int32_t orientation, int32_t maxWidth, int32_t maxLength,
                        WindowSettings& w) {
    if (rotateType == 0) {
        if (orientation != 1 && orientation != 3) return;
        // The left edge is measured against the maximum length and the top
        // edge against the maximum width; width and length stay where they are.
        const int64_t left = static_cast<int64_t>(maxLength) - w.width_mud - w.left_mud;
        const int64_t top = static_cast<int64_t>(maxWidth) - w.length_mud - w.top_mud;
        w.left_mud = Clamp32(left);
        w.top_mud = Clamp32(top);
    } else if (rotateType == 1) {
        if (orientation == 1 || orientation == 3 || orientation == 4) return;
        w.left_mud = Clamp32(std::max<int64_t>(0, static_cast<int64_t>(maxWidth) - w.width_mud - w.left_mud));
        w.top_mud = Clamp32(std::max<int64_t>(0, static_cast<int64_t>(maxLength) - w.length_mud - w.top_mud));
    }
}

void MergedSwitches::take(const WindowSettings& s, const WindowOptions& o) {
    auto first = [](int32_t& merged, int32_t value) {
        if (merged == 0) merged = value;
    };
    first(erase_back_page, o.erase_back_page & 0xFFFF);
    first(detect_page_type, o.detect_page_type);
    first(drop_out, s.drop_out);
    first(enhance_color, s.enhance_color);
    first(reduce_moire, o.reduce_moire);
    first(orientation, o.orientation);
    first(barcode, o.barcode);
    first(auto_resolution, o.auto_resolution);
}

void ApplyScanDepthAndResolution(int32_t resMode, const MergedSwitches& m, WindowSettings& s) {
    if (s.bps == 1) {  // the device scans gray for black-and-white windows
        s.spp = 1;
        s.bps = kByteBps;
    }
    if (m.erase_back_page || m.detect_page_type || m.drop_out || m.enhance_color) {
        s.spp = kColorSpp;
        s.bps = kByteBps;
    }
    auto atLeast = [&](int32_t dpi) {
        s.xres = std::max(s.xres, dpi);
        s.yres = std::max(s.yres, dpi);
    };
    if (m.reduce_moire == kMoireFine) atLeast(kFineDpi);
    if (m.reduce_moire == kMoireCoarse) atLeast(kDetectionDpi);
    if (m.orientation == 4 || m.barcode || m.auto_resolution) atLeast(kDetectionDpi);
    s.xres = ResolutionStep(resMode, s.xres);
    s.yres = ResolutionStep(resMode, s.yres);
}

}  // namespace orv::area
