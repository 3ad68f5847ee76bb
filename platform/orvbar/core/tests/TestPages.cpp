/*
 * Draws the black and white pages that the reader is tried on, in a buffer of one byte a pixel, 1
 * for black, row after row. Symbols, label text, text lines, forms and photos add ink to what is
 * there, so a place must be cleared before a symbol is pasted on it, and speckle or blur comes
 * after the drawing it should soil. Random content takes its numbers from a generator started with
 * the caller's seed, so a failing page can be drawn again. Turned copies the finished page, and
 * Gray and Packed turn it into bytes for a reader.
 */
#include "TestPages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "OutlineFont.h"
#include "textpages/TestPages.h"

namespace orvbartest {

constexpr double kPi = 3.14159265358979323846;

const std::vector<ZintSymbol>& ZintSymbols() {
    // Built on the first call and kept until the program ends, so references into it, such as
    // those Symbol returns, stay valid.
    static const std::vector<ZintSymbol> symbols = {
#include "ZintSymbols.inc"
    };
    return symbols;
}

// Takes the first symbol with this text. An unknown text ends the whole test program, so callers
// use the reference without a check.
const ZintSymbol& Symbol(const std::string& text) {
    for (const ZintSymbol& s : ZintSymbols())
        if (text == s.text) return s;
    std::fprintf(stderr, "no zint symbol with the text '%s'\n", text.c_str());
    std::abort();
}

// Sizes in pixels are cut down, not rounded. The pixel buffer is sized from the width and length,
// so the class must declare those two ahead of it: members are initialised in the order of their
// declaration.
Page::Page(double widthInch, double heightInch, int dpi)
    : m_width(static_cast<int>(widthInch * dpi)),
      m_length(static_cast<int>(heightInch * dpi)),
      m_dpi(dpi),
      m_pixels(static_cast<size_t>(m_width) * m_length, 0) {}

// The right and bottom ends are exclusive. Clipping lets callers draw across the page's edge, and
// a rectangle wholly outside becomes empty.
void Page::Fill(int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, m_width), y1 = std::min(y1, m_length);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) m_pixels[static_cast<size_t>(y) * m_width + x] = 1;
}

Box Page::PasteSymbol(const ZintSymbol& symbol, double cxInch, double cyInch, double degrees, double moduleMm,
                      double heightMm) {
    const int modules = static_cast<int>(std::strlen(symbol.modules));
    // Kept as a fraction: 0.33 mm at 200 dpi is 2.6 pixels, so equal modules come out two or three
    // pixels wide, as in a scan.
    const double module = moduleMm / 25.4 * m_dpi;  // pixels
    const double w = modules * module, h = heightMm / 25.4 * m_dpi;
    const double cx = cxInch * m_dpi, cy = cyInch * m_dpi;
    // Rows count downwards, so a positive angle turns clockwise.
    const double a = degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    // The turned rectangle's box.
    double xs[4], ys[4];
    const double us[4] = {-w / 2, w / 2, w / 2, -w / 2}, vs[4] = {-h / 2, -h / 2, h / 2, h / 2};
    for (int i = 0; i < 4; ++i) {
        xs[i] = cx + c * us[i] - s * vs[i];
        ys[i] = cy + s * us[i] + c * vs[i];
    }
    // The returned box is neither rounded nor clipped, so it can reach past the page; only the
    // loop limits below are clipped.
    Box box{*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
            *std::max_element(ys, ys + 4)};
    const int x0 = std::max(0, static_cast<int>(box.left)), x1 = std::min(m_width, static_cast<int>(box.right) + 1);
    const int y0 = std::max(0, static_cast<int>(box.top)), y1 = std::min(m_length, static_cast<int>(box.bottom) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // The pixel's centre in the symbol's own frame.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            // Turns each page pixel back into the symbol instead of turning the symbol's pixels
            // forward, which would leave holes at odd angles.
            const double u = c * dx + s * dy + w / 2, v = -s * dx + c * dy + h / 2;
            if (u < 0 || v < 0 || u >= w || v >= h) continue;
            const int m = static_cast<int>(u / module);
            // Rounding in the division could give an index equal to `modules`, hence the test.
            // Light modules are skipped, not painted white.
            if (m < modules && symbol.modules[m] == '1') m_pixels[static_cast<size_t>(y) * m_width + x] = 1;
        }
    }
    return box;
}

