/*
 * Draws the pages on which the recognition is tested: prose from real fonts, a dithered picture, a
 * ruled form and a blank sheet. For text, a glyph's contours are flattened to edges, the edges
 * filled to a list of pixels around the pen, and DrawWord stamps these lists along a baseline.
 * Every page starts white from Blank, which also fixes the line length in bytes, and drawing only
 * sets black pixels. Turned makes the other directions from a finished page, so the glyphs are
 * drawn upright only.
 */
#include "TestPages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

#include "OutlineFont.h"

namespace morreltest {

namespace {

// Plain prose with the usual run of ascenders, descenders and capitals.
constexpr const char* kProse[] = {
    "The morning delivery brought three boxes of invoices, each stamped with the date of arrival and a short note "
    "from the warehouse. Nobody expected the scanner to keep up, yet by noon every page had passed through it and "
    "the archive was complete.",
    "Keep the original documents in a dry place, away from direct light. Paper that has been folded many times "
    "tends to curl at the edges, which makes feeding harder and can lead to skewed images or jams in the path.",
    "Quality checks take only a few minutes: look at the first and last page of each batch, compare the count with "
    "the delivery list, and report anything missing to the office before the end of the working day.",
    "Large drawings and maps should be laid flat on the glass with the lid closed gently. Thick books may be "
    "scanned with the lid open, but the pages near the spine will then be darker and slightly blurred.",
    "When the quarterly figures are ready, the accounting group prints two copies, signs both, and sends one by "
    "post to the regional office in Hamburg, where it is filed together with the budget of the following year.",
};

// Whole bytes, rounded up to a multiple of 4: 1006 pixels need 126 bytes and get 128. Loops over a
// page's lines must step by sync, not by the width.
int32_t SyncFor(int32_t width) { return ((width + 7) / 8 + 3) / 4 * 4; }

BitPage Blank(int32_t width, int32_t length, int32_t dpi) {
    BitPage page;
    page.width = width;
    page.length = length;
    page.sync = SyncFor(width);
    page.dpi = dpi;
    page.bits.assign(size_t(page.sync) * length, 0);
    return page;
}

int32_t Pixels(double inches, int32_t dpi) { return int32_t(std::lround(inches * dpi)); }

// One glyph drawn at a pixel scale: ink as a list of (x, y) offsets from the
// pen on the baseline.
struct GlyphInk {
    // The y values grow downwards, so ink above the baseline is negative.
    std::vector<std::pair<int, int>> pixels;
};

// The direction from the first point to the second counts: it gives the sign in the winding sum.
struct Edge {
    double x0, y0, x1, y1;
};

// Appends one contour as a closed ring of straight edges. The contours of a glyph share one edge
// list, which lets an inner contour cut a hole into an outer one.
void Flatten(const std::vector<OutlinePoint>& contour, double scale, std::vector<Edge>& edges) {
    const size_t n = contour.size();
    if (n < 2) return;
    // Points in pixels, y downwards; implied on-curve points between two
    // off-curve ones, as TrueType defines them.
    std::vector<OutlinePoint> pts;
    for (size_t i = 0; i < n; ++i) {
        const OutlinePoint& p = contour[i];
        const OutlinePoint& q = contour[(i + 1) % n];
        pts.push_back({p.x * scale, -p.y * scale, p.onCurve});
        // Also run for the last point and the first, by the modulo above. From here on an
        // off-curve point has on-curve points on both sides.
        if (!p.onCurve && !q.onCurve) pts.push_back({(p.x + q.x) / 2 * scale, -(p.y + q.y) / 2 * scale, true});
    }
    size_t start = 0;
    while (start < pts.size() && !pts[start].onCurve) ++start;
    if (start == pts.size()) return;
    // The walk below needs an on-curve point to start from. Repeating it at the end closes the
    // ring and gives a final off-curve point its end.
    std::rotate(pts.begin(), pts.begin() + start, pts.end());
    pts.push_back(pts.front());
    OutlinePoint from = pts[0];
    for (size_t i = 1; i < pts.size(); ++i) {
        if (pts[i].onCurve) {
            edges.push_back({from.x, from.y, pts[i].x, pts[i].y});
            from = pts[i];
            continue;
        }
        // Index i + 1 exists: the list ends with an on-curve point, so an off-curve one is never
        // last.
        const OutlinePoint control = pts[i], to = pts[i + 1];
        constexpr int kSteps = 8;  // chords per curve: far below a pixel at these sizes
        OutlinePoint prev = from;
        for (int s = 1; s <= kSteps; ++s) {
            // Quadratic Bezier weights; halfway they are 1/4, 1/2 and 1/4. The last step has t = 1
            // and lands on the end point itself.
            const double t = double(s) / kSteps, u = 1 - t;
            const OutlinePoint p{u * u * from.x + 2 * u * t * control.x + t * t * to.x,
                                 u * u * from.y + 2 * u * t * control.y + t * t * to.y, true};
            edges.push_back({prev.x, prev.y, p.x, p.y});
            prev = p;
        }
        from = to;
        // The curve's end point is used up; without this step it would add an edge of no length.
        ++i;
    }
}

// Non-zero winding fill sampled at pixel centres.
GlyphInk Rasterise(const GlyphOutline& outline, double scale) {
    std::vector<Edge> edges;
    for (const auto& contour : outline) Flatten(contour, scale, edges);
    GlyphInk ink;
    // The blank comes out here: it has no ink, and only its advance moves the pen.
    if (edges.empty()) return ink;
    double top = 1e9, bottom = -1e9;
    for (const Edge& e : edges) {
        top = std::min({top, e.y0, e.y1});
        bottom = std::max({bottom, e.y0, e.y1});
    }
    for (int y = int(std::floor(top)); y <= int(std::ceil(bottom)); ++y) {
        const double yc = y + 0.5;
        std::vector<std::pair<double, int>> crossings;
        for (const Edge& e : edges) {
            // An edge counts when exactly one end lies at or above the sampling line. Two edges
            // that meet on the line in passing are thus counted once, not twice, and horizontal
            // edges drop out, which keeps the division below from a zero height.
            if ((e.y0 <= yc) == (e.y1 <= yc)) continue;
            const double x = e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
            crossings.push_back({x, e.y1 > e.y0 ? 1 : -1});
        }
        // The winding sum is only right when the crossings are taken from left to right.
        std::sort(crossings.begin(), crossings.end());
        int winding = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].second;
            // Across the middle of an "o" the sums run 1, 0, 1, 0: the stroke, the hole, the
            // stroke, the outside.
            if (winding == 0) continue;
            // A pixel belongs to the span that holds its centre, the right end excluded. From 2.3
            // to 5.5 these are pixels 2, 3 and 4, since the centre of 5 lies on the end; a span
            // that starts at 5.5 takes it.
            for (int x = int(std::ceil(crossings[i].first - 0.5)); x + 0.5 < crossings[i + 1].first; ++x)
                ink.pixels.push_back({x, y});
        }
    }
    return ink;
}

