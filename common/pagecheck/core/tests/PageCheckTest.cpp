// The page check against pages of every kind a road delivers, drawn by the
// simulated unit (its own drawing, not the check's design) and brought to
// display levels here as each road brings them (the sensor's curve undone,
// the driver's default matrix on colour, the host's calibrated camera, a JPEG
// encoder, a page laid turned and straightened), and against each of them
// spoiled as faults of the roads spoil pages: every spoiled page is wrong.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "CheckOptions.h"
#include "EdgePixels.h"
#include "JpegWriter.h"
#include "PageCheck.h"
#include "PageReader.h"
#include "PageRenderer.h"
#include "LineFunctions.h"
#include "TestPage.h"
#include "TurnedPage.h"
#include "WindowReduction.h"
#include "orv/OrvJpegApi.h"

namespace {

using pagecheck::Mode;
using plt470sim::TestPage;

constexpr double kPi = 3.14159265358979323846;

// The sensor's raw levels back to display levels: 255 x (raw / 105)^(1/2.2).
plt470sim::Tone DisplayTone()
{
    plt470sim::Tone tone;
    for (int c = 0; c < 3; ++c) {
        tone.gamma[c].resize(256);
        for (int v = 0; v < 256; ++v)
            tone.gamma[c][v] = std::uint8_t(std::min(255.0, std::round(255 * std::pow(v / 105.0, 1 / 2.2))));
    }
    return tone;
}

// A page as a road's file holds it, what the road asked for, and where a
// point of the design (1/1200 inch) lies on the page, in pixels.
struct Drawn {
    pagecheck::Page page;
    pagecheck::Request request;
    std::function<std::array<double, 2>(double x, double y)> toPixel;
};

// How a kind's page is drawn: its window at dpi, and the unit's lineart
// threshold (a "level off" of 1-bit pages draws at another).
struct Window {
    unsigned dpi = 150;
    std::uint32_t left = 0, top = 0, width = 1240, length = 1754;  // pixels
    int threshold = 128;
};

plt470sim::ScanWindow ScanWindowOf(const Window& w, Mode mode)
{
    plt470sim::ScanWindow window;
    window.xResolution = window.yResolution = std::uint16_t(w.dpi);
    window.left = w.left * 1200 / w.dpi;
    window.top = w.top * 1200 / w.dpi;
    window.width = w.width * 1200 / w.dpi;
    window.length = w.length * 1200 / w.dpi;
    window.composition = mode == Mode::Colour ? plt470sim::Composition::Colour
                         : mode == Mode::Gray ? plt470sim::Composition::Gray
                                              : plt470sim::Composition::Lineart;
    window.bitDepth = mode == Mode::BlackWhite ? 1 : 8;
    window.bytesPerLine = (w.width * window.bitsPerPixel() + 7) / 8;
    window.lineCount = w.length;
    window.threshold = std::uint8_t(w.threshold);
    return window;
}

Drawn Frame(const Window& w, Mode mode)
{
    Drawn d;
    d.page.width = w.width;
    d.page.length = w.length;
    d.page.samples = mode == Mode::Colour ? 3 : 1;
    d.page.bits = mode == Mode::BlackWhite ? 1 : 8;
    d.page.photometric = mode == Mode::Colour ? 2 : mode == Mode::Gray ? 1 : 0;
    d.page.xResolution = d.page.yResolution = w.dpi;
    d.request = pagecheck::askedWindow(std::int32_t(w.left * 1200 / w.dpi), std::int32_t(w.top * 1200 / w.dpi), w.width,
                                       w.length, w.dpi, mode);
    const double left = d.request.left, top = d.request.top, pixel = 1200.0 / w.dpi;
    d.toPixel = [=](double x, double y) { return std::array<double, 2>{(x - left) / pixel, (y - top) / pixel}; };
    return d;
}

// The flatbed roads: the unit's sensor levels (linear in light, paper near
// 105), colour mixed by the inverse of the driver's default matrix, brought
// back by that matrix (1015 14 -6 / -80 1098 4 / 119 -473 1377 in 1/1024,
// the unit's README) and the sensor's curve undone; 1-bit as the unit
// thresholds the page.
Drawn Flatbed(Mode mode, const Window& w = {})
{
    Drawn d = Frame(w, mode);
    const plt470sim::ScanWindow window = ScanWindowOf(w, mode);
    const plt470sim::Tone tone = DisplayTone();
    d.page.pixels = plt470sim::renderLines(TestPage::instance(), window, plt470sim::Side::Front, 0, w.length,
                                           mode == Mode::Gray ? &tone : nullptr);
    if (mode == Mode::Colour) {
        const std::vector<std::uint8_t>& display = tone.gamma[0];
        const int m[9] = {1015, 14, -6, -80, 1098, 4, 119, -473, 1377};
        std::vector<std::uint8_t>& p = d.page.pixels;
        for (std::size_t i = 0; i < p.size(); i += 3) {
            const int in[3] = {p[i], p[i + 1], p[i + 2]};
            for (int c = 0; c < 3; ++c)
                p[i + c] = display[std::clamp((m[3 * c] * in[0] + m[3 * c + 1] * in[1] + m[3 * c + 2] * in[2] + 512) / 1024, 0, 255)];
        }
    }
    return d;
}

// The page list's edge emphasis (level 3 when the application sets none),
// as orvip.dll gives it on the ISIS, TWAIN and WIA roads.
void Emphasised(Drawn& d)
{
    orv::IPImageDesc page{};
    page.size = sizeof page;
    page.data = d.page.pixels.data();
    page.width = std::int32_t(d.page.width);
    page.length = std::int32_t(d.page.length);
    page.sync = std::int32_t(d.page.width * d.page.samples);
    page.data_size = page.sync * page.length;
    page.bps = 8;
    page.spp = std::int32_t(d.page.samples);
    page.xres = page.yres = std::int32_t(d.page.xResolution);
    ASSERT_EQ(0, orv::ipcore::EmphasiseEdges(page, page, 3));
    d.request.emphasis = 3;
}

// A colour window at 200 dpi, which the unit scans at 300 dpi, one pixel
// step (8) wider, as the ISIS road gives it: the unit's lines as it
// delivers a glass window (turned by 180 degrees), reduced to the window as
// the flatbed does it (the corner last both ways), or (`wholeLine`) by the
// other models' rule spread over the unit's whole line, turned upright, its
// edges emphasised.
Drawn Reduced(bool wholeLine = false)
{
    Window asked;
    asked.dpi = 200;
    asked.width = 1654;
    asked.length = 2338;
    Window unit;
    unit.dpi = 300;
    unit.width = 8 * (asked.width * 3 / 2 / 8 + 1);
    unit.length = asked.length * 3 / 2;
    const Drawn scanned = Flatbed(Mode::Colour, unit);
    // Turned by 180 degrees: the pixels in reverse order, each keeping its channels.
    auto turned = [](const std::vector<std::uint8_t>& in) {
        std::vector<std::uint8_t> out(in.size());
        for (size_t i = 0; i < in.size(); i += 3)
            std::copy(in.begin() + std::ptrdiff_t(i), in.begin() + std::ptrdiff_t(i + 3), out.end() - std::ptrdiff_t(i + 3));
        return out;
    };
    std::vector<std::uint8_t> lines = turned(scanned.page.pixels);
    const std::uint32_t bytes = asked.width * 3;
    if (wholeLine) {
        kestrel::ScaleLinesX(unit.width, asked.width, lines.data(), lines.data(), 3, unit.length, kestrel::kScaleReduce);
        kestrel::LineScalerY down;
        down.Init(unit.length, asked.length, 8, 3, bytes, bytes);
        lines.resize(size_t(down.Scale(lines.data(), lines.data(), unit.length)) * bytes);
    } else {
        kestrel::WindowScaleX across;
        kestrel::WindowScaleY down;
        across.Prepare(unit.width, asked.width, 200, 300, kestrel::Corner::Last);
        down.Init(unit.length, asked.length, 200, 300, kestrel::Corner::Last, bytes, false);
        across.Reduce(lines.data(), lines.data(), 3, unit.length);
        lines.resize(size_t(down.Scale(lines.data(), lines.data(), unit.length, unit.length)) * bytes);
    }
    lines.resize(size_t(bytes) * asked.length, 0);
    Drawn d = Frame(asked, Mode::Colour);
    d.page.pixels = turned(lines);
    Emphasised(d);
    return d;
}

// The host scanner's calibrated camera: the page's own levels, marked with
// its sheet (0.1 inch squares of ink from (0.1, 0.1) inch, 0.1 inch apart).
class SheetMarked : public plt470sim::PageSource {
public:
    explicit SheetMarked(int sheet) : sheet_(sheet) {}
    plt470sim::Rgb at(plt470sim::Side side, std::int32_t x, std::int32_t y) const override
    {
        if (y >= 120 && y < 240 && x >= 120 && (x - 120) / 240 < sheet_ && (x - 120) % 240 < 120)
            return TestPage::kInk;
        return TestPage::instance().at(side, x, y);
    }

private:
    int sheet_;
};

Drawn Feeder(bool rear, int sheet)
{
    const Window w;
    Drawn d = Frame(w, Mode::Gray);
    plt470sim::Tone camera;
    camera.calibrated = true;
    d.page.pixels = plt470sim::renderLines(SheetMarked(sheet), ScanWindowOf(w, Mode::Gray),
                                           rear ? plt470sim::Side::Rear : plt470sim::Side::Front, 0, w.length, &camera);
    d.request.rear = rear;
    d.request.sheet = sheet;
    return d;
}

// A page's pixels through the JPEG encoder the roads use (quality 80) and the
// check's reader.
void ThroughJpeg(Drawn& d)
{
    std::vector<std::uint8_t> bgr(d.page.pixels);
    for (std::size_t i = 0; i < bgr.size(); i += 3)
        std::swap(bgr[i], bgr[i + 2]);
    orv::jpegcore::JpegLines lines;
    lines.data = bgr.data();
    lines.width = std::int32_t(d.page.width);
    lines.length = std::int32_t(d.page.length);
    lines.sync = std::int32_t(d.page.width * 3);
    lines.colour = orv::jpeg::kColourBgr;
    orv::jpegcore::JpegStream stream;
    ASSERT_EQ(orv::jpeg::kOk, orv::jpegcore::EncodeLines(lines, std::int32_t(d.page.xResolution), 80, stream));
    std::string error;
    ASSERT_TRUE(pagecheck::readPage(std::vector<std::uint8_t>(stream.data(), stream.data() + stream.size()), d.page, error))
        << error;
    ASSERT_TRUE(d.page.lossy);
}

// The page laid turned by 3 degrees on the glass, scanned at 300 dpi across
// the glass's width in whole blocks, from 5 inches down to the glass's end
// (the text's lower lines, the ramp, the barcode, the paper's bottom edge and
// the lid), and straightened here: turned back about the window's middle,
// its levels taken between the four nearest pixels, the corners it uncovers
// white; then a JPEG, as the deskew road writes it. (A resampled edge lies
// anywhere within its pixel: at 150 dpi that is 2 pixels at 300 dpi.)
constexpr double kLaidDegrees = 3;
Drawn Straightened()
{
    Window w;
    w.dpi = 300;
    w.top = 1500;
    w.width = 2544;
    w.length = 2008;
    const Drawn scanned = [&] {
        Drawn d = Frame(w, Mode::Colour);
        plt470sim::Tone camera;
        camera.calibrated = true;
        const plt470sim::TurnedPage laid(std::shared_ptr<const plt470sim::PageSource>(&TestPage::instance(),
                                                                                      [](const plt470sim::PageSource*) {}),
                                         kLaidDegrees);
        d.page.pixels = plt470sim::renderLines(laid, ScanWindowOf(w, Mode::Colour), plt470sim::Side::Front, 0,
                                               w.length, &camera);
        return d;
    }();
    Drawn d = scanned;
    d.request.deskew = true;
    d.request.laidDegrees = kLaidDegrees;
    const double c = std::cos(kLaidDegrees * kPi / 180), s = std::sin(kLaidDegrees * kPi / 180);
    const double mx = w.width / 2.0, my = w.length / 2.0;
    const double left = d.request.left, top = d.request.top;
    for (std::uint32_t y = 0; y < w.length; ++y)
        for (std::uint32_t x = 0; x < w.width; ++x) {
            const double sx = mx + c * (x - mx) - s * (y - my), sy = my + s * (x - mx) + c * (y - my);
            std::uint8_t* out = &d.page.pixels[(std::size_t(y) * w.width + x) * 3];
            const double fx = std::floor(sx), fy = std::floor(sy);
            if (fx < 0 || fy < 0 || fx + 1 >= w.width || fy + 1 >= w.length) {
                std::memset(out, 255, 3);
                continue;
            }
            const double ax = sx - fx, ay = sy - fy;
            for (int k = 0; k < 3; ++k) {
                auto in = [&](double px, double py) {
                    return scanned.page.pixels[(std::size_t(py) * w.width + std::size_t(px)) * 3 + k];
                };
                const double v = (1 - ay) * ((1 - ax) * in(fx, fy) + ax * in(fx + 1, fy))
                                 + ay * ((1 - ax) * in(fx, fy + 1) + ax * in(fx + 1, fy + 1));
                out[k] = std::uint8_t(std::lround(v));
            }
        }
    // A design point: laid turned about the paper's middle, then turned back about the window's.
    const double pixel = 1200.0 / w.dpi;
    d.toPixel = [=](double x, double y) {
        const double px = TestPage::kPaperWidth / 2.0, py = TestPage::kPaperLength / 2.0;
        const double gx = (px + c * (x - px) - s * (y - py) - left) / pixel;
        const double gy = (py + s * (x - px) + c * (y - py) - top) / pixel;
        return std::array<double, 2>{mx + c * (gx - mx) + s * (gy - my), my - s * (gx - mx) + c * (gy - my)};
    };
    ThroughJpeg(d);
    return d;
}

// Display levels of a page by pixel, whatever its bits and photometric.
class Raster {
public:
    explicit Raster(pagecheck::Page& page) : p_(page), line_((page.width * page.samples * page.bits + 7) / 8) {}
    std::array<int, 3> get(std::uint32_t x, std::uint32_t y) const
    {
        const std::uint8_t* l = p_.pixels.data() + std::size_t(y) * line_;
        std::array<int, 3> v{};
        for (unsigned c = 0; c < p_.samples; ++c)
            v[c] = p_.bits == 1 ? ((l[x / 8] >> (7 - x % 8)) & 1) * 255 : l[std::size_t(x) * p_.samples + c];
        if (p_.photometric == 0)
            v[0] = 255 - v[0];
        return v;
    }
    void set(std::uint32_t x, std::uint32_t y, std::array<int, 3> v)
    {
        std::uint8_t* l = p_.pixels.data() + std::size_t(y) * line_;
        if (p_.photometric == 0)
            v[0] = 255 - v[0];
        if (p_.bits == 1) {
            const std::uint8_t bit = std::uint8_t(0x80 >> (x % 8));
            l[x / 8] = std::uint8_t(v[0] >= 128 ? l[x / 8] | bit : l[x / 8] & ~bit);
            return;
        }
        for (unsigned c = 0; c < p_.samples; ++c)
            l[std::size_t(x) * p_.samples + c] = std::uint8_t(std::clamp(v[c], 0, 255));
    }
    std::size_t line() const { return line_; }

private:
    pagecheck::Page& p_;
    std::size_t line_;
};

// A rectangle of the design (1/1200 inch) on the page, in whole pixels.
struct Pixels {
    long x0, y0, x1, y1;
};
Pixels OnPage(const Drawn& d, double x0, double y0, double x1, double y1)
{
    const auto a = d.toPixel(x0, y0), b = d.toPixel(x1, y1);
    auto clampTo = [](double v, std::uint32_t size) { return std::clamp(long(std::lround(v)), 0L, long(size)); };
    return {clampTo(std::min(a[0], b[0]), d.page.width), clampTo(std::min(a[1], b[1]), d.page.length),
            clampTo(std::max(a[0], b[0]), d.page.width), clampTo(std::max(a[1], b[1]), d.page.length)};
}

// Paints a rectangle of the design with the page's own paper (taken right of the text).
void Wipe(Drawn& d, double x0, double y0, double x1, double y1)
{
    Raster r(d.page);
    const auto paperAt = d.toPixel(9600, 7000);
    const auto paper = r.get(std::uint32_t(paperAt[0]), std::uint32_t(paperAt[1]));
    const Pixels p = OnPage(d, x0, y0, x1, y1);
    for (long y = p.y0; y < p.y1; ++y)
        for (long x = p.x0; x < p.x1; ++x)
            r.set(std::uint32_t(x), std::uint32_t(y), paper);
}

// Rows [from, to) of the page at one display level.
void Band(Drawn& d, std::uint32_t from, std::uint32_t to, int level)
{
    Raster r(d.page);
    for (std::uint32_t y = from; y < to && y < d.page.length; ++y)
        for (std::uint32_t x = 0; x < d.page.width; ++x)
            r.set(x, y, {level, level, level});
}

// A line of the page in negative.
void TurnOver(Drawn& d, std::uint32_t line)
{
    Raster r(d.page);
    for (std::uint32_t x = 0; x < d.page.width; ++x) {
        const auto v = r.get(x, line);
        r.set(x, line, {255 - v[0], 255 - v[1], 255 - v[2]});
    }
}

// A black line (across) or column one pixel thin through a page pixel.
void Line(Drawn& d, bool across, std::array<double, 2> through)
{
    Raster r(d.page);
    const long at = std::lround(across ? through[1] : through[0]);
    const std::uint32_t count = across ? d.page.width : d.page.length;
    if (at < 0 || at >= long(across ? d.page.length : d.page.width))
        return;
    for (std::uint32_t i = 0; i < count; ++i)
        r.set(across ? i : std::uint32_t(at), across ? std::uint32_t(at) : i, {0, 0, 0});
}

// Every pixel moved by (dx, dy); what comes in is the page's edge repeated.
void Shift(Drawn& d, long dx, long dy)
{
    const pagecheck::Page before = d.page;
    pagecheck::Page copy = before;
    Raster from(copy), to(d.page);
    for (long y = 0; y < long(d.page.length); ++y)
        for (long x = 0; x < long(d.page.width); ++x)
            to.set(std::uint32_t(x), std::uint32_t(y),
                   from.get(std::uint32_t(std::clamp(x - dx, 0L, long(d.page.width) - 1)),
                            std::uint32_t(std::clamp(y - dy, 0L, long(d.page.length) - 1))));
}

// Every pixel taken from its mirror across (and down).
void Mirror(Drawn& d, bool across, bool down)
{
    pagecheck::Page copy = d.page;
    Raster from(copy), to(d.page);
    for (std::uint32_t y = 0; y < d.page.length; ++y)
        for (std::uint32_t x = 0; x < d.page.width; ++x)
            to.set(x, y, from.get(across ? d.page.width - 1 - x : x, down ? d.page.length - 1 - y : y));
}

bool Names(const pagecheck::Verdict& v, const std::string& text)
{
    for (const std::string& f : v.faults)
        if (f.find(text) != std::string::npos)
            return true;
    return false;
}

struct Kind {
    const char* name;
    std::function<Drawn(const Window&)> draw;
};

const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = {
        {"colour", [](const Window& w) { return Flatbed(Mode::Colour, w); }},
        {"colour, edges emphasised",
         [](const Window& w) {
             Drawn d = Flatbed(Mode::Colour, w);
             Emphasised(d);
             return d;
         }},
        {"gray", [](const Window& w) { return Flatbed(Mode::Gray, w); }},
        {"1-bit", [](const Window& w) { return Flatbed(Mode::BlackWhite, w); }},
        {"JPEG",
         [](const Window& w) {
             Drawn d = Flatbed(Mode::Colour, w);
             ThroughJpeg(d);
             return d;
         }},
        {"deskew", [](const Window&) { return Straightened(); }},
        {"colour at 200 dpi, reduced from 300", [](const Window&) { return Reduced(); }},
        {"feeder", [](const Window&) { return Feeder(false, 2); }},
        {"feeder rear", [](const Window&) { return Feeder(true, 1); }},
    };
    return kinds;
}

