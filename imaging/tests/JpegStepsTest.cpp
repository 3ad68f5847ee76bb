// The JPEG steps: the page step through orvjpeg.dll beside the test program,
// the band step through the scripted JPEG tool beside it (siskin.exe, told
// what to do by siskin_script.ini, keeping a copy of the file it was given).
// Pictures are decoded here with the JPEG library itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "JpegCases.h"
#include "JpegCompression2.h"
#include "JpegCompressionBlock.h"
#include "ModuleFolder.h"
#include "PfsConfig.h"
#include "RetouchDoubles.h"
#include "ToolAway.h"

using namespace orv;
using retouchtest::CountedImage;
using retouchtest::MemoryStore;
using retouchtest::ScriptedAlmanac;
using retouchtest::TempFilesOf;
using retouchtest::ToolAway;

namespace {

// These tests run two JPEG steps on counted images and decode what comes out. CJpegCompression2
// turns a page into a JPEG within execute, or hands the same page on if it cannot.
// CJpegCompressionBlock takes bands over in execute and makes one JPEG of them in execute_end, by
// way of an outside tool whose behaviour is set in an ini file and whose input is kept for
// inspection. Both need Init with the settings first. The fixture checks after each test that no
// image and no temporary file is left.
struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};

// A 24-bit image whose lines hold the pixels R, G, B in this order.
CountedImage* Filled(const char* label, int32_t width, int32_t length, Rgb colour) {
    // The caller owns the image and has to release it, or hand it to a step that takes it over.
    auto* image = new CountedImage(label, 24, width, length);
    for (int32_t y = 0; y < length; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = image->get_data() + y * image->get_sync() + x * 3;
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
        }
    return image;
}

std::vector<uint8_t> StreamOf(IOrvImage* image) {
    IOrvImage2* jpeg = nullptr;
    // An image that is null or does not offer IOrvImage2 gives an empty stream, which is how an
    // uncompressed page shows up here.
    if (!image || image->QueryInterface(IID_IOrvImage2, reinterpret_cast<void**>(&jpeg)) != S_OK) return {};
    // Copied before the release, so the bytes stay valid after the image is gone.
    std::vector<uint8_t> bytes(jpeg->get_data(), jpeg->get_data() + jpeg->get_data_size());
    jpeg->Release();
    return bytes;
}

// The decoded pixel is within a JPEG's reach of the colour.
::testing::AssertionResult Near(const jpegtest::Decoded& d, int x, int y, Rgb colour) {
    // Decoded lines are packed at three bytes per pixel without padding. The position is not
    // checked, so the caller has to stay inside the picture.
    const uint8_t* p = d.pixels.data() + (static_cast<size_t>(y) * d.width + x) * 3;
    constexpr int kTolerance = 40;  // of 255; a swap of red and blue is off by 255
    if (abs(p[0] - colour.r) <= kTolerance && abs(p[1] - colour.g) <= kTolerance && abs(p[2] - colour.b) <= kTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << int(p[0]) << "," << int(p[1])
                                         << "," << int(p[2]);
}

class JpegSteps : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter is shared by all images, so a leak in an earlier test must not be charged to
        // this one.
        CountedImage::alive = 0;
        // Counts files that are there already; TearDown compares with this number instead of
        // expecting none.
        m_tjp = TempFilesOf("tjp");
        m_jg = TempFilesOf("jg");
        m_info.value(AV_COMPRESSION_JPEG, 1).value(AV_JPEG_QUALITY, 90);
        // A copy left by an earlier run could otherwise be read as this test's result.
        DeleteFileA(m_input.c_str());
    }
    // Runs after the test body has ended, so steps local to the body are already destroyed and
    // whatever they still held counts as released or leaked.
    void TearDown() override {
        EXPECT_EQ(m_tjp, TempFilesOf("tjp")) << "no \"tjp\" file left";
        EXPECT_EQ(m_jg, TempFilesOf("jg")) << "no \"jg\" file left";
        EXPECT_EQ(0, CountedImage::alive) << "every image released";
        DeleteFileA(m_script.c_str());
        DeleteFileA(m_input.c_str());
    }
    // Has to be called before execute_end, where the tool runs. TearDown deletes the file, so a
    // mode does not carry over to the next test.
    void script(const char* mode, int exitCode) {
        WritePrivateProfileStringA("siskin", "mode", mode, m_script.c_str());
        WritePrivateProfileStringA("siskin", "exit", std::to_string(exitCode).c_str(), m_script.c_str());
    }

    ScriptedAlmanac m_info;
    MemoryStore m_store;
    // Both files lie beside the test program, where the scripted tool looks for its orders and
    // leaves its copy.
    const std::string m_script = FileBesideModule(ThisModule(), "siskin_script.ini");
    const std::string m_input = FileBesideModule(ThisModule(), "siskin_input.bin");
    int m_tjp = 0;
    int m_jg = 0;
};

