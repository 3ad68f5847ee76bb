// The TWAIN road: the installed twainscan through TWAINDSM.dll, PLT470.ds,
// PLT470.ds.org and the installed ISIS stack against the simulated unit (run
// in this test process), with the flatbed chosen by 0x8062 = 1. Small
// windows keep the runs short under emulation.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "KeptFile.h"
#include "ProgramRun.h"
#include "RoadFiles.h"
#include "SimulatedUnitFixture.h"

namespace {

using orvtest::ReadTiff;
using orvtest::Tiff;

// The wrapper as the manager lists it, and the bridge it wraps.
constexpr const char* kWrapperSource = "Norvi KS-3482V w/flatbed TWAIN";
constexpr const char* kInstalledBridge = "C:\\Program Files\\Norvi Electronics\\PLT470\\PLT470.ds.org";
// One inch square at 100 dpi, colour, from the glass corner.
const std::string kWindow = "--cap 0x8062=1 --mode colour --resolution 100 --frame 0,0,1,1 --count 1 ";

// The bridge (PLT470.ds.org) listed by the manager on its own: a copy named
// PLT470.ds (the base name picks the driver) in a folder of twain_32, listed
// under the driver's name "PLT470". twainscan reaches it without the wrapper.
class StraightToTheBridge {
public:
    static constexpr const char* kSource = "PLT470";
    StraightToTheBridge() {
        char windows[MAX_PATH] = "";
        GetWindowsDirectoryA(windows, MAX_PATH);
        m_folder = std::string(windows) + "\\twain_32\\RoadBridge";
        CreateDirectoryA(m_folder.c_str(), nullptr);
        m_copied = CopyFileA(kInstalledBridge, (m_folder + "\\PLT470.ds").c_str(), FALSE) != 0;
    }
    ~StraightToTheBridge() {  // the copy and the call log it wrote beside itself
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((m_folder + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    DeleteFileA((m_folder + "\\" + found.cFileName).c_str());
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(m_folder.c_str());
    }
    StraightToTheBridge(const StraightToTheBridge&) = delete;
    StraightToTheBridge& operator=(const StraightToTheBridge&) = delete;
    bool copied() const { return m_copied; }

private:
    std::string m_folder;
    bool m_copied = false;
};

// twainscan's "capability 0x.... = ..." lines, in order.
std::vector<std::string> CapabilityLines(const std::string& output) {
    std::vector<std::string> lines;
    for (size_t at = output.find("capability 0x"); at != std::string::npos; at = output.find("capability 0x", at + 1)) {
        const size_t end = output.find_first_of("\r\n", at);
        lines.push_back(output.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
    return lines;
}

// The installed PFS.ini of the PLT470 folder.
constexpr const char* kInstalledPfsIni = "C:\\Program Files\\Norvi Electronics\\PLT470\\PFS.ini";

class TwainRoad : public plt470sim::SimulatedUnitTest {
protected:
    // Every test leaves the installed PFS.ini byte for byte as it found it
    // (the soak installs the stage again over a file that differs).
    void TearDown() override {
        EXPECT_TRUE(orvtest::FileBytes(kInstalledPfsIni) == m_pfsIni)
            << "the test left the installed PFS.ini changed";
        plt470sim::SimulatedUnitTest::TearDown();
    }
    orvtest::ProgramRun Run(const std::string& arguments) { return m_twainscan.Run(arguments); }
    // The same steps through each source give its capability lines.
    struct Way {
        const char* source;
        std::vector<std::string> lines;
    };
    void ExpectEachWay(const std::string& steps, const std::vector<Way>& ways) {
        for (const Way& way : ways) {
            SCOPED_TRACE(way.source);
            const orvtest::ProgramRun run = Run(std::string("--source \"") + way.source + "\" " + steps);
            ASSERT_EQ(run.exitCode, 0u) << orvtest::Describe(run);
            EXPECT_EQ(CapabilityLines(run.output), way.lines) << run.output;
        }
    }
    const orvtest::TwainScanRuns m_twainscan{orvtest::TempFolder("twainscan-road")};
    const std::string& m_out = m_twainscan.folder();
    const std::string m_pfsIni = orvtest::FileBytes(kInstalledPfsIni);
};

TEST_F(TwainRoad, TheListShowsTheCoresNameWithTheFlatbed) {
    const orvtest::ProgramRun run = Run("--list");
    ASSERT_EQ(run.exitCode, 0u) << orvtest::Describe(run);
    EXPECT_NE(run.output.find("Norvi KS-3482V w/flatbed TWAIN | "), std::string::npos) << run.output;
}

// Native, TIFF file and memory transfer of the same window: equal pixels.
TEST_F(TwainRoad, NativeFileAndMemoryTransfersGiveEqualPixels) {
    std::vector<uint8_t> first;
    for (const char* way : {"--xfer native", "--xfer file --format tiff", "--xfer memory --memory handle"}) {
        SCOPED_TRACE(way);
        const std::string prefix = std::string("w") + way[7] + "-";
        DeleteFileA((m_out + prefix + "0001.tif").c_str());
        const orvtest::ProgramRun run = Run(kWindow + way + " --prefix " + prefix);
        ASSERT_EQ(run.exitCode, 0u) << orvtest::Describe(run);
        EXPECT_NE(run.output.find("1 page(s)"), std::string::npos) << run.output;
        const Tiff t = ReadTiff(m_out + prefix + "0001.tif");
        ASSERT_TRUE(t.ok) << run.output;
        EXPECT_EQ(t.Field(256), 100u);
        EXPECT_EQ(t.Field(257), 100u);
        EXPECT_EQ(t.Field(277), 3u);
        EXPECT_EQ(t.Rational(282), 100u);
        const std::vector<uint8_t> pixels(t.Strip(), t.Strip() + t.Field(279));
        ASSERT_EQ(pixels.size(), 100u * 100u * 3u);
        if (first.empty()) first = pixels;
        else EXPECT_TRUE(pixels == first) << "pixels differ from the native page's";
    }
}

// Memory transfer with automatic size: the page's length is the sum of its
// strips' rows; the wrapper's trace lies in twainscan's log.
TEST_F(TwainRoad, MemoryWithAutoSizeIsAsLongAsItsStripsAndIsTraced) {
    DeleteFileA((m_out + "auto-0001.tif").c_str());
    const orvtest::ProgramRun run = Run(kWindow + "--xfer memory --autosize --prefix auto-");
    ASSERT_EQ(run.exitCode, 0u) << orvtest::Describe(run);
    unsigned width = 0, rows = 0, strips = 0, summed = 0;
    const size_t at = run.output.find("page 1: memory, ");
    ASSERT_NE(at, std::string::npos) << run.output;
    ASSERT_EQ(std::sscanf(run.output.c_str() + at, "page 1: memory, %u x %u, 24 bit, %u strips, %u rows", &width, &rows,
                          &strips, &summed),
              4)
        << run.output;
    const Tiff t = ReadTiff(m_out + "auto-0001.tif");
    ASSERT_TRUE(t.ok) << run.output;
    EXPECT_GT(summed, 0u);
    EXPECT_EQ(t.Field(257), summed);
    EXPECT_EQ(t.Field(279), t.Field(256) * summed * 3);
    const std::string log = orvtest::ProgramLogText(run, "twainscan");
    EXPECT_NE(log.find("DS_Entry [pOrigin = "), std::string::npos);
    EXPECT_NE(log.find("Operation: "), std::string::npos);
    EXPECT_NE(log.find("Return Code: TWRC_XFERDONE"), std::string::npos);
}

// "ZOVrequest20170811" in the PLT470 folder's PFS.ini: the wrapper's presets
// after the open make the page a 200 dpi RGB JPEG in a JFIF file.
TEST_F(TwainRoad, TheResolution200PresetsGiveA200DpiRgbJpeg) {
    const orvtest::KeptFile pfs(kInstalledPfsIni);
    ASSERT_TRUE(WritePrivateProfileStringA("PFS", "ZOVrequest20170811", "1", kInstalledPfsIni));
    DeleteFileA((m_out + "zov-0001.jpg").c_str());
    const orvtest::ProgramRun run = Run("--cap 0x8062=1 --xfer file --format jpeg --count 1 --prefix zov-");
    ASSERT_EQ(run.exitCode, 0u) << orvtest::Describe(run);
    EXPECT_NE(run.output.find(", 24 bit, 200 dpi, JPEG -> "), std::string::npos) << run.output;
    const std::vector<uint8_t> jpeg = orvtest::ReadAll(m_out + "zov-0001.jpg");
    ASSERT_GT(jpeg.size(), 4u) << run.output;
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
}

// A4 (210 x 297 mm) on both roads: as inches through TWAIN and as pixels
// through ISIS it is one window, 827 x 1169 at 100 dpi (826.8 and 1169.3
// rounded), and one page, pixel for pixel.
TEST_F(TwainRoad, AnA4FrameIsTheIsisRoadsA4Page) {
    DeleteFileA((m_out + "a4-twain-0001.tif").c_str());
    DeleteFileA((m_out + "a4-isis-0001.tif").c_str());
    const orvtest::ProgramRun twain = Run(
        "--cap 0x8062=1 --mode colour --resolution 100 --frame 0,0,8.26772,11.69291 --count 1 --prefix a4-twain-");
    ASSERT_EQ(twain.exitCode, 0u) << orvtest::Describe(twain);
    const orvtest::ProgramRun isis = orvtest::RunProgram(
        "\"C:\\NorviTools\\isisscan.exe\" --driver PLT470 --tag 2177=1 --mode colour --resolution 100 "
        "--area 0,0,827,1169 --pages 1 --prefix a4-isis- --out \"" + m_out.substr(0, m_out.size() - 1) + "\"",
        m_out + "isis.txt", 15 * 60 * 1000);
    ASSERT_EQ(isis.exitCode, 0u) << orvtest::Describe(isis);
    const Tiff a = ReadTiff(m_out + "a4-twain-0001.tif"), b = ReadTiff(m_out + "a4-isis-0001.tif");
    ASSERT_TRUE(a.ok && b.ok) << twain.output << isis.output;
    EXPECT_EQ(a.Field(256), 827u);
    EXPECT_EQ(a.Field(257), 1169u);
    EXPECT_EQ(b.Field(256), 827u);
    EXPECT_EQ(b.Field(257), 1169u);
    ASSERT_EQ(a.Field(279), b.Field(279));
    EXPECT_TRUE(std::equal(a.Strip(), a.Strip() + a.Field(279), b.Strip())) << "the same pixels";
}

// Two sessions in one process: open the manager and the source, scan and
// close both, twice; the source is found again by its listed name, which the
// application's identity keeps after the open; two pages, no box, no hang.
TEST_F(TwainRoad, TwoSessionsInOneProcessEachScanAPage) {
    for (const char* name : {"two-0001.tif", "two-0002.tif"}) DeleteFileA((m_out + name).c_str());
    const orvtest::ProgramRun run =
        Run(kWindow + "--source \"" + kWrapperSource + "\" --xfer memory --sessions 2 --prefix two-");
    ASSERT_EQ(run.exitCode, 0u) << orvtest::Describe(run);
    EXPECT_TRUE(run.boxes.empty()) << run.boxes;
    const std::string opened = std::string("source: ") + kWrapperSource;
    const size_t once = run.output.find(opened);
    ASSERT_NE(once, std::string::npos) << run.output;
    EXPECT_NE(run.output.find(opened, once + 1), std::string::npos) << run.output;
    const Tiff first = ReadTiff(m_out + "two-0001.tif"), second = ReadTiff(m_out + "two-0002.tif");
    ASSERT_TRUE(first.ok && second.ok) << run.output;
    EXPECT_EQ(first.Field(279), second.Field(279));
    EXPECT_TRUE(std::equal(first.Strip(), first.Strip() + first.Field(279), second.Strip())) << "the same window twice";
}

// CAP_FEEDERENABLED FALSE moves the document place (tag 2177, whose
// capability is 0x8062) to the flatbed's 1, from the feeder's 2 and from
// automatic 0, only through the wrapper: it parks 0x1002 with the core around
// the set, and the core's scan type moves the place only for that parked
// capability while the bridge is loaded. Straight to the bridge the place
// stays, and the feeder stays enabled.
TEST_F(TwainRoad, FeederDisabledMovesThePlaceToTheFlatbedOnlyThroughTheWrapper) {
    StraightToTheBridge bridge;
    ASSERT_TRUE(bridge.copied());
    const std::string steps = "--no-scan --cap 0x8062=2 --get 0x8062 --cap 0x1002=FALSE --get 0x8062 --get 0x1002 "
                              "--cap 0x8062=0 --get 0x8062 --cap 0x1002=FALSE --get 0x8062";
    const std::vector<Way> ways = {
        {kWrapperSource,
         {"capability 0x8062 = 2", "capability 0x8062 = 1", "capability 0x1002 = FALSE", "capability 0x8062 = 0",
          "capability 0x8062 = 1"}},
        {StraightToTheBridge::kSource,
         {"capability 0x8062 = 2", "capability 0x8062 = 2", "capability 0x1002 = TRUE", "capability 0x8062 = 0",
          "capability 0x8062 = 0"}},
    };
    ExpectEachWay(steps, ways);
}

// A duplex host scanner at the automatic place 0: CAP_DUPLEXENABLED reads
// TRUE only through the wrapper, which parks 0x1013 around the read. The host
// is made duplex through the core's automatic option (0x807B, tag 1925: 1
// sets the host's TAG_SCANTYPE to 4, 0 to 3), as a user picks it; straight to
// the bridge the host is duplex too (0x807B reads 1 from the host's scan
// type), yet CAP_DUPLEXENABLED reads FALSE. Made simplex, the host reads
// FALSE through the wrapper too.
TEST_F(TwainRoad, ADuplexHostReadsDuplexEnabledAtAutomaticOnlyThroughTheWrapper) {
    StraightToTheBridge bridge;
    ASSERT_TRUE(bridge.copied());
    const std::string steps =
        "--no-scan --cap 0x8062=0 --cap 0x807B=1 --get 0x807B --get 0x1013 --cap 0x807B=0 --get 0x807B --get 0x1013";
    const std::vector<Way> ways = {
        {kWrapperSource,
         {"capability 0x807B = 1", "capability 0x1013 = TRUE", "capability 0x807B = 0", "capability 0x1013 = FALSE"}},
        {StraightToTheBridge::kSource,
         {"capability 0x807B = 1", "capability 0x1013 = FALSE", "capability 0x807B = 0", "capability 0x1013 = FALSE"}},
    };
    ExpectEachWay(steps, ways);
}

}  // namespace