// The word's glyphs from the pen at (x, baseline), clipped to the page.
template <typename InkOf>
void DrawWord(BitPage& page, const OutlineFont& font, double scale, int x, int baseline, const std::string& word,
              InkOf&& glyphInk) {
    // Kept as a fraction and rounded per glyph only. Ten advances of 7.4 end at 74; rounded one by
    // one they would end at 70.
    double pen = x;
    // Unsigned, so that a byte above 127 does not turn into a huge character code.
    for (unsigned char ch : word) {
        const uint16_t glyph = font.GlyphFor(ch);
        const int px = int(std::lround(pen));
        const GlyphInk& ink = glyphInk(glyph);  // a cached glyph, or a fresh one kept alive here
        for (auto [dx, dy] : ink.pixels) {
            const int gx = px + dx, gy = baseline + dy;
            if (gx >= 0 && gx < page.width && gy >= 0 && gy < page.length) page.SetBlack(gx, gy);
        }
        pen += font.Advance(glyph) * scale;
    }
}

std::vector<std::string> Words() {
    std::vector<std::string> words;
    for (const char* paragraph : kProse) {
        std::istringstream in(paragraph);
        std::string word;
        while (in >> word) words.push_back(word);
        // Cannot be mistaken for a word, because reading with >> leaves out all white space.
        words.push_back("\n");  // paragraph end
    }
    return words;
}

}  // namespace

BitPage BlankPage(double widthInches, double lengthInches, int32_t dpi) {
    return Blank(Pixels(widthInches, dpi), Pixels(lengthInches, dpi), dpi);
}