// Each kind's page as its road delivers it is right, to the pixel: every
// mark where the design has it.
TEST(PageCheck, EveryKindOfPageAsItsRoadDeliversItIsRight)
{
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const Drawn d = kind.draw({});
        const pagecheck::Verdict v = pagecheck::checkPage(d.page, d.request);
        EXPECT_TRUE(v.right) << v.summary();
        EXPECT_GT(v.pointsChecked, 20000u) << v.summary();
        EXPECT_GE(v.marksChecked, 10u) << v.summary();
        // A straightened page is resampled: an edge lies anywhere within its pixel.
        EXPECT_LE(v.positionError, d.request.deskew ? 1.0 : 0.0) << v.summary();
    }
}

// Each way a road spoils a page, on every kind of page: each is wrong, and
// where the spoiling has one name the check says it.
TEST(PageCheck, EverySpoiledPageIsWrong)
{
    using Spoil = std::function<void(Drawn&, const Kind&)>;
    const struct {
        const char* what;
        Spoil spoil;
        const char* named;  // nullptr: any fault will do
    } spoilings[] = {
        {"a negative: every level turned over", [](Drawn& d, const Kind&) { for (auto& v : d.page.pixels) v = std::uint8_t(255 - v); },
         nullptr},
        {"shifted 2 pixels at 300 dpi to the right", [](Drawn& d, const Kind&) { Shift(d, long(d.page.xResolution) / 150, 0); },
         nullptr},
        {"shifted 2 pixels at 300 dpi down", [](Drawn& d, const Kind&) { Shift(d, 0, long(d.page.yResolution) / 150); },
         nullptr},
        {"turned by 180 degrees", [](Drawn& d, const Kind&) { Mirror(d, true, true); }, "upside down"},
        {"mirrored left to right", [](Drawn& d, const Kind&) { Mirror(d, true, false); }, nullptr},
        {"levels off: 12 darker (1-bit: thresholded at 60)",
         [](Drawn& d, const Kind& kind) {
             if (d.page.bits == 1) {
                 Window w;
                 w.threshold = 60;
                 d = kind.draw(w);
                 return;
             }
             for (auto& v : d.page.pixels) v = std::uint8_t(std::max(0, v - 12));
         },
         "points off"},
        {"the text wiped but each line's first word",
         [](Drawn& d, const Kind&) {
             for (int line = 0; line < TestPage::kTextLines; ++line) {
                 const int top = TestPage::kTextTop + line * TestPage::kTextLinePitch;
                 int end = TestPage::kTextLeft;
                 while (TestPage::instance().at(plt470sim::Side(d.request.rear), end, top + 60) == TestPage::kInk) ++end;
                 Wipe(d, end + 48, top, TestPage::kTextRight, top + TestPage::kTextHeight);
             }
         },
         nullptr},
        {"the barcode wiped but its first bar",
         [](Drawn& d, const Kind&) {
             Wipe(d, TestPage::kBarcodeLeft + 24, TestPage::kBarcodeTop, TestPage::kBarcodeLeft + 2100, TestPage::kBarcodeBottom);
         },
         nullptr},
        {"a white band of 60 lines at 300 dpi across the barcode",
         [](Drawn& d, const Kind&) { Wipe(d, 0, 10700, TestPage::kPaperWidth, 10940); }, nullptr},
        {"the text moved 40 pixels at 300 dpi to the right",
         [](Drawn& d, const Kind&) {
             pagecheck::Page copy = d.page;
             Raster from(copy), to(d.page);
             const Pixels p = OnPage(d, TestPage::kTextLeft - 60, TestPage::kTextTop - 60, TestPage::kTextRight + 200,
                                     TestPage::kTextTop + TestPage::kTextLines * TestPage::kTextLinePitch);
             const long by = long(d.page.xResolution) * 40 / 300;
             for (long y = p.y0; y < p.y1; ++y)
                 for (long x = p.x0 + by; x < p.x1; ++x)
                     to.set(std::uint32_t(x), std::uint32_t(y), from.get(std::uint32_t(x - by), std::uint32_t(y)));
         },
         nullptr},
        {"a black band across the middle", [](Drawn& d, const Kind&) { Band(d, d.page.length / 2, d.page.length / 2 + d.page.length / 10, 0); },
         nullptr},
        {"a black line one pixel thin across the paper (between the ramp and the barcode)",
         [](Drawn& d, const Kind&) { Line(d, true, d.toPixel(6000, 10020)); }, "points off"},
        {"a black column one pixel thin down the paper (right of the text)",
         [](Drawn& d, const Kind&) { Line(d, false, d.toPixel(9600, 10020)); }, "points off"},
        {"the page's first line turned over", [](Drawn& d, const Kind&) { TurnOver(d, 0); }, "points off"},
        {"the page's last line turned over", [](Drawn& d, const Kind&) { TurnOver(d, d.page.length - 1); }, "points off"},
        {"black rows at the bottom (lines not read)",
         [](Drawn& d, const Kind&) { Band(d, d.page.length * 4 / 5, d.page.length, 0); }, nullptr},
        {"its pixels cut short", [](Drawn& d, const Kind&) { d.page.pixels.resize(d.page.pixels.size() - Raster(d.page).line()); },
         "cut short"},
        {"cut to 80 per cent of its length",
         [](Drawn& d, const Kind&) {
             d.page.length = d.page.length * 4 / 5;
             d.page.pixels.resize(d.page.length * Raster(d.page).line());
         },
         "the page is"},
        {"a line longer",
         [](Drawn& d, const Kind&) {
             const std::size_t line = Raster(d.page).line();
             d.page.pixels.insert(d.page.pixels.end(), d.page.pixels.end() - std::ptrdiff_t(line), d.page.pixels.end());
             ++d.page.length;
         },
         "the page is"},
        {"another resolution given", [](Drawn& d, const Kind&) { d.page.xResolution += 50; }, "resolution"},
        {"the photometric interpretation of another mode",
         [](Drawn& d, const Kind&) { d.page.photometric = d.page.samples == 3 ? 1 : 2; }, "photometric"},
    };
    for (const Kind& kind : Kinds()) {
        const Drawn drawn = kind.draw({});
        for (const auto& s : spoilings) {
            SCOPED_TRACE(std::string(kind.name) + ", " + s.what);
            Drawn d = drawn;
            s.spoil(d, kind);
            const pagecheck::Verdict v = pagecheck::checkPage(d.page, d.request);
            EXPECT_FALSE(v.right) << v.summary();
            if (s.named) {
                EXPECT_TRUE(Names(v, s.named)) << v.summary();
            }
        }
    }
}

