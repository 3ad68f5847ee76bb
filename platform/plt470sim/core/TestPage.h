// The unit's built-in test page: a deterministic letter-size page lying in
// the top-left corner of the glass, against the darker lid. Both sides carry
// the same kinds of features, placed so that later image steps have
// something to find: the page edge, a slightly skewed colour block with a
// black frame, text-like lines, a gray ramp and a Code 39 barcode.
#pragma once

#include <string>
#include <vector>

#include "PageSource.h"

namespace plt470sim {

class TestPage : public PageSource {
public:
    // Geometry, in 1/1200 inch from the glass corner.
    static constexpr std::int32_t kPaperWidth = 10200;   // 8.5 inch
    static constexpr std::int32_t kPaperLength = 13200;  // 11 inch
    static constexpr Rgb kLid{72, 72, 72};
    static constexpr Rgb kPaper{250, 250, 250};
    static constexpr Rgb kInk{16, 16, 16};

    // Colour block: a 5 x 2.5 inch rectangle turned about its centre.
    static constexpr std::int32_t kBlockCentreX = 4800;
    static constexpr std::int32_t kBlockCentreY = 3000;
    static constexpr std::int32_t kBlockHalfWidth = 3000;
    static constexpr std::int32_t kBlockHalfHeight = 1500;
    static constexpr std::int32_t kBlockFrame = 36;       // black border, 0.03 inch
    static constexpr double kFrontSkewDegrees = 1.5;      // clockwise on the image
    static constexpr double kRearSkewDegrees = -1.0;

    // Text-like lines: word bars of ink, 0.1 inch high every 0.25 inch.
    static constexpr std::int32_t kTextLeft = 1200;
    static constexpr std::int32_t kTextRight = 9000;
    static constexpr std::int32_t kTextTop = 5400;
    static constexpr std::int32_t kTextLinePitch = 300;
    static constexpr std::int32_t kTextHeight = 120;
    static constexpr int kTextLines = 12;

    // Gray ramp from 0 (left) to 255 (right).
    static constexpr std::int32_t kRampLeft = 1200;
    static constexpr std::int32_t kRampRight = 9000;
    static constexpr std::int32_t kRampTop = 9480;
    static constexpr std::int32_t kRampBottom = 9840;

    // Code 39 barcode, 1 inch high; a narrow module is 4 pixels at 300 dpi.
    static constexpr std::int32_t kBarcodeLeft = 1200;
    static constexpr std::int32_t kBarcodeTop = 10200;
    static constexpr std::int32_t kBarcodeBottom = 11400;
    static constexpr std::int32_t kBarcodeNarrow = 16;
    static constexpr int kBarcodeWideRatio = 3;
    static constexpr char kFrontBarcodeText[] = "*PLT470*";
    static constexpr char kRearBarcodeText[] = "*BACK*";

    TestPage();
    Rgb at(Side side, std::int32_t x, std::int32_t y) const override;
    void row(Side side, std::int32_t y, const std::vector<std::int32_t>& xs, Rgb* out) const override;

    // The one instance every unit uses (the page is immutable).
    static const TestPage& instance();

private:
    // How far from the block's centre a point of the block can lie.
    struct BlockReach {
        std::int32_t x = 0, y = 0;
    };
    struct Face {
        // Turn of the block in fixed point (1 << kTurnShift = 1.0): the
        // per-pixel path stays in integers, which emulated x86 runs far
        // faster than floating point.
        std::int64_t cosine = 0, sine = 0;
        std::vector<std::vector<std::uint8_t>> textInk;  // per text line, per 1/1200 inch from kTextLeft
        std::vector<std::uint8_t> barInk;                // per 1/1200 inch from kBarcodeLeft
        BlockReach reach;
    };
    static BlockReach blockReach(const Face& face);
    // What a row holds outside the block: paper, or one feature's ink mask.
    struct RowFeature {
        const std::uint8_t* ink = nullptr;  // per 1/1200 inch from `left`
        std::int32_t left = 0, right = 0;
        bool ramp = false;
    };
    RowFeature rowFeature(const Face& face, std::int32_t y) const;
    // A point within the block's reach.
    Rgb blockColour(const Face& face, std::int32_t x, std::int32_t y, bool& inside) const;
    Rgb featureColour(const RowFeature& feature, std::int32_t x) const;
    static Face buildFace(double skewDegrees, unsigned textSeed, const std::string& barcode);
    Face faces_[2];
};

}  // namespace plt470sim
