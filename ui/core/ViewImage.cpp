/*
 * Turns a window and a zoom factor into a source rectangle, and that rectangle into pixels for the
 * screen. VisibleRect picks the part and MakeViewImage maps each target pixel back to a box of
 * source pixels through BoxOf, then either averages the box or takes its first pixel. The source
 * is only read; the result goes into the caller's ViewImage, whose format can differ from the
 * source's. No state is kept between calls.
 */
#include "ViewImage.h"

#include <algorithm>
#include <new>

namespace orv::ui {

namespace {

// Far above any window; a larger view image is refused as out of memory.
constexpr int64_t kMaxViewBytes = int64_t{1} << 30;

// Truncates toward zero within [low, high]. The negated comparisons send a NaN to `low`, and both
// limits are tested before the cast because casting a double beyond 32 bits is undefined.
int32_t ToInt(double v, int32_t low, int32_t high) {
    if (!(v > low)) return low;
    if (!(v < high)) return high;
    return static_cast<int32_t>(v);
}

struct Span {
    int32_t from, to;  // source columns or rows [from, to)
};

// Target index i of n over the source span [start, start + size).
Span BoxOf(int32_t i, int32_t n, int32_t start, int32_t size) {
    // Neighbouring boxes share their boundary, so together they cover the span without gap or
    // overlap: 10 source columns over 3 targets give [0,3), [3,6), [6,10). Enlarging 2 columns to
    // 4 gives starts 0, 0, 1, 1, some boxes being empty. The product is taken in 64 bits because
    // index times size can pass 32.
    const int32_t from = start + static_cast<int32_t>(static_cast<int64_t>(i) * size / n);
    const int32_t to = start + static_cast<int32_t>(static_cast<int64_t>(i + 1) * size / n);
    return {from, std::min(to, start + size)};
}

// The leftmost pixel is the highest bit of its byte: x = 10 is byte 1, shifted right by 5. Outside
// the image reads as unset, which is white.
bool BitAt(const ViewSource& s, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= s.width || y >= s.length) return false;
    return (s.pixels[static_cast<int64_t>(y) * s.bytesPerLine + x / 8] >> (7 - x % 8)) & 1;
}

// Both colour layouts are read through here: at width 100, x = 5 and channel 2 the byte is 205
// with planes and 17 with interleaved samples. Outside the image reads as white.
uint8_t SampleAt(const ViewSource& s, int32_t x, int32_t y, int channel) {
    if (x < 0 || y < 0 || x >= s.width || y >= s.length) return 255;
    const uint8_t* line = s.pixels + static_cast<int64_t>(y) * s.bytesPerLine;
    if (s.samplesPerPixel == 1) return line[x];
    if (s.colourLayout == 1) return line[static_cast<int64_t>(channel) * s.width + x];
    return line[static_cast<int64_t>(x) * 3 + channel];
}

// Can only turn a bit on, so it relies on Allocate having zeroed the rows.
void SetBit(ViewImage* out, int32_t x, int32_t y) {
    out->pixels[static_cast<size_t>(y) * out->bytesPerLine + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

// Rounds a row up to whole 32-bit units: 33 one-bit pixels take 8 bytes, 5 colour pixels take 16
// instead of 15.
int32_t RowBytes(int32_t width, int32_t bits, int32_t samples) {
    if (bits == 1) return static_cast<int32_t>((static_cast<int64_t>(width) + 31) / 32 * 4);
    return static_cast<int32_t>((static_cast<int64_t>(width) * samples + 3) / 4 * 4);
}

// The size fields are set before the memory is obtained, so after false they need not match
// `pixels` and the image must not be read.
bool Allocate(ViewImage* out, int32_t width, int32_t height, int32_t bits, int32_t samples) {
    out->width = width;
    out->height = height;
    out->bitsPerSample = bits;
    out->samplesPerPixel = samples;
    out->bytesPerLine = RowBytes(width, bits, samples);
    const int64_t bytes = static_cast<int64_t>(out->bytesPerLine) * height;
    if (bytes > kMaxViewBytes) return false;
    try {
        out->pixels.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The smoothed value of one channel over a box: the box's average; a box of
// area 0 (an enlarged view's boxes between source pixels) counts as white.
uint8_t Average(const ViewSource& s, Span xs, Span ys, int channel) {
    // Widened before multiplying, since a strongly reduced view can put a very large box behind
    // one target pixel.
    const int64_t area = static_cast<int64_t>(xs.to - xs.from) * (ys.to - ys.from);
    if (area <= 0) return 255;
    int64_t sum = 0;
    for (int32_t y = ys.from; y < ys.to; ++y)
        for (int32_t x = xs.from; x < xs.to; ++x) sum += SampleAt(s, x, y, channel);
    return static_cast<uint8_t>(sum / area);
}

}  // namespace

// An image side of 0 keeps the current factor for that direction instead of dividing. The
// whole-image mode takes the smaller factor: 1000 by 2000 in a 500 by 500 window gives 0.5 and
// 0.25, so 0.25. The result is not clamped here.
double FitZoom(double current, int32_t imageWidth, int32_t imageLength, int32_t mode, int32_t windowWidth,
               int32_t windowHeight) {
    const double byWidth = imageWidth > 0 ? static_cast<double>(windowWidth) / imageWidth : current;
    const double byHeight = imageLength > 0 ? static_cast<double>(windowHeight) / imageLength : current;
    switch (mode) {
    case kZoomWidth: return byWidth;
    case kZoomHeight: return byHeight;
    case kZoomWhole: return std::min(byWidth, byHeight);
    default: return current;
    }
}

double ClampZoom(double factor) {
    if (factor > kZoomMax) return kZoomMax;
    // Written as a negation so that a NaN also ends at the minimum.
    if (!(factor >= kZoomMin)) return kZoomMin;
    return factor;
}

ViewRect VisibleRect(double factor, int32_t imageWidth, int32_t imageLength, int32_t windowWidth,
                     int32_t windowHeight, double centreX, double centreY) {
    // Clamping first keeps the factor above 0 for the divisions below.
    factor = ClampZoom(factor);
    const auto axis = [](int32_t window, double f, int32_t size, double centre, int32_t* start, int32_t* extent) {
        int32_t m = ToInt(window / f, 0, std::max(size, 0));
        int32_t at = ToInt(centre - m * 0.5, 0, std::max(size - 1, 0));
        // A part running past the far edge is slid back, not cut: with window 100, factor 2, size
        // 80 and centre 70, the extent is 50 and the start 45, which becomes 30. A centre near 0
        // is already held by the lower limit of ToInt.
        if (at + m > size) {
            at = size - m;
            if (at < 0) {
                at = 0;
                m = size;
            }
        }
        *start = at;
        *extent = m;
    };
    ViewRect r;
    int32_t m = 0, n = 0;
    axis(windowWidth, factor, imageWidth, centreX, &r.left, &m);
    axis(windowHeight, factor, imageLength, centreY, &r.top, &n);
    r.right = r.left + m;
    r.bottom = r.top + n;
    return r;
}

// The centre stays half a visible extent away from both edges: image 100 with 40 visible allows 20
// to 80. The upper limit is applied last, so it wins if the visible part is larger than the image.
void ClampCentre(int32_t imageWidth, int32_t imageLength, int32_t visibleWidth, int32_t visibleHeight,
                 double* centreX, double* centreY) {
    *centreX = std::max(*centreX, visibleWidth / 2.0);
    *centreX = std::min(*centreX, imageWidth - visibleWidth / 2.0);
    *centreY = std::max(*centreY, visibleHeight / 2.0);
    *centreY = std::min(*centreY, imageLength - visibleHeight / 2.0);
}

int MakeViewImage(const ViewSource& s, const ViewRect& from, int32_t width, int32_t height, bool smoothing,
                  ViewImage* out) {
    const bool bilevel = s.bitsPerSample == 1 && s.samplesPerPixel == 1;
    const bool grey = s.bitsPerSample == 8 && s.samplesPerPixel == 1;
    const bool colour = s.bitsPerSample == 8 && s.samplesPerPixel == 3;
    if (!bilevel && !grey && !colour) return kViewBadFormat;
    // The source must hold what it claims, and the part must lie inside it.
    const int64_t lineNeeds = bilevel ? (static_cast<int64_t>(s.width) + 7) / 8 : static_cast<int64_t>(s.width) * s.samplesPerPixel;
    if (s.pixels == nullptr || s.width < 0 || s.length < 0 || s.bytesPerLine < lineNeeds || width < 1 || height < 1 ||
        from.left < 0 || from.top < 0 || from.right > s.width || from.bottom > s.length || from.right < from.left ||
        from.bottom < from.top)
        return kViewBadFormat;
    const int32_t w = from.Width(), h = from.Height();

    if (bilevel) {
        // Smoothing needs grey levels, so this branch returns an 8-bit image for a 1-bit source;
        // callers must go by the format in `out`. Unless both directions shrink, the view stays
        // 1-bit.
        if (smoothing && width < w && height < h) {
            if (!Allocate(out, width, height, 8, 1)) return kViewNoMemory;
            for (int32_t j = 0; j < height; ++j) {
                const Span ys = BoxOf(j, height, from.top, h);
                for (int32_t i = 0; i < width; ++i) {
                    const Span xs = BoxOf(i, width, from.left, w);
                    const int64_t area = static_cast<int64_t>(xs.to - xs.from) * (ys.to - ys.from);
                    // Counts black pixels and inverts the share: 1 set of 4 gives 255 - 63 = 192.
                    int64_t set = 0;
                    for (int32_t y = ys.from; y < ys.to; ++y)
                        for (int32_t x = xs.from; x < xs.to; ++x) set += BitAt(s, x, y);
                    out->pixels[static_cast<size_t>(j) * out->bytesPerLine + i] =
                        area <= 0 ? 255 : static_cast<uint8_t>(255 - set * 255 / area);
                }
            }
            return kViewOk;
        }
        if (!Allocate(out, width, height, 1, 1)) return kViewNoMemory;
        for (int32_t j = 0; j < height; ++j) {
            // Without smoothing the first pixel of the box stands for all of it; when enlarging,
            // neighbouring targets share a start and so repeat the pixel.
            const int32_t y = BoxOf(j, height, from.top, h).from;
            for (int32_t i = 0; i < width; ++i)
                if (BitAt(s, BoxOf(i, width, from.left, w).from, y)) SetBit(out, i, j);
        }
        return kViewOk;
    }

    const int samples = s.samplesPerPixel;
    if (!Allocate(out, width, height, 8, samples)) return kViewNoMemory;
    for (int32_t j = 0; j < height; ++j) {
        const Span ys = BoxOf(j, height, from.top, h);
        uint8_t* row = out->pixels.data() + static_cast<size_t>(j) * out->bytesPerLine;
        for (int32_t i = 0; i < width; ++i) {
            const Span xs = BoxOf(i, width, from.left, w);
            // Samples are written interleaved whatever the source's colour layout, since SampleAt
            // resolves the planes.
            for (int c = 0; c < samples; ++c)
                row[static_cast<size_t>(i) * samples + c] =
                    smoothing ? Average(s, xs, ys, c) : SampleAt(s, xs.from, ys.from, c);
        }
    }
    return kViewOk;
}

}  // namespace orv::ui