// A page at a resolution the unit does not scan, reduced from the unit's
// lines by the rule that spreads the asked pixels over the unit's whole
// line, is narrowed and moved: wrong.
TEST(PageCheck, APageReducedOverTheUnitsWholeLineIsWrong)
{
    const Drawn d = Reduced(true);
    const pagecheck::Verdict v = pagecheck::checkPage(d.page, d.request);
    EXPECT_FALSE(v.right) << v.summary();
    EXPECT_GT(v.positionError, 1.0) << v.summary();
}

// A 1-bit page at 100 dpi, which the driver brings from the unit's lines:
// the pixel an edge crosses is ink or paper by its level against the slice
// (a block pixel a third covered by the frame's ink may already be cut to
// ink), so a mark one of its pixels off (3 at 300 dpi) is right, two are
// not; gray keeps its edges within one pixel at 300 dpi.
TEST(PageCheck, AResampledOneBitPagesEdgesLieWithinOneOfItsPixels)
{
    Window w;  // the top of the page, down past the block
    w.dpi = 100;
    w.width = 827;
    w.length = 420;
    for (Mode mode : {Mode::BlackWhite, Mode::Gray}) {
        const Drawn drawn = Flatbed(mode, w);
        ASSERT_TRUE(pagecheck::resampledByTheDriver(drawn.request));
        const pagecheck::Verdict asDrawn = pagecheck::checkPage(drawn.page, drawn.request);
        EXPECT_TRUE(asDrawn.right) << asDrawn.summary();
        for (long by : {1L, 2L}) {
            SCOPED_TRACE((mode == Mode::Gray ? "gray, moved down by " : "1-bit, moved down by ") + std::to_string(by));
            Drawn d = drawn;
            Shift(d, 0, by);
            const pagecheck::Verdict v = pagecheck::checkPage(d.page, d.request);
            EXPECT_EQ(mode == Mode::BlackWhite && by == 1, v.right) << v.summary();
            EXPECT_NEAR(3.0 * by, v.positionError, 0.01) << v.summary();
        }
    }
}

