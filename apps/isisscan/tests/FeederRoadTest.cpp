// Feeder pages on the road a user takes: the installed isisscan loads the
// installed PLT470.pxn through the ISIS runtime; magpie.dll finds the host
// scanner through the STI stand-in and drives the feeder side through
// Hopper.dll, which drives the simulated host scanner driver (KS3482V.pxn)
// through the runtime. The flatbed unit runs in this test process. The tests
// fill the host's hopper and choose its faults through its settings key.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "HostScannerSettings.h"
#include "PageRenderer.h"
#include "ProgramRun.h"
#include "RoadFiles.h"
#include "RoadPlaces.h"
#include "SheetPlan.h"
#include "SimulatedUnitFixture.h"
#include "orv/IsisErrors.h"

namespace {

using orvtest::Describe;
using orvtest::Exists;
using orvtest::ReadTiff;
using orvtest::TempFolder;
using orvtest::Tiff;
using orvtest::kIsisScan;

// A few small pages under emulation; past this the run counts as hung.
constexpr DWORD kRunTimeoutMs = 10 * 60 * 1000;
// Exit code of isisscan for a failed scan.
constexpr DWORD kExitFailed = 6;

// The window every feeder row asks for: 100 dpi, 2 x 1.5 inch at (0.3, 0.1) inch.
constexpr uint32_t kDpi = 100, kLeft = 30, kTop = 10, kWidth = 200, kLength = 150;
const std::string kWindow = "--resolution 100 --area 30,10,200,150 ";

struct Mode {
    const char* name;
    plt470sim::Composition composition;
    uint32_t samples, bits;
};
const Mode kGray{"gray", plt470sim::Composition::Gray, 1, 8};
const Mode kColour{"colour", plt470sim::Composition::Colour, 3, 8};
const Mode kLineart{"lineart", plt470sim::Composition::Lineart, 1, 1};

// What the host's camera gives for the window: the unit's renderer at the
// window (1/1200 inch), the sheet's mark on the page.
std::vector<uint8_t> HostRendering(int sheet, plt470sim::Side side, const Mode& mode) {
    plt470sim::ScanWindow w;
    w.xResolution = w.yResolution = kDpi;
    w.left = kLeft * 1200 / kDpi;
    w.top = kTop * 1200 / kDpi;
    w.width = kWidth * 1200 / kDpi;
    w.length = kLength * 1200 / kDpi;
    w.composition = mode.composition;
    w.bitDepth = mode.bits;
    w.feeder = true;
    w.bytesPerLine = (kWidth * mode.samples * mode.bits + 7) / 8;
    w.lineCount = kLength;
    plt470sim::Tone camera;  // the host's camera is calibrated
    camera.calibrated = true;
    return plt470sim::renderLines(hostdriver::SheetMarkedPage(sheet), w, side, 0, kLength, &camera);
}

class FeederRoad : public plt470sim::SimulatedUnitTest {
protected:
    void SetUp() override {
        SimulatedUnitTest::SetUp();
        if (HasFatalFailure()) return;
        m_out = TempFolder("isisscan-feeder-road");
        ClearPages();
    }
    void ClearPages() {
        for (int page = 1; page <= 8; ++page) DeleteFileA(PagePath(page).c_str());
        DeleteFileA((m_out + "run.txt").c_str());
    }
    std::string PagePath(int page) const {
        char name[32];
        std::snprintf(name, sizeof name, "page%04d.tif", page);
        return m_out + name;
    }
    orvtest::ProgramRun Scan(const std::string& arguments) {
        return orvtest::RunProgram(std::string("\"") + kIsisScan + "\" --driver PLT470 --out \"" +
                                       m_out.substr(0, m_out.size() - 1) + "\" " + arguments,
                                   m_out + "run.txt", kRunTimeoutMs);
    }
    // Page `page` of the run is the host's rendering of the sheet's side, with
    // the window's tags.
    void ExpectHostPage(int page, int sheet, plt470sim::Side side, const Mode& mode) {
        SCOPED_TRACE("page " + std::to_string(page) + ", sheet " + std::to_string(sheet) +
                     (side == plt470sim::Side::Rear ? " rear" : " front") + ", " + mode.name);
        const Tiff t = ReadTiff(PagePath(page));
        ASSERT_TRUE(t.ok);
        EXPECT_EQ(kWidth, t.Field(256));
        EXPECT_EQ(kLength, t.Field(257));
        EXPECT_EQ(mode.samples, t.Field(277));
        EXPECT_EQ(kDpi, t.Rational(282));
        EXPECT_EQ(kDpi, t.Rational(283));
        const std::vector<uint8_t> expected = HostRendering(sheet, side, mode);
        ASSERT_EQ(expected.size(), t.Field(279));
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), t.Strip())) << "the host's rendering of the sheet";
    }

    orvtest::HostScannerSettings m_host;
    std::string m_out;
};

