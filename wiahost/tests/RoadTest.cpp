// The WIA road of a flatbed page: the installed wiascan starts the installed
// xb360host, which loads the PLT470 folder's Glassbed.dll; its WIA driver
// object asks magpie.dll for the scanner information and scans through robin
// and kestrel from the simulated unit, which runs in this test process.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "LineFunctions.h"
#include "PageRenderer.h"
#include "SimulatedUnitFixture.h"
#include "TestPage.h"
#include "WiaSession.h"

namespace wp = orv::wiapipe;

namespace {

constexpr const char* kWiaScan = "C:\\NorviTools\\wiascan.exe";
constexpr const char* kHost = "C:\\Program Files\\Norvi Electronics\\PLT470\\xb360host.exe";
constexpr DWORD kRunTimeoutMs = 20 * 60 * 1000;

// One inch in from the glass's corner, 2560 x 1200 (1/1200 inch): 640 x 300 pixels at 300 dpi.
constexpr int32_t kLeft = 1200, kTop = 1200, kWidth = 2560, kLength = 1200;
constexpr uint32_t kPixels = 640, kLines = 300;

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TempPath(const char* name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + name;
}

struct WiaScanRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;
};

WiaScanRun RunWiaScan(const std::string& arguments) {
    WiaScanRun run;
    const std::string outputFile = TempPath("wiascan-road.txt");
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE out = CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return run;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out;
    si.hStdError = out;
    PROCESS_INFORMATION pi{};
    std::string command = std::string("\"") + kWiaScan + "\" " + arguments;
    const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(out);
    if (!started) return run;
    if (WaitForSingleObject(pi.hProcess, kRunTimeoutMs) != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 99);
        WaitForSingleObject(pi.hProcess, 10000);
    }
    GetExitCodeProcess(pi.hProcess, &run.exitCode);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    const std::vector<uint8_t> text = ReadAll(outputFile);
    run.output.assign(text.begin(), text.end());
    return run;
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

// The unit's gray drawing of the window, smoothed as the device driver smooths
// delivered lines and turned by 180 degrees, as backward_read delivers it.
std::vector<uint8_t> ExpectedGray(const plt470sim::ScanWindow& window) {
    plt470sim::Bytes bytes =
        plt470sim::renderLines(plt470sim::TestPage::instance(), window, plt470sim::Side::Front, 0, kLines);
    kestrel::SmoothLines(bytes.data(), kLines, window.bytesPerLine, 2);
    std::vector<uint8_t> turned(kPixels * kLines);
    for (uint32_t y = 0; y < kLines; ++y)
        for (uint32_t x = 0; x < kPixels; ++x)
            turned[(kLines - 1 - y) * kPixels + (kPixels - 1 - x)] = bytes[y * window.bytesPerLine + x];
    return turned;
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

TEST_F(WiaRoad, AGrayPageIsTheUnitsPageTurned) {
    const std::string out = TempPath("wiascan-gray.tif");
    DeleteFileA(out.c_str());
    unit().clearCommandLog();
    const WiaScanRun run = RunWiaScan("--out \"" + out + "\" --resolution 300 --mode gray " + Area());
    ASSERT_EQ(0u, run.exitCode) << run.output;
    EXPECT_EQ(1u, unit().commandLog(plt470sim::op::kScan).size()) << "one scan of the unit";
    Tiff t = ReadTiff(out);
    ASSERT_TRUE(t.ok) << run.output;
    EXPECT_EQ(kPixels, t.fields[256]);
    EXPECT_EQ(kLines, t.fields[257]);
    EXPECT_EQ(8u, t.fields[258]);
    EXPECT_EQ(1u, t.fields[262]) << "black is zero";
    ASSERT_EQ(kPixels * kLines, t.fields[279]);

    const plt470sim::ScanWindow window = FrontWindow();
    ASSERT_EQ(kPixels, window.pixelsPerLine());
    const std::vector<uint8_t> expected = ExpectedGray(window);
    const uint8_t* got = t.Strip();
    size_t distant = 0;
    double sum = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const int d = std::abs(int(expected[i]) - int(got[i]));
        distant += d > 24;
        sum += d;
    }
    EXPECT_LT(sum / expected.size(), 6.0) << "mean difference from the unit's page";
    EXPECT_LT(distant, expected.size() / 100) << "pixels far from the unit's page";
}

TEST_F(WiaRoad, ALineartPageHasItsDarkMarksAtZero) {
    const std::string out = TempPath("wiascan-lineart.tif");
    DeleteFileA(out.c_str());
    unit().clearCommandLog();
    const WiaScanRun run = RunWiaScan("--out \"" + out + "\" --resolution 300 --mode lineart " + Area());
    ASSERT_EQ(0u, run.exitCode) << run.output;
    EXPECT_EQ(1u, unit().commandLog(plt470sim::op::kScan).size());
    Tiff t = ReadTiff(out);
    ASSERT_TRUE(t.ok) << run.output;
    EXPECT_EQ(kPixels, t.fields[256]);
    EXPECT_EQ(1u, t.fields[258]);
    const plt470sim::ScanWindow window = FrontWindow();
    const std::vector<uint8_t> expected = ExpectedGray(window);
    const uint8_t* bits = t.Strip();
    const uint32_t rowBytes = kPixels / 8;
    size_t dark = 0, darkAtZero = 0, light = 0, lightAtOne = 0;
    for (uint32_t y = 0; y < kLines && y < t.fields[257]; ++y)
        for (uint32_t x = 0; x < kPixels; ++x) {
            const bool one = bits[y * rowBytes + x / 8] >> (7 - x % 8) & 1;
            const uint8_t g = expected[y * kPixels + x];
            if (g < 60) dark += 1, darkAtZero += !one;
            if (g > 200) light += 1, lightAtOne += one;
        }
    ASSERT_GT(dark, 100u) << "the window holds dark marks";
    EXPECT_GT(darkAtZero, dark * 95 / 100) << "dark marks are 0";
    EXPECT_GT(lightAtOne, light * 95 / 100) << "paper is 1";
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
