#include "PageTone.h"

#include "ColourRules.h"
#include "ToneCurves.h"

namespace robinscan {

namespace {
constexpr int32_t kDefaultBrightness = 128, kDefaultContrast = 4;
}

void ApplyDefaultTone(Mode mode, std::vector<uint8_t>& pixels) {
    if (mode == Mode::Lineart) return;
    uint8_t table[256];
    orv::tone::ToneTable(orv::tone::Curve::First, orv::tone::ToneKeys(), kDefaultBrightness, kDefaultContrast, table);
    if (mode == Mode::Colour) {
        for (size_t i = 0; i + 3 <= pixels.size(); i += 3) orv::colour::MatrixPixel(orv::colour::kDefaultSrgbMatrix, &pixels[i]);
    }
    for (uint8_t& v : pixels) v = table[v];
}

}  // namespace robinscan
