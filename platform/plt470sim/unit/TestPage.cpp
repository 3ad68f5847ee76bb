/*
 * Draws a two-sided test page as a function from a point to a colour. The constructor works out,
 * per side, the block's rotation and the ink columns of the text lines and the barcode; at() then
 * only looks these up, testing the regions in a fixed order, the first match winning. The page is
 * built once and never changes, so every caller of instance() sees the same colours.
 */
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

// A small deterministic generator: the page must not depend on the C library.
unsigned nextRandom(unsigned& state)
{
    // Relies on unsigned arithmetic wrapping around. The caller owns the state, and the result is
    // 15 bits wide, 0 to 32767.
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
}
}  // namespace

TestPage::TestPage()
{
    // Index 0 is the front and 1 the rear, the order at() relies on.
    faces_[0] = buildFace(kFrontSkewDegrees, kFrontTextSeed, kFrontBarcodeText);
    faces_[1] = buildFace(kRearSkewDegrees, kRearTextSeed, kRearBarcodeText);
}

const TestPage& TestPage::instance()
{
    // Built on the first call; the language makes this initialisation happen once, even with
    // several threads calling.
    static const TestPage page;
    return page;
}

TestPage::Face TestPage::buildFace(double skewDegrees, unsigned textSeed, const std::string& barcode)
{
    Face face;
    face.cosine = std::cos(skewDegrees * kPi / 180);
    face.sine = std::sin(skewDegrees * kPi / 180);
    unsigned state = textSeed;
    std::int32_t width = kTextRight - kTextLeft;
    for (int line = 0; line < kTextLines; ++line) {
        std::vector<bool> ink(width, false);
        // The last line of a paragraph ends early, as text does.
        std::int32_t end = (line % 4 == 3) ? width / 2 : width;
        std::int32_t x = 0;
        while (x < end) {
            // Words are 180 to 899 units long, followed by a gap of 96. The generator state runs
            // on from line to line, so changing one word's draw shifts all later ones on that
            // side.
            std::int32_t word = kWordMin + std::int32_t(nextRandom(state) % kWordSpread);
            // The second bound cuts the last word off at the line's end and keeps the index inside
            // the ink vector.
            for (std::int32_t i = x; i < x + word && i < end; ++i)
                ink[i] = true;
            x += word + kWordGap;
        }
        face.textInk.push_back(std::move(ink));
    }
    bool bar = true;
    for (int module : code39Modules(barcode, kBarcodeWideRatio)) {
        // Elements alternate between bar and space, starting with a bar; each becomes one entry
        // per unit of width, so at() can index by position.
        face.barInk.insert(face.barInk.end(), module * kBarcodeNarrow, bar);
        bar = !bar;
    }
    return face;
}

Rgb TestPage::at(Side side, std::int32_t x, std::int32_t y) const
{
    if (x < 0 || y < 0 || x >= kPaperWidth || y >= kPaperLength)
        return kLid;
    const Face& face = faces_[side == Side::Rear ? 1 : 0];

    // Block: turn the point back into the block's own frame.
    double dx = x - kBlockCentreX, dy = y - kBlockCentreY;
    // This is the rotation by the negative skew angle. At 90 degrees, a point 10 units along y
    // from the centre comes out as u = 10, v = 0.
    double u = dx * face.cosine + dy * face.sine;
    double v = -dx * face.sine + dy * face.cosine;
    if (std::fabs(u) <= kBlockHalfWidth && std::fabs(v) <= kBlockHalfHeight) {
        if (std::fabs(u) > kBlockHalfWidth - kBlockFrame || std::fabs(v) > kBlockHalfHeight - kBlockFrame)
            return kInk;
        // Red rises with u and green with v, from 40 towards 220; the block's centre gives 130 for
        // both.
        int red = kBlockLow + int((u + kBlockHalfWidth) * kBlockSpan / (2 * kBlockHalfWidth));
        int green = kBlockLow + int((v + kBlockHalfHeight) * kBlockSpan / (2 * kBlockHalfHeight));
        return Rgb{std::uint8_t(red), std::uint8_t(green), kBlockBlue};
    }

    if (y >= kTextTop && y < kTextTop + kTextLines * kTextLinePitch && x >= kTextLeft && x < kTextRight) {
        std::int32_t line = (y - kTextTop) / kTextLinePitch;
        // The remainder is the depth within the line's pitch; rows from kTextHeight on are the
        // blank space between lines.
        if ((y - kTextTop) % kTextLinePitch < kTextHeight && face.textInk[line][x - kTextLeft])
            return kInk;
        return kPaper;
    }
    if (y >= kRampTop && y < kRampBottom && x >= kRampLeft && x < kRampRight) {
        // The offset is less than the ramp's width, so the level stays at or below 255 and fits
        // the byte.
        auto level = std::uint8_t((x - kRampLeft) * 256 / (kRampRight - kRampLeft));
        return Rgb{level, level, level};
    }
    // The left edge is tested before the subtraction, and barInk's size sets the right edge, so
    // the index below is in range.
    if (y >= kBarcodeTop && y < kBarcodeBottom && x >= kBarcodeLeft
        && x - kBarcodeLeft < std::int32_t(face.barInk.size())) {
        return face.barInk[x - kBarcodeLeft] ? kInk : kPaper;
    }
    return kPaper;
}

}  // namespace plt470sim