// Lines one pixel thin. The ISIS road's A4 page at 300 dpi has its edges
// emphasised: the emphasis turns the lid's line along the paper's bottom
// edge (line 3300) black and the paper's last line white, which the check
// predicts from the design; without that black line the page is wrong, and
// so is a single black line anywhere else (line 2000 on the paper, the
// first, the last two on the lid), as on the other kinds of page (the
// feeder's and the 1-bit page's line 1000, the straightened JPEG's line
// 2000).
TEST(PageCheck, ThinLines)
{
    Window a4;
    a4.dpi = 300;
    a4.width = 2480;
    a4.length = 3508;
    Drawn emphasised = Flatbed(Mode::Colour, a4);
    Emphasised(emphasised);
    ASSERT_LT(Raster(emphasised.page).get(1000, 3300)[1], 10) << "the emphasis's black line";
    EXPECT_GT(Raster(emphasised.page).get(1000, 3299)[1], 252);
    const pagecheck::Verdict v = pagecheck::checkPage(emphasised.page, emphasised.request);
    EXPECT_TRUE(v.right) << v.summary();

    const struct {
        const char* what;
        std::function<Drawn()> page;
        std::uint32_t line;
        int level;
    } spoilings[] = {
        {"the A4 page, line 2000", [&] { return emphasised; }, 2000, 0},
        {"the A4 page, line 0", [&] { return emphasised; }, 0, 0},
        {"the A4 page, line 3506", [&] { return emphasised; }, 3506, 0},
        {"the A4 page, line 3507", [&] { return emphasised; }, 3507, 0},
        {"the A4 page, the paper's edge without the emphasis's line", [&] { return emphasised; }, 3300, 72},
        {"the feeder's page, line 1000", [] { return Feeder(false, 2); }, 1000, 0},
        {"the 1-bit page, line 1000", [] { return Flatbed(Mode::BlackWhite); }, 1000, 0},
        {"the straightened JPEG, line 2000", [] { return Straightened(); }, 2000, 0},
    };
    for (const auto& s : spoilings) {
        SCOPED_TRACE(s.what);
        Drawn d = s.page();
        EXPECT_TRUE(pagecheck::checkPage(d.page, d.request).right) << "unspoiled";
        Band(d, s.line, s.line + 1, s.level);
        const pagecheck::Verdict spoiled = pagecheck::checkPage(d.page, d.request);
        EXPECT_FALSE(spoiled.right) << spoiled.summary();
        EXPECT_TRUE(Names(spoiled, "points off")) << spoiled.summary();
    }
}

