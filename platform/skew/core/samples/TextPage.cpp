/*
 * Draws upright text into a bitmap finer than the page, then samples that bitmap through a
 * rotation to get a gray page, which the converters repack as 1, 8 or 24 bit lines. Write lays out
 * the paragraphs from one seeded random stream, so the order of its draws is part of what a seed
 * means: one draw added or dropped changes the rest of the page. The bitmap lives only inside
 * TextPage; the converters need nothing but the finished GrayPage and a sync wide enough for its
 * pixels.
 */
#include "TextPage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>

namespace skew::samples {
namespace {

constexpr int kDrawScale = 4;  // the straight page is drawn at this many times the resolution
constexpr int kPointsPerSide = 3;  // per pixel side, when averaging the drawing

// Shapes of the marks, in ems from the mark's left end and its baseline (negative is above it).
constexpr double kStroke = 0.09, kXHeight = 0.5, kAscender = 0.72, kDescender = 0.22;

// Edges relative to the mark's origin with y growing downwards, so top is the smaller number: a
// stem of x-height runs from -0.5 to 0.
struct Box {
    double left, right, top, bottom;
};

struct Mark {
    double width;
    std::vector<Box> boxes;
};

// The capital has to stay last: Write picks ordinary letters from all entries but the last and
// takes the last one to begin a paragraph.
std::vector<Mark> Marks() {
    const double s = kStroke, x = kXHeight, a = kAscender, d = kDescender;
    const Box leftStem{0.05, 0.05 + s, -x, 0}, rightStem{0.45 - s, 0.45, -x, 0};
    const Box top{0.05, 0.45, -x, -x + s}, bottom{0.05, 0.45, -s, 0}, middle{0.05, 0.45, -x / 2 - s / 2, -x / 2 + s / 2};
    return {
        {0.5, {leftStem, rightStem, top, bottom}},                                       // o
        {0.5, {leftStem, rightStem, top}},                                               // n
        {0.22, {{0.06, 0.06 + s, -a, 0}}},                                               // l
        {0.22, {{0.06, 0.06 + s, -x, 0}, {0.06, 0.06 + s, -a + 0.04, -a + 0.04 + s}}},  // i
        {0.5, {{0.05, 0.05 + s, -x, d}, {0.45 - s, 0.45, -x, -s}, top, bottom}},         // p
        {0.5, {leftStem, {0.45 - s, 0.45, -a, 0}, top, bottom}},                         // d
        {0.5, {leftStem, {0.45 - s, 0.45, -x, -x / 2}, top, bottom, middle}},            // e
        {0.75, {leftStem, {0.37, 0.37 + s, -x, 0}, {0.7 - s, 0.7, -x, 0}, {0.05, 0.7, -x, -x + s}}},  // m
        {0.5, {{0.0, 0.5, -a, -a + s}, {0.25 - s / 2, 0.25 + s / 2, -a, 0}}},           // T
    };
}

// The straight page drawn in bits at kDrawScale times the resolution.
class Drawing {
public:
    // Rows follow each other without padding, so a row may begin in the middle of a word; only the
    // total is rounded up to whole 64-bit words. 2400 x 1920 units take 72000 words.
    Drawing(int64_t width, int64_t length) : width_(width), length_(length), bits_(size_t((width * length + 63) / 64)) {}

    void Fill(double left, double top, double right, double bottom) {  // in drawing units
        // Edges are rounded, clipped to the page and half open, so two boxes that share an edge
        // neither overlap nor leave a gap, and a box wholly outside draws nothing.
        const int64_t x0 = std::max<int64_t>(0, std::llround(left)), x1 = std::min<int64_t>(width_, std::llround(right));
        const int64_t y0 = std::max<int64_t>(0, std::llround(top)), y1 = std::min<int64_t>(length_, std::llround(bottom));
        for (int64_t y = y0; y < y1; ++y)
            for (int64_t x = x0; x < x1; ++x) {
                const uint64_t at = uint64_t(y * width_ + x);
                bits_[at >> 6] |= uint64_t(1) << (at & 63);
            }
    }

    bool Inked(int64_t x, int64_t y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= length_) return false;
        const uint64_t at = uint64_t(y * width_ + x);
        return (bits_[at >> 6] >> (at & 63)) & 1;
    }

private:
    int64_t width_, length_;
    std::vector<uint64_t> bits_;
};

class Words {
public:
    explicit Words(uint32_t seed) : random_(seed) {}
    double Uniform() { return double(random_()) / 4294967296.0; }
    // Both ends are included: Uniform stays below 1, so Between(3, 9) scales to less than 7 and
    // gives 3 to 9. The raw generator is used because the standard fixes its output, while the
    // library's distributions may differ between implementations.
    int Between(int low, int high) { return low + int(Uniform() * (high - low + 1)); }

private:
    std::mt19937 random_;
};

// Paragraphs of words between the margins, drawn straight.
void Write(Drawing& drawing, const TextPageShape& shape) {
    const double unit = double(shape.dpi) * kDrawScale;  // drawing units per inch
    const double em = shape.points / 72 * unit;
    // Twelve percent of the width, at most an inch: a page 3 inches wide gets 0.36 inch.
    const double margin = std::min(1.0, 0.12 * shape.widthInches) * unit;
    const double left = margin, right = shape.widthInches * unit - margin;
    const double bottomEdge = shape.lengthInches * unit - margin;
    const double pitch = 1.3 * em;
    const std::vector<Mark> marks = Marks();
    Words words(shape.seed);
    double baseline = margin + em;
    while (baseline + kDescender * em < bottomEdge) {
        const int lines = words.Between(3, 9);
        for (int line = 0; line < lines && baseline + kDescender * em < bottomEdge; ++line, baseline += pitch) {
            // The last line of a paragraph ends somewhere from 30 to 80 percent of the way across;
            // the others may run to the right margin.
            const double end = line + 1 == lines ? left + (right - left) * (0.3 + 0.5 * words.Uniform()) : right;
            double x = line == 0 ? left + 2 * em : left;
            while (true) {
                const int letters = words.Between(1, 9);
                double wordWidth = 0;
                std::vector<const Mark*> word;
                for (int i = 0; i < letters; ++i) {
                    word.push_back(&marks[size_t(words.Between(0, int(marks.size()) - 2))]);
                    wordWidth += (word.back()->width + 0.06) * em;
                }
                // The exact comparison holds only for the first word, because x was set from this
                // same expression and has not moved yet.
                if (line == 0 && x == left + 2 * em) word.front() = &marks.back();  // a capital begins it
                // A word that doesn't fit is dropped, not carried to the next line, though the
                // random numbers it used stay used.
                if (x + wordWidth > end) break;
                for (const Mark* mark : word) {
                    for (const Box& box : mark->boxes)
                        drawing.Fill(x + box.left * em, baseline + box.top * em, x + box.right * em,
                                     baseline + box.bottom * em);
                    x += (mark->width + 0.06) * em;
                }
                x += 0.3 * em;
            }
        }
        baseline += pitch;  // a blank line between paragraphs
    }
}

}  // namespace