// The feeder place (2177 = 2) with three sheets: three pages, each the host's
// rendering of its sheet at the window, in each composition; the hopper is
// empty after them and the flatbed unit never scanned.
TEST_F(FeederRoad, ThreeSheetsAreThreePagesOfTheHostsRendering) {
    for (const Mode& mode : {kGray, kColour, kLineart}) {
        SCOPED_TRACE(mode.name);
        ClearPages();
        unit().clearCommandLog();
        m_host.Dword("Sheets", 3);
        const orvtest::ProgramRun run = Scan("--tag 2177=2 " + kWindow + "--mode " + mode.name + " --pages 6");
        ASSERT_EQ(0u, run.exitCode) << Describe(run);
        EXPECT_NE(std::string::npos, run.output.find("3 page(s)")) << run.output;
        for (int sheet = 1; sheet <= 3; ++sheet) ExpectHostPage(sheet, sheet, plt470sim::Side::Front, mode);
        EXPECT_FALSE(Exists(PagePath(4)));
        EXPECT_EQ(0, m_host.ReadDword("Sheets")) << "every sheet fed";
        EXPECT_TRUE(unit().commandLog(plt470sim::op::kScan).empty()) << "the flatbed did not scan";
    }
}

// Duplex (1300 = 4): each sheet gives its front, then its back (the host's
// rear side).
TEST_F(FeederRoad, DuplexGivesEachSheetsFrontThenBack) {
    m_host.Dword("Sheets", 2);
    const orvtest::ProgramRun run = Scan("--tag 2177=2 " + kWindow + "--mode gray --tag 1300=4 --pages 6");
    ASSERT_EQ(0u, run.exitCode) << Describe(run);
    EXPECT_NE(std::string::npos, run.output.find("4 page(s)")) << run.output;
    ExpectHostPage(1, 1, plt470sim::Side::Front, kGray);
    ExpectHostPage(2, 1, plt470sim::Side::Rear, kGray);
    ExpectHostPage(3, 2, plt470sim::Side::Front, kGray);
    ExpectHostPage(4, 2, plt470sim::Side::Rear, kGray);
    EXPECT_FALSE(Exists(PagePath(5)));
}

// Automatic (2177 = 0): with sheets in the hopper the batch is the feeder's;
// with an empty hopper it is the flatbed unit's one page.
TEST_F(FeederRoad, AutomaticTakesTheFeederWithSheetsAndTheFlatbedWithAnEmptyHopper) {
    m_host.Dword("Sheets", 3);
    unit().clearCommandLog();
    orvtest::ProgramRun run = Scan("--tag 2177=0 " + kWindow + "--mode gray --pages 6");
    ASSERT_EQ(0u, run.exitCode) << Describe(run);
    EXPECT_NE(std::string::npos, run.output.find("3 page(s)")) << run.output;
    for (int sheet = 1; sheet <= 3; ++sheet) ExpectHostPage(sheet, sheet, plt470sim::Side::Front, kGray);
    EXPECT_TRUE(unit().commandLog(plt470sim::op::kScan).empty()) << "the feeder's batch";

    ClearPages();
    unit().clearCommandLog();
    run = Scan("--tag 2177=0 " + kWindow + "--mode gray --pages 6");
    ASSERT_EQ(0u, run.exitCode) << Describe(run);
    EXPECT_NE(std::string::npos, run.output.find("1 page(s)")) << run.output;
    EXPECT_EQ(1u, unit().commandLog(plt470sim::op::kScan).size()) << "the flatbed's page";
    const Tiff t = ReadTiff(PagePath(1));
    ASSERT_TRUE(t.ok) << run.output;
    EXPECT_EQ(kWidth, t.Field(256));
    EXPECT_EQ(kLength, t.Field(257));
    EXPECT_FALSE(Exists(PagePath(2)));
}

// The host's faults reach the application with their codes: a jam on sheet 2
// keeps page 1 and uses the sheet up; a double feed on sheet 2 ends the batch
// after page 1 with the sheet (and the one behind it) still in the hopper.
TEST_F(FeederRoad, AJamOrADoubleFeedEndsTheBatchWithItsCode) {
    const struct {
        const char* fault;
        int code;
        long sheetsLeft;
    } cases[] = {{"JamSheet", orv::isis::kPaperJam, 1}, {"DoubleFeedSheet", orv::isis::kDoubleFeed, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        ClearPages();
        m_host.Dword("Sheets", 3);
        m_host.Dword(c.fault, 2);
        const orvtest::ProgramRun run = Scan("--tag 2177=2 " + kWindow + "--mode gray --pages 6");
        EXPECT_EQ(kExitFailed, run.exitCode) << Describe(run);
        EXPECT_NE(std::string::npos, run.output.find("error " + std::to_string(c.code))) << run.output;
        ExpectHostPage(1, 1, plt470sim::Side::Front, kGray);
        EXPECT_FALSE(Exists(PagePath(2))) << "no second page";
        EXPECT_EQ(c.sheetsLeft, m_host.ReadDword("Sheets"));
        EXPECT_EQ(-1, m_host.ReadDword(c.fault)) << "the fault fired once";
    }
}

// A job separator on sheet 2 reaches the application as tag 1448 with that
// page, and with no other.
TEST_F(FeederRoad, AJobSeparatorReachesTheApplicationWithItsPage) {
    m_host.Dword("Sheets", 3);
    m_host.Text("JobSeparatorSheets", "2");
    const orvtest::ProgramRun run = Scan("--tag 2177=2 " + kWindow + "--mode gray --page-tag 1448 --pages 6");
    ASSERT_EQ(0u, run.exitCode) << Describe(run);
    EXPECT_NE(std::string::npos, run.output.find("3 page(s)")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("page 2: tag 1448 = 1")) << run.output;
    for (int page : {1, 3})
        EXPECT_EQ(std::string::npos, run.output.find("page " + std::to_string(page) + ": tag 1448 = 1"))
            << run.output;
}

}  // namespace
