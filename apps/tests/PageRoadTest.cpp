// Every road's page held against the unit's test page as designed: one table
// of roads (the installed programs, each as a user runs it, against the
// simulated unit served by this test program), one check (the page check,
// common/pagecheck). A row names the program's run, the page files it writes
// and what the road asked for; the table's second part takes the flatbed
// through ISIS at every resolution in every mode, and the other roads at a
// resolution the unit does not scan.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "HostScannerSettings.h"
#include "PageCheck.h"
#include "PageReader.h"
#include "ProgramRun.h"
#include "RoadFiles.h"
#include "RoadPlaces.h"
#include "SimulatedUnitFixture.h"
#include "TestPage.h"
#include "TurnedPage.h"

namespace {

using orvtest::kIsisScan;
constexpr const char* kTwainScan = "C:\\NorviTools\\twainscan.exe";
constexpr const char* kWiaScan = "C:\\NorviTools\\wiascan.exe";
constexpr const char* kRobinScan = "C:\\NorviTools\\robinscan.exe";
constexpr const char* kTwainSource = "--source \"Norvi KS-3482V w/flatbed TWAIN\" ";
// A page under emulation, with room for a loaded machine.
constexpr DWORD kRunTimeoutMs = 20 * 60 * 1000;

using pagecheck::Mode;

struct Road {
    const char* name;
    const char* program;
    // The arguments; OUT stands for the page folder (no trailing backslash).
    std::string arguments;
    std::vector<std::string> pages;  // the files it writes, in order
    pagecheck::Request request;
    int sheets = 0;          // the host scanner's hopper; page i is sheet i + 1
    int turnedDegrees = 0;   // the test page laid turned on the glass (and straightened)
    bool duplex = false;     // each sheet gives its front, then its rear: page i is sheet i / 2 + 1
    // The cover open in a lit room: the unit's room light (UnitConfig::ambientLight).
    std::uint8_t roomLight = 0;
    bool right = true;       // the page check's verdict
    std::vector<std::string> pfs;  // lines added to the installed PFS.ini for the run
};

void PrintTo(const Road& road, std::ostream* os) { *os << road.name; }

// Every road's page is asked for upright: the page as the user laid it.
// The flatbed reads the unit's turned lines backwards (Glassbed's
// "EnableUpsideDown"), robinscan turns them the same way.
pagecheck::Request Asked(std::int32_t leftPixels, std::int32_t topPixels, std::uint32_t width, std::uint32_t length,
                         std::uint32_t dpi, Mode mode)
{
    return pagecheck::askedWindow(leftPixels * 1200 / std::int32_t(dpi), topPixels * 1200 / std::int32_t(dpi), width,
                                  length, dpi, mode);
}

// The page list's edge emphasis (level 3 when the application sets none):
// the ISIS driver's pages, and so TWAIN's and WIA's, which Glassbed makes.
pagecheck::Request Emphasised(pagecheck::Request request)
{
    request.emphasis = 3;
    return request;
}

const std::string kIsis = "--driver PLT470 --out \"OUT\" --prefix p ";
const std::string kA4At150 = "--resolution 150 --area 0,0,1240,1754 ";

// The flatbed's resolutions beyond PFS.ini's default list (100 to 600 dpi).
const std::vector<std::string> kEveryFlatbedResolution = {"Resolution(Flatbed)=75,100,150,200,240,300,400,600,1200"};

// The flatbed through ISIS at each resolution and mode, A4 from the corner
// (its width and length in whole pixels, within the glass). At 75 dpi the
// driver module offers no line resolution below 100 (its list runs 100 to
// 1200 dpi): the page is asked at 75 dpi across and 150 down. At 1200 dpi a
// window of 2 by 4.6 inches over the text's left edges, the ramp and the
// barcode: colour goes out of process there, as every large colour page.
std::vector<Road> FlatbedResolutions()
{
    struct Case {
        const char* name;
        std::uint32_t xdpi, ydpi;
        std::int32_t left, top;  // pixels
        std::uint32_t width, length;
        const char* mode;
        Mode check;
    };
    const Case cases[] = {
        {"IsisColour75", 75, 150, 0, 0, 620, 1754, "colour", Mode::Colour},
        {"IsisGray75", 75, 150, 0, 0, 620, 1754, "gray", Mode::Gray},
        {"IsisOneBit75", 75, 150, 0, 0, 620, 1754, "lineart", Mode::BlackWhite},
        {"IsisColour100", 100, 100, 0, 0, 827, 1169, "colour", Mode::Colour},
        {"IsisGray100", 100, 100, 0, 0, 827, 1169, "gray", Mode::Gray},
        {"IsisOneBit100", 100, 100, 0, 0, 827, 1169, "lineart", Mode::BlackWhite},
        {"IsisColour200", 200, 200, 0, 0, 1654, 2338, "colour", Mode::Colour},
        {"IsisGray200", 200, 200, 0, 0, 1654, 2338, "gray", Mode::Gray},
        {"IsisOneBit200", 200, 200, 0, 0, 1654, 2338, "lineart", Mode::BlackWhite},
        {"IsisColour400", 400, 400, 0, 0, 3307, 4677, "colour", Mode::Colour},
        {"IsisGray400", 400, 400, 0, 0, 3307, 4677, "gray", Mode::Gray},
        {"IsisOneBit400", 400, 400, 0, 0, 3307, 4677, "lineart", Mode::BlackWhite},
        {"IsisColour600", 600, 600, 0, 0, 4961, 7015, "colour", Mode::Colour},
        {"IsisGray600", 600, 600, 0, 0, 4961, 7015, "gray", Mode::Gray},
        {"IsisOneBit600", 600, 600, 0, 0, 4961, 7015, "lineart", Mode::BlackWhite},
        {"IsisColour1200", 1200, 1200, 600, 5100, 2400, 5500, "colour", Mode::Colour},
        {"IsisGray1200", 1200, 1200, 600, 5100, 2400, 5500, "gray", Mode::Gray},
    };
    std::vector<Road> roads;
    for (const Case& c : cases) {
        // The document place first (the automatic place offers no 75 or 1200
        // dpi), then the resolutions, then the area at them.
        const std::string arguments = kIsis + "--mode " + c.mode + " --tag 2177=1 --tag 282=" + std::to_string(c.xdpi) +
                                      " --tag 283=" + std::to_string(c.ydpi) + " --tag 286=" + std::to_string(c.left) +
                                      " --tag 287=" + std::to_string(c.top) + " --tag 256=" + std::to_string(c.width) +
                                      " --tag 257=" + std::to_string(c.length) + " --pages 2";
        pagecheck::Request request = pagecheck::askedWindow(c.left * 1200 / std::int32_t(c.xdpi),
                                                            c.top * 1200 / std::int32_t(c.ydpi), c.width, c.length,
                                                            c.xdpi, c.check);
        request.yResolution = c.ydpi;
        Road road{c.name, kIsisScan, arguments, {"p0001.tif"}, Emphasised(request)};
        road.pfs = kEveryFlatbedResolution;
        roads.push_back(road);
    }
    return roads;
}

std::vector<Road> Roads()
{
    std::vector<Road> roads = {
        {"IsisColourA4At300", kIsisScan, kIsis + "--resolution 300 --area 0,0,2480,3508 --mode colour --pages 2", {"p0001.tif"},
         Emphasised(Asked(0, 0, 2480, 3508, 300, Mode::Colour))},
        {"IsisGray", kIsisScan, kIsis + kA4At150 + "--mode gray --pages 2", {"p0001.tif"},
         Emphasised(Asked(0, 0, 1240, 1754, 150, Mode::Gray))},
        {"IsisOneBit", kIsisScan, kIsis + kA4At150 + "--mode lineart --pages 2", {"p0001.tif"},
         Emphasised(Asked(0, 0, 1240, 1754, 150, Mode::BlackWhite))},
        {"IsisColourJpeg", kIsisScan, kIsis + kA4At150 + "--mode colour --jpeg 80 --pages 2", {"p0001.jpg"},
         Emphasised(Asked(0, 0, 1240, 1754, 150, Mode::Colour))},
        // The page laid turned by 3 degrees, straightened: the largest page,
        // cut to the glass (its width in whole blocks, its length).
        {"IsisDeskew", kIsisScan, kIsis + "--resolution 300 --mode colour --jpeg 80 --deskew --pages 2",
         {"p0001.jpg"}, Emphasised(Asked(0, 0, 2544, 3508, 300, Mode::Colour)), 0, 3},
        // Two sheets from the host scanner's feeder (the automatic place goes
        // there while it has pages), each marked with its number.
        {"IsisFeeder", kIsisScan, kIsis + "--tag 2177=0 " + kA4At150 + "--mode gray --pages 5", {"p0001.tif", "p0002.tif"},
         Asked(0, 0, 1240, 1754, 150, Mode::Gray), 2},
        // The feeder's place in colour and in 1-bit (the host's 1-bit pages: 1 is ink).
        {"IsisFeederColour", kIsisScan, kIsis + "--tag 2177=2 " + kA4At150 + "--mode colour --pages 5", {"p0001.tif"},
         Asked(0, 0, 1240, 1754, 150, Mode::Colour), 1},
        {"IsisFeederOneBit", kIsisScan, kIsis + "--tag 2177=2 " + kA4At150 + "--mode lineart --pages 5", {"p0001.tif"},
         Asked(0, 0, 1240, 1754, 150, Mode::BlackWhite), 1},
        // A two-sided batch (1300 = 4) of one sheet: its front, then its rear.
        {"IsisFeederTwoSided", kIsisScan, kIsis + "--tag 2177=2 --tag 1300=4 " + kA4At150 + "--mode gray --pages 5",
         {"p0001.tif", "p0002.tif"}, Asked(0, 0, 1240, 1754, 150, Mode::Gray), 1, 0, true},
        // The cover open in a lit room: the room's light, 40 of the unit's
        // levels at the glass's top-left corner and none at its bottom-right,
        // lifts the page there (the ink, raw 0, shows up to 164). Ambient
        // light cancelling (1958, the cover-open scan) reads the back-side
        // pass with the lamp off, which holds that light alone, and takes it
        // off the page: the page as designed, in colour and in gray, at the
        // pass's own 150 dpi (at 300 dpi the unit's own rounding of the two
        // passes leaves one raw level here and there in the ink, which the
        // tone curve and the emphasis lift to 62).
        {"IsisRoomLight", kIsisScan, kIsis + kA4At150 + "--mode colour --pages 2", {"p0001.tif"},
         Asked(0, 0, 1240, 1754, 150, Mode::Colour), 0, 0, false, 40, false},
        {"IsisRoomLightCancelled", kIsisScan, kIsis + "--tag 1958=1 " + kA4At150 + "--mode colour --pages 2",
         {"p0001.tif"}, Asked(0, 0, 1240, 1754, 150, Mode::Colour), 0, 0, false, 40},
        {"IsisRoomLightCancelledGray", kIsisScan, kIsis + "--tag 1958=1 " + kA4At150 + "--mode gray --pages 2",
         {"p0001.tif"}, Asked(0, 0, 1240, 1754, 150, Mode::Gray), 0, 0, false, 40},
        // TWAIN's A4 frame in inches: 1240 x 1754 at 150 dpi.
        {"TwainNative", kTwainScan,
         std::string(kTwainSource) + "--out \"OUT\" --prefix p --cap 0x8062=1 --xfer native --mode colour --resolution 150 "
                                     "--frame 0,0,8.26772,11.69291 --count 1",
         {"p0001.tif"}, Emphasised(Asked(0, 0, 1240, 1754, 150, Mode::Colour))},
        {"TwainMemory", kTwainScan,
         std::string(kTwainSource) + "--out \"OUT\" --prefix p --cap 0x8062=1 --xfer memory --mode gray --resolution 150 "
                                     "--frame 0,0,8.26772,11.69291 --count 1",
         {"p0001.tif"}, Emphasised(Asked(0, 0, 1240, 1754, 150, Mode::Gray))},
        {"TwainFile", kTwainScan,
         std::string(kTwainSource) + "--out \"OUT\" --prefix p --cap 0x8062=1 --xfer file --format tiff --mode colour "
                                     "--resolution 150 --frame 0,0,8.26772,11.69291 --count 1",
         {"p0001.tif"}, Emphasised(Asked(0, 0, 1240, 1754, 150, Mode::Colour))},
        // WIA: an area on the unit's 192-unit blocks, in 1/1200 inch.
        {"WiaColour", kWiaScan, "--out \"OUT\\p0001.tif\" --resolution 300 --mode color --area 1152,1200,8448,10800",
         {"p0001.tif"}, Emphasised(Asked(288, 300, 2112, 2700, 300, Mode::Colour))},
        {"WiaGray", kWiaScan, "--out \"OUT\\p0001.tif\" --resolution 300 --mode gray --area 1152,1200,8448,10800",
         {"p0001.tif"}, Emphasised(Asked(288, 300, 2112, 2700, 300, Mode::Gray))},
        {"WiaOneBit", kWiaScan, "--out \"OUT\\p0001.tif\" --resolution 300 --mode lineart --area 1152,1200,8448,10800",
         {"p0001.tif"}, Emphasised(Asked(288, 300, 2112, 2700, 300, Mode::BlackWhite))},
        // The older interface's tool: the unit's lines turned upright and its
        // levels through the driver's default colour matrix and tone curve
        // (its order and raw levels on --raw).
        {"RobinColour", kRobinScan, "--resolution 300 --mode colour --output \"OUT\\p0001.tif\"", {"p0001.tif"},
         Asked(0, 0, 2480, 3508, 300, Mode::Colour)},
        {"RobinGray", kRobinScan, "--resolution 150 --mode gray --output \"OUT\\p0001.tif\"", {"p0001.tif"},
         Asked(0, 0, 1240, 1754, 150, Mode::Gray)},
        // The other roads at 200 dpi, which the unit scans at 300 (the host
        // scanner's camera takes it as it is).
        {"WiaColour200", kWiaScan, "--out \"OUT\\p0001.tif\" --resolution 200 --mode color --area 1152,1200,8448,10800",
         {"p0001.tif"}, Emphasised(Asked(192, 200, 1408, 1800, 200, Mode::Colour))},
        {"WiaGray200", kWiaScan, "--out \"OUT\\p0001.tif\" --resolution 200 --mode gray --area 1152,1200,8448,10800",
         {"p0001.tif"}, Emphasised(Asked(192, 200, 1408, 1800, 200, Mode::Gray))},
        {"TwainNative200", kTwainScan,
         std::string(kTwainSource) + "--out \"OUT\" --prefix p --cap 0x8062=1 --xfer native --mode colour --resolution 200 "
                                     "--frame 0,0,8.26772,11.69291 --count 1",
         {"p0001.tif"}, Emphasised(Asked(0, 0, 1654, 2338, 200, Mode::Colour))},
        {"RobinColour200", kRobinScan, "--resolution 200 --mode colour --output \"OUT\\p0001.tif\"", {"p0001.tif"},
         Asked(0, 0, 1648, 2338, 200, Mode::Colour)},
        {"IsisFeeder200", kIsisScan, kIsis + "--tag 2177=0 --resolution 200 --area 0,0,1654,2338 --mode gray --pages 5",
         {"p0001.tif"}, Asked(0, 0, 1654, 2338, 200, Mode::Gray), 1},
    };
    for (const Road& road : FlatbedResolutions())
        roads.push_back(road);
    return roads;
}

class PageRoad : public plt470sim::SimulatedUnitTest, public ::testing::WithParamInterface<Road> {};

TEST_P(PageRoad, ThePageIsTheTestPageAsDesigned)
{
    const Road& road = GetParam();
    orvtest::HostScannerSettings host;  // an empty hopper: batches go to the flatbed
    if (road.sheets > 0)
        host.Dword("Sheets", DWORD(road.sheets));
    if (road.roomLight != 0)
        unit().configure([&](plt470sim::UnitConfig& config) { config.ambientLight = road.roomLight; });
    if (road.turnedDegrees != 0) {
        unit().configure([&](plt470sim::UnitConfig& config) {
            config.page = std::make_shared<plt470sim::TurnedPage>(
                std::shared_ptr<const plt470sim::PageSource>(&plt470sim::TestPage::instance(),
                                                             [](const plt470sim::PageSource*) {}),
                road.turnedDegrees);
        });
    }
    std::unique_ptr<orvtest::InstalledPfsIni> pfs;
    if (!road.pfs.empty())
        pfs = std::make_unique<orvtest::InstalledPfsIni>(road.pfs);
    const std::string folder = orvtest::TempFolder((std::string("page-road-") + road.name).c_str());
    for (const std::string& page : road.pages)
        DeleteFileA((folder + page).c_str());
    std::string arguments = road.arguments;
    for (std::size_t at; (at = arguments.find("OUT")) != std::string::npos;)
        arguments.replace(at, 3, folder.substr(0, folder.size() - 1));
    const orvtest::ProgramRun run = orvtest::RunProgram(std::string("\"") + road.program + "\" " + arguments,
                                                        folder + "run.txt", kRunTimeoutMs);
    ASSERT_EQ(0u, run.exitCode) << orvtest::Describe(run);
    for (std::size_t i = 0; i < road.pages.size(); ++i) {
        SCOPED_TRACE(road.pages[i]);
        pagecheck::Page page;
        std::string error;
        ASSERT_TRUE(pagecheck::readPageFile(folder + road.pages[i], page, error)) << error << "\n" << run.output;
        pagecheck::Request request = road.request;
        if (road.sheets > 0)
            request.sheet = road.duplex ? int(i) / 2 + 1 : int(i) + 1;
        request.rear = road.duplex && i % 2 == 1;
        request.deskew = road.turnedDegrees != 0;
        request.laidDegrees = road.turnedDegrees;
        const pagecheck::Verdict verdict = pagecheck::checkPage(page, request);
        EXPECT_EQ(road.right, verdict.right) << verdict.summary();
        EXPECT_GT(verdict.marksChecked, 4u) << verdict.summary();
        if (!road.right) {
            // In its place, only its levels wrong.
            EXPECT_LE(verdict.positionError, 1.0) << verdict.summary();
            EXPECT_GT(verdict.levelError, 40) << verdict.summary();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, PageRoad, ::testing::ValuesIn(Roads()),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

}  // namespace
