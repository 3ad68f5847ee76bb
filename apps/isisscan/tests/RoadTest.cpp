// The road of a flatbed page as a user takes it: the installed isisscan loads
// the installed PLT470.pxn through the ISIS runtime, which loads magpie.dll,
// Glassbed.dll, robin.dll and kestrel.dll from the PLT470 folder; the core
// finds the unit through STI and routes the batch to the flatbed. The unit
// runs in this test process. The feeder side's values come from the simulated
// host scanner driver (Hopper.dll drives it), whose settings the tests write.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HostScannerSettings.h"
#include "InstalledDriverRoad.h"
#include "JpegCases.h"
#include "KeptFile.h"
#include "PageCheck.h"
#include "ProcessLog.h"
#include "ProgramRun.h"
#include "RegistryGuard.h"
#include "RoadFiles.h"
#include "RoadPlaces.h"
#include "RuntimeApplicationTest.h"
#include "SimulatedUnitFixture.h"
#include "TestPage.h"
#include "ToolProcesses.h"
#include "TurnedPage.h"
#include "orv/IsisMessages.h"

namespace {

using orvtest::ReadAll;
using orvtest::Exists;
using orvtest::InstalledPfsIni;
using orvtest::ReadTiff;
using orvtest::TempFolder;
using orvtest::Tiff;
using orvtest::kDevNodesChanged;
using orvtest::kIsisScan;
using orvtest::kMonitorClass;
using orvtest::kUnitClassKey;

// A whole A4 page under emulation: start-up, calibration, the scan and the
// pipeline take a few minutes; past this the run counts as hung and is ended.
constexpr DWORD kRunTimeoutMs = 20 * 60 * 1000;

// The window every road page asks for: A4 at 300 dpi from the glass corner.
constexpr uint32_t kWidth = 2480, kLength = 3508, kDpi = 300;
const std::string kA4Window = "--tag 282=300 --tag 283=300 --tag 286=0 --tag 287=0 --tag 256=2480 --tag 257=3508 ";

// The side lists the core builds from the host scanner (the simulated host:
// Letter, Legal, A4, A5 and its maximum; 100 to 600 dpi with 500 and without
// 240) and the flatbed's defaults (the 16 sizes of its table by code, as the
// host's names are codes, then its maximum; 100 to 600 dpi with 240).
const std::vector<std::string> kAutomaticSizes = {"Letter", "Legal", "A4", "A5"};
const std::vector<std::string> kFeederSizes = {"Letter", "Legal", "A4", "A5", "Scanner's Maximum"};
const std::vector<std::string> kFlatbedSizes = {"A3",  "A4",  "A4R", "A5",  "A5R",           "A6",     "A6R",
                                                "B4",  "B5",  "B5R", "B6",  "B6R",           "DOUBLE LETTER",
                                                "LEGAL", "LETTER", "LETTERR", "Scanner's Maximum"};
const std::vector<int32_t> kAutomaticDpi = {100, 150, 200, 300, 400, 600};
const std::vector<int32_t> kFeederDpi = {100, 150, 200, 300, 400, 500, 600};
const std::vector<int32_t> kFlatbedDpi = {100, 150, 200, 240, 300, 400, 600};

using RunResult = orvtest::ProgramRun;
using orvtest::Describe;

// Runs isisscan with its output in a file; a box or the time limit ends it.
RunResult RunIsisScan(const std::string& arguments, const std::string& outputFile) {
    return orvtest::RunProgram(std::string("\"") + kIsisScan + "\" " + arguments, outputFile, kRunTimeoutMs);
}

// The front windows the unit was given.
std::vector<plt470sim::ScanWindow> FrontWindows(const std::vector<plt470sim::CommandRecord>& log) {
    std::vector<plt470sim::ScanWindow> windows;
    for (const plt470sim::CommandRecord& r : log) {
        if (r.opcode() != plt470sim::op::kSetWindow) continue;
        plt470sim::WindowError error{};
        const auto window = plt470sim::decodeWindow(r.data, error);
        if (window && !window->backSide()) windows.push_back(*window);
    }
    return windows;
}

// Mean of one channel over a box of a packed RGB page.
double Mean(const uint8_t* pixels, uint32_t width, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
    double sum = 0;
    for (uint32_t y = y0; y < y0 + h; ++y)
        for (uint32_t x = x0; x < x0 + w; ++x) sum += pixels[(static_cast<size_t>(y) * width + x) * 3 + 1];
    return sum / (static_cast<double>(w) * h);
}

// 1/1200 inch a pixel of the road's 300 dpi window.
constexpr int32_t kStep = 1200 / 300;

// The designed colour where page pixel (x, y) was scanned.
using DesignAt = std::function<plt470sim::Rgb(int32_t x, int32_t y)>;

// The page check (common/pagecheck) of an upright colour page, p its packed
// RGB pixels, from the window (left, top in 1/1200 inch) at dpi.
void ExpectTheDesignedPage(const uint8_t* p, uint32_t width, uint32_t length, uint32_t dpi, int32_t left,
                           int32_t top) {
    pagecheck::Page page;
    page.width = width;
    page.length = length;
    page.samples = 3;
    page.bits = 8;
    page.photometric = 2;
    page.xResolution = page.yResolution = dpi;
    page.pixels.assign(p, p + static_cast<size_t>(width) * length * 3);
    pagecheck::Request request;
    request.left = left;
    request.top = top;
    request.xResolution = request.yResolution = dpi;
    request.width = width;
    request.length = length;
    const pagecheck::Verdict verdict = pagecheck::checkPage(page, request);
    EXPECT_TRUE(verdict.right) << verdict.summary();
}

using orvtest::HostScannerSettings;

class Road : public plt470sim::SimulatedUnitTest {
protected:
    void SetUp() override {
        SimulatedUnitTest::SetUp();
        if (HasFatalFailure()) return;
        m_out = TempFolder("isisscan-road");
        for (const char* name : {"page0001.tif", "page0001.jpg", "page0002.tif", "page0002.jpg", "run.txt"})
            DeleteFileA((m_out + name).c_str());
    }
    // The feeder side's host values for the next run.
    void FeederSettings(const std::vector<std::string>& lines) { m_settings.Tags(lines); }
    RunResult Scan(const std::string& arguments) {
        return RunIsisScan("--driver PLT470 --out \"" + m_out.substr(0, m_out.size() - 1) + "\" " + arguments,
                           m_out + "run.txt");
    }

