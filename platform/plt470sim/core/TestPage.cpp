/*
 * Works out the colour of points on a two-sided test page from its geometry, without a stored
 * image. buildFace prepares each side once: the ink of the text and barcode, and the turn of the
 * skewed block. at answers one point and row a whole line of them, and both must agree: lid off
 * the paper, then the block, then the row's one feature, then plain paper. The block's arithmetic
 * runs in 32 bits, which holds only for points within the reach that blockReach computes.
 */
#include "TestPage.h"

#include <algorithm>
#include <cmath>
#include <numeric>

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
// Sines, cosines and block coordinates carry 16 fraction bits, so 1.0 is 65536.
constexpr int kTurnShift = 16;

// A small deterministic generator: the page must not depend on the C library.
unsigned nextRandom(unsigned& state)
{
    // Unsigned arithmetic wraps by definition, so a seed gives the same sequence each time. The
    // result is bits 16 to 30, 0 to 32767, because the low bits of such a generator repeat after
    // short periods.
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
    // Built on the first call; the language lets one thread build it while others wait. It is
    // const, so callers can share it without a lock.
    static const TestPage page;
    return page;
}

TestPage::Face TestPage::buildFace(double skewDegrees, unsigned textSeed, const std::string& barcode)
{
    Face face;
    face.cosine = std::llround(std::cos(skewDegrees * kPi / 180) * (1 << kTurnShift));
    face.sine = std::llround(std::sin(skewDegrees * kPi / 180) * (1 << kTurnShift));
    // Needs the sine and cosine set just above.
    face.reach = blockReach(face);
    unsigned state = textSeed;
    std::int32_t width = kTextRight - kTextLeft;
    for (int line = 0; line < kTextLines; ++line) {
        std::vector<std::uint8_t> ink(width, 0);
        // The last line of a paragraph ends early, as text does.
        std::int32_t end = (line % 4 == 3) ? width / 2 : width;
        std::int32_t x = 0;
        while (x < end) {
            // Gives widths of 180 to 899: a draw of 1000 makes 180 + 1000 % 720 = 460.
            std::int32_t word = kWordMin + std::int32_t(nextRandom(state) % kWordSpread);
            for (std::int32_t i = x; i < x + word && i < end; ++i)
                ink[i] = 1;
            // Adds the full word even when its ink was cut at the end of the line, which then ends
            // the loop.
            x += word + kWordGap;
        }
        face.textInk.push_back(std::move(ink));
    }
    bool bar = true;
    for (int module : code39Modules(barcode, kBarcodeWideRatio)) {
        // The widths are taken as bar, space, bar and so on, starting with a bar. A bar of width 3
        // adds 3 × kBarcodeNarrow ones, and the total length later sets the barcode's right edge.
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
        // Rows in the gap below a line's ink keep the default feature.
        if ((y - kTextTop) % kTextLinePitch < kTextHeight) {
            // Points into the face, so the feature must not outlive it.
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
        // The right edge is excluded, so the quotient stays below 256 and fits a byte; a point
        // halfway along gives 128.
        auto level = std::uint8_t((x - kRampLeft) * 256 / (kRampRight - kRampLeft));
        return Rgb{level, level, level};
    }
    if (feature.ink)
        return feature.ink[x - feature.left] ? kInk : kPaper;
    return kPaper;
}

namespace {
// The block's colour steps as reduced fractions: (u + halfWidth) × span /
// (2 × halfWidth) in 32 bits for every point of the block.
constexpr std::int64_t kHalfWidthFixed = std::int64_t(TestPage::kBlockHalfWidth) << kTurnShift;
constexpr std::int64_t kHalfHeightFixed = std::int64_t(TestPage::kBlockHalfHeight) << kTurnShift;
// Both numbers divide by 4 (180 = 4 × 45, and the width carries 17 factors of two), so the
// multiplier drops from 180 to 45 or less and leaves room in 32 bits.
constexpr std::int64_t kRedCommon = std::gcd(std::int64_t(kBlockSpan), 2 * kHalfWidthFixed);
constexpr std::uint32_t kRedTimes = std::uint32_t(kBlockSpan / kRedCommon);
constexpr std::uint32_t kRedOver = std::uint32_t(2 * kHalfWidthFixed / kRedCommon);
constexpr std::int64_t kGreenCommon = std::gcd(std::int64_t(kBlockSpan), 2 * kHalfHeightFixed);
constexpr std::uint32_t kGreenTimes = std::uint32_t(kBlockSpan / kGreenCommon);
constexpr std::uint32_t kGreenOver = std::uint32_t(2 * kHalfHeightFixed / kGreenCommon);
// u + halfWidth is at most 2 × halfWidth, so this tests the largest product. A block made too
// large stops the build instead of wrapping.
static_assert(2 * kHalfWidthFixed * kRedTimes < (std::int64_t(1) << 32), "red step leaves 32 bits");
static_assert(2 * kHalfHeightFixed * kGreenTimes < (std::int64_t(1) << 32), "green step leaves 32 bits");
}  // namespace

TestPage::BlockReach TestPage::blockReach(const Face& face)
{
    // The block covers points within its turned corners' reach only.
    std::int64_t absSine = face.sine < 0 ? -face.sine : face.sine;
    BlockReach reach;
    // Half the height of the upright box around the turned block: halfWidth × |sine| + halfHeight
    // × cosine. The shift drops the fraction, and the 2 added covers that and the rounded sine and
    // cosine, so no edge point is lost.
    reach.y = std::int32_t((kBlockHalfWidth * absSine + kBlockHalfHeight * face.cosine) >> kTurnShift) + 2;
    reach.x = std::int32_t((kBlockHalfWidth * face.cosine + kBlockHalfHeight * absSine) >> kTurnShift) + 2;
    return reach;
}

Rgb TestPage::blockColour(const Face& face, std::int32_t x, std::int32_t y, bool& inside) const
{
    // Turn the point back into the block's own frame (fixed point). Points
    // within the block's reach keep every product in 32 bits (the turn is a
    // few degrees: |u|, |v| < 2^28).
    const std::int32_t dx = x - kBlockCentreX, dy = y - kBlockCentreY;
    const auto cosine = std::int32_t(face.cosine), sine = std::int32_t(face.sine);
    // The caller must have checked the reach first, since signed overflow is undefined. Without a
    // turn (cosine 65536, sine 0) u is just dx × 65536.
    const std::int32_t u = dx * cosine + dy * sine;
    const std::int32_t v = -dx * sine + dy * cosine;
    constexpr auto halfWidth = std::int32_t(kHalfWidthFixed);
    constexpr auto halfHeight = std::int32_t(kHalfHeightFixed);
    constexpr std::int32_t frame = kBlockFrame << kTurnShift;
    // When this is false the colour returned means nothing and the caller keeps its own.
    inside = u >= -halfWidth && u <= halfWidth && v >= -halfHeight && v <= halfHeight;
    if (!inside)
        return kPaper;
    if (u > halfWidth - frame || u < frame - halfWidth || v > halfHeight - frame || v < frame - halfHeight)
        return kInk;
    // Runs from 40 at the left edge through 130 at the centre to 220 at the right, though the
    // frame hides both ends. Adding halfWidth first makes the value non-negative, as the unsigned
    // product needs.
    int red = kBlockLow + int(std::uint32_t(u + halfWidth) * kRedTimes / kRedOver);
    int green = kBlockLow + int(std::uint32_t(v + halfHeight) * kGreenTimes / kGreenOver);
    return Rgb{std::uint8_t(red), std::uint8_t(green), kBlockBlue};
}

Rgb TestPage::at(Side side, std::int32_t x, std::int32_t y) const
{
    if (x < 0 || y < 0 || x >= kPaperWidth || y >= kPaperLength)
        return kLid;
    const Face& face = faces_[side == Side::Rear ? 1 : 0];
    // More than a shortcut: it keeps blockColour's products within 32 bits.
    if (x >= kBlockCentreX - face.reach.x && x <= kBlockCentreX + face.reach.x && y >= kBlockCentreY - face.reach.y
        && y <= kBlockCentreY + face.reach.y) {
        bool inside = false;
        Rgb block = blockColour(face, x, y, inside);
        if (inside)
            return block;
    }
    return featureColour(rowFeature(face, y), x);
}

void TestPage::row(Side side, std::int32_t y, const std::vector<std::int32_t>& xs, Rgb* out) const
{
    const Face& face = faces_[side == Side::Rear ? 1 : 0];
    const std::size_t count = xs.size();
    if (y < 0 || y >= kPaperLength) {
        fillColour(out, count, kLid);
        return;
    }
    // Spans need positions in order (a window's are); others go point by point.
    if (!std::is_sorted(xs.begin(), xs.end())) {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = at(side, xs[i], y);
        return;
    }
    // Positions left to right: the row is spans of lid, paper, one feature
    // and the block, each found once.
    const std::int32_t* first = xs.data();
    const std::int32_t* last = first + count;
    // Counts the positions below x: for 0, 4, 8, index(4) is 1 and index(5) is 2. Equal positions
    // always fall in the same span.
    auto index = [&](std::int32_t x) { return std::size_t(std::lower_bound(first, last, x) - first); };
    const std::size_t paperFrom = index(0), paperTo = index(kPaperWidth);
    fillColour(out, paperFrom, kLid);
    fillColour(out + paperTo, count - paperTo, kLid);
    const RowFeature feature = rowFeature(face, y);
    // Cuts the feature to the paper, so lid already written is not painted over.
    std::size_t from = std::max(paperFrom, index(feature.left));
    std::size_t to = std::min(paperTo, index(feature.right));
    // Holds when the feature is empty or no position falls on it; the whole paper span is then
    // plain.
    if (from >= to) {
        fillColour(out + paperFrom, paperTo - paperFrom, kPaper);
    } else {
        fillColour(out + paperFrom, from - paperFrom, kPaper);
        fillColour(out + to, paperTo - to, kPaper);
        // Locals: the byte stores to `out` could otherwise alias them.
        const std::int32_t* x = xs.data();
        if (feature.ramp) {
            for (std::size_t i = from; i < to; ++i) {
                // Positions from this index on are at or right of kRampLeft, so the unsigned
                // difference cannot wrap. The formula must match featureColour's.
                auto level = std::uint8_t(std::uint32_t(x[i] - kRampLeft) * 256 / (kRampRight - kRampLeft));
                out[i] = Rgb{level, level, level};
            }
        } else if (feature.ink) {
            const std::uint8_t* ink = feature.ink - feature.left;
            for (std::size_t i = from; i < to; ++i)
                out[i] = ink[x[i]] ? kInk : kPaper;
        } else {
            fillColour(out + from, to - from, kPaper);
        }
    }
    if (y < kBlockCentreY - face.reach.y || y > kBlockCentreY + face.reach.y)
        return;
    // The reach includes its right end while index gives the first position at or past its
    // argument, hence the + 1 in the upper bound.
    from = std::max(paperFrom, index(kBlockCentreX - face.reach.x));
    to = std::min(paperTo, index(kBlockCentreX + face.reach.x + 1));
    const std::int32_t* x = xs.data();
    for (std::size_t i = from; i < to; ++i) {
        bool inside = false;
        const Rgb block = blockColour(face, x[i], y, inside);
        // The block goes on last, over the feature; points outside it keep the colour already
        // written.
        if (inside)
            out[i] = block;
    }
}

}  // namespace plt470sim
