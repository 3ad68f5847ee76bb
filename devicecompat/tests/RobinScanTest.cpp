// Scanning through robin: buttons, and whole pages by robinscan compared with
// the unit's test page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "PageRenderer.h"
#include "ProgramRun.h"
#include "ReferenceLines.h"
#include "RobinUnitTest.h"
#include "TestPage.h"
#include "TiffPage.h"

using namespace robintest;
namespace op = plt470sim::op;

namespace {

constexpr const char* kRobinScan = "C:\\NorviTools\\robinscan.exe";
constexpr DWORD kToolTimeoutMs = 400000;

std::string TempFile(const char* name) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + name;
}

// Runs robinscan with `arguments` and waits for it: its exit code and its
// standard output and error together.
orvtest::ProgramRun RunRobinScan(const std::string& arguments) {
    return orvtest::RunProgram(std::string("\"") + kRobinScan + "\" " + arguments, TempFile("robinscan-output.txt"),
                               kToolTimeoutMs);
}

// How far a scanned page lies from the page it should show, byte by byte.
constexpr int kEdgeDifference = 32;  // a sample this far off lies on an edge the scan moved
struct Similarity {
    int maxDifference = 0;
    double meanDifference = 0;
    double beyondEdgePercent = 0;
};

Similarity Compare(const plt470sim::Bytes& expected, const std::vector<uint8_t>& got) {
    Similarity s;
    uint64_t sum = 0, beyond = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const int d = std::abs(int(expected[i]) - int(got[i]));
        s.maxDifference = std::max(s.maxDifference, d);
        sum += d;
        beyond += d > kEdgeDifference;
    }
    s.meanDifference = expected.empty() ? 0 : double(sum) / expected.size();
    s.beyondEdgePercent = expected.empty() ? 0 : 100.0 * beyond / expected.size();
    return s;
}

using RobinScanning = RobinUnitTest;

TEST_F(RobinScanning, ButtonsTwoAndThreeAndTheReset) {
    Initialize();
    orv::RobinButton record{};
    ASSERT_EQ(1, r().ReadPushButton(&record));
    EXPECT_EQ(0, record.Pressed);
    EXPECT_EQ(0, record.Buttons);

    struct Step {
        uint8_t press;  // 0: none
        uint8_t pressed, buttons;
    } steps[] = {
        {3, 0x80, 0x10},
        {0, 0x00, 0x10},  // released: bit 7 cleared, the button bits stay
        {2, 0x80, 0x18},
        {1, 0x80, 0x18},  // button 1 has no bit of its own
    };
    for (const Step& s : steps) {
        if (s.press) unit().pressButton(s.press);
        else unit().releaseButton();
        const size_t start = m_log.Size();
        ASSERT_EQ(1, r().ReadPushButton(&record)) << int(s.press);
        EXPECT_EQ(s.pressed, record.Pressed) << int(s.press);
        EXPECT_EQ(s.buttons, record.Buttons) << int(s.press);
        const bool reset = m_log.TextSince(start).find("[LLD]ResetPushButton() end") != std::string::npos;
        EXPECT_EQ(s.press != 0, reset) << int(s.press);
        unit().releaseButton();
    }
    EXPECT_EQ(0, r().ReadPushButton(nullptr));
    r().TerminateDriver();
}

// Two raw pages (--raw): A4 at 300 dpi colour and at 200 dpi gray, in the
// unit's order (the glass turned by 180 degrees). Each is compared with the
// unit's lines as the driver must deliver them, computed here: at 300 dpi
// smoothed, at 200 dpi reduced from the unit's 300 dpi lines (the reference
// reduction of ReferenceLines.h), then smoothed.
TEST_F(RobinScanning, RobinScanPagesAreTheUnitsTestPage) {
    struct Case {
        const char* arguments;
        const char* file;
        uint32_t width, length;
        uint16_t samples;
        uint16_t resolution, deviceResolution;
        uint32_t devicePixels, deviceLines;
    } cases[] = {
        {"--raw --resolution 300 --mode colour", "robin-a4-300-colour.tif", 2480, 3508, 3, 300, 300, 2480, 3508},
        {"--raw --resolution 200 --mode gray", "robin-a4-200-gray.tif", 1648, 2338, 1, 200, 300, 2480, 3507},
    };
    m_robin.reset();  // the tool is the only user of the driver
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = TempFile(c.file);
        DeleteFileA(path.c_str());
        const orvtest::ProgramRun run = RunRobinScan(std::string(c.arguments) + " --output \"" + path + "\"");
        ASSERT_EQ(0u, run.exitCode) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("robinscan: wrote")) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("lines (100%)")) << "a long page shows its progress";

        TiffPage page;
        ASSERT_TRUE(ReadTiffPage(path, page)) << path;
        EXPECT_EQ(c.width, page.width);
        EXPECT_EQ(c.length, page.length);
        EXPECT_EQ(8, page.bitsPerSample);
        EXPECT_EQ(c.samples, page.samplesPerPixel);

        const auto window = unit().window();
        ASSERT_TRUE(window.has_value());
        EXPECT_EQ(c.deviceResolution, window->xResolution);
        ASSERT_EQ(c.devicePixels, window->pixelsPerLine());
        ASSERT_EQ(c.deviceLines, window->lineCount);
        const plt470sim::Bytes device = plt470sim::deliveredLines(plt470sim::TestPage::instance(), *window,
                                                                  plt470sim::Side::Front, 0, c.deviceLines);
        const uint32_t bpl = c.width * c.samples;
        plt470sim::Bytes expected = kestreltest::ReferenceSmooth(
            kestreltest::ReferenceReduce(device, c.devicePixels, c.deviceLines, c.samples, c.width, c.length,
                                         c.resolution, c.deviceResolution),
            bpl,
            c.samples == 3 ? 4 : 2);
        expected.resize(size_t(bpl) * c.length, 0xFF);  // a line the reduction does not make: white glass
        ASSERT_EQ(expected.size(), page.pixels.size());
        // Resampling in the driver and here follows one rule in integers: nothing may differ.
        const Similarity similarity = Compare(expected, page.pixels);
        EXPECT_EQ(0, similarity.maxDifference);
        EXPECT_EQ(0.0, similarity.beyondEdgePercent);
        DeleteFileA(path.c_str());
    }
}

TEST_F(RobinScanning, RobinScanSaysWhenTheUnitIsMissingOrBusy) {
    m_robin.reset();
    ASSERT_TRUE(fixture().unplug());
    orvtest::ProgramRun run = RunRobinScan("--quiet --output nothing.tif");
    EXPECT_EQ(3u, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("no PLT-470 unit is connected")) << run.output;
    ASSERT_TRUE(fixture().replug());

    // A scan in progress here holds the driver's lock across processes.
    m_robin = std::make_unique<RobinLibrary>();
    Initialize();
    orv::ScanParameter p;
    std::memset(&p, 0, sizeof(p));
    p.XRes = p.YRes = 300;
    p.Width = 2400;
    p.Length = 1200;
    p.ScanMode = 2;
    p.BitsPerPixel = 8;
    ASSERT_EQ(1, r().SetScanParameter(&p));
    ASSERT_EQ(1, r().StartScanEx(0));
    run = RunRobinScan("--quiet --output nothing.tif");
    EXPECT_EQ(4u, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("the unit is busy")) << run.output;
    r().StopScanEx(0);
    r().TerminateDriver();
}

}  // namespace
