#include "TestPage.h"

#include <cmath>

#include "Code39.h"

namespace plt470sim {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Word bars of the text lines, in 1/1200 inch.
constexpr std::int32_t kWordMin = 180;
constexpr std::int32_t kWordSpread = 720;
constexpr std::int32_t kWordGap = 96;
constexpr unsigned kFrontTextSeed = 12345;
constexpr unsigned kRearTextSeed = 777;
// Block interior colours run from kBlockLow to kBlockLow + kBlockSpan.
constexpr int kBlockLow = 40;
constexpr int kBlockSpan = 180;
constexpr std::uint8_t kBlockBlue = 128;
constexpr int kTurnShift = 16;

// A small deterministic generator: the page must not depend on the C library.
unsigned nextRandom(unsigned& state)
{
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
}
}  // namespace

TestPage::TestPage()
{
    faces_[0] = buildFace(kFrontSkewDegrees, kFrontTextSeed, kFrontBarcodeText);
    faces_[1] = buildFace(kRearSkewDegrees, kRearTextSeed, kRearBarcodeText);
}

const TestPage& TestPage::instance()
{
    static const TestPage page;
    return page;
}

TestPage::Face TestPage::buildFace(double skewDegrees, unsigned textSeed, const std::string& barcode)
{
    Face face;
    face.cosine = std::llround(std::cos(skewDegrees * kPi / 180) * (1 << kTurnShift));
    face.sine = std::llround(std::sin(skewDegrees * kPi / 180) * (1 << kTurnShift));
    unsigned state = textSeed;
    std::int32_t width = kTextRight - kTextLeft;
    for (int line = 0; line < kTextLines; ++line) {
        std::vector<std::uint8_t> ink(width, 0);
        // The last line of a paragraph ends early, as text does.
        std::int32_t end = (line % 4 == 3) ? width / 2 : width;
        std::int32_t x = 0;
        while (x < end) {
            std::int32_t word = kWordMin + std::int32_t(nextRandom(state) % kWordSpread);
            for (std::int32_t i = x; i < x + word && i < end; ++i)
                ink[i] = 1;
            x += word + kWordGap;
        }
        face.textInk.push_back(std::move(ink));
    }
    bool bar = true;
    for (int module : code39Modules(barcode, kBarcodeWideRatio)) {
        face.barInk.insert(face.barInk.end(), module * kBarcodeNarrow, bar ? 1 : 0);
        bar = !bar;
    }
    return face;
}

TestPage::RowFeature TestPage::rowFeature(const Face& face, std::int32_t y) const
{
    RowFeature feature;
    if (y >= kTextTop && y < kTextTop + kTextLines * kTextLinePitch) {
        std::int32_t line = (y - kTextTop) / kTextLinePitch;
        if ((y - kTextTop) % kTextLinePitch < kTextHeight) {
            feature.ink = face.textInk[line].data();
            feature.left = kTextLeft;
            feature.right = kTextRight;
        }
    } else if (y >= kRampTop && y < kRampBottom) {
        feature.ramp = true;
        feature.left = kRampLeft;
        feature.right = kRampRight;
    } else if (y >= kBarcodeTop && y < kBarcodeBottom) {
        feature.ink = face.barInk.data();
        feature.left = kBarcodeLeft;
        feature.right = kBarcodeLeft + std::int32_t(face.barInk.size());
    }
    return feature;
}

Rgb TestPage::featureColour(const RowFeature& feature, std::int32_t x) const
{
    if (x < feature.left || x >= feature.right)
        return kPaper;
    if (feature.ramp) {
        auto level = std::uint8_t((x - kRampLeft) * 256 / (kRampRight - kRampLeft));
        return Rgb{level, level, level};
    }
    if (feature.ink)
        return feature.ink[x - feature.left] ? kInk : kPaper;
    return kPaper;
}

Rgb TestPage::blockColour(const Face& face, std::int32_t x, std::int32_t y, bool& inside) const
{
    // Turn the point back into the block's own frame (fixed point).
    std::int64_t dx = x - kBlockCentreX, dy = y - kBlockCentreY;
    std::int64_t u = dx * face.cosine + dy * face.sine;
    std::int64_t v = -dx * face.sine + dy * face.cosine;
    constexpr std::int64_t halfWidth = std::int64_t(kBlockHalfWidth) << kTurnShift;
    constexpr std::int64_t halfHeight = std::int64_t(kBlockHalfHeight) << kTurnShift;
    constexpr std::int64_t frame = std::int64_t(kBlockFrame) << kTurnShift;
    inside = u >= -halfWidth && u <= halfWidth && v >= -halfHeight && v <= halfHeight;
    if (!inside)
        return kPaper;
    if (u > halfWidth - frame || u < frame - halfWidth || v > halfHeight - frame || v < frame - halfHeight)
        return kInk;
    int red = kBlockLow + int((u + halfWidth) * kBlockSpan / (2 * halfWidth));
    int green = kBlockLow + int((v + halfHeight) * kBlockSpan / (2 * halfHeight));
    return Rgb{std::uint8_t(red), std::uint8_t(green), kBlockBlue};
}

Rgb TestPage::at(Side side, std::int32_t x, std::int32_t y) const
{
    if (x < 0 || y < 0 || x >= kPaperWidth || y >= kPaperLength)
        return kLid;
    const Face& face = faces_[side == Side::Rear ? 1 : 0];
    bool inside = false;
    Rgb block = blockColour(face, x, y, inside);
    return inside ? block : featureColour(rowFeature(face, y), x);
}

void TestPage::row(Side side, std::int32_t y, const std::vector<std::int32_t>& xs, Rgb* out) const
{
    const Face& face = faces_[side == Side::Rear ? 1 : 0];
    if (y < 0 || y >= kPaperLength) {
        for (std::size_t i = 0; i < xs.size(); ++i)
            out[i] = kLid;
        return;
    }
    RowFeature feature = rowFeature(face, y);
    // The block covers points within its turned corners' reach only.
    std::int64_t absSine = face.sine < 0 ? -face.sine : face.sine;
    std::int32_t reachY = std::int32_t((kBlockHalfWidth * absSine + kBlockHalfHeight * face.cosine) >> kTurnShift) + 2;
    std::int32_t reachX = std::int32_t((kBlockHalfWidth * face.cosine + kBlockHalfHeight * absSine) >> kTurnShift) + 2;
    bool blockRow = y >= kBlockCentreY - reachY && y <= kBlockCentreY + reachY;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        std::int32_t x = xs[i];
        if (x < 0 || x >= kPaperWidth) {
            out[i] = kLid;
            continue;
        }
        bool inside = false;
        if (blockRow && x >= kBlockCentreX - reachX && x <= kBlockCentreX + reachX) {
            Rgb block = blockColour(face, x, y, inside);
            if (inside) {
                out[i] = block;
                continue;
            }
        }
        out[i] = featureColour(feature, x);
    }
}

}  // namespace plt470sim