// A window off the corner, and the same page turned as a road asked it to
// turn: right only when the check is told of the turn, and the other way
// round it is named upside down.
TEST(PageCheck, AWindowOffTheCornerAndTurned)
{
    Window w;
    w.dpi = 300;
    w.left = 200;
    w.top = 1400;
    w.width = 1800;
    w.length = 1600;
    Drawn d = Flatbed(Mode::Gray, w);
    EXPECT_TRUE(pagecheck::checkPage(d.page, d.request).right) << pagecheck::checkPage(d.page, d.request).summary();
    Mirror(d, true, true);
    const pagecheck::Verdict unturned = pagecheck::checkPage(d.page, d.request);
    EXPECT_FALSE(unturned.right);
    EXPECT_TRUE(Names(unturned, "upside down")) << unturned.summary();
    d.request.turn = 180;
    const pagecheck::Verdict v = pagecheck::checkPage(d.page, d.request);
    EXPECT_TRUE(v.right) << v.summary();
    EXPECT_EQ(7u, v.marksChecked) << "the text lines, the ramp and the barcode" << v.summary();
}

// Windows whose edges cut the colour block, its points judged by their
// 3 x 3 means: a mean takes only the page's own pixels (the next line's
// first pixel is paper, a line past the last is no page at all).
TEST(PageCheck, WindowsThatCutTheBlock)
{
    for (Mode mode : {Mode::Colour, Mode::Gray}) {
        SCOPED_TRACE(int(mode));
        Window w;
        // Paper left of the block, which the right and bottom edges cut
        // through the grid's last points (every fifth pixel from the third).
        w.left = 100;
        w.top = 300;
        w.width = 403;
        w.length = 203;
        const Drawn d = Flatbed(mode, w);
        const pagecheck::Verdict v = pagecheck::checkPage(d.page, d.request);
        EXPECT_TRUE(v.right) << v.summary();
        EXPECT_GT(v.pointsChecked, 2000u) << v.summary();
    }
}