Box Page::PasteLabelText(const morreltest::OutlineFont& font, const std::string& text, double points, double cxInch,
                         double cyInch, double degrees, double belowInch) {
    const morreltest::BitPage line = morreltest::TextLine(font, points, m_dpi, text);
    const double a = degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    // The text's centre before and after the turn about (cx, cy).
    const double px = cxInch * m_dpi, py = cyInch * m_dpi;
    // `belowInch` runs from the symbol's centre to the text's upper edge; half the line's height
    // then leads to the text's centre.
    const double down = belowInch * m_dpi + line.length / 2.0;
    // The text turns with the symbol: at 90 degrees the sine is 1 and the cosine 0, so it lands to
    // the left of the bars.
    const double cx = px - s * down, cy = py + c * down;
    // Half the diagonal covers the text at every angle, with one pixel to spare.
    const double reach = std::hypot(line.width, line.length) / 2 + 1;
    const int x0 = std::max(0, static_cast<int>(cx - reach)), x1 = std::min(m_width, static_cast<int>(cx + reach) + 1);
    const int y0 = std::max(0, static_cast<int>(cy - reach)), y1 = std::min(m_length, static_cast<int>(cy + reach) + 1);
    // Starts inside out, so that the first black pixel sets all four sides. If no ink is drawn,
    // left stays greater than right, which a caller can test.
    Box box{1e9, 1e9, -1e9, -1e9};
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // The pixel's centre in the text line's own frame.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double u = c * dx + s * dy + line.width / 2.0, v = -s * dx + c * dy + line.length / 2.0;
            // Must come before the casts below, which would cut -0.5 to 0 and take a pixel outside
            // the line for one in its first column.
            if (u < 0 || v < 0 || u >= line.width || v >= line.length) continue;
            if (!line.Black(static_cast<int>(u), static_cast<int>(v))) continue;
            m_pixels[static_cast<size_t>(y) * m_width + x] = 1;
            box = {std::min(box.left, double(x)), std::min(box.top, double(y)), std::max(box.right, x + 1.0),
                   std::max(box.bottom, y + 1.0)};
        }
    }
    return box;
}

void Page::AddTextLines(double left, double top, double right, double bottom, double pointSize, uint32_t seed) {
    std::mt19937 random(seed);
    const int height = std::max(6, Px(pointSize / 72.0 * 0.7));  // x-height and ascenders
    const int stroke = std::max(1, height / 8);
    const int glyphWidth = height * 6 / 10;
    const int lineStep = height * 2;
    // Only the base line is held above `bottom`; the stem of a p reaches a third of the height
    // below it.
    for (int base = Px(top) + height; base < Px(bottom); base += lineStep) {
        int x = Px(left);
        while (x + glyphWidth < Px(right)) {
            const int letters = 2 + random() % 7;
            for (int i = 0; i < letters && x + glyphWidth < Px(right); ++i) {
                const int xh = height * 6 / 10;
                switch (random() % 6) {
                case 0:  // l: a full stem
                    Fill(x, base - height, x + stroke, base);
                    x += stroke * 3;
                    // This `continue` belongs to the letter loop, not the switch, so a narrow
                    // letter skips the common advance below and takes three strokes' width.
                    continue;
                case 1:  // n
                    Fill(x, base - xh, x + stroke, base);
                    Fill(x, base - xh, x + glyphWidth, base - xh + stroke);
                    Fill(x + glyphWidth - stroke, base - xh, x + glyphWidth, base);
                    break;
                case 2:  // o
                    Fill(x, base - xh, x + stroke, base);
                    Fill(x + glyphWidth - stroke, base - xh, x + glyphWidth, base);
                    Fill(x, base - xh, x + glyphWidth, base - xh + stroke);
                    Fill(x, base - stroke, x + glyphWidth, base);
                    break;
                case 3:  // m
                    Fill(x, base - xh, x + stroke, base);
                    Fill(x + glyphWidth / 2, base - xh, x + glyphWidth / 2 + stroke, base);
                    Fill(x + glyphWidth - stroke, base - xh, x + glyphWidth, base);
                    Fill(x, base - xh, x + glyphWidth, base - xh + stroke);
                    break;
                case 4:  // i
                    Fill(x, base - xh, x + stroke, base);
                    Fill(x, base - height, x + stroke, base - height + stroke);
                    x += stroke * 3;
                    continue;
                default:  // p
                    Fill(x, base - xh, x + stroke, base + height / 3);
                    Fill(x, base - xh, x + glyphWidth, base - xh + stroke);
                    Fill(x + glyphWidth - stroke, base - xh, x + glyphWidth, base);
                    Fill(x, base - stroke, x + glyphWidth, base);
                    break;
                }
                x += glyphWidth + stroke * 2;
            }
            x += glyphWidth;  // between words
        }
    }
}