TEST_F(JpegSteps, ColourPageLeavesAsAJpegOfItsColours) {
    CJpegCompression2 step;
    ASSERT_EQ(0, step.Init(&m_info));
    // Thirds of 16 pixels: each colour fills whole blocks of the 4:2:0 encoding.
    CountedImage* page = Filled("page", 48, 32, kRed);
    // Repaints columns 16 to 31 green and 32 to 47 blue; the first 16 stay red.
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 16; x < 48; ++x) {
            uint8_t* p = page->get_data() + y * page->get_sync() + x * 3;
            const Rgb c = x < 32 ? kGreen : kBlue;
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
    IOrvImage* in = page;
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, step.execute(in, &out, &m_store));
    // An unchanged pointer would mean that the step passed the page on uncompressed.
    ASSERT_NE(out, in) << "a JPEG is made";
    const std::vector<uint8_t> stream = StreamOf(out);
    ASSERT_GE(stream.size(), 4u);
    // A JPEG stream opens with the bytes FF D8 and closes with FF D9, so a cut-off stream fails
    // here.
    EXPECT_EQ(0xFF, stream[0]);
    EXPECT_EQ(0xD8, stream[1]);
    EXPECT_EQ(0xFF, stream[stream.size() - 2]);
    EXPECT_EQ(0xD9, stream[stream.size() - 1]);
    EXPECT_EQ(48, out->get_width());
    EXPECT_EQ(32, out->get_length());
    EXPECT_EQ(3, out->get_spp());
    EXPECT_EQ(300, out->get_xres());
    const jpegtest::Decoded d = jpegtest::Decode(stream);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(48, d.width);
    EXPECT_EQ(32, d.length);
    EXPECT_EQ(300, d.xDensity);
    // The columns 8, 24 and 40 are the middles of the thirds, away from the edges between colours.
    EXPECT_TRUE(Near(d, 8, 16, kRed));
    EXPECT_TRUE(Near(d, 24, 16, kGreen));
    EXPECT_TRUE(Near(d, 40, 16, kBlue));
    // Input and result are two objects here, and TearDown expects both to be gone.
    out->Release();
    in->Release();  // the pipeline would release the input for the new image
}

TEST_F(JpegSteps, PageStepPassesOnWhatItCannotCompress) {
    CJpegCompression2 step;
    ASSERT_EQ(0, step.Init(&m_info));
    struct Case {
        const char* what;
        int32_t bpp, width, length;
    } cases[] = {
        {"a 1-bit page is never compressed", 1, 64, 8},
        // orvjpeg.dll refuses more than 65500 lines and leaves the file empty.
        {"a colour page the encoder refuses", 24, 1, 65501},
        {"a gray page the encoder refuses", 8, 2, 65501},
    };
    for (const Case& c : cases) {
        auto* page = new CountedImage(c.what, c.bpp, c.width, c.length);
        const size_t bytes = static_cast<size_t>(page->get_sync()) * c.length;
        // Bytes two apart differ by 14, so a red and blue exchange made for the encoder and not
        // undone would show in the comparison below.
        for (size_t i = 0; i < bytes; ++i) page->get_data()[i] = static_cast<uint8_t>(i * 7);
        const std::vector<uint8_t> before(page->get_data(), page->get_data() + bytes);
        IOrvImage* in = page;
        IOrvImage* out = nullptr;
        // A page that cannot be compressed is no error for this step: it returns 0 and gives the
        // input back, unlike the band step, which fails the page.
        EXPECT_EQ(0, step.execute(in, &out, &m_store)) << c.what;
        EXPECT_EQ(static_cast<IOrvImage*>(page), out) << c.what;
        EXPECT_EQ(static_cast<IOrvImage*>(page), in) << c.what;
        EXPECT_EQ(0, memcmp(before.data(), page->get_data(), bytes)) << c.what << ": byte order as it came in";
        // One release is enough, as in and out are the same object.
        page->Release();
    }
    IOrvImage* none = nullptr;
    // Preset to something other than null, so that the null below proves the step wrote the
    // result.
    IOrvImage* out = reinterpret_cast<IOrvImage*>(1);
    EXPECT_EQ(0, step.execute(none, &out, &m_store));
    EXPECT_EQ(nullptr, out);
}

