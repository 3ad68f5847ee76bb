// The unit's test page as it is designed (the simulated unit's README and its
// page's geometry), written out here on its own so that a delivered page is
// held against the design and not against the code that draws it. What a
// point of the glass shows: lid, paper, ink, a ramp level, a colour of the
// block, or "ink or paper" where text words and barcode bars lie (their
// pattern is left to the marks: their left edges and tops).
#pragma once

#include <cstdint>

namespace pagecheck {

struct Colour {
    int r = 0, g = 0, b = 0;
    bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b; }
};

enum class Region { Lid, Paper, Ink, Ramp, Block, InkOrPaper, Mark };

struct Point {
    Region region = Region::Lid;
    Colour colour;  // the designed display levels (InkOrPaper: the ink's)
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
    static constexpr int kFirstWord = 180;  // every text line starts with a word at least this long
    static constexpr int kRampLeft = 1200, kRampRight = 9000, kRampTop = 9480, kRampBottom = 9840;
    static constexpr int kBarcodeLeft = 1200, kBarcodeTop = 10200, kBarcodeBottom = 11400;
    static constexpr int kBarcodeNarrow = 16;
    // The host scanner's sheet marks: squares of this size, as far apart, from (size, size).
    static constexpr int kSheetMark = 120;

    // rear: the page's back (block turned -1 degree, "*BACK*"); sheet: the
    // host scanner's sheet number marks (0: none).
    PageDesign(bool rear, int sheet);

    // What the page shows at (x, y), in 1/1200 inch from the glass corner.
    Point at(double x, double y) const;

private:
    double blockCosine_, blockSine_;
    int barcodeRight_;
    int sheet_;
};

// Gray level of a designed colour as a sensor sees it: the luma of the
// colour's light (30/59/11 per cent of each channel's linear level),
// brought back to display levels.
int grayOf(Colour c);
// The luma of the display levels themselves, as a 1-bit threshold may take it.
int displayLumaOf(Colour c);

}  // namespace pagecheck
