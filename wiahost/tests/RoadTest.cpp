// The WIA road of a flatbed page: the installed wiascan starts the installed
// xb360host, which loads the PLT470 folder's Glassbed.dll; its WIA driver
// object asks magpie.dll for the scanner information and scans through robin
// and kestrel from the simulated unit, which runs in this test process. The
// page is compared with the unit's window as the device object delivers it
// (robin and kestrel copied beside this program, which holds Glassbed's code).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <algorithm>
#include <cmath>

#include "FlatbedDriverForWIA.h"
#include "FlatbedScanner.h"
#include "RegistryGuard.h"
#include "ImageFactory.h"
#include "PageCheck.h"
#include "PageReader.h"
#include "ProgramRun.h"
#include "SimulatedUnitFixture.h"
#include "WiaSession.h"
#include "orv/WiaFlatbed.h"

namespace wp = orv::wiapipe;

namespace {

// The level the unit's sensor delivers for a designed page level: linear in
// light, the paper's white at 105 (platform/plt470sim/README.md).
int SensorLevel(int designed) { return static_cast<int>(std::lround(105.0 * std::pow(designed / 255.0, 2.2))); }

constexpr const char* kWiaScan = "C:\\NorviTools\\wiascan.exe";
constexpr const char* kHost = "C:\\Program Files\\Norvi Electronics\\PLT470\\xb360host.exe";
constexpr DWORD kRunTimeoutMs = 20 * 60 * 1000;

// About an inch in from the glass's corner, 2688 x 1200 (1/1200 inch): 672 x
// 300 pixels at 300 dpi. The unit's window comes in blocks of 192 units
// across; an area on those blocks is scanned as it is, so the page is the
// delivered window itself and not a part cut out of it.
constexpr int32_t kLeft = 1152, kTop = 1200, kWidth = 2688, kLength = 1200;
constexpr uint32_t kPixels = 672, kLines = 300;

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TempPath(const char* name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + name;
}

// The gray page file wiascan wrote, as a user opens it, held against the
// designed page by the page check (common/pagecheck): the window (left, top
// in 1/1200 inch; its size in pixels at dpi), upright.
void ExpectTheDesignedPage(const std::string& file, int32_t left, int32_t top, uint32_t width, uint32_t length,
                           uint32_t dpi, size_t points) {
    pagecheck::Page page;
    std::string error;
    ASSERT_TRUE(pagecheck::readPageFile(file, page, error)) << error;
    const pagecheck::Verdict verdict =
        pagecheck::checkPage(page, pagecheck::askedWindow(left, top, width, length, dpi, pagecheck::Mode::Gray));
    EXPECT_TRUE(verdict.right) << verdict.summary();
    EXPECT_GT(verdict.pointsChecked, points) << verdict.summary();
}

orvtest::ProgramRun RunWiaScan(const std::string& arguments) {
    static int runs = 0;
    const std::string outputFile = TempPath(("wiascan-road-" + std::to_string(++runs) + ".txt").c_str());
    return orvtest::RunProgram(std::string("\"") + kWiaScan + "\" " + arguments, outputFile, kRunTimeoutMs);
}

// A baseline TIFF's fields and its one strip.
struct Tiff {
    std::map<uint16_t, uint32_t> fields;
    std::vector<uint8_t> bytes;
    bool ok = false;
    const uint8_t* Strip() const { return bytes.data() + fields.at(273); }
};

Tiff ReadTiff(const std::string& path) {
    Tiff t;
    t.bytes = ReadAll(path);
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(t.bytes[at] | t.bytes[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (t.bytes.size() < 8 || u16(2) != 42) return t;
    const uint32_t ifd = u32(4);
    if (ifd + 2 > t.bytes.size()) return t;
    const uint32_t count = u16(ifd);
    for (uint32_t i = 0; i < count && ifd + 2 + 12 * (i + 1) <= t.bytes.size(); ++i) {
        const size_t e = ifd + 2 + 12 * i;
        t.fields[static_cast<uint16_t>(u16(e))] = (u16(e + 2) == 3 && u32(e + 4) == 1) ? u16(e + 8) : u32(e + 8);
    }
    t.ok = t.fields.count(273) && t.fields.count(279) && t.fields[273] + t.fields[279] <= t.bytes.size();
    return t;
}

// The window as the flatbed device object delivers it with backward_read
// (the unit's turned lines back upright), scanned once more in this process
// after the road's page: what the WIA driver object hands to its image
// processing.
std::vector<uint8_t> BackwardRead(bool turned = true) {
    glassbed::CFlatbedScanner device;
    if (device.Init("\\\\.\\USBSCAN0", FALSE) != 0) return {};
    const glassbed::FlatbedScanSettings request{kWidth, kLength, kLeft, kTop, 300, 300, 1, 8, 0, 1200};
    orv::ImageInfo info;
    info.width = kPixels;
    info.length = kLines;
    info.xres = info.yres = 300;
    info.bpp = 8;
    orv::CImg* image = orv::create_image(info);
    std::vector<uint8_t> page;
    if (image && device.set_scanparam(&request) == 0 && device.tell_scanner() == 0 && device.calibration() == 0 &&
        device.scan_start() == 0 && (turned ? device.backward_read(image) : device.read(image)) == 0 &&
        device.scan_end() == 0)
        page.assign(image->get_data(), image->get_data() + kPixels * kLines);
    if (image) image->Release();
    if (device.lldctrl()) device.lldctrl()->Uninit();
    return page;
}

// The page against the delivered window, whatever tone curve the image
// processing applied: pixels of one delivered level lie close together, and
// the levels that cover areas keep their order.
void ExpectSameDrawing(const std::vector<uint8_t>& delivered, const uint8_t* page) {
    std::map<int, std::vector<int>> byLevel;
    for (size_t i = 0; i < delivered.size(); ++i) byLevel[delivered[i] / 4].push_back(page[i]);
    double spread = 0;
    size_t counted = 0;
    double previous = -1;
    int reversals = 0;
    for (const auto& [level, values] : byLevel) {
        double mean = 0;
        for (int v : values) mean += v;
        mean /= values.size();
        for (int v : values) spread += (v - mean) * (v - mean);
        counted += values.size();
        // Levels of a few pixels lie on edges, where smoothing mixes neighbours.
        if (values.size() >= delivered.size() / 200) {
            if (mean < previous - 3.0) {
                ++reversals;
                ADD_FAILURE() << "delivered level " << level * 4 << ".." << level * 4 + 3 << " gives " << mean
                              << " after " << previous << " (" << values.size() << " pixels)";
            }
            previous = std::max(previous, mean);
        }
    }
    EXPECT_LT(std::sqrt(spread / counted), 8.0) << "a page pixel follows its delivered pixel";
    EXPECT_EQ(0, reversals) << "darker stays darker";
}

class WiaRoad : public plt470sim::SimulatedUnitTest {
protected:
    std::string Area() {
        return "--area " + std::to_string(kLeft) + "," + std::to_string(kTop) + "," + std::to_string(kWidth) + "," +
               std::to_string(kLength);
    }
    plt470sim::ScanWindow FrontWindow() {
        for (const plt470sim::CommandRecord& r : unit().commandLog()) {
            if (r.opcode() != plt470sim::op::kSetWindow) continue;
            plt470sim::WindowError error{};
            const auto window = plt470sim::decodeWindow(r.data, error);
            if (window && !window->backSide()) return *window;
        }
        return plt470sim::ScanWindow();
    }
};

TEST_F(WiaRoad, AGrayPageIsTheUnitsPageReadBackwards) {
    const std::string out = TempPath("wiascan-gray.tif");
    DeleteFileA(out.c_str());
    unit().clearCommandLog();
    const orvtest::ProgramRun run = RunWiaScan("--out \"" + out + "\" --resolution 300 --mode gray " + Area());
    ASSERT_EQ(0u, run.exitCode) << orvtest::Describe(run);
    EXPECT_EQ(1u, unit().commandLog(plt470sim::op::kScan).size()) << "one scan of the unit";
    Tiff t = ReadTiff(out);
    ASSERT_TRUE(t.ok) << run.output;
    EXPECT_EQ(kPixels, t.fields[256]);
    EXPECT_EQ(kLines, t.fields[257]);
    EXPECT_EQ(8u, t.fields[258]);
    EXPECT_EQ(1u, t.fields[262]) << "black is zero";
    ASSERT_EQ(kPixels * kLines, t.fields[279]);

    const plt470sim::ScanWindow window = FrontWindow();
    EXPECT_EQ(300, window.xResolution);
    EXPECT_EQ(kPixels, window.pixelsPerLine());
    EXPECT_EQ(static_cast<uint32_t>(kLeft), window.left);
    EXPECT_EQ(window.bytesPerLine, window.pixelsPerLine()) << "a gray scan";
    const std::vector<uint8_t> delivered = BackwardRead();
    ASSERT_EQ(kPixels * kLines, delivered.size());
    ExpectSameDrawing(delivered, t.Strip());
    // The test page's paper and the ramp's dark end, through the tone curve.
    double paper = 0, dark = 0;
    size_t papers = 0, darks = 0;
    for (size_t i = 0; i < delivered.size(); ++i) {
        if (delivered[i] >= SensorLevel(240)) paper += t.Strip()[i], ++papers;
        if (delivered[i] <= SensorLevel(80)) dark += t.Strip()[i], ++darks;
    }
    ASSERT_TRUE(papers && darks);
    EXPECT_GT(paper / papers, dark / darks + 20.0);
}

// The 1-bit page from the unit's sensor levels (linear in light, the paper
// near 105): the dark marks are 0 and the paper 1, as the window's gray
// delivery classifies them.
TEST_F(WiaRoad, ALineartPageHasItsDarkMarksAtZero) {
    const std::string out = TempPath("wiascan-lineart.tif");
    DeleteFileA(out.c_str());
    unit().clearCommandLog();
    const orvtest::ProgramRun run = RunWiaScan("--out \"" + out + "\" --resolution 300 --mode lineart " + Area());
    ASSERT_EQ(0u, run.exitCode) << orvtest::Describe(run);
    EXPECT_EQ(1u, unit().commandLog(plt470sim::op::kScan).size());
    Tiff t = ReadTiff(out);
    ASSERT_TRUE(t.ok) << run.output;
    EXPECT_EQ(kPixels, t.fields[256]);
    EXPECT_EQ(1u, t.fields[258]);
    const std::vector<uint8_t> expected = BackwardRead();
    ASSERT_EQ(kPixels * kLines, expected.size());
    const uint8_t* bits = t.Strip();
    const uint32_t rowBytes = kPixels / 8;
    size_t dark = 0, darkAtZero = 0, light = 0, lightAtOne = 0;
    for (uint32_t y = 0; y < kLines && y < t.fields[257]; ++y)
        for (uint32_t x = 0; x < kPixels; ++x) {
            const bool one = bits[y * rowBytes + x / 8] >> (7 - x % 8) & 1;
            const uint8_t g = expected[y * kPixels + x];
            if (g < SensorLevel(60)) dark += 1, darkAtZero += !one;
            if (g > SensorLevel(200)) light += 1, lightAtOne += one;
        }
    ASSERT_GT(dark, 100u) << "the window holds dark marks";
    EXPECT_GT(darkAtZero, dark * 95 / 100) << "dark marks are 0";
    EXPECT_GT(lightAtOne, light * 95 / 100) << "paper is 1";
}

// A window off the unit's 192-unit blocks: the unit scans whole blocks (1152
// to 3840 for these 1200 to 3760), more of them right of the window than
// left of it, and the page must still be the window itself, upright: the
// page check holds it against the designed page. Text lines run through the
// window, so a page moved by a few columns or lines shows at the words' edges.
TEST_F(WiaRoad, AWindowOffTheUnitsBlocksIsTheDesignedPage) {
    constexpr int32_t kOffLeft = 1200, kOffTop = 5400, kOffWidth = 2560, kOffLength = 1200;
    const std::string out = TempPath("wiascan-off-blocks.tif");
    DeleteFileA(out.c_str());
    unit().clearCommandLog();
    const orvtest::ProgramRun run =
        RunWiaScan("--out \"" + out + "\" --resolution 300 --mode gray --area " + std::to_string(kOffLeft) + "," +
                   std::to_string(kOffTop) + "," + std::to_string(kOffWidth) + "," + std::to_string(kOffLength));
    ASSERT_EQ(0u, run.exitCode) << orvtest::Describe(run);
    const plt470sim::ScanWindow window = FrontWindow();
    EXPECT_EQ(1152u, window.left) << "the unit's window starts on a block";
    EXPECT_EQ(672u, window.pixelsPerLine()) << "and ends on one: 20 columns right of the window, 12 left of it";
    ExpectTheDesignedPage(out, kOffLeft, kOffTop, kOffWidth / 4, kOffLength / 4, 300, 2000);
}

// A window that does not lie on the glass is refused at SET WINDOW (invalid
// field in the parameter list), before the unit scans anything: left of the
// glass it gave a page of the lid alone, with no error.
TEST_F(WiaRoad, AWindowOffTheGlassIsRefused) {
    for (const char* area : {"-1200,1200,2400,1200", "1200,-4,2400,1200", "9000,1200,1177,1200"}) {
        SCOPED_TRACE(area);
        unit().clearCommandLog();
        const orvtest::ProgramRun run =
            RunWiaScan("--out \"" + TempPath("wiascan-off-glass.tif") + "\" --mode gray --area " + area);
        EXPECT_EQ(5u, run.exitCode) << orvtest::Describe(run);
        EXPECT_NE(std::string::npos, run.output.find("SET WINDOW failed (answered, status -1, sense key 0x05 code 0x26)"))
            << run.output;
        EXPECT_EQ(0u, unit().commandLog(plt470sim::op::kScan).size());
    }
}

// Without an area wiascan asks for the whole glass as INQUIRY page 0xF0
// reports it: the width the unit delivers in whole 192-unit blocks (53 of
// them, 10176 of 1/1200 inch: 1272 pixels at 150 dpi) by the glass's length
// (11.69 inches, 14032: 1754 lines). The page is that window, the designed
// page upright, so a WIA side that reads it line by line gets the lines it
// asked for (with the glass reported as 10200 wide the page came 6 pixels
// narrower than its window at 300 dpi).
TEST_F(WiaRoad, TheWholeGlassIsAPageOfItsWindow) {
    const std::string out = TempPath("wiascan-glass.tif");
    DeleteFileA(out.c_str());
    const orvtest::ProgramRun run = RunWiaScan("--out \"" + out + "\" --resolution 150 --mode gray");
    ASSERT_EQ(0u, run.exitCode) << orvtest::Describe(run);
    ExpectTheDesignedPage(out, 0, 0, 1272, 1754, 150, 10000);
}

// The bare driver object of the installed Glassbed.dll in this process: the
// front exactly as backward_read delivers it, and a 150 dpi colour back.
TEST_F(WiaRoad, TheBareDriverObjectDeliversTheFrontAndABack) {
    HMODULE glassbed = LoadLibraryA("C:\\Program Files\\Norvi Electronics\\PLT470\\Glassbed.dll");
    ASSERT_NE(nullptr, glassbed);
    auto create = reinterpret_cast<orv::CreateFlatbedDriverFn>(
        reinterpret_cast<void*>(GetProcAddress(glassbed, "CreateFlatbedDriver")));
    ASSERT_NE(nullptr, create);
    orv::IOrvFlatbedDriver* bare = nullptr;
    ASSERT_EQ(S_OK, create(&bare));
    ASSERT_EQ(S_OK, bare->Init("\\\\.\\USBSCAN0"));
    orv::ORVLLDSCANPARAM p{32, kWidth, kLength, kLeft, kTop, 300, 300, 8};
    ASSERT_EQ(S_OK, bare->set_scanparam(&p));
    orv::IOrvImage* front = nullptr;
    orv::IOrvImage* back = nullptr;
    unit().clearCommandLog();
    ASSERT_EQ(S_OK, bare->scan(&front, &back));
    EXPECT_EQ(2u, unit().commandLog(plt470sim::op::kScan).size()) << "the front, then the back";
    ASSERT_TRUE(front && back);
    EXPECT_EQ(static_cast<int32_t>(kPixels), front->get_width());
    EXPECT_EQ(static_cast<int32_t>(kLines), front->get_length());
    EXPECT_EQ(24, back->get_bpp());
    EXPECT_EQ(kWidth * 150 / 1200, back->get_width());
    EXPECT_EQ(kLength * 150 / 1200, back->get_length());
    std::vector<uint8_t> page(front->get_data(), front->get_data() + kPixels * kLines);
    front->Release();
    back->Release();
    EXPECT_EQ(S_OK, bare->Uninit());
    EXPECT_EQ(0u, bare->Release());
    FreeLibrary(glassbed);
    const std::vector<uint8_t> delivered = BackwardRead();
    EXPECT_TRUE(page == delivered) << "the front is the unit's window read backwards, untouched";
}

// The WIA driver object in this process (Glassbed's code is linked in; an
// identity Retouch.dll, Almanac.dll, robin and kestrel lie beside this
// program, with a PFS.ini of the test's): the page is the unit's window read
// backwards by default (upright), and read top-down (as the unit turns it)
// with "EnableUpsideDown"=0.
TEST_F(WiaRoad, TheWiaDriverObjectTurnsThePageUnlessThePfsIniSaysNot) {
    const char* kSwitchKey = "SOFTWARE\\Norvi Electronics Inc.\\XB360";
    orvtest::RegistryKeyGuard guard(kSwitchKey);
    orvtest::SetHklmDword(kSwitchKey, "DisableIsFeederConnected", 1);
    const std::string ini = orvtest::ProgramFolder() + "PFS.ini";
    for (int upsideDown : {1, 0}) {
        SCOPED_TRACE(upsideDown ? "EnableUpsideDown=1" : "EnableUpsideDown=0");
        std::ofstream(ini, std::ios::binary) << "[PFS]\r\nchange_area_mode=470\r\nEnableUpsideDown=" << upsideDown
                                             << "\r\n";
        auto* object = new glassbed::CFlatbedDriverForWIA();
        ASSERT_EQ(S_OK, object->Init("\\\\.\\USBSCAN0"));
        orv::ORVWIASCANPARAM p{40, kWidth, kLength, kLeft, kTop, 300, 300, 8, 128, 4};
        ASSERT_EQ(S_OK, object->set_scanparam(&p));
        orv::IOrvImage* page = nullptr;
        ASSERT_EQ(S_OK, object->scan(&page));
        ASSERT_NE(nullptr, page);
        EXPECT_EQ(static_cast<int32_t>(kPixels), page->get_width());
        EXPECT_EQ(static_cast<int32_t>(kLines), page->get_length());
        std::vector<uint8_t> got(page->get_data(), page->get_data() + kPixels * kLines);
        page->Release();
        object->Uninit();
        EXPECT_EQ(0u, object->Release());
        EXPECT_TRUE(got == BackwardRead(upsideDown != 0)) << "the device's own delivery";
    }
    DeleteFileA(ini.c_str());
}

// Without the unit the driver object's Init fails (0x80FF0002): the lock
// loads nothing and wiascan stops at its first command.
TEST_F(WiaRoad, WithoutTheUnitWiascanStopsAfterTheLock) {
    unit().clearCommandLog();
    ASSERT_TRUE(fixture().unplug());
    const orvtest::ProgramRun run = RunWiaScan("--out \"" + TempPath("wiascan-none.tif") + "\" " + Area());
    ASSERT_TRUE(fixture().replug());
    EXPECT_EQ(4u, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("TEST UNIT READY failed")) << run.output;
    EXPECT_EQ(0u, unit().commandLog(plt470sim::op::kScan).size());
}

TEST_F(WiaRoad, ASecondSessionFindsTheDeviceTaken) {
    wiaside::CWiaSession first, second;
    ASSERT_TRUE(first.CreatePipe() && first.StartHost(kHost) && first.WaitConnected());
    ASSERT_TRUE(first.PortName("\\\\.\\USBSCAN0").ok);
    ASSERT_EQ(0, first.Lock().status.status);
    wiaside::Reply r = first.Command(wp::kCodeNoData, wiaside::CdbTestUnitReady());
    ASSERT_EQ(0, r.status.status) << "the first session holds the device";

    ASSERT_TRUE(second.CreatePipe() && second.StartHost(kHost) && second.WaitConnected());
    ASSERT_TRUE(second.PortName("\\\\.\\USBSCAN0").ok);
    EXPECT_EQ(0, second.Lock().status.status) << "a lock is always answered good";
    r = second.Command(wp::kCodeNoData, wiaside::CdbTestUnitReady());
    EXPECT_EQ(-1, r.status.status);
    EXPECT_EQ(std::vector<uint8_t>(14, 0), r.Sense());
    second.End();
    DWORD code = 1;
    EXPECT_TRUE(second.WaitHostExit(60000, &code));

    first.Unlock();
    first.End();
    EXPECT_TRUE(first.WaitHostExit(60000, &code));
    EXPECT_EQ(0u, code);
}

}  // namespace