// Bands of 100, 100 and 37 lines in red, green and blue, collected by the step.
void CollectThreeBands(CJpegCompressionBlock& step, MemoryStore& store) {
    const struct {
        const char* label;
        int32_t lines;
        Rgb colour;
    } bands[] = {{"A", 100, kRed}, {"B", 100, kGreen}, {"C", 37, kBlue}};
    // An ASSERT that fails in this helper ends the helper only; the calling test goes on.
    for (const auto& band : bands) {
        // Not released here: the step takes the band over and clears the pointer, as checked
        // below.
        IOrvImage* in = Filled(band.label, 16, band.lines, band.colour);
        IOrvImage* out = reinterpret_cast<IOrvImage*>(1);
        ASSERT_EQ(0, step.execute(in, &out, &store));
        EXPECT_EQ(nullptr, in) << "taken over";
        EXPECT_EQ(nullptr, out);
    }
}

int32_t Int32At(const std::vector<uint8_t>& bytes, size_t offset) {
    // Copied with memcpy, since the offset need not be aligned for an int32_t. The caller makes
    // sure that four bytes are there.
    int32_t value = 0;
    memcpy(&value, bytes.data() + offset, 4);
    return value;
}

TEST_F(JpegSteps, UpsideDownBandsGoToTheToolLastBandFirst) {
    script("encode", 0);
    CJpegCompressionBlock step;
    ASSERT_EQ(0, step.Init(&m_info));  // orientation 0 with "EnableUpsideDown" on: reversed
    CollectThreeBands(step, m_store);
    IOrvImage* in = nullptr;
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, step.execute_end(in, &out, &m_store));
    // Checked before out is looked at: the bands must already be gone when execute_end returns,
    // not just when the step is destroyed.
    EXPECT_EQ(0, CountedImage::alive) << "the bands are released once written";

    const std::vector<uint8_t> file = jpegtest::ReadAll(m_input);
    // Eight 4-byte header fields, then 237 lines of 16 pixels at 3 bytes: 32 + 11376 = 11408. It
    // is an ASSERT because fixed offsets are read below.
    ASSERT_EQ(32u + 237 * 48, file.size());
    // After the quality come width, length, bytes per line, both resolutions and the bits per
    // pixel.
    const int32_t header[] = {90, 16, 237, 48, 300, 300, 24, 0};  // quality first
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(header[i], Int32At(file, i * 4)) << "field " << i;
    // Lines 0-36 from C, 37-136 from B, 137-236 from A, bytes 0 and 2 exchanged.
    const struct {
        int line;
        // The first and last line of each band are probed, so an order or length that is off by
        // one line shows. Blue 0, 0, 255 is stored as 255, 0, 0.
        uint8_t b0, b1, b2;
    } lines[] = {{0, 255, 0, 0}, {36, 255, 0, 0}, {37, 0, 255, 0}, {136, 0, 255, 0}, {137, 0, 0, 255}, {236, 0, 0, 255}};
    for (const auto& l : lines) {
        const uint8_t* p = file.data() + 32 + l.line * 48;
        EXPECT_EQ(l.b0, p[0]) << l.line;
        EXPECT_EQ(l.b1, p[1]) << l.line;
        EXPECT_EQ(l.b2, p[2]) << l.line;
    }

    const std::vector<uint8_t> stream = StreamOf(out);
    const jpegtest::Decoded d = jpegtest::Decode(stream);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(237, out->get_length());
    EXPECT_EQ(16, d.width);
    EXPECT_EQ(237, d.length);
    // Rows 10, 80 and 200 lie well inside C, B and A. The colours come out right again, so the
    // exchanged bytes in the file are the order the tool expects.
    EXPECT_TRUE(Near(d, 8, 10, kBlue));
    EXPECT_TRUE(Near(d, 8, 80, kGreen));
    EXPECT_TRUE(Near(d, 8, 200, kRed));
    out->Release();

    // The page's JPEG went out: later calls pass their input on.
    IOrvImage* passing = new CountedImage("after");
    out = nullptr;
    // The step does not collect this image for a second page; it comes back as the result and is
    // released once.
    EXPECT_EQ(0, step.execute_end(passing, &out, &m_store));
    EXPECT_EQ(passing, out);
    passing->Release();
    out = reinterpret_cast<IOrvImage*>(1);
    in = nullptr;
    EXPECT_EQ(0, step.execute_end(in, &out, &m_store));
    EXPECT_EQ(nullptr, out);
}

