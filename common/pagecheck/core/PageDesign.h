// The unit's test page as it is designed (the simulated unit's README and its
// page's geometry), written out here on its own so that a delivered page is
// held against the design and not against the code that draws it. What a
// point of the glass shows: lid, paper, ink (the block's frame, every word of
// the text lines, every bar of the barcode, the host's sheet marks), a ramp
// level or a colour of the block.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pagecheck {

struct Colour {
    int r = 0, g = 0, b = 0;
    bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b; }
};

// Fill: what a straightened page shows where nothing was scanned (PageScene).
enum class Region { Lid, Paper, Ink, Ramp, Block, Mark, Fill };

struct Point {
    Region region = Region::Lid;
    Colour colour;  // the designed display levels
};

// Designed levels of the page (display levels).
constexpr Colour kLid{72, 72, 72};
constexpr Colour kPaper{250, 250, 250};
constexpr Colour kInk{16, 16, 16};

class PageDesign {
public:
    // Geometry in 1/1200 inch from the glass corner.
    static constexpr int kPaperWidth = 10200, kPaperLength = 13200;
    static constexpr int kBlockCentreX = 4800, kBlockCentreY = 3000;
    static constexpr int kBlockHalfWidth = 3000, kBlockHalfHeight = 1500, kBlockFrame = 36;
    static constexpr int kBlockLow = 40, kBlockSpan = 180, kBlockBlue = 128;
    static constexpr int kTextLeft = 1200, kTextRight = 9000, kTextTop = 5400, kTextPitch = 300, kTextHeight = 120;
    static constexpr int kTextLines = 12;
    static constexpr int kRampLeft = 1200, kRampRight = 9000, kRampTop = 9480, kRampBottom = 9840;
    static constexpr int kBarcodeLeft = 1200, kBarcodeTop = 10200, kBarcodeBottom = 11400;
    static constexpr int kBarcodeNarrow = 16;
    // The host scanner's sheet marks: squares of this size, as far apart, from (size, size).
    static constexpr int kSheetMark = 120;

    // rear: the page's back (block turned -1 degree, its own words, "*BACK*");
    // sheet: the host scanner's sheet number marks (0: none).
    PageDesign(bool rear, int sheet);

    // What the page shows at (x, y), in 1/1200 inch from the glass corner.
    Point at(double x, double y) const;

    // The barcode's right end (1/1200 inch).
    int barcodeRight() const { return kBarcodeLeft + int(bars_.size()); }

private:
    double blockCosine_, blockSine_;
    int sheet_;
    // Ink per 1/1200 inch from kTextLeft of each text line, and from kBarcodeLeft of the barcode.
    std::array<std::vector<std::uint8_t>, kTextLines> words_;
    std::vector<std::uint8_t> bars_;
};

// Gray level of a designed colour as a sensor sees it: the luma of the
// colour's light (30/59/11 per cent of each channel's linear level),
// brought back to display levels.
int grayOf(Colour c);
// The light of a display level, 0 to 1 (linear).
double lightOf(int displayLevel);
// The luma of the display levels themselves, as a 1-bit threshold may take it.
int displayLumaOf(Colour c);

// The unit's sensor reads light, linear, in whole levels: paper white (the
// design's 255) at kSensorWhite. How many display levels one sensor level
// spans at a designed display level (the levels it cannot tell apart there):
// 10.3 at 40, 8.3 at 48, 2.4 at 128, 1.5 at 200.
constexpr double kSensorWhite = 105;
double sensorStep(int displayLevel);

}  // namespace pagecheck
