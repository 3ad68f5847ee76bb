// The scan area of the area dialog as exact fractions of an inch: what its
// edits and its preview change before OK writes the area to the driver.
// The maximum comes from the driver's largest width and length; edges keep
// inside it. Also the texts an area edit shows and reads back.
// Portable: no Windows header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Rational.h"

namespace orv::ui {

using rational::Rational;

// Tags the area information answers itself.
constexpr uint16_t kAreaTagWidth = 256;
constexpr uint16_t kAreaTagLength = 257;
constexpr uint16_t kAreaTagXResolution = 282;
constexpr uint16_t kAreaTagYResolution = 283;
constexpr uint16_t kAreaTagLeft = 286;
constexpr uint16_t kAreaTagTop = 287;

// Units of the area edits (TAG_RESUNIT).
enum AreaUnit : int32_t { kUnitPixels = 0, kUnitInches = 1, kUnitCentimetres = 2 };

struct AreaModel {
    int32_t xResolution = 1;  // dots per inch, at least 1
    int32_t yResolution = 1;
    Rational maxWidth{0, 1}, maxLength{0, 1};
    Rational minWidth{0, 1}, minLength{0, 1};  // nothing changes them
    Rational left{0, 1}, top{0, 1}, right{0, 1}, bottom{0, 1};

    // A resolution read as a rational: numerator / denominator (integer);
    // below 1 (a failed or odd read) counts as 1 dot per inch.
    static int32_t ResolutionOf(Rational value);
    // pixels / resolution, reduced.
    static Rational Inches(int64_t pixels, int32_t resolution);

    // The maximum from the driver's largest width and length in pixels.
    void SetMaximum(int32_t widthPixels, int32_t lengthPixels);
    // The area as the driver holds it: edges and size in pixels, held to the
    // maximum once that is set (above 0).
    void SetFromPixels(int32_t xPixels, int32_t yPixels, int32_t widthPixels, int32_t lengthPixels);

    // The tags answered from the area (256, 257, 282, 283, 286, 287): the
    // value in pixels; nothing for any other tag.
    std::optional<int32_t> Get(uint16_t tag) const;
    // The area tags (256, 257, 286, 287) change the area (negative values are
    // ignored): true. Any other tag: false (it goes to the driver).
    bool Set(uint16_t tag, int32_t value);

    // 0 <= left <= right <= maximum width, the same for top, bottom, length.
    bool Valid() const;
};

// What an area edit shows for `pixels` at `resolution` in `unit`: "%d",
// "%.4f\"" or "%.2fcm"; empty for any other unit.
std::string AreaText(int32_t pixels, int32_t resolution, int32_t unit);

// The pixels a typed text means (read as a decimal number; a text that is not
// one reads 0), truncated; nothing for an unknown unit, and nothing for a
// value whose pixels pass 32 bits (ignored like a negative value, which the
// area itself ignores).
std::optional<int32_t> AreaPixels(const std::string& text, int32_t resolution, int32_t unit);

}  // namespace orv::ui