// Fills the area within the margins line by line, breaking before a word that would cross the
// right margin, and starts the prose again when it runs out.
BitPage TextPage(const OutlineFont& font, double points, int32_t dpi, double widthInches, double lengthInches,
                 double marginInches) {
    BitPage page = BlankPage(widthInches, lengthInches, dpi);
    // A point is 1/72 inch: 10 pt at 200 dpi are 27.8 pixels per em, with a line step of 33.
    const double pixelsPerEm = points / 72.0 * dpi;
    const double scale = pixelsPerEm / font.unitsPerEm();
    const int margin = Pixels(marginInches, dpi);
    const int right = page.width - margin, bottom = page.length - margin;
    const int lineStep = int(std::lround(1.2 * pixelsPerEm));
    const int space = int(std::lround(font.Advance(font.GlyphFor(' ')) * scale));
    // The glyph number is enough as a key, since font and scale stay the same for the whole page.
    // References into a map outlast later insertions, so handing them out is sound.
    std::map<uint16_t, GlyphInk> cache;
    auto glyphInk = [&](uint16_t glyph) -> const GlyphInk& {
        auto it = cache.find(glyph);
        if (it == cache.end()) it = cache.emplace(glyph, Rasterise(font.Outline(glyph), scale)).first;
        return it->second;
    };
    auto wordWidth = [&](const std::string& word) {
        double w = 0;
        for (unsigned char ch : word) w += font.Advance(font.GlyphFor(ch)) * scale;
        return int(std::lround(w));
    };
    const std::vector<std::string> words = Words();
    // Puts the ascender line, not the baseline, on the top margin.
    int baseline = margin + int(std::lround(font.ascender() * scale));
    int x = margin;
    // The descender is negative, so subtracting it gives the lowest reach of the line, which has
    // to stay above the bottom margin.
    for (size_t i = 0; baseline - font.descender() * scale < bottom; i = (i + 1) % words.size()) {
        const std::string& word = words[i];
        if (word == "\n") {
            // One step ends the line, the other leaves an empty one between paragraphs.
            baseline += 2 * lineStep;
            x = margin;
            continue;
        }
        const int w = wordWidth(word);
        // A word at the start of a line is drawn even when it is too wide; moving it down would
        // only leave an empty line.
        if (x > margin && x + w > right) {
            baseline += lineStep;
            x = margin;
            // The loop's own test ran before the baseline moved, so the new line needs it again.
            if (baseline - font.descender() * scale >= bottom) break;
        }
        DrawWord(page, font, scale, x, baseline, word, glyphInk);
        x += w + space;
    }
    return page;
}

BitPage TextLine(const OutlineFont& font, double points, int32_t dpi, const std::string& text) {
    const double scale = points / 72.0 * dpi / font.unitsPerEm();
    double advance = 0;
    for (unsigned char ch : text) advance += font.Advance(font.GlyphFor(ch)) * scale;
    const int ascent = int(std::ceil(font.ascender() * scale));
    // Just the text's box without margins: from the ascender down to the descender, with one pixel
    // to spare each way for rounding.
    BitPage page = Blank(int(std::ceil(advance)) + 1, ascent + int(std::ceil(-font.descender() * scale)) + 1, dpi);
    // Returns the ink by value and draws each letter anew, repeated ones included.
    DrawWord(page, font, scale, 0, ascent, text, [&](uint16_t glyph) { return Rasterise(font.Outline(glyph), scale); });
    return page;
}