// The host scanner's sheet marks: a page marked for sheet 2 is right as
// sheet 2, wrong as sheet 3 (a square missing) and as no sheet (ink on paper).
TEST(PageCheck, SheetMarks)
{
    Drawn d = Feeder(false, 2);
    EXPECT_TRUE(pagecheck::checkPage(d.page, d.request).right) << pagecheck::checkPage(d.page, d.request).summary();
    for (int sheet : {0, 3}) {
        d.request.sheet = sheet;
        EXPECT_FALSE(pagecheck::checkPage(d.page, d.request).right) << sheet;
    }
}

// The front is not the rear: each side's words, block and barcode are its own.
TEST(PageCheck, EachSideIsItsOwn)
{
    for (bool rear : {false, true}) {
        SCOPED_TRACE(rear ? "the rear asked for the front" : "the front asked for the rear");
        Drawn d = Feeder(rear, 1);
        d.request.rear = !rear;
        EXPECT_FALSE(pagecheck::checkPage(d.page, d.request).right);
    }
}

// A small TIFF written here byte by byte, in both byte orders, reads back as
// the page it holds; a file that is no page says why.
TEST(PageReader, ReadsBaselineTiffs)
{
    for (bool big : {false, true}) {
        std::vector<std::uint8_t> f;
        auto u16 = [&](std::uint32_t v) {
            if (big) f.insert(f.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
            else f.insert(f.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
        };
        auto u32 = [&](std::uint32_t v) {
            if (big) { u16(v >> 16); u16(v & 0xFFFF); }
            else { u16(v & 0xFFFF); u16(v >> 16); }
        };
        f.push_back(big ? 'M' : 'I');
        f.push_back(big ? 'M' : 'I');
        u16(42);
        u32(8 + 6);  // the directory after the pixels
        f.insert(f.end(), {10, 20, 30, 40, 50, 60});  // 3 x 2 gray
        const std::uint32_t entries = 10, rationals = 14 + 2 + 12 * entries + 4;
        u16(entries);
        auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
            u16(tag); u16(type); u32(1);
            if (type == 3) { u16(value); u16(0); }
            else u32(value);
        };
        entry(256, 3, 3);
        entry(257, 3, 2);
        entry(258, 3, 8);
        entry(259, 3, 1);
        entry(262, 3, 1);
        entry(273, 4, 8);
        entry(277, 3, 1);
        entry(279, 4, 6);
        entry(282, 5, rationals);
        entry(283, 5, rationals + 8);
        u32(0);
        u32(600); u32(2); u32(150); u32(1);
        pagecheck::Page page;
        std::string error;
        ASSERT_TRUE(pagecheck::readPage(f, page, error)) << error;
        EXPECT_EQ(3u, page.width);
        EXPECT_EQ(2u, page.length);
        EXPECT_EQ(1u, page.samples);
        EXPECT_EQ(8u, page.bits);
        EXPECT_EQ(1, page.photometric);
        EXPECT_EQ(300.0, page.xResolution);
        EXPECT_EQ(150.0, page.yResolution);
        EXPECT_EQ((std::vector<std::uint8_t>{10, 20, 30, 40, 50, 60}), page.pixels);
        f.resize(12);  // the directory cut off
        EXPECT_FALSE(pagecheck::readPage(f, page, error));
    }
    pagecheck::Page page;
    std::string error;
    EXPECT_FALSE(pagecheck::readPage({'G', 'I', 'F'}, page, error));
    EXPECT_FALSE(error.empty());
}

TEST(CheckOptions, TheCommandLine)
{
    pagecheck::CheckOptions o;
    std::string error;
    ASSERT_TRUE(pagecheck::parseCheckOptions({"page.tif", "--resolution", "150", "--area", "10,20,1240,1754", "--mode",
                                              "gray", "--turn", "180", "--sheet", "2", "--rear", "--deskew", "-2.5",
                                              "--emphasis", "3"},
                                             o, error))
        << error;
    EXPECT_EQ("page.tif", o.file);
    EXPECT_EQ(80, o.request.left);
    EXPECT_EQ(160, o.request.top);
    EXPECT_EQ(1240u, o.request.width);
    EXPECT_EQ(1754u, o.request.length);
    EXPECT_EQ(Mode::Gray, o.request.mode);
    EXPECT_EQ(180, o.request.turn);
    EXPECT_EQ(2, o.request.sheet);
    EXPECT_TRUE(o.request.rear);
    EXPECT_TRUE(o.request.deskew);
    EXPECT_EQ(-2.5, o.request.laidDegrees);
    EXPECT_EQ(3, o.request.emphasis);
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"p.tif", "--area", "0,0,1,1"},
             {"p.tif", "--resolution", "300"},
             {"p.tif", "--resolution", "300", "--area", "0,0,1"},
             {"p.tif", "--resolution", "300", "--area", "0,0,1,1", "--turn", "45"},
             {"p.tif", "--resolution", "300", "--area", "0,0,1,1", "--mode", "sepia"},
             {"p.tif", "--resolution", "300", "--area", "0,0,1,1", "--mode"},
             {"p.tif", "--resolution", "300", "--area", "0,0,1,1", "--deskew"},
             {"p.tif", "--resolution", "300", "--area", "0,0,1,1", "--deskew", "3x"},
             {"p.tif", "--resolution", "300", "--area", "0,0,1,1", "--deskew", "60"},
             {"p.tif", "--resolution", "300", "--area", "0,0,1,1", "--emphasis", "6"},
             {"p.tif", "--resolution", "300", "--area", "0,0,1,1", "--emphasis", "-1"},
             {"p.tif", "q.tif", "--resolution", "300", "--area", "0,0,1,1"}}) {
        EXPECT_FALSE(pagecheck::parseCheckOptions(bad, o, error)) << bad.size();
    }
}

}  // namespace
