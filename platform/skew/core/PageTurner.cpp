/*
 * Turns a page by going through the destination and looking up where each pixel lies in the
 * source, so no destination pixel is missed or left with a hole. TurnPage chooses the sampling by
 * depth and handles one line at a time. Both samplers get a start and a step from LineWalk and
 * then only add, which keeps trigonometry out of the pixel loops. Positions outside the source
 * come out white, and the padding of each line is copied last.
 */
#include "PageTurner.h"

#include <cmath>
#include <cstring>

namespace skew {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Source positions are followed along a line in fixed point; with 24
// fraction bits the drift over the widest line stays far below a pixel.
constexpr int kFraction = 24;
constexpr int64_t kOne = int64_t(1) << kFraction;
constexpr int kWeightBits = 8;  // interpolation weights 0..256

// Where in the source the pixels of one destination line lie: a start and a
// step per pixel, in fixed point.
struct Walk {
    int64_t x, y, dx, dy;
};

class Turner {
public:
    // Sine and cosine are worked out once for the page. The source is kept as a pointer, so it
    // must outlive the Turner.
    Turner(const uint8_t* source, const PageLayout& layout, double degrees)
        : source_(source), layout_(layout), cos_(std::cos(degrees * kPi / 180)), sin_(std::sin(degrees * kPi / 180)) {}

    // The source position of the first pixel's centre of line y (less a half
    // pixel when interpolating, so that the integer part names the top-left
    // neighbour).
    Walk LineWalk(int32_t y, double shift) const {
        const double cx = layout_.width / 2.0, cy = layout_.length / 2.0;
        const double px = 0.5 - cx, py = y + 0.5 - cy;
        const double sx = cx + px * cos_ - py * sin_ - shift;
        const double sy = cy + px * sin_ + py * cos_ - shift;
        // One pixel to the right in the destination moves the source position by the cosine across
        // and the sine down.
        return {std::llround(sx * kOne), std::llround(sy * kOne), std::llround(cos_ * kOne),
                std::llround(sin_ * kOne)};
    }

    const uint8_t* Line(int64_t y) const { return source_ + size_t(y) * size_t(layout_.sync); }

    template <int Samples>
    void Interpolated(uint8_t* out, int32_t y) const {
        Walk walk = LineWalk(y, 0.5);
        const int64_t w = layout_.width, h = layout_.length;
        for (int32_t x = 0; x < layout_.width; ++x, walk.x += walk.dx, walk.y += walk.dy, out += Samples) {
            // The shift rounds down for negative positions too: -0.25 gives -1, not 0, so the edge
            // tests below see it as outside.
            const int64_t ix = walk.x >> kFraction, iy = walk.y >> kFraction;
            // Keeps the top 8 fraction bits as the weight of the right-hand neighbour: a fraction
            // of 0.25 gives 64 of 256.
            const int fx = int((walk.x >> (kFraction - kWeightBits)) & ((1 << kWeightBits) - 1));
            const int fy = int((walk.y >> (kFraction - kWeightBits)) & ((1 << kWeightBits) - 1));
            const uint8_t* a;
            const uint8_t* b;
            const uint8_t* c;
            const uint8_t* d;
            // With all four neighbours inside the page, they are addressed directly without a test
            // for each.
            if (ix >= 0 && iy >= 0 && ix + 1 < w && iy + 1 < h) {
                a = Line(iy) + ix * Samples;
                b = a + Samples;
                c = Line(iy + 1) + ix * Samples;
                d = c + Samples;
            } else {
                // Here none of the four neighbours is on the page. At -1 the right or lower one
                // may still be, so such pixels go through At and blend the page edge into white.
                if (ix < -1 || iy < -1 || ix >= w || iy >= h) {
                    std::memset(out, 0xFF, Samples);
                    continue;
                }
                a = At<Samples>(ix, iy);
                b = At<Samples>(ix + 1, iy);
                c = At<Samples>(ix, iy + 1);
                d = At<Samples>(ix + 1, iy + 1);
            }
            for (int s = 0; s < Samples; ++s) {
                const int top = a[s] * (256 - fx) + b[s] * fx;
                const int bottom = c[s] * (256 - fx) + d[s] * fx;
                // The weights multiply to 65536 in total, and adding half of that rounds to
                // nearest. Four samples of 255 give 255 again, so the result fits a byte.
                out[s] = uint8_t((top * (256 - fy) + bottom * fy + (1 << 15)) >> 16);
            }
        }
    }

    void Nearest(uint8_t* out, int32_t y, bool oneIsInk) const {
        Walk walk = LineWalk(y, 0.0);
        const int64_t w = layout_.width, h = layout_.length;
        const size_t pixelBytes = PixelBytes(layout_.width, 1);
        // Bits past the width keep the source's.
        const uint8_t* sourceLine = Line(y);
        // Masks the unused low bits of the last byte: a width of 10 uses two of its bits and gives
        // 0x3F.
        const uint8_t tail = layout_.width % 8 ? uint8_t(0xFF >> (layout_.width % 8)) : 0;
        // The whole line starts white, so the loop can skip pixels that fall outside the source.
        // The tail bits are put back at once, and the loop never reaches them because x stays
        // below the width.
        std::memset(out, oneIsInk ? 0x00 : 0xFF, pixelBytes);
        out[pixelBytes - 1] = uint8_t((out[pixelBytes - 1] & ~tail) | (sourceLine[pixelBytes - 1] & tail));
        for (int32_t x = 0; x < layout_.width; ++x, walk.x += walk.dx, walk.y += walk.dy) {
            const int64_t ix = walk.x >> kFraction, iy = walk.y >> kFraction;
            if (ix < 0 || iy < 0 || ix >= w || iy >= h) continue;  // left white
            const uint8_t bit = uint8_t(0x80u >> (ix & 7));
            const bool set = (Line(iy)[ix >> 3] & bit) != 0;
            const uint8_t mine = uint8_t(0x80u >> (x & 7));
            if (set)
                out[x >> 3] |= mine;
            else
                out[x >> 3] &= uint8_t(~mine);
        }
    }

private:
    template <int Samples>
    const uint8_t* At(int64_t x, int64_t y) const {
        // Three samples serve both template cases, and static storage keeps the returned pointer
        // valid after the call.
        static constexpr uint8_t kWhite[3] = {0xFF, 0xFF, 0xFF};
        if (x < 0 || y < 0 || x >= layout_.width || y >= layout_.length) return kWhite;
        return Line(y) + x * Samples;
    }

    const uint8_t* source_;
    PageLayout layout_;
    double cos_, sin_;
};

}  // namespace

void TurnPage(const uint8_t* source, uint8_t* destination, const PageLayout& layout, const InkRule& rule,
              double degrees) {
    const Turner turner(source, layout, degrees);
    const size_t pixelBytes = PixelBytes(layout.width, layout.bpp);
    for (int32_t y = 0; y < layout.length; ++y) {
        uint8_t* out = destination + size_t(y) * size_t(layout.sync);
        if (layout.bpp == 1)
            turner.Nearest(out, y, rule.oneIsInk);
        else if (layout.bpp == 8)
            turner.Interpolated<1>(out, y);
        else
            turner.Interpolated<3>(out, y);
        // Needs sync to be at least pixelBytes, or the unsigned difference would wrap to a huge
        // count.
        std::memcpy(out + pixelBytes, turner.Line(y) + pixelBytes, size_t(layout.sync) - pixelBytes);
    }
}

}  // namespace skew