BitPage DitheredPhotoPage(double widthInches, double lengthInches, int32_t dpi) {
    BitPage page = BlankPage(widthInches, lengthInches, dpi);
    // The classic 8 x 8 Bayer matrix, thresholds 0..63.
    static const int kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                     {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
                                     {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
                                     {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};
    const int margin = Pixels(0.5, dpi);
    const double w = page.width, l = page.length;
    // Darkness 0..1: a sky-like gradient, two soft blobs and a ridge,
    //   0.25 + 0.35 v + 0.45 exp(-((u - 0.3)^2 + (v - 0.35)^2) / 0.02)
    //   - 0.30 exp(-((u - 0.7)^2 + (v - 0.6)^2) / 0.03) + 0.2 sin(9u + 4v) sin(5v),
    // each term split into a factor of the column and one of the row: four
    // transcendental functions a pixel took seconds a page under the emulator.
    const auto gauss = [](double d, double spread) { return std::exp(-d * d / spread); };
    // Filled only between the margins, the same range that the pixel loop reads.
    std::vector<double> blob1U(page.width), blob2U(page.width), sin9U(page.width), cos9U(page.width);
    for (int x = margin; x < page.width - margin; ++x) {
        const double u = x / w;
        blob1U[x] = gauss(u - 0.3, 0.02);
        blob2U[x] = gauss(u - 0.7, 0.03);
        sin9U[x] = std::sin(9 * u);
        cos9U[x] = std::cos(9 * u);
    }
    for (int y = margin; y < page.length - margin; ++y) {
        const double v = y / l;
        const double blob1V = 0.45 * gauss(v - 0.35, 0.02), blob2V = 0.30 * gauss(v - 0.6, 0.03);
        const double ridge = 0.2 * std::sin(5 * v), cos4V = std::cos(4 * v), sin4V = std::sin(4 * v);
        for (int x = margin; x < page.width - margin; ++x) {
            double dark = 0.25 + 0.35 * v;
            dark += blob1V * blob1U[x];
            dark -= blob2V * blob2U[x];
            // sin(9u + 4v) = sin 9u cos 4v + cos 9u sin 4v.
            dark += ridge * (sin9U[x] * cos4V + cos9U[x] * sin4V);
            dark = std::clamp(dark, 0.0, 1.0);
            // Darkness 0.5 gives 32, which exceeds the thresholds 0 to 31 by more than a half: 32
            // of 64 cells turn black. Darkness 0 sets none and 1 sets all.
            if (dark * 64 > kBayer[y % 8][x % 8] + 0.5) page.SetBlack(x, y);
        }
    }
    return page;
}

BitPage RuledFormPage(double widthInches, double lengthInches, int32_t dpi) {
    BitPage page = BlankPage(widthInches, lengthInches, dpi);
    // The rules are 2 pixels thick at 200 dpi and 3 at 300.
    const int margin = Pixels(0.75, dpi), rule = std::max(2, dpi / 100);
    const int rowStep = Pixels(0.4, dpi);
    const int columns[] = {margin, Pixels(2.5, dpi), Pixels(4.5, dpi), page.width - margin};
    for (int y = margin; y <= page.length - margin; y += rowStep)
        for (int t = 0; t < rule; ++t)
            for (int x = margin; x < page.width - margin; ++x) page.SetBlack(x, std::min(y + t, page.length - 1));
    // The integer division comes first, to land on the last rule drawn. For 4.5 inches at 200 dpi:
    // 150 + 600 / 80 * 80 = 710, and the column rules end flush with it.
    const int lastRow = margin + (page.length - 2 * margin) / rowStep * rowStep;
    for (int column : columns)
        for (int t = 0; t < rule; ++t)
            for (int y = margin; y < lastRow + rule; ++y) page.SetBlack(std::min(column + t, page.width - 1), y);
    return page;
}

// The angle is clockwise and has to be a multiple of 90, as anything else would take the branch
// for 270. Each pixel moves to exactly one place, so the ink stays the same.
BitPage Turned(const BitPage& page, int degrees) {
    // Negative and larger angles come into 0 to 359: -90 becomes 270.
    degrees = ((degrees % 360) + 360) % 360;
    const bool across = degrees == 90 || degrees == 270;
    BitPage out = Blank(across ? page.length : page.width, across ? page.width : page.length, page.dpi);
    for (int y = 0; y < page.length; ++y)
        for (int x = 0; x < page.width; ++x) {
            if (!page.Black(x, y)) continue;
            // Clockwise by 90: the top-left corner goes to the top-right.
            switch (degrees) {
                case 0: out.SetBlack(x, y); break;
                case 90: out.SetBlack(page.length - 1 - y, x); break;
                case 180: out.SetBlack(page.width - 1 - x, page.length - 1 - y); break;
                // By 270 the top-left corner goes to the bottom-left.
                default: out.SetBlack(y, page.width - 1 - x); break;
            }
        }
    return out;
}

std::string FontPath(const std::string& file) {
    // A search that may only match at position 0, so a test for the prefix.
    const std::string folder = file.rfind("Liberation", 0) == 0 ? "liberation/" : "dejavu/";
#if defined(_WIN32)
    std::string path = "Z:\\usr\\share\\fonts\\truetype\\" + folder + file;
    // The folder name brings a forward slash along.
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
#else
    return "/usr/share/fonts/truetype/" + folder + file;
#endif
}

// The binary PBM form has the page's own layout, 1 for black and the first pixel in the high bit,
// so the lines go out as they are.
bool WritePbm(const BitPage& page, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P4\n%d %d\n", page.width, page.length);
    // PBM lines end at the byte, so the padding up to sync is left out.
    const size_t row = size_t(page.width + 7) / 8;
    bool ok = true;
    for (int y = 0; y < page.length && ok; ++y) ok = std::fwrite(&page.bits[size_t(y) * page.sync], 1, row, f) == row;
    // The file is closed first in either case, and an error while closing counts as a failed
    // write.
    return std::fclose(f) == 0 && ok;
}

}  // namespace morreltest
