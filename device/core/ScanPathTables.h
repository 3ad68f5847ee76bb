// The second family's resolution tables: for a requested resolution, the
// glass or the feeder, and colour or not, the device resolution, the
// enlargement and the lines scanned beyond the page. And the model-table
// constants of the path.
#pragma once

#include <cstdint>

namespace kestrel {

// Which table and steps a model of the family follows.
enum class ScanPathVariant : uint8_t {
    Model7,   // the root class: models 11, 12, 19 and 20
    Model13,  // models 13 and 14: 200 dpi from the feeder
    Model15,  // no enlargement; the generic resampling
};

enum class ScanSide : uint8_t { Glass, FeederGray, FeederColour };

// Lines the odd sensor pixels trail the even ones at 1200 dpi, and the first
// pixel of each kind that trails. Not given by the unit; they are the extra
// lines of the 1200 dpi rows.
constexpr uint16_t kStaggerDistance = 4;
constexpr uint32_t kStaggerFirstColourPixel = 1;
constexpr uint32_t kStaggerFirstGrayPixel = 1;
constexpr uint16_t kStaggerResolution = 1200;  // dpi
constexpr uint16_t kHighestResolution = 1200;  // dpi: the tables' last target

struct ResolutionChoice {
    uint16_t device = 0;     // D; 0 when the glass mode names no 1200 dpi scan
    uint8_t factor = 0;      // k, linear; 0 without enlargement
    uint16_t target = 0;     // T = k x D
    uint8_t extraLines = 0;  // scanned beyond the page
    uint8_t skipLines = 0;   // of those, lines before the page's first
    bool rescale = false;
};

// `glassMode`: INQUIRY byte 92 (1 scans 1200 dpi, 2 scans 600 and enlarges).
ResolutionChoice ChooseResolution(ScanPathVariant variant, uint16_t requested, ScanSide side, uint8_t glassMode,
                                  bool lowResolution);

}  // namespace kestrel
