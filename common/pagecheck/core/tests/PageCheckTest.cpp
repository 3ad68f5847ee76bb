// The page check against pages the simulated unit draws (its own drawing,
// not the check's design) brought to display levels by a tone table computed
// here from the sensor's curve, and against those pages spoiled as the faults
// of the roads spoil them: each spoiling must be named.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "CheckOptions.h"
#include "PageCheck.h"
#include "PageReader.h"
#include "PageRenderer.h"
#include "TestPage.h"

namespace {

using pagecheck::Mode;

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

struct Drawn {
    pagecheck::Page page;
    pagecheck::Request request;
};

// The unit's page of a window (pixels at `dpi` from (x, y) pixels), as a
// file of that road would hold it.
Drawn Draw(Mode mode, unsigned dpi, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t length)
{
    plt470sim::ScanWindow window;
    window.xResolution = window.yResolution = std::uint16_t(dpi);
    window.left = x * 1200 / dpi;
    window.top = y * 1200 / dpi;
    window.width = width * 1200 / dpi;
    window.length = length * 1200 / dpi;
    window.composition = mode == Mode::Colour ? plt470sim::Composition::Colour
                         : mode == Mode::Gray ? plt470sim::Composition::Gray
                                              : plt470sim::Composition::Lineart;
    window.bitDepth = mode == Mode::BlackWhite ? 1 : 8;
    window.bytesPerLine = (width * window.bitsPerPixel() + 7) / 8;
    window.lineCount = length;
    const plt470sim::Tone tone = DisplayTone();
    Drawn d;
    d.page.width = width;
    d.page.length = length;
    d.page.samples = mode == Mode::Colour ? 3 : 1;
    d.page.bits = mode == Mode::BlackWhite ? 1 : 8;
    d.page.photometric = mode == Mode::Colour ? 2 : mode == Mode::Gray ? 1 : 0;
    d.page.xResolution = d.page.yResolution = dpi;
    d.page.pixels = plt470sim::renderLines(plt470sim::TestPage::instance(), window, plt470sim::Side::Front, 0, length,
                                           mode == Mode::BlackWhite ? nullptr : &tone);
    d.request.left = std::int32_t(window.left);
    d.request.top = std::int32_t(window.top);
    d.request.xResolution = d.request.yResolution = dpi;
    d.request.width = width;
    d.request.length = length;
    d.request.mode = mode;
    return d;
}

// Turns a page by 180 degrees, as the ISIS road delivers it.
void Turn180(pagecheck::Page& page)
{
    const std::size_t bytes = page.samples;
    const std::size_t line = std::size_t(page.width) * bytes;
    std::vector<std::uint8_t> out(page.pixels.size());
    for (std::uint32_t y = 0; y < page.length; ++y)
        for (std::uint32_t x = 0; x < page.width; ++x)
            std::memcpy(&out[(page.length - 1 - y) * line + (page.width - 1 - x) * bytes], &page.pixels[y * line + x * bytes],
                        bytes);
    page.pixels.swap(out);
}

bool Names(const pagecheck::Verdict& v, const std::string& text)
{
    for (const std::string& f : v.faults)
        if (f.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(PageCheck, TheUnitsGrayAndOneBitPagesAreRight)
{
    for (Mode mode : {Mode::Gray, Mode::BlackWhite}) {
        SCOPED_TRACE(int(mode));
        const Drawn d = Draw(mode, 150, 0, 0, 1275, 1754);
        const pagecheck::Verdict v = pagecheck::checkPage(d.page, d.request);
        EXPECT_TRUE(v.right) << v.summary();
        EXPECT_GT(v.pointsChecked, 1000u);
        EXPECT_GE(v.marksChecked, 14u) << v.summary();
        EXPECT_LE(v.positionError, 0.0) << v.summary();
    }
}

// A window off the corner, at 300 dpi, and the same page turned as the ISIS
// road turns it: right only when the check is told of the turn.
TEST(PageCheck, AWindowOffTheCornerAndTurned)
{
    Drawn d = Draw(Mode::Gray, 300, 200, 1400, 1800, 1600);
    EXPECT_TRUE(pagecheck::checkPage(d.page, d.request).right) << pagecheck::checkPage(d.page, d.request).summary();
    Turn180(d.page);
    const pagecheck::Verdict unturned = pagecheck::checkPage(d.page, d.request);
    EXPECT_FALSE(unturned.right);
    d.request.turn = 180;
    const pagecheck::Verdict v = pagecheck::checkPage(d.page, d.request);
    EXPECT_TRUE(v.right) << v.summary();
    EXPECT_EQ(7u, v.marksChecked) << "the text lines, the ramp and the barcode" << v.summary();
}

// Each way a road spoils a page, and what the check says of it.
TEST(PageCheck, SpoiledPagesAreWrong)
{
    const struct {
        const char* what;
        std::function<void(Drawn&)> spoil;
        const char* named;
    } cases[] = {
        {"a negative: the levels sent, 0 is white claimed", [](Drawn& d) { d.page.photometric = 0; }, "points off"},
        {"no photometric interpretation", [](Drawn& d) { d.page.photometric = -1; }, "photometric"},
        {"raw sensor levels",
         [](Drawn& d) {
             for (auto& p : d.page.pixels) p = std::uint8_t(std::lround(105 * std::pow(p / 255.0, 2.2)));
         },
         "points off"},
        {"black rows at the bottom (lines not read)",
         [](Drawn& d) {
             std::fill(d.page.pixels.begin() + d.page.pixels.size() * 3 / 4, d.page.pixels.end(), 0);
         },
         "points off"},
        {"shifted two pixels right",
         [](Drawn& d) {
             const std::size_t w = d.page.width;
             for (std::size_t y = 0; y < d.page.length; ++y) {
                 auto line = d.page.pixels.begin() + y * w;
                 std::copy_backward(line, line + w - 2, line + w);
             }
         },
         "pixel(s) off"},
        {"another resolution given", [](Drawn& d) { d.page.xResolution = 200; }, "resolution"},
        {"a line short", [](Drawn& d) { d.page.length -= 1; }, "the page is"},
        {"a colour page", [](Drawn& d) { d.page.samples = 3; }, "sample(s)"},
        {"levels 12 too dark",
         [](Drawn& d) {
             for (auto& p : d.page.pixels) p = std::uint8_t(std::max(0, p - 12));
         },
         "points off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Drawn d = Draw(Mode::Gray, 150, 0, 0, 1275, 1754);
        c.spoil(d);
        const pagecheck::Verdict v = pagecheck::checkPage(d.page, d.request);
        EXPECT_FALSE(v.right);
        EXPECT_TRUE(Names(v, c.named)) << v.summary();
    }
}

// The host scanner's sheet marks: a page marked for sheet 2 is right as
// sheet 2, wrong as sheet 3 (a square missing) and as no sheet (ink on paper).
TEST(PageCheck, SheetMarks)
{
    Drawn d = Draw(Mode::Gray, 150, 0, 0, 1275, 1754);
    // Two squares of ink, 0.1 inch (15 pixels) from (15, 15), 30 apart.
    for (int square = 0; square < 2; ++square)
        for (std::uint32_t y = 15; y < 30; ++y)
            for (int x = 15 + 30 * square; x < 30 + 30 * square; ++x) d.page.pixels[y * 1275 + x] = 16;
    d.request.sheet = 2;
    EXPECT_TRUE(pagecheck::checkPage(d.page, d.request).right) << pagecheck::checkPage(d.page, d.request).summary();
    for (int sheet : {0, 3}) {
        d.request.sheet = sheet;
        EXPECT_FALSE(pagecheck::checkPage(d.page, d.request).right) << sheet;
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
                                              "gray", "--turn", "180", "--sheet", "2", "--rear"},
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
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"p.tif", "--area", "0,0,1,1"},
             {"p.tif", "--resolution", "300"},
             {"p.tif", "--resolution", "300", "--area", "0,0,1"},
             {"p.tif", "--resolution", "300", "--area", "0,0,1,1", "--turn", "45"},
             {"p.tif", "--resolution", "300", "--area", "0,0,1,1", "--mode", "sepia"},
             {"p.tif", "--resolution", "300", "--area", "0,0,1,1", "--mode"},
             {"p.tif", "q.tif", "--resolution", "300", "--area", "0,0,1,1"}}) {
        EXPECT_FALSE(pagecheck::parseCheckOptions(bad, o, error)) << bad.size();
    }
}

}  // namespace