void Page::AddRuledForm(double left, double top, double right, double bottom, uint32_t seed) {
    const int line = std::max(1, m_dpi / 150);
    const double rowStep = 0.4, columnStep = 1.5;
    // The small allowance keeps the last rule when repeated adding of 0.4 lands a hair past
    // `bottom`.
    for (double y = top; y <= bottom + 1e-9; y += rowStep) Fill(Px(left), Px(y), Px(right) + line, Px(y) + line);
    for (double x = left; x <= right + 1e-9; x += columnStep) Fill(Px(x), Px(top), Px(x) + line, Px(bottom) + line);
    // Counted up for each cell, so that neighbouring cells hold different text.
    uint32_t cell = seed;
    for (double y = top; y + rowStep <= bottom + 1e-9; y += rowStep)
        for (double x = left; x + columnStep <= right + 1e-9; x += columnStep)
            AddTextLines(x + 0.1, y + 0.08, x + columnStep - 0.3, y + rowStep - 0.15, 10, ++cell);
}

void Page::AddDitheredPhoto(double left, double top, double right, double bottom, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> phase(0.0, 6.28);
    const double p1 = phase(random), p2 = phase(random), p3 = phase(random);
    const int x0 = Px(left), y0 = Px(top), x1 = std::min(Px(right), m_width), y1 = std::min(Px(bottom), m_length);
    const int w = x1 - x0;
    // The first wave's factors depend on the column alone and on the row
    // alone: each is taken once, the same values (two sines fewer a pixel
    // were seconds a page under the emulator).
    std::vector<double> alongRow(static_cast<size_t>(std::max(w, 0)));
    for (int x = x0; x < x1; ++x) alongRow[x - x0] = std::sin(static_cast<double>(x) / m_dpi * 3.1 + p1);
    // Floyd-Steinberg dithering needs the errors of two rows. Each row has a spare cell at both
    // ends, so the first and last columns can pass errors sideways without a test.
    std::vector<double> error(static_cast<size_t>(w + 2) * 2, 0.0);
    for (int y = y0; y < y1; ++y) {
        // The two rows swap roles on every line. The one that becomes `next` still holds used
        // errors and must be zeroed first.
        double* current = &error[static_cast<size_t>((y - y0) % 2) * (w + 2)];
        double* next = &error[static_cast<size_t>((y - y0 + 1) % 2) * (w + 2)];
        std::fill(next, next + w + 2, 0.0);
        const double acrossRow = std::cos(static_cast<double>(y) / m_dpi * 2.3 + p2);
        for (int x = x0; x < x1; ++x) {
            const double u = static_cast<double>(x) / m_dpi, v = static_cast<double>(y) / m_dpi;
            const double gray = 0.5 + 0.25 * alongRow[x - x0] * acrossRow + 0.2 * std::sin((u + v) * 7.0 + p3);
            const int i = x - x0 + 1;
            const double wanted = gray + current[i];
            const bool black = wanted < 0.5;
            if (black) m_pixels[static_cast<size_t>(y) * m_width + x] = 1;
            // A gray of 0.4 with no carried error turns black and leaves 0.4 over, of which 7/16,
            // or 0.175, goes to the right neighbour. Handing on the whole error keeps the average
            // gray.
            const double e = wanted - (black ? 0.0 : 1.0);
            current[i + 1] += e * 7 / 16;
            next[i - 1] += e * 3 / 16;
            next[i] += e * 5 / 16;
            next[i + 1] += e * 1 / 16;
        }
    }
}

