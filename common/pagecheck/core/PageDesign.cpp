#include "PageDesign.h"

#include <cmath>

namespace pagecheck {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kFrontBlockDegrees = 1.5, kRearBlockDegrees = -1.0;  // clockwise on the image
// Code 39 with wide bars three narrow wide: 15 modules a character and a
// narrow gap between characters; "*PLT470*" in front, "*BACK*" behind.
constexpr int kFrontBarcodeCharacters = 8, kRearBarcodeCharacters = 6;

double linear(int level) { return std::pow(level / 255.0, 2.2); }
}  // namespace

PageDesign::PageDesign(bool rear, int sheet)
    : blockCosine_(std::cos((rear ? kRearBlockDegrees : kFrontBlockDegrees) * kPi / 180)),
      blockSine_(std::sin((rear ? kRearBlockDegrees : kFrontBlockDegrees) * kPi / 180)),
      barcodeRight_(kBarcodeLeft + (16 * (rear ? kRearBarcodeCharacters : kFrontBarcodeCharacters) - 1) * kBarcodeNarrow),
      sheet_(sheet)
{
}

Point PageDesign::at(double x, double y) const
{
    if (x < 0 || y < 0 || x >= kPaperWidth || y >= kPaperLength)
        return {Region::Lid, kLid};
    if (sheet_ > 0 && y >= kSheetMark && y < 2 * kSheetMark && x >= kSheetMark) {
        const double from = x - kSheetMark;
        const int slot = int(from / (2 * kSheetMark));
        if (slot < sheet_ && from - slot * 2 * kSheetMark < kSheetMark)
            return {Region::Mark, kInk};
    }
    // The block: a rectangle turned about its centre, a black frame, red
    // rising across it and green down it, blue fixed.
    const double dx = x - kBlockCentreX, dy = y - kBlockCentreY;
    const double u = dx * blockCosine_ + dy * blockSine_;
    const double v = -dx * blockSine_ + dy * blockCosine_;
    if (std::fabs(u) <= kBlockHalfWidth && std::fabs(v) <= kBlockHalfHeight) {
        if (std::fabs(u) > kBlockHalfWidth - kBlockFrame || std::fabs(v) > kBlockHalfHeight - kBlockFrame)
            return {Region::Ink, kInk};
        const int red = kBlockLow + int((u + kBlockHalfWidth) * kBlockSpan / (2 * kBlockHalfWidth));
        const int green = kBlockLow + int((v + kBlockHalfHeight) * kBlockSpan / (2 * kBlockHalfHeight));
        return {Region::Block, Colour{red, green, kBlockBlue}};
    }
    if (y >= kTextTop && y < kTextTop + kTextLines * kTextPitch && x >= kTextLeft && x < kTextRight) {
        const double within = std::fmod(y - kTextTop, kTextPitch);
        if (within < kTextHeight)
            return {x < kTextLeft + kFirstWord ? Region::Ink : Region::InkOrPaper, kInk};
        return {Region::Paper, kPaper};
    }
    if (y >= kRampTop && y < kRampBottom && x >= kRampLeft && x < kRampRight) {
        const int level = int((x - kRampLeft) * 256 / (kRampRight - kRampLeft));
        return {Region::Ramp, Colour{level, level, level}};
    }
    if (y >= kBarcodeTop && y < kBarcodeBottom && x >= kBarcodeLeft && x < barcodeRight_)
        return {x < kBarcodeLeft + kBarcodeNarrow ? Region::Ink : Region::InkOrPaper, kInk};
    return {Region::Paper, kPaper};
}

int grayOf(Colour c)
{
    const double light = 0.30 * linear(c.r) + 0.59 * linear(c.g) + 0.11 * linear(c.b);
    return int(std::lround(255 * std::pow(light, 1 / 2.2)));
}

int displayLumaOf(Colour c) { return (30 * c.r + 59 * c.g + 11 * c.b) / 100; }

}  // namespace pagecheck