TEST_F(JpegSteps, ATurnedPageKeepsItsBandOrder) {
    script("keep", 0);  // the input stays: only its copy is looked at
    // Set before Init, which is where the step is given the settings. Apart from the script, this
    // is what differs from the reversed case above.
    m_info.value(AV_ORIENTATION, kOrientation180);
    CJpegCompressionBlock step;
    ASSERT_EQ(0, step.Init(&m_info));
    CollectThreeBands(step, m_store);
    IOrvImage* in = nullptr;
    IOrvImage* out = nullptr;
    // The tool exits with 0 here, but its input is still in place and does not pass as a JPEG.
    EXPECT_EQ(-4500, step.execute_end(in, &out, &m_store)) << "what the tool left is no JPEG";
    const std::vector<uint8_t> file = jpegtest::ReadAll(m_input);
    ASSERT_EQ(32u + 237 * 48, file.size());
    // Red 255, 0, 0 is stored as 0, 0, 255, so the first byte is 0 and the third 255. With the
    // bands reversed, blue would stand here and give 255 first.
    EXPECT_EQ(0, file[32]) << "first line from A, red swapped";
    EXPECT_EQ(255, file[32 + 2]);
    EXPECT_EQ(255, file[32 + 236 * 48]) << "last line from C, blue swapped";
}

TEST_F(JpegSteps, BandStepFailsThePageWhenTheToolGivesNoJpeg) {
    struct Case {
        const char* what;
        const char* mode;
        int exitCode;
        int result;
    } cases[] = {
        {"the tool's failure is the page's", "keep", 5, 5},
        {"an empty file after a good exit", "empty", 0, -4500},
        {"a file that is no JPEG after a good exit", "text", 0, -4500},
    };
    for (const Case& c : cases) {
        script(c.mode, c.exitCode);
        // A new step for each case, because one that has been through execute_end is done with its
        // page.
        CJpegCompressionBlock step;
        ASSERT_EQ(0, step.Init(&m_info));
        CollectThreeBands(step, m_store);
        IOrvImage* in = nullptr;
        IOrvImage* out = reinterpret_cast<IOrvImage*>(1);
        EXPECT_EQ(c.result, step.execute_end(in, &out, &m_store)) << c.what;
        EXPECT_EQ(nullptr, out) << c.what;
        // Checked within the loop as well as in TearDown, so that a file left behind is reported
        // with its case.
        EXPECT_EQ(m_jg, TempFilesOf("jg")) << c.what << ": the \"jg\" file is gone";
        EXPECT_EQ(0, CountedImage::alive) << c.what;
    }
}

TEST_F(JpegSteps, BandStepWithoutItsToolFailsThePage) {
    ToolAway away("siskin.exe");
    // If the tool were still in place it would run, and the test would prove nothing, so it stops
    // here.
    ASSERT_TRUE(away.moved);
    CJpegCompressionBlock step;
    ASSERT_EQ(0, step.Init(&m_info));
    CollectThreeBands(step, m_store);
    IOrvImage* in = nullptr;
    IOrvImage* out = reinterpret_cast<IOrvImage*>(1);
    // The same code as for a file that is no JPEG: a caller cannot tell from it that the tool was
    // absent.
    EXPECT_EQ(-4500, step.execute_end(in, &out, &m_store));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(m_jg, TempFilesOf("jg")) << "the \"jg\" file is gone";
}

}  // namespace
