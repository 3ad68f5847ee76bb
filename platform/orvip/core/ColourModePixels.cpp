#include "ColourModePixels.h"

#include <algorithm>

namespace orv::ipcore {

namespace {

constexpr uint8_t kDefaultChroma = 32;        // threshold when the table was not built
constexpr int32_t kBuiltTable = 3;
constexpr uint8_t kDefaultMidLow = 48;        // mid-tones when the record gives no band
constexpr uint8_t kDefaultMidHigh = 208;

int32_t ClampLevel(int32_t level) { return std::clamp(level, 1, 7); }

// Chroma threshold at a pixel's brightest sample, scaled by L2 (4 is 1:1).
int32_t ChromaThreshold(const ColorJudgeParams& judge, uint8_t brightest) {
    const int32_t base = judge.table_state == kBuiltTable ? judge.thresholds[brightest] : kDefaultChroma;
    return std::max(base * (ClampLevel(judge.level2) + 3) / 7, 1);
}

}  // namespace

void JudgeColourMode(const IPImageDesc& image, DetectColorModeParams* params) {
    const ColorJudgeParams& colour = *params->colour;
    const GrayJudgeParams* gray = params->gray;
    uint8_t midLow = kDefaultMidLow, midHigh = kDefaultMidHigh;
    if (gray && gray->high_slice > gray->low_slice) {
        midLow = gray->low_slice;
        midHigh = gray->high_slice;
    }
    int64_t chromatic = 0, midTones = 0;
    for (int32_t y = 0; y < image.length; ++y) {
        const uint8_t* line = image.data + static_cast<intptr_t>(y) * image.sync;
        for (int32_t x = 0; x < image.width; ++x) {
            const uint8_t* p = line + 3 * x;
            const uint8_t brightest = std::max({p[0], p[1], p[2]});
            const uint8_t darkest = std::min({p[0], p[1], p[2]});
            if (brightest - darkest > ChromaThreshold(colour, brightest)) ++chromatic;
            const int32_t luma = (p[0] + 2 * p[1] + p[2]) / 4;
            if (luma > midLow && luma < midHigh) ++midTones;
        }
    }
    const int64_t pixels = int64_t{image.width} * image.length;
    // L1 1..7: colour when more than L1 / 200 of the pixels (0.5% .. 3.5%) are chromatic.
    const bool isColour = chromatic * 200 > pixels * ClampLevel(colour.level1);
    // G2 1..7: gray when more than G2 x 2% of the pixels are mid-tones.
    const int32_t g2 = gray ? ClampLevel(gray->level2) : 1;
    const bool isGray = midTones * 50 > pixels * g2;

    const int32_t mode = params->mode;
    const bool colourAllowed = (mode & ip::kPageColour) != 0;
    const bool grayAllowed = (mode & ip::kPageGray) != 0;
    const bool binaryAllowed = (mode & kPageBinary) != 0;
    if (colourAllowed && isColour)
        params->result = ip::kPageColour;
    else if (grayAllowed && (isGray || !binaryAllowed))
        params->result = ip::kPageGray;
    else
        params->result = binaryAllowed ? kPageBinary : ip::kPageColour;
}

}  // namespace orv::ipcore