GrayPage TextPage(const TextPageShape& shape, double degrees) {
    GrayPage page;
    page.width = int32_t(std::lround(shape.widthInches * shape.dpi));
    page.length = int32_t(std::lround(shape.lengthInches * shape.dpi));
    Drawing drawing(int64_t(page.width) * kDrawScale, int64_t(page.length) * kDrawScale);
    Write(drawing, shape);

    // Each pixel of the turned page shows the straight page at its point turned back.
    const double radians = degrees * 3.14159265358979323846 / 180;
    // The inverse turn, with y downwards: at 5 degrees the point 100 pixels right of the centre
    // shows the straight page 99.6 right and 8.7 above it, so a line through the centre falls to
    // the right.
    const double c = std::cos(radians), s = std::sin(radians);
    const double cx = page.width / 2.0, cy = page.length / 2.0;
    constexpr int kPoints = kPointsPerSide * kPointsPerSide;
    page.pixels.resize(size_t(page.width) * size_t(page.length));
    for (int32_t y = 0; y < page.length; ++y)
        for (int32_t x = 0; x < page.width; ++x) {
            int inked = 0;
            for (int j = 0; j < kPointsPerSide; ++j)
                for (int i = 0; i < kPointsPerSide; ++i) {
                    const double qx = x + (i + 0.5) / kPointsPerSide - cx, qy = y + (j + 0.5) / kPointsPerSide - cy;
                    const double px = cx + qx * c + qy * s, py = cy - qx * s + qy * c;
                    // floor and not a plain cast, which would round -0.3 up to 0 and let points
                    // just off the page read its first column or row.
                    inked += drawing.Inked(int64_t(std::floor(px * kDrawScale)), int64_t(std::floor(py * kDrawScale)));
                }
            // Nine points give ten shades from 242 down to 24: four inked points give 146 and five
            // give 121, so at the default threshold of 128 a pixel is ink when most of it is
            // covered.
            page.pixels[size_t(y) * size_t(page.width) + size_t(x)] =
                uint8_t(kPaper - (kPaper - kInk) * inked / kPoints);
        }
    return page;
}

// Rounds up to whole 32-bit units: 13 pixels of 1 bit take 4 bytes, 13 of 24 bits take 40. The
// product is formed in 32 bits and has to fit there.
int32_t AlignedSync(int32_t width, int32_t bpp) { return (width * bpp + 31) / 32 * 4; }

std::vector<uint8_t> ToOneBit(const GrayPage& page, int32_t sync, bool oneIsInk, uint8_t threshold) {
    // Starts as paper in the chosen polarity, which the bits past the last pixel keep.
    std::vector<uint8_t> lines(size_t(sync) * size_t(page.length), oneIsInk ? 0x00 : 0xFF);
    for (int32_t y = 0; y < page.length; ++y)
        for (int32_t x = 0; x < page.width; ++x) {
            const bool ink = page.pixels[size_t(y) * size_t(page.width) + size_t(x)] < threshold;
            uint8_t& byte = lines[size_t(y) * size_t(sync) + size_t(x / 8)];
            // The leftmost pixel is the highest bit: x = 10 is bit 0x20 of byte 1.
            const uint8_t bit = uint8_t(0x80 >> (x % 8));
            if (ink == oneIsInk)
                byte |= bit;
            else
                byte &= uint8_t(~bit);
        }
    return lines;
}

std::vector<uint8_t> ToEightBit(const GrayPage& page, int32_t sync) {
    std::vector<uint8_t> lines(size_t(sync) * size_t(page.length), 0);
    // The source rows are width bytes apart and the output rows sync bytes apart, so sync must be
    // at least the width.
    for (int32_t y = 0; y < page.length; ++y)
        std::copy_n(page.pixels.begin() + std::ptrdiff_t(y) * page.width, page.width,
                    lines.begin() + std::ptrdiff_t(y) * sync);
    return lines;
}

std::vector<uint8_t> ToColour(const GrayPage& page, int32_t sync) {
    std::vector<uint8_t> lines(size_t(sync) * size_t(page.length), 0);
    for (int32_t y = 0; y < page.length; ++y)
        for (int32_t x = 0; x < page.width; ++x)
            for (int k = 0; k < 3; ++k)
                lines[size_t(y) * size_t(sync) + 3 * size_t(x) + size_t(k)] =
                    page.pixels[size_t(y) * size_t(page.width) + size_t(x)];
    return lines;
}

}  // namespace skew::samples