void Page::Clear(double left, double top, double right, double bottom) {
    for (int y = std::max(Px(top), 0); y < std::min(Px(bottom), m_length); ++y)
        for (int x = std::max(Px(left), 0); x < std::min(Px(right), m_width); ++x)
            m_pixels[static_cast<size_t>(y) * m_width + x] = 0;
}

void Page::AddSpeckle(double share, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> where(0, m_pixels.size() - 1);
    const size_t flips = static_cast<size_t>(share * m_pixels.size());
    // Flips black and white alike. Places may repeat and a second hit undoes the first, so `share`
    // is an upper bound on the pixels changed.
    for (size_t i = 0; i < flips; ++i) m_pixels[where(random)] ^= 1;
}

void Page::BlurWithNoise(double sigma, uint32_t seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    // A separate buffer, because each average needs its neighbours as they were before the blur.
    std::vector<uint8_t> out(m_pixels.size(), 0);
    for (int y = 0; y < m_length; ++y) {
        for (int x = 0; x < m_width; ++x) {
            int sum = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= m_width || yy >= m_length) continue;
                    sum += m_pixels[static_cast<size_t>(yy) * m_width + xx];
                    ++n;
                }
            // Dividing by `n` keeps the edges fair, as a corner has only four pixels to average.
            // Before noise, a straight line one pixel wide averages 3/9 and vanishes, while one of
            // two pixels averages 6/9 and stays.
            out[static_cast<size_t>(y) * m_width + x] = static_cast<double>(sum) / n + noise(random) > 0.5 ? 1 : 0;
        }
    }
    m_pixels.swap(out);
}

Page Page::Turned(int quarters) const {
    // Brings any count into 0 to 3, negative ones too: -1 becomes 3.
    quarters = ((quarters % 4) + 4) % 4;
    const bool across = quarters % 2 == 1;
    // Starts empty and takes its size in pixels, so no conversion through inches can lose a row or
    // column.
    Page out(0, 0, m_dpi);
    out.m_width = across ? m_length : m_width;
    out.m_length = across ? m_width : m_length;
    out.m_pixels.assign(m_pixels.size(), 0);
    for (int y = 0; y < m_length; ++y) {
        for (int x = 0; x < m_width; ++x) {
            int nx = x, ny = y;
            // Clockwise: the top left pixel moves to the top right corner.
            if (quarters == 1) nx = m_length - 1 - y, ny = x;
            else if (quarters == 2) nx = m_width - 1 - x, ny = m_length - 1 - y;
            else if (quarters == 3) nx = y, ny = m_width - 1 - x;
            out.m_pixels[static_cast<size_t>(ny) * out.m_width + nx] = m_pixels[static_cast<size_t>(y) * m_width + x];
        }
    }
    return out;
}

std::vector<uint8_t> Page::Gray() const {
    std::vector<uint8_t> gray(m_pixels.size());
    for (size_t i = 0; i < m_pixels.size(); ++i) gray[i] = m_pixels[i] ? 0 : 255;
    return gray;
}

std::vector<uint8_t> Page::Packed() const {
    // The bytes in one packed row. The leftmost pixel goes into the highest bit, so x = 10 sets
    // 0x20 in the row's second byte, and padding bits at the row's end stay 0, which is white.
    const int sync = Sync();
    std::vector<uint8_t> packed(static_cast<size_t>(sync) * m_length, 0);
    for (int y = 0; y < m_length; ++y)
        for (int x = 0; x < m_width; ++x)
            if (m_pixels[static_cast<size_t>(y) * m_width + x])
                packed[static_cast<size_t>(y) * sync + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return packed;
}

}  // namespace orvbartest