    HostScannerSettings m_settings;
    std::string m_out;
};

// The current user's switch that sends every page through sparrow.exe, set
// for the guard's life and put back as it was.
struct AlwaysOutprocessSwitch : orvtest::HkcuDwordSwitch {
    explicit AlwaysOutprocessSwitch(DWORD value)
        : HkcuDwordSwitch("SOFTWARE\\Norvi Electronics Inc.\\XB360", "AlwaysOutprocess", value) {}
};

// An uncompressed colour page: the window's size and tags, the unit's page
// upright (its turned lines read backwards); the page request after it ends
// the batch. Processed
// in the scanning process, and out of process ("AlwaysOutprocess"), where the
// page goes through a spool file block by block, to sparrow.exe band by band
// and back through a spool file: the same page, whole, at the designed levels.
TEST_F(Road, AColourA4PageIsTheUnitsPageUpright) {
    for (bool outOfProcess : {false, true}) {
        SCOPED_TRACE(outOfProcess ? "out of process" : "in process");
        AlwaysOutprocessSwitch on(outOfProcess);
        DeleteFileA((m_out + "page0001.tif").c_str());
        FeederSettings({"277=3", "258=8", "259=1"});
        unit().clearCommandLog();
        const RunResult run = Scan(kA4Window + "--pages 3");
        ASSERT_EQ(0u, run.exitCode) << Describe(run);
        EXPECT_NE(std::string::npos, run.output.find("1 page(s)")) << "the batch ends after one page\n" << run.output;
        EXPECT_FALSE(Exists(m_out + "page0002.tif"));
        EXPECT_EQ(1u, unit().commandLog(plt470sim::op::kScan).size()) << "one scan of the unit";

        const Tiff t = ReadTiff(m_out + "page0001.tif");
        ASSERT_TRUE(t.ok) << run.output;
        EXPECT_EQ(kWidth, t.Field(256));
        EXPECT_EQ(kLength, t.Field(257));
        EXPECT_EQ(3u, t.Field(277));
        EXPECT_EQ(1u, t.Field(259)) << "uncompressed";
        EXPECT_EQ(2u, t.Field(262)) << "RGB";
        EXPECT_EQ(kDpi, t.Rational(282));
        EXPECT_EQ(kDpi, t.Rational(283));
        ASSERT_EQ(static_cast<uint32_t>(kWidth * kLength * 3), t.Field(279));

        const auto windows = FrontWindows(unit().commandLog());
        ASSERT_EQ(1u, windows.size());
        const plt470sim::ScanWindow& window = windows[0];
        EXPECT_EQ(kDpi, window.xResolution);
        EXPECT_EQ(0u, window.left);
        EXPECT_EQ(0u, window.top);
        EXPECT_EQ(0u, window.pixelsPerLine() % 8) << "the 192-unit blocks of change_area_mode 470";
        EXPECT_GE(window.pixelsPerLine(), kWidth);
        EXPECT_EQ(kLength, window.linesPerSide());

        // The page's features: where the paper ends against the lid (at the
        // bottom) and where the gray ramp runs, rising from its dark left end.
        const uint32_t lid = plt470sim::TestPage::kPaperLength * kDpi / 1200;  // first lid line below the paper
        const uint32_t ramp = (plt470sim::TestPage::kRampTop + plt470sim::TestPage::kRampBottom) / 2 * kDpi / 1200;
        // Column x shows the window's pixel x (the unit scans whole blocks,
        // wider than the window: the extra columns must not shift the page).
        const uint32_t rampLeft = plt470sim::TestPage::kRampLeft * kDpi / 1200;
        const uint32_t rampRight = plt470sim::TestPage::kRampRight * kDpi / 1200;
        const uint8_t* p = t.Strip();
        EXPECT_LT(Mean(p, kWidth, 600, lid, 1200, 1), Mean(p, kWidth, 600, lid - 1, 1200, 1) - 20.0)
            << "the lid's first line against the paper's last";
        EXPECT_LT(Mean(p, kWidth, 600, lid + 40, 1200, 1), Mean(p, kWidth, 600, lid - 40, 1200, 1) - 20.0)
            << "the lid below the paper";
        EXPECT_NEAR(Mean(p, kWidth, 600, lid - 40, 1200, 1), Mean(p, kWidth, 600, lid - 1, 1200, 1), 10.0) << "paper";
        int falls = 0;
        std::string where;
        for (uint32_t x = rampLeft + 8; x + 16 < rampRight; x += 8) {
            const double here = Mean(p, kWidth, x, ramp, 1, 1), next = Mean(p, kWidth, x + 8, ramp, 1, 1);
            // One sensor level is several levels of the page in the ramp's dark
            // half: a sample may lie up to the levels' tolerance below its left neighbour.
            if (next < here - 10.0) {
                ++falls;
                where += " " + std::to_string(x) + ":" + std::to_string(int(here)) + "->" + std::to_string(int(next));
            }
        }
        EXPECT_EQ(0, falls) << "the ramp rises from left to right;" << where;
        EXPECT_GT(Mean(p, kWidth, rampLeft - 16, ramp, 8, 1), Mean(p, kWidth, rampLeft + 4, ramp, 8, 1) + 60.0)
            << "paper left of the ramp's dark end";
        EXPECT_GT(Mean(p, kWidth, rampRight - 208, ramp, 8, 1), Mean(p, kWidth, rampLeft + 4, ramp, 8, 1) + 100.0);

        ExpectTheDesignedPage(p, kWidth, kLength, kDpi, 0, 0);

        // Positions: the barcode's first bar (its left edge at kBarcodeLeft) ends
        // the run of paper that comes from the left of the page, in the column
        // the window puts it in.
        const uint32_t barRow = (plt470sim::TestPage::kBarcodeTop + plt470sim::TestPage::kBarcodeBottom) / 2 / kStep;
        uint32_t firstDark = kWidth;
        for (uint32_t x = 0; x < kWidth; ++x) {
            if (p[(static_cast<size_t>(barRow) * kWidth + x) * 3 + 1] < 100) {
                firstDark = x;
                break;
            }
        }
        EXPECT_EQ(static_cast<uint32_t>(plt470sim::TestPage::kBarcodeLeft / kStep), firstDark)
            << "the barcode's left edge";
        // The paper's bottom edge against the lid.
        uint32_t paperRow = 0;
        for (uint32_t y = kLength; y-- > 0;) {
            if (Mean(p, kWidth, 600, y, 1200, 1) > 200.0) {
                paperRow = y;
                break;
            }
        }
        EXPECT_EQ(static_cast<uint32_t>(plt470sim::TestPage::kPaperLength / kStep - 1), paperRow)
            << "the paper's last line";
    }
}

// A page in sparrow.exe ("AlwaysOutprocess") frozen mid-page (every thread
// suspended once isisscan took its command pipe), then the user's cancel:
// the page ends cancelled without waiting out sparrow's bound, and no sparrow
// is left.
TEST_F(Road, AFrozenSparrowEndsAtTheUsersCancel) {
    AlwaysOutprocessSwitch on(1);
    FeederSettings({"277=3", "258=8", "259=1"});
    const std::string cancelFile = m_out + "cancel.now";
    DeleteFileA(cancelFile.c_str());
    RunResult run;
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread scan([&] {
        run = Scan("--tag 282=300 --tag 283=300 --tag 286=0 --tag 287=0 --tag 256=1200 --tag 257=1600 --pages 1 "
                   "--cancel-when \"" + cancelFile + "\"");
        SetEvent(done);
    });
    DWORD isisscan = 0;
    for (const ULONGLONG start = GetTickCount64(); !isisscan && GetTickCount64() - start < 60000; Sleep(50))
        isisscan = orvtest::ChildProcess(GetCurrentProcessId(), "isisscan.exe");
    const DWORD sparrow = isisscan ? orvtest::FreezeSparrowMidPage(isisscan, kRunTimeoutMs) : 0;
    EXPECT_NE(0u, sparrow) << "the page never reached sparrow";
    HANDLE file = CreateFileA(cancelFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    // Far below sparrow's bound (300 s): the cancel, not the bound, ends the page.
    const bool ended = WaitForSingleObject(done, 150000) == WAIT_OBJECT_0;
    EXPECT_TRUE(ended) << "the page waits for the frozen sparrow after the cancel";
    if (!ended && sparrow) orvtest::EndProcess(sparrow);
    scan.join();
    CloseHandle(done);
    DeleteFileA(cancelFile.c_str());
    EXPECT_EQ(5u, run.exitCode) << "cancelled\n" << Describe(run);
    if (sparrow) {
        EXPECT_TRUE(orvtest::Ended(sparrow, 10000)) << "the frozen sparrow is left running";
    }
}

// Deskew and JPEG from the feeder side's values. A deskew on the feeder side
// pins the area: the application's window does nothing, and the page is the
// pinned area (the feeder's A4 page at 300 dpi, which the core copied into the
// driver module at start): one JPEG stream of that size that shows the page,
// laid turned, straight.
TEST_F(Road, AFeederDeskewScansThePinnedArea) {
    FeederSettings({"277=3", "258=8", "259=6", "4176=1", "4992=80"});
    // The test page lies turned by three degrees, as a hand lays it.
    constexpr double kTurn = 3.0;
    unit().configure([&](plt470sim::UnitConfig& config) {
        config.page = std::make_shared<plt470sim::TurnedPage>(
            std::shared_ptr<const plt470sim::PageSource>(&plt470sim::TestPage::instance(), [](const plt470sim::PageSource*) {}),
            kTurn);
    });
    // A smaller window off the corner: pinned, the area stays the feeder's.
    const RunResult run = Scan(
        "--tag 282=300 --tag 283=300 --tag 286=300 --tag 287=300 --tag 256=1200 --tag 257=1500 --pages 3");
    ASSERT_EQ(0u, run.exitCode) << Describe(run);
    EXPECT_NE(std::string::npos, run.output.find("1 page(s)")) << run.output;
    ASSERT_TRUE(Exists(m_out + "page0001.jpg")) << run.output;
    EXPECT_FALSE(Exists(m_out + "page0001.tif"));
    const jpegtest::Decoded page = jpegtest::Decode(ReadAll(m_out + "page0001.jpg"));
    ASSERT_TRUE(page.ok);
    EXPECT_EQ(static_cast<int>(kWidth), page.width);
    EXPECT_EQ(static_cast<int>(kLength), page.length);
    EXPECT_EQ(3, page.components);
    // The angle left: the top edge of the gray ramp (paper above it) in two
    // columns far apart, where the ramp is darker than the paper. Straight it
    // lies in row 2370 in both.
    const uint8_t* pixels = page.pixels.data();
    auto rampEdge = [&](uint32_t x) {
        for (uint32_t y = 2288; y < 2723; ++y)
            if (Mean(pixels, kWidth, x, y, 4, 1) < 200.0) return static_cast<double>(y);
        return -1.0;
    };
    const uint32_t colNear = 1125, colFar = 375;  // the ramp at about level 108 and 10
    const double nearRow = rampEdge(colNear), farRow = rampEdge(colFar);
    ASSERT_GE(nearRow, 0.0) << "no ramp in column " << colNear;
    ASSERT_GE(farRow, 0.0) << "no ramp in column " << colFar;
    const double degreesLeft = std::atan2(farRow - nearRow, double(colFar - colNear)) * 180.0 / 3.14159265358979;
    EXPECT_LT(std::fabs(degreesLeft), 0.5) << "the page lay turned by " << kTurn << " degrees; " << degreesLeft
                                           << " are left (ramp edge in rows " << nearRow << " and " << farRow << ")";
}

// isisscan --list shows the core's lists of the side it asks for: the page
// sizes on the PageSize line and the resolutions on the XResolution line.
TEST_F(Road, TheListShowsTheSidesPageSizesAndResolutions) {
    FeederSettings({});
    auto quoted = [](const std::vector<std::string>& names) {
        std::string out;
        for (const std::string& name : names) out += (out.empty() ? "\"" : ", \"") + name + "\"";
        return out;
    };
    auto numbers = [](const std::vector<int32_t>& values) {
        std::string out;
        for (int32_t v : values) out += (out.empty() ? "" : ", ") + std::to_string(v);
        return out;
    };
    // The line of a tag: "NNNNN type value  choices: ..."
    auto line = [](const std::string& output, const char* head) {
        const size_t at = output.find(head);
        return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
    };
    const struct {
        const char* arguments;
        const std::vector<std::string>& sizes;
        const std::vector<int32_t>& dpi;
    } sides[] = {{"--list", kAutomaticSizes, kAutomaticDpi}, {"--tag 2177=1 --list", kFlatbedSizes, kFlatbedDpi}};
    for (const auto& side : sides) {
        SCOPED_TRACE(side.arguments);
        const RunResult run = Scan(side.arguments);
        ASSERT_EQ(0u, run.exitCode) << Describe(run);
        const std::string sizes = line(run.output, " 1294 ascii");
        EXPECT_NE(std::string::npos, sizes.find("choices: " + quoted(side.sizes))) << sizes;
        const std::string dpi = line(run.output, "  282 rational");
        EXPECT_NE(std::string::npos, dpi.find("choices: " + numbers(side.dpi))) << dpi;
    }
}

// Deskew set through the application: the core resets the area to its
// maxima, the largest page of the core's list (the host's legal page, 8.5 x
// 14 in), cut to the glass's width in whole blocks (10176 units, 2544
// pixels) and at the glass's end (14032 units, 3508 lines: the unit reads
// nothing past its glass). No box, no hang: the named settings reach the
// feeder side through the core. An area named with it is refused before
// anything is scanned, since it would be dropped.
TEST_F(Road, ADeskewThroughTheApplicationScansTheGlassAndRefusesAnArea) {
    FeederSettings({});
    RunResult run = Scan("--resolution 300 --mode colour --jpeg 80 --deskew --pages 3");
    ASSERT_EQ(0u, run.exitCode) << Describe(run);
    EXPECT_NE(std::string::npos, run.output.find("1 page(s)")) << run.output;
    ASSERT_TRUE(Exists(m_out + "page0001.jpg")) << run.output;
    const jpegtest::Decoded page = jpegtest::Decode(ReadAll(m_out + "page0001.jpg"));
    ASSERT_TRUE(page.ok);
    EXPECT_EQ(2544, page.width);
    EXPECT_EQ(3508, page.length);
    EXPECT_EQ(3, page.components);
    for (const plt470sim::ScanWindow& window : FrontWindows(unit().commandLog()))
        EXPECT_LE(window.top + window.linesPerSide() * 1200 / window.yResolution, 14032u) << "within the glass";

    unit().clearCommandLog();
    run = Scan("--resolution 300 --area 0,0,2480,3000 --mode colour --jpeg 80 --deskew --pages 3");
    EXPECT_NE(0u, run.exitCode) << Describe(run);
    EXPECT_NE(std::string::npos, run.output.find("--area cannot go with --deskew")) << run.output;
    EXPECT_TRUE(unit().commandLog(plt470sim::op::kScan).empty()) << "nothing scanned";
}

// The installed PLT470.pxn in this process through the runtime.
class RoadInProcess : public orvtest::InstalledDriverRoad {
protected:
    // A small colour window one inch in from the glass corner.
    void StartDriver() {
        LoadDriver();
        ASSERT_FALSE(HasFatalFailure());
        for (const auto& [tag, value] : std::vector<std::pair<uint16_t, int32_t>>{
                 {256, 640}, {257, 296}, {286, 300}, {287, 300}}) {
            ASSERT_EQ(Send(orv::isis::PIX_TAG_SET_LONG, tag, value), 0) << tag;
        }
    }
    // One batch: the pages it gave (each page's bytes) until the driver had none.
    std::vector<std::vector<uint8_t>> Batch() {
        std::vector<std::vector<uint8_t>> pages;
        while (pages.size() < 3 && PageLoaded() == orv::isis::kStackPageLoaded) {
            int end = 0;
            pages.push_back(ReadPage(&end));
            EXPECT_EQ(orv::isis::kEndOfZone, end);
        }
        EXPECT_EQ(Send(orv::isis::PIX_DRV_SCANAHEADCLEAR, 0, 0), 0);
        return pages;
    }
};

// One driver instance, two batches: each has its one flatbed page (the page
// counter and the kit's Window start again), and the unit scans once a batch.
TEST_F(RoadInProcess, EachBatchOfOneDriverInstanceHasOnePage) {
    StartDriver();
    ASSERT_FALSE(HasFatalFailure());
    int32_t windowBefore = -1;
    EXPECT_EQ(0, Send(orv::isis::PIX_TAG_GET_LONG, 1690, orvtest::Ptr(&windowBefore)));
    for (int batch = 1; batch <= 2; ++batch) {
        SCOPED_TRACE(batch);
        m_unit.unit().clearCommandLog();
        const auto pages = Batch();
        ASSERT_EQ(1u, pages.size()) << "one flatbed page";
        EXPECT_EQ(static_cast<size_t>(640 * 296 * 3), pages[0].size());
        EXPECT_EQ(1u, m_unit.unit().commandLog(plt470sim::op::kScan).size());
    }
    // The host scanner lists Window, so the application's Window is the
    // feeder's (the core forwards it): each batch put it back as it was.
    int32_t window = -1;
    EXPECT_EQ(0, Send(orv::isis::PIX_TAG_GET_LONG, 1690, orvtest::Ptr(&window)));
    EXPECT_EQ(windowBefore, window) << "the feeder's Window after the batches";
}

// The core's side lists reach the application through the driver module: the
// page sizes (1294) and X resolutions (282) of the current document place,
// which the application's own setting of the place (2177) changes.
TEST_F(RoadInProcess, TheCoresSideListsReachTheApplication) {
    StartDriver();
    ASSERT_FALSE(HasFatalFailure());
    auto count = [&](uint16_t tag) {
        uint32_t n = 0;
        EXPECT_EQ(0, Send(orv::isis::PIX_CHOICE_GET_COUNT, tag, orvtest::Ptr(&n))) << tag;
        return n & 0xFFFF;
    };
    auto text = [&](uint16_t tag, uint32_t i) {
        const int32_t arg = static_cast<int32_t>(i << 16 | tag);
        uint32_t length = 0;
        EXPECT_EQ(0, Send(orv::isis::PIX_CHOICE_GET_ASCII_LEN, arg, orvtest::Ptr(&length))) << tag << "/" << i;
        std::vector<char> buffer((length & 0xFFFF) + 1, '\0');
        EXPECT_EQ(0, Send(orv::isis::PIX_CHOICE_GET_ASCII, arg, orvtest::Ptr(buffer.data()))) << tag << "/" << i;
        buffer.back() = '\0';
        return std::string(buffer.data());
    };
    auto sizes = [&] {
        std::vector<std::string> names;
        for (uint32_t i = 0, n = count(1294); i < n; ++i) names.push_back(text(1294, i));
        return names;
    };
    auto dpi = [&] {
        std::vector<int32_t> values;
        for (uint32_t i = 0, n = count(282); i < n; ++i) {
            int32_t pair[2] = {0, 0};
            EXPECT_EQ(0, Send(orv::isis::PIX_CHOICE_GET_RATIONAL, static_cast<int32_t>(i << 16 | 282),
                              orvtest::Ptr(pair)));
            values.push_back(pair[1] > 0 ? pair[0] / pair[1] : -1);
            EXPECT_EQ(std::to_string(values.back()) + " dpi", text(282, i));
        }
        return values;
    };
    int32_t place = -1;
    ASSERT_EQ(0, Send(orv::isis::PIX_TAG_GET_LONG, 2177, orvtest::Ptr(&place)));
    EXPECT_EQ(0, place) << "automatic while the unit is there";
    EXPECT_EQ(kAutomaticSizes, sizes());
    EXPECT_EQ(kAutomaticDpi, dpi());
    const struct {
        int32_t place;
        const std::vector<std::string>& sizes;
        const std::vector<int32_t>& dpi;
    } sides[] = {{1, kFlatbedSizes, kFlatbedDpi}, {2, kFeederSizes, kFeederDpi}, {0, kAutomaticSizes, kAutomaticDpi}};
    for (const auto& side : sides) {
        SCOPED_TRACE(side.place);
        ASSERT_EQ(0, Send(orv::isis::PIX_TAG_SET_LONG, 2177, side.place));
        ASSERT_EQ(0, Send(orv::isis::PIX_TAG_GET_LONG, 2177, orvtest::Ptr(&place)));
        EXPECT_EQ(side.place, place);
        EXPECT_EQ(side.sizes, sizes());
        EXPECT_EQ(side.dpi, dpi());
    }
}

// The unit unplugged while the driver runs (the unit's control, its class
// key, WM_DEVICECHANGE to the core's monitor window): batches go to the
// feeder, which has no page; plugged in again, the next batch scans the flatbed.
TEST_F(RoadInProcess, UnpluggedBatchesGoToTheFeederAndAfterTheReturnToTheFlatbed) {
    orvtest::RegistryKeyGuard classKey(kUnitClassKey);
    StartDriver();
    ASSERT_FALSE(HasFatalFailure());
    HWND monitor = FindWindowA(kMonitorClass, nullptr);
    ASSERT_NE(nullptr, monitor);

    ASSERT_TRUE(m_unit.unplug());
    orvtest::DeleteHklmValue(kUnitClassKey, "DriverDesc");
    SendMessageA(monitor, WM_DEVICECHANGE, kDevNodesChanged, 0);
    m_unit.unit().clearCommandLog();
    EXPECT_TRUE(Batch().empty()) << "the feeder has no page";
    EXPECT_TRUE(Batch().empty()) << "and again";
    EXPECT_TRUE(m_unit.unit().commandLog(plt470sim::op::kScan).empty());

    ASSERT_TRUE(m_unit.replug());
    orvtest::SetHklmString(kUnitClassKey, "DriverDesc", "NORVI PLT-470 USB");
    SendMessageA(monitor, WM_DEVICECHANGE, kDevNodesChanged, 0);
    const auto pages = Batch();
    ASSERT_EQ(1u, pages.size()) << "the flatbed's page";
    EXPECT_EQ(static_cast<size_t>(640 * 296 * 3), pages[0].size());
    EXPECT_EQ(1u, m_unit.unit().commandLog(plt470sim::op::kScan).size());
}

// A small colour window scanned with "AlwaysOutprocess" on and off: the page
// processed in sparrow.exe is the page processed in the scanning process.
TEST_F(Road, AlwaysOutprocessWritesTheSamePage) {
    FeederSettings({"277=3", "258=8", "259=1"});
    const std::string window = "--tag 282=300 --tag 283=300 --tag 286=300 --tag 287=300 --tag 256=640 --tag 257=296 ";
    // 0 in process, 1 out of process, 2 in process again (the unit gives the same page twice).
    std::vector<uint8_t> pages[3];
    for (DWORD outprocess : {0u, 2u, 1u}) {
        AlwaysOutprocessSwitch on(outprocess == 1);
        DeleteFileA((m_out + "page0001.tif").c_str());
        const RunResult run = Scan(window + "--pages 3");
        ASSERT_EQ(0u, run.exitCode) << "AlwaysOutprocess " << outprocess << "\n" << Describe(run);
        const Tiff t = ReadTiff(m_out + "page0001.tif");
        ASSERT_TRUE(t.ok) << run.output;
        EXPECT_EQ(640u, t.Field(256));
        EXPECT_EQ(296u, t.Field(257));
        pages[outprocess] = std::vector<uint8_t>(t.Strip(), t.Strip() + t.Field(279));
    }
    EXPECT_EQ(pages[0], pages[2]) << "the same page twice in process";
    EXPECT_EQ(pages[0], pages[1]) << "the same page out of process";
}

// The text of the log that the run of `program` wrote ("" when none): its
// file lies beside this process's own log, named with the process id, which
// an earlier process may have had, so the file must be newer than the run.
std::string ProgramLog(const char* program, const RunResult& run) {
    const std::string own = orvtest::ProcessLog().path();
    const std::string folder = own.substr(0, own.find_last_of('\\') + 1);
    const std::string pattern = folder + program + "_*_" + std::to_string(run.processId) + ".log";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return std::string();
    std::string text;
    do {
        if (CompareFileTime(&found.ftLastWriteTime, &run.startedAt) < 0) continue;  // an older process's
        const std::vector<uint8_t> bytes = ReadAll(folder + found.cFileName);
        text.append(bytes.begin(), bytes.end());
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return text;
}

// 1200 dpi across on the ISIS road. The flatbed offers the resolutions of
// PFS.ini's "Resolution(Flatbed)", 100 to 600 dpi unless it is set: there
// 1200 is refused, before the unit scans (it used to be answered 0 and read
// back as 300). Listed there, a colour window at 1200 x 1200 dpi (22 MB)
// reaches the unit as asked, goes out of process as a large colour page does
// (spooled block by block, processed in sparrow.exe, spooled back), and
// arrives whole: upright, the barcode's and the paper's edges in the glass
// columns and lines of the window, at the designed levels.
TEST_F(Road, A1200DpiColourWindowIsTakenOnlyWhereTheFlatbedListsIt) {
    FeederSettings({"277=3", "258=8", "259=1"});
    constexpr int32_t kLeft = 600, kTop = 9400, kWide = 1800, kTall = 4200;  // 1/1200 inch = pixels
    const std::string window = "--tag 2177=1 --tag 282=1200 --tag 283=1200 --tag 286=" + std::to_string(kLeft) +
                               " --tag 287=" + std::to_string(kTop) + " --tag 256=" + std::to_string(kWide) +
                               " --tag 257=" + std::to_string(kTall) + " ";
    {
        SCOPED_TRACE("the flatbed's default list");
        unit().clearCommandLog();
        const RunResult run = Scan(window + "--pages 1");
        EXPECT_NE(0u, run.exitCode) << Describe(run);
        EXPECT_NE(std::string::npos, run.output.find("tag 282=1200")) << run.output;
        EXPECT_FALSE(Exists(m_out + "page0001.tif"));
        EXPECT_TRUE(unit().commandLog(plt470sim::op::kScan).empty()) << "the unit never scanned";
    }
    InstalledPfsIni ini({"Resolution(Flatbed)=100,150,200,240,300,400,600,1200"});
    unit().clearCommandLog();
    const RunResult run = Scan(window + "--mode colour --pages 3");
    ASSERT_EQ(0u, run.exitCode) << Describe(run);
    EXPECT_NE(std::string::npos, run.output.find("1 page(s)")) << run.output;
    EXPECT_NE(std::string::npos, ProgramLog("isisscan", run).find("CScanProcess::scan_for_outprocess() start"))
        << "the page went out of process";

    const auto windows = FrontWindows(unit().commandLog());
    ASSERT_EQ(1u, windows.size());
    EXPECT_EQ(1200u, windows[0].xResolution);
    EXPECT_EQ(1200u, windows[0].yResolution);
    EXPECT_EQ(static_cast<uint32_t>(kTall), windows[0].linesPerSide());

    const Tiff t = ReadTiff(m_out + "page0001.tif");
    ASSERT_TRUE(t.ok) << run.output;
    ASSERT_EQ(static_cast<uint32_t>(kWide), t.Field(256));
    ASSERT_EQ(static_cast<uint32_t>(kTall), t.Field(257));
    EXPECT_EQ(1200u, t.Rational(282));
    EXPECT_EQ(1200u, t.Rational(283));
    ASSERT_EQ(static_cast<uint32_t>(kWide * kTall * 3), t.Field(279));
    const uint8_t* p = t.Strip();

    // Page pixel (x, y) was scanned at this glass point (1/1200 inch).
    const DesignAt design = [&](int32_t x, int32_t y) {
        return plt470sim::TestPage::instance().at(plt470sim::Side::Front, kLeft + x, kTop + y);
    };
    ExpectTheDesignedPage(p, kWide, kTall, 1200, kLeft, kTop);

    // Edges where the design has them: in a line through the barcode, the
    // first dark column from the page's left (the barcode's left edge); in a
    // column through the paper, the first light line from the page's bottom
    // (the paper's last line against the lid).
    auto dark = [](uint8_t green) { return green < 100; };
    const int32_t barRow = (plt470sim::TestPage::kBarcodeTop + plt470sim::TestPage::kBarcodeBottom) / 2 - kTop;
    int32_t designedBar = -1, deliveredBar = -1;
    for (int32_t x = 0; x < kWide && (designedBar < 0 || deliveredBar < 0); ++x) {
        if (designedBar < 0 && dark(design(x, barRow).g)) designedBar = x;
        if (deliveredBar < 0 && dark(p[(static_cast<size_t>(barRow) * kWide + x) * 3 + 1])) deliveredBar = x;
    }
    ASSERT_GE(designedBar, 0) << "the window holds the barcode's edge";
    EXPECT_EQ(designedBar, deliveredBar) << "the barcode's left edge";
    const int32_t paperColumn = kWide / 2;
    int32_t designedPaper = -1, deliveredPaper = -1;
    for (int32_t y = kTall - 1; y >= 0 && (designedPaper < 0 || deliveredPaper < 0); --y) {
        if (designedPaper < 0 && design(paperColumn, y).g > 200) designedPaper = y;
        if (deliveredPaper < 0 && p[(static_cast<size_t>(y) * kWide + paperColumn) * 3 + 1] > 200) deliveredPaper = y;
    }
    ASSERT_LT(designedPaper, kTall - 1) << "the window holds the paper's edge";
    EXPECT_EQ(designedPaper, deliveredPaper) << "the paper's last line";
}

}  // namespace

namespace {

// Unplugs the unit once it has delivered `reads` image READs of the page.
struct UnplugMidPage {
    plt470sim::SimulatedUnitFixture* unit;
    size_t reads;
    bool unplugged = false;
    static DWORD WINAPI Run(void* self) {
        auto* u = static_cast<UnplugMidPage*>(self);
        for (int waited = 0; waited < 20 * 60 * 1000; waited += 50) {
            size_t images = 0;
            for (const plt470sim::CommandRecord& r : u->unit->unit().commandLog(plt470sim::op::kRead10))
                images += r.cdb[2] == 0x00;  // data type 0: image
            if (images >= u->reads) {
                u->unplugged = u->unit->unplug();
                return 0;
            }
            Sleep(50);
        }
        return 0;
    }
};

}  // namespace

// The unit pulled out while the page is read: the page ends with an error
// instead of hanging; back again, the next batch scans a whole page.
TEST_F(RoadInProcess, UnpluggedMidPageThePageFailsAndTheNextBatchAfterTheReturnIsWhole) {
    orvtest::RegistryKeyGuard classKey(kUnitClassKey);
    StartDriver();
    ASSERT_FALSE(HasFatalFailure());
    HWND monitor = FindWindowA(kMonitorClass, nullptr);
    ASSERT_NE(nullptr, monitor);

    m_unit.unit().clearCommandLog();
    m_unit.unit().configure([](plt470sim::UnitConfig& config) { config.readDelayMs = 200; });
    UnplugMidPage unplug{&m_unit, 1};
    HANDLE thread = CreateThread(nullptr, 0, UnplugMidPage::Run, &unplug, 0, nullptr);
    ASSERT_EQ(orv::isis::kStackPageLoaded, PageLoaded());
    int end = 0;
    const std::vector<uint8_t> cut = ReadPage(&end);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 60000));
    CloseHandle(thread);
    EXPECT_TRUE(unplug.unplugged);
    EXPECT_NE(orv::isis::kEndOfZone, end) << "the page did not end well";
    EXPECT_LT(cut.size(), static_cast<size_t>(640 * 296 * 3));
    Send(orv::isis::PIX_DRV_SCANAHEADCLEAR, 0, 0);
    orvtest::DeleteHklmValue(kUnitClassKey, "DriverDesc");
    SendMessageA(monitor, WM_DEVICECHANGE, kDevNodesChanged, 0);

    m_unit.unit().configure([](plt470sim::UnitConfig& config) { config.readDelayMs = 0; });
    ASSERT_TRUE(m_unit.replug());
    orvtest::SetHklmString(kUnitClassKey, "DriverDesc", "NORVI PLT-470 USB");
    SendMessageA(monitor, WM_DEVICECHANGE, kDevNodesChanged, 0);
    const auto pages = Batch();
    ASSERT_EQ(1u, pages.size()) << "the flatbed's page";
    EXPECT_EQ(static_cast<size_t>(640 * 296 * 3), pages[0].size());
}
