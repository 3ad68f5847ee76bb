// The device object over a scriptable robin.dll beside the test program (the
// test program holds Glassbed's code, so robin is found in its folder).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "FlatbedScanner.h"
#include "ProcessLog.h"
#include "RobinDoubleControl.h"
#include "TestBytes.h"
#include "orv/IsisErrors.h"

using glassbed::BUTTONINFO;
using glassbed::CFlatbedScanner;
using glassbed::FlatbedScanSettings;
using kestreltest::ToHex;
using namespace glassbedtest;
namespace isis = orv::isis;

namespace {

constexpr const char* kDeviceName = "\\\\.\\USBSCAN0";

// Shows the record as raw bytes, so a comparison covers the positions without a named field too
// and fails if the size or the layout changes.
std::string ScanParameterHex(const orv::ScanParameter& p) {
    return ToHex(reinterpret_cast<const uint8_t*>(&p), sizeof(p));
}

// Test and device object meet in one robin.dll within this process: the test scripts it and reads
// its call list through m_robin, while the device object calls it as its library. Most tests begin
// with Connect; those about connecting build m_device themselves, because Connect throws away the
// calls they want to see.
class DeviceObject : public ::testing::Test {
protected:
    // PFS.ini and the registry lie outside the process, so they are cleared before as well as
    // after a test; what an interrupted run left there cannot decide this one. A fatal failure
    // here keeps the test body from running, so the tests can use robin() without a check.
    void SetUp() override {
        ClearPfs();
        SetAlwaysDoCalibration(nullptr);
        m_robin = std::make_unique<RobinDoubleControl>();
        ASSERT_TRUE(m_robin->loaded()) << GetLastError();
    }

    // The device object is shut down while the double is still held, since its Uninit belongs to
    // the same library.
    void TearDown() override {
        End();
        m_robin.reset();
        ClearPfs();
        SetAlwaysDoCalibration(nullptr);
    }

    // A device object connected to the double; the calls so far are dropped.
    void Connect() {
        // The old object must be gone first. The assignment below would build the new one before
        // destroying the old, and the two would overlap.
        End();
        m_device = std::make_unique<CFlatbedScanner>(m_clock);
        // A failed ASSERT leaves only Connect, not the calling test; the test is marked as failed
        // but runs on.
        ASSERT_EQ(0, m_device->Init(kDeviceName, FALSE));
        m_robin->TakeCalls();
    }

    // Can be called repeatedly: after the reset m_device is empty and the first check stops a
    // second Uninit. lldctrl() is checked too, because an object may have none.
    void End() {
        if (m_device && m_device->lldctrl()) m_device->lldctrl()->Uninit();
        m_device.reset();
    }

    // The front side of a page up to its calibration; 0 or the first error.
    int StartPage(const FlatbedScanSettings& request) {
        // The order is the one the decision needs: set_scanparam settles SkipCalibration,
        // tell_scanner sends it with the record, and calibration acts on it. Each step runs only
        // if the one before returned 0.
        int result = m_device->set_scanparam(&request);
        if (result == 0) result = m_device->tell_scanner();
        if (result == 0) result = m_device->calibration();
        return result;
    }

    RobinDoubleControl& robin() { return *m_robin; }
    // Usable only after Connect or after a test has set m_device itself; until then the pointer is
    // null.
    CFlatbedScanner& device() { return *m_device; }

    // Declared before m_device, which is built with it. Members are destroyed in reverse order, so
    // the clock outlives the device object.
    FakeClock m_clock;
    std::unique_ptr<RobinDoubleControl> m_robin;
    std::unique_ptr<CFlatbedScanner> m_device;
};

// ---------------------------------------------------------------------------
// The record sent to the older interface

TEST_F(DeviceObject, TheScanParameterBytesForColourGrayAndOneBit) {
    // The mode follows from spp: three samples give colour with 24 bits, one or two samples give
    // 8-bit gray. bps of 1 changes nothing in the bytes.
    struct Case {
        const char* name;
        int32_t spp, bps, back;
        int32_t width;
        const char* expected;  // 36 bytes
    } cases[] = {
        // XRes  YRes  Left  Top   Width Length 12-15       Mode 17 Bpp 19 20-21 22 23 24 25 26 Back 28-30 Skip 32 33 34 35
        {"colour", 3, 8, 0, 2400,
         "2C 01 2C 01 78 00 F0 00 60 09 B0 04 00 00 00 00 04 00 18 01 00 00 01 FF 00 02 00 00 00 00 00 00 00 01 00 00"},
        // Lamp removal asks for a later back-side pass; the front pass reads the front (Back 0).
        {"gray with lamp removal", 1, 8, 1, 2400,
         "2C 01 2C 01 78 00 F0 00 60 09 B0 04 00 00 00 00 02 00 08 01 00 00 01 FF 00 02 00 00 00 00 00 00 00 01 00 00"},
        // One bit per sample is still scanned as 8-bit gray; the width keeps its low 16 bits.
        {"one bit, wide", 1, 1, 0, 0x12960,
         "2C 01 2C 01 78 00 F0 00 60 29 B0 04 00 00 00 00 02 00 08 01 00 00 01 FF 00 02 00 00 00 00 00 00 00 01 00 00"},
        {"two samples", 2, 8, 0, 2400,
         "2C 01 2C 01 78 00 F0 00 60 09 B0 04 00 00 00 00 02 00 08 01 00 00 01 FF 00 02 00 00 00 00 00 00 00 01 00 00"},
    };
    for (const Case& c : cases) {
        // A new object for each case, so each record is that of a first page and no earlier
        // calibration can set its skip byte.
        Connect();
        FlatbedScanSettings request = Request(c.spp);
        request.bps = c.bps;
        request.back = c.back;
        request.width = c.width;
        // left and top are neither zero nor equal, so a swap would show: 120 appears as 78 00 and
        // 240 as F0 00, low byte first.
        request.left = 120;
        request.top = 240;
        ASSERT_EQ(0, device().set_scanparam(&request)) << c.name;
        ASSERT_EQ(0, device().tell_scanner()) << c.name;
        const auto sent = robin().ScanParameters();
        // This must end the test, as back() on an empty vector is undefined.
        ASSERT_FALSE(sent.empty()) << c.name;
        EXPECT_EQ(c.expected, ScanParameterHex(sent.back())) << c.name;  // the first page: SkipCalibration 0
        EXPECT_EQ(300, device().remaining_lines()) << c.name;        // 1200 x 300 / 1200
    }
}

TEST_F(DeviceObject, ARequestWithoutUnitOrWithoutRecordIsRefused) {
    // The object is connected, so kBadArgument can only come from the request and not from a
    // missing unit.
    Connect();
    FlatbedScanSettings request = Request();
    request.unit = 0;
    EXPECT_EQ(isis::kBadArgument, device().set_scanparam(&request));
    EXPECT_EQ(isis::kBadArgument, device().set_scanparam(nullptr));
}

// ---------------------------------------------------------------------------
// Whether the unit calibrates

TEST_F(DeviceObject, CalibrationDecision) {
    // skip and calibrates are separate because the decision falls in two places. set_scanparam
    // sets SkipCalibration from the area, the time and the registry; calibration then also goes by
    // the status the unit reports. With status 2 the record says 1, skip, and DoCalibration runs
    // all the same.
    struct Case {
        const char* name;
        void (*change)(FlatbedScanSettings&);  // the second page from the first
        uint32_t firstAt, secondAt;            // clock of the two pages, ms
        const char* always;                    // HKCU "AlwaysDoCalibration"
        uint32_t unitAsks;                     // calibration status the unit reports
        bool firstCalibrationFails;
        uint8_t skip;                          // SkipCalibration of the second page
        bool calibrates;                       // DoCalibration on the second page
    };
    // For the cases that turn on time, registry, unit or an earlier failure: the second page
    // equals the first. Without a capture the lambda converts to the plain function pointer in
    // Case.
    auto same = [](FlatbedScanSettings&) {};
    // The limit is inclusive: 3600000 ms still skips, 3600001 calibrates. The wrapped cases count
    // on unsigned 32-bit arithmetic: 0xFFFFF000 + 60000 wraps to 55904, and 55904 - 0xFFFFF000 is
    // 60000 again, so the age is right although the later clock value is smaller. The registry
    // value has an effect only as a DWORD other than 0; the string "1" is ignored.
    const Case cases[] = {
        {"same area within the hour", same, 1000, 61000, nullptr, 0, false, 1, false},
        {"depth", [](FlatbedScanSettings& r) { r.spp = 1; }, 1000, 61000, nullptr, 0, false, 0, true},
        {"x resolution", [](FlatbedScanSettings& r) { r.xres = 150; }, 1000, 61000, nullptr, 0, false, 0, true},
        {"y resolution", [](FlatbedScanSettings& r) { r.yres = 150; }, 1000, 61000, nullptr, 0, false, 0, true},
        {"width", [](FlatbedScanSettings& r) { r.width = 2432; }, 1000, 61000, nullptr, 0, false, 0, true},
        {"length", [](FlatbedScanSettings& r) { r.length = 1204; }, 1000, 61000, nullptr, 0, false, 0, true},
        {"left", [](FlatbedScanSettings& r) { r.left = 4; }, 1000, 61000, nullptr, 0, false, 0, true},
        {"top", [](FlatbedScanSettings& r) { r.top = 4; }, 1000, 61000, nullptr, 0, false, 0, true},
        {"lamp removal only", [](FlatbedScanSettings& r) { r.back = 1; }, 1000, 61000, nullptr, 0, false, 1, false},
        {"exactly one hour", same, 1000, 1000 + 3600000, nullptr, 0, false, 1, false},
        {"one hour and one ms", same, 1000, 1000 + 3600001, nullptr, 0, false, 0, true},
        {"tick count wrapped, a minute", same, 0xFFFFF000u, 0xFFFFF000u + 60000, nullptr, 0, false, 1, false},
        {"tick count wrapped, over an hour", same, 0xFFFFF000u, 0xFFFFF000u + 3600001, nullptr, 0, false, 0, true},
        {"always, a DWORD 1", same, 1000, 61000, "dword:1", 0, false, 0, true},
        {"always, a DWORD 0", same, 1000, 61000, "dword:0", 0, false, 1, false},
        {"always, a REG_SZ 1", same, 1000, 61000, "sz:1", 0, false, 1, false},
        {"the unit asks (status 2)", same, 1000, 61000, nullptr, 2, false, 1, true},
        {"the first calibration failed", same, 1000, 61000, nullptr, 0, true, 0, true},
    };
    for (const Case& c : cases) {
        Connect();
        SetAlwaysDoCalibration(c.always);
        FlatbedScanSettings first = Request(3);
        // The second page starts as a copy, so the field that change touches is the only
        // difference between the two.
        FlatbedScanSettings second = first;
        c.change(second);

        m_clock.now = c.firstAt;
        // The unit asks for nothing on the first page, so the calibration expected there comes
        // from the object's own decision.
        robin().SetCalibrationStatus(0);
        if (c.firstCalibrationFails) {
            // A count of 1 fails the first DoCalibration only. The one on the second page
            // succeeds, which is why calibration() is expected to return 0 there in each case.
            robin().Fail("DoCalibration", 1);
            robin().SetStatus(0x20);  // not in the status map
        }
        ASSERT_EQ(0, device().set_scanparam(&first)) << c.name;
        // A new object has no calibration to fall back on, whatever the clock and the registry
        // say.
        EXPECT_EQ(0, device().scan_parameter().SkipCalibration) << c.name << ": the first page calibrates";
        ASSERT_EQ(0, device().tell_scanner()) << c.name;
        EXPECT_EQ(c.firstCalibrationFails ? isis::kCalibrationFailed : 0, device().calibration()) << c.name;
        // Ends the first page; the set_scanparam below then opens a new front side instead of
        // leaving the object to its back-side pass.
        device().scan_end();
        // TakeCalls also empties the list, so the count for the second page starts from zero.
        std::vector<std::string> calls = robin().TakeCalls();
        EXPECT_EQ(1, RobinDoubleControl::Count(calls, "DoCalibration 0 3 75")) << c.name;

        m_clock.now = c.secondAt;
        robin().SetCalibrationStatus(c.unitAsks);
        ASSERT_EQ(0, device().set_scanparam(&second)) << c.name;
        EXPECT_EQ(c.skip, device().scan_parameter().SkipCalibration) << c.name;
        ASSERT_EQ(0, device().tell_scanner()) << c.name;
        // The object's record and the one robin received are checked separately: tell_scanner has
        // to pass the decision on unchanged.
        EXPECT_EQ(c.skip, robin().ScanParameters().back().SkipCalibration) << c.name << ": sent as decided";
        EXPECT_EQ(0, device().calibration()) << c.name;
        calls = robin().TakeCalls();
        EXPECT_EQ(c.calibrates ? 1 : 0, RobinDoubleControl::Count(calls, "DoCalibration")) << c.name;
        // The registry value would outlast the device object and this test program, so each case
        // removes its own.
        SetAlwaysDoCalibration(nullptr);
    }
}

TEST_F(DeviceObject, ACalibrationWithinTheHourCountsFromTheLastSuccessfulOne) {
    Connect();
    m_clock.now = 1000;
    ASSERT_EQ(0, StartPage(Request()));
    // Fifty minutes on, a changed area calibrates again; the hour runs anew from here.
    m_clock.now = 1000 + 3000000;
    FlatbedScanSettings other = Request();
    other.top = 8;
    ASSERT_EQ(0, StartPage(other));
    // The clock stands at 6601000, exactly one hour after the second calibration at 3001000 but
    // 6600000 ms after the first. A skip is possible only if the hour is counted from the second.
    m_clock.now = 1000 + 3000000 + 3600000;
    // The same request as the last calibrated page, so the area gives no reason to calibrate and
    // the time alone decides.
    ASSERT_EQ(0, device().set_scanparam(&other));
    EXPECT_EQ(1, device().scan_parameter().SkipCalibration);
}

// ---------------------------------------------------------------------------
// Reading a side

TEST_F(DeviceObject, ReadSizes) {
    // linesLeft is what the page still holds after one read call: an image of 100 lines takes 100
    // of the 250 and leaves 150. A ReadLine of 0 acts like 1, so a 3-line image needs three calls
    // and leaves 247.
    struct Case {
        const char* name;
        int32_t xres;
        int32_t imageLines;
        const char* readLine;     // PFS.ini "ReadLine"
        bool readFailsWithStatus0;
        std::vector<int32_t> lines;  // per ReadScan call
        int32_t linesLeft;
    } cases[] = {
        {"250 lines by 100", 300, 250, nullptr, false, {100, 100, 50}, 0},
        {"ReadLine 64", 300, 250, "64", false, {64, 64, 64, 58}, 0},
        {"601 dpi: one line a call", 601, 250, nullptr, false, std::vector<int32_t>(250, 1), 0},
        {"the image is shorter than the lines left", 300, 100, nullptr, false, {100}, 150},
        {"FALSE with status 0 counts as read", 300, 250, nullptr, true, {100, 100, 50}, 0},
        {"ReadLine 0 reads line by line", 300, 3, "0", false, {1, 1, 1}, 247},
    };
    constexpr int32_t kWidth = 16;  // 8-bit gray: 16 bytes a line
    for (const Case& c : cases) {
        SetPfs("ReadLine", c.readLine);
        Connect();
        FlatbedScanSettings request = Request(1);
        request.xres = c.xres;
        request.length = 1000;  // 250 lines at 300 dpi
        ASSERT_EQ(0, device().set_scanparam(&request));
        ASSERT_EQ(0, device().tell_scanner());
        // yres stays at 300 in each case, so the count is 250 even where xres is 601; only the
        // size of the reads differs there.
        ASSERT_EQ(250, device().remaining_lines());
        if (c.readFailsWithStatus0) {
            robin().Fail("ReadScan");
            robin().SetStatus(0);
        }
        // Leaves out what set_scanparam and tell_scanner sent, so the list begins with the read.
        robin().TakeCalls();
        orv::CImg* image = NewImage(kWidth, c.imageLines, 8);
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(0, device().read(image)) << c.name;
        image->Release();
        std::vector<std::string> expected;
        // Sizes are noted in bytes: the last read of the ReadLine 64 case, 58 lines of 16 bytes,
        // is "ReadScan 928".
        for (int32_t n : c.lines) expected.push_back("ReadScan " + std::to_string(n * kWidth));
        std::vector<std::string> reads;
        for (const std::string& call : robin().TakeCalls())
            if (call.rfind("ReadScan", 0) == 0) reads.push_back(call);
        EXPECT_EQ(expected, reads) << c.name;
        EXPECT_EQ(c.linesLeft, device().remaining_lines()) << c.name;
        // Switched off here because Connect replaces the device object but not the double, which
        // keeps its script.
        robin().Fail("ReadScan", 0);
    }
}

TEST_F(DeviceObject, BackwardReadTurnsTheSideBy180Degrees) {
    // With odd widths the middle pixel stays in its column, and the lines of 9 and 5 bytes are not
    // multiples of four, so padding added to a line would show as well.
    struct Case {
        const char* name;
        int32_t bpp, width;
    } cases[] = {
        {"24 bits: the pixels turn, their bytes keep their order", 24, 3},
        {"8 bits: the bytes turn", 8, 5},
    };
    constexpr int32_t kLines = 5;  // read as 2, 2 and 1 lines
    for (const Case& c : cases) {
        SetPfs("ReadLine", "2");
        Connect();
        const int32_t bytesPerPixel = c.bpp / 8;
        const int32_t sync = c.width * bytesPerPixel;
        std::vector<uint8_t> page(static_cast<size_t>(sync) * kLines);
        // line x 16 + i is different for each byte, since sync is at most 9, and stays below 256;
        // the value tells which line and byte it came from.
        for (int32_t line = 0; line < kLines; ++line)
            for (int32_t i = 0; i < sync; ++i) page[line * sync + i] = static_cast<uint8_t>(line * 16 + i);
        robin().SetPage(page);

        FlatbedScanSettings request = Request(c.bpp == 24 ? 3 : 1);
        request.length = 20;  // 5 lines at 300 dpi
        ASSERT_EQ(0, device().set_scanparam(&request));
        ASSERT_EQ(0, device().tell_scanner());
        orv::CImg* image = NewImage(c.width, kLines, c.bpp);
        ASSERT_NE(nullptr, image);
        ASSERT_EQ(0, device().backward_read(image)) << c.name;

        // Line k of the side is image line 4 - k; pixel p is pixel width - 1 - p.
        std::vector<uint8_t> expected(page.size());
        // For 8 bits and width 5, byte 0 of the page goes to 4 x 5 + 4 = 24, the last byte of the
        // image, and byte 24 goes to 0. The expectation is worked out over the whole page, so it
        // does not depend on how the reads divide it.
        for (int32_t k = 0; k < kLines; ++k)
            for (int32_t p = 0; p < c.width; ++p)
                for (int32_t b = 0; b < bytesPerPixel; ++b)
                    expected[(kLines - 1 - k) * sync + (c.width - 1 - p) * bytesPerPixel + b] =
                        page[k * sync + p * bytesPerPixel + b];
        // The length comes from expected, so only the 5 packed lines of the image are compared.
        EXPECT_EQ(ToHex(expected), ToHex(image->get_data(), expected.size())) << c.name;
        EXPECT_EQ(0, device().remaining_lines()) << c.name;
        image->Release();
    }
}

TEST_F(DeviceObject, TheBackSidePassAfterTheFrontSide) {
    // backScanMode matters only for a gray front: without it the back side is scanned in colour,
    // with "1" it stays gray. A colour front gives a colour back even with "1".
    struct Case {
        const char* name;
        int32_t spp;
        const char* backScanMode;
        uint8_t mode, bpp;
    } cases[] = {
        {"gray front, colour back", 1, nullptr, 4, 24},
        {"BackScanMode keeps the gray", 1, "1", 2, 8},
        {"colour front, colour back", 3, "1", 4, 24},
    };
    for (const Case& c : cases) {
        SetPfs("BackScanMode", c.backScanMode);
        Connect();
        FlatbedScanSettings request = Request(c.spp);
        request.back = 1;
        // The front side is run through completely, because scan_end is what turns the next
        // tell_scanner into the back-side pass.
        ASSERT_EQ(0, StartPage(request)) << c.name;
        ASSERT_EQ(0, device().scan_start()) << c.name;
        ASSERT_EQ(0, device().scan_end()) << c.name;
        const int32_t readLine = device().read_line();
        // The front's own SetSecondGamma call would otherwise be counted below.
        robin().TakeCalls();
        ASSERT_EQ(0, device().tell_scanner()) << c.name;
        const std::vector<std::string> calls = robin().TakeCalls();
        EXPECT_EQ(0, RobinDoubleControl::Count(calls, "SetSecondGamma")) << c.name << ": the back side keeps the gamma";
        // Taken as a copy, so it stays valid even if ScanParameters returns a temporary list.
        const orv::ScanParameter back = robin().ScanParameters().back();
        EXPECT_EQ(150, back.XRes) << c.name;
        EXPECT_EQ(150, back.YRes) << c.name;
        EXPECT_EQ(1, back.BackScanDirection) << c.name;
        EXPECT_EQ(1, back.BackScan) << c.name;
        EXPECT_EQ(c.mode, back.ScanMode) << c.name;
        EXPECT_EQ(c.bpp, back.BitsPerPixel) << c.name;
        EXPECT_EQ(150, device().remaining_lines()) << c.name << ": 1200 x 150 / 1200";
        // The back-side record is a separate one: the object still reports the 300 dpi of the
        // front after sending 150.
        EXPECT_EQ(300, device().scan_parameter().XRes) << c.name << ": the front record stays";
        EXPECT_EQ(readLine, device().read_line()) << c.name;
        SetPfs("BackScanMode", nullptr);
    }
}

TEST_F(DeviceObject, GammaGoesToChannelsOneToThreeForColourElseToChannelZero) {
    // trunc(pow(i / 65535, 1.1) x 65535) for i = 255, 32768, 65535
    const std::string table = " 65536 146 30573 65535";
    struct Case {
        int32_t spp;
        std::vector<std::string> sent;
    } cases[] = {
        {3, {"SetSecondGamma 1" + table, "SetSecondGamma 2" + table, "SetSecondGamma 3" + table}},
        {1, {"SetSecondGamma 0" + table}},
    };
    for (const Case& c : cases) {
        Connect();
        FlatbedScanSettings request = Request(c.spp);
        ASSERT_EQ(0, device().set_scanparam(&request));
        ASSERT_EQ(0, device().tell_scanner());
        // Other calls of tell_scanner, such as the one for the parameters, are left out; the order
        // among the gamma calls is kept and compared.
        std::vector<std::string> gamma;
        for (const std::string& call : robin().TakeCalls())
            if (call.rfind("SetSecondGamma", 0) == 0) gamma.push_back(call);
        EXPECT_EQ(c.sent, gamma) << c.spp;
    }
}

// ---------------------------------------------------------------------------
// Statuses and their codes

TEST_F(DeviceObject, TheStatusMapForEveryOperation) {
    // Shared by all the read entries below, which hold it by reference, so it may be released only
    // after the last run.
    orv::CImg* image = NewImage(16, 300, 8);
    ASSERT_NE(nullptr, image);
    const FlatbedScanSettings gray = Request(1);
    // The result is not checked here. What counts is the code of the operation that follows, and
    // that is compared for each run.
    auto prepared = [&](CFlatbedScanner& d) { d.set_scanparam(&gray); };
    struct Operation {
        const char* name;
        const char* failing;
        int defaultCode;
        std::function<int(CFlatbedScanner&)> run;
    };
    // An entry names the robin call to fail, which need not be the operation's first: the gamma
    // entry passes SetScanParameter before it fails. The unit start runs Init again on an object
    // that is already connected, and its default is the plain number 251.
    const std::vector<Operation> operations = {
        {"tell_scanner, parameters", "SetScanParameter", isis::kDeviceParameterError,
         [&](CFlatbedScanner& d) { prepared(d); return d.tell_scanner(); }},
        {"tell_scanner, gamma", "SetSecondGamma", isis::kDeviceParameterError,
         [&](CFlatbedScanner& d) { prepared(d); return d.tell_scanner(); }},
        {"calibration, status", "GetCalibrationStatus", isis::kDeviceParameterError,
         [&](CFlatbedScanner& d) { prepared(d); return d.calibration(); }},
        {"calibration", "DoCalibration", isis::kCalibrationFailed,
         [&](CFlatbedScanner& d) { prepared(d); return d.calibration(); }},
        {"scan_start", "StartScanEx", isis::kDeviceParameterError, [&](CFlatbedScanner& d) { return d.scan_start(); }},
        {"read", "ReadScan", isis::kDeviceParameterError,
         [&](CFlatbedScanner& d) { prepared(d); return d.read(image); }},
        {"backward_read", "ReadScan", isis::kDeviceParameterError,
         [&](CFlatbedScanner& d) { prepared(d); return d.backward_read(image); }},
        {"button read", "ReadPushButton", isis::kLibraryLoadFailed,
         [&](CFlatbedScanner& d) {
             BUTTONINFO info{};
             return d.get_button_info(&info);
         }},
        {"unit start", "InitializeScanner", 251, [&](CFlatbedScanner& d) { return d.Init(kDeviceName, FALSE); }},
    };
    // The first four statuses override each operation's default, the last one leaves it. So a
    // button read with status 1 gives kNoDevice, and with 251 gives kLibraryLoadFailed.
    struct Status {
        int status;
        int code;  // 0: the operation's default
    } statuses[] = {{179, isis::kLockSwitchOn}, {1, isis::kNoDevice}, {7, isis::kCalibrationFailed},
                    {155, isis::kDeviceNotAnswering}, {251, 0}};
    for (const Operation& op : operations) {
        for (const Status& s : statuses) {
            // Connect needs a double that does not fail, so the failure is set up only after it.
            Connect();
            robin().Fail(op.failing);
            robin().SetStatus(s.status);
            EXPECT_EQ(s.code ? s.code : op.defaultCode, op.run(device())) << op.name << ", status " << s.status;
            // Without this the unit start entry would make the Init inside the next Connect fail.
            robin().Fail(op.failing, 0);
            robin().SetStatus(0);
        }
    }
    image->Release();
}

TEST_F(DeviceObject, TheBackSideParametersReportTheirOwnError) {
    Connect();
    FlatbedScanSettings request = Request();
    ASSERT_EQ(0, StartPage(request));
    // The front side ends without an error, so the failure set up next can only hit the second
    // record.
    device().scan_end();
    robin().Fail("SetScanParameter");
    robin().SetStatus(179);
    orvtest::ProcessLog log;
    const size_t mark = log.Size();
    EXPECT_EQ(isis::kLockSwitchOn, device().tell_scanner());
    // The return value is the same for either side; only the log text shows that the second
    // SetScanParameter was the one that failed.
    EXPECT_NE(std::string::npos, log.TextSince(mark).find("m_lldctrl->SetScanParameter(2) error 179"));
}

// ---------------------------------------------------------------------------
// Connecting

TEST_F(DeviceObject, ANameConnectsAndIgnoresTheSimulationFlag) {
    // Built by hand, because Connect would drop the very calls this test compares and passes FALSE
    // for the flag.
    m_device = std::make_unique<CFlatbedScanner>(m_clock);
    ASSERT_EQ(0, device().Init(kDeviceName, TRUE));
    EXPECT_FALSE(device().is_simulation());
    // The order is part of the check: the unit is found, then the driver started, then the
    // scanner.
    EXPECT_EQ((std::vector<std::string>{"FindScannerEx \\\\.\\USBSCAN0", "InitializeDriver", "InitializeScanner"}),
              robin().TakeCalls());
    EXPECT_TRUE(m_clock.sleeps.empty());
}

TEST_F(DeviceObject, FindingTheUnit) {
    // Init tries a given name twice, 3000 ms apart. Only then, and only with EnableFindScannerLoop
    // set, does it count upwards from usbscan0 until a name is accepted. An empty name skips the
    // two tries and with them the wait.
    struct Case {
        const char* name;
        const char* device;       // given to Init
        const char* foundAs;      // the only name FindScannerEx accepts (null: any)
        int findFailures;         // the first calls that fail
        const char* loop;         // "EnableFindScannerLoop"
        int result;
        std::vector<uint32_t> sleeps;
        std::vector<std::string> finds;
    } cases[] = {
        {"found at once", kDeviceName, nullptr, 0, nullptr, 0, {}, {"FindScannerEx \\\\.\\USBSCAN0"}},
        {"found the second time, 3000 ms later", kDeviceName, nullptr, 1, nullptr, 0, {3000},
         {"FindScannerEx \\\\.\\USBSCAN0", "FindScannerEx \\\\.\\USBSCAN0"}},
        {"not found, no search", kDeviceName, "none", 0, nullptr, isis::kNoDevice, {3000},
         {"FindScannerEx \\\\.\\USBSCAN0", "FindScannerEx \\\\.\\USBSCAN0"}},
        {"not found by name, found by the search", kDeviceName, "\\\\.\\usbscan2", 0, "1", 0, {3000},
         {"FindScannerEx \\\\.\\USBSCAN0", "FindScannerEx \\\\.\\USBSCAN0", "FindScannerEx \\\\.\\usbscan0",
          "FindScannerEx \\\\.\\usbscan1", "FindScannerEx \\\\.\\usbscan2"}},
        {"no name: the search alone", "", "\\\\.\\usbscan1", 0, "1", 0, {},
         {"FindScannerEx \\\\.\\usbscan0", "FindScannerEx \\\\.\\usbscan1"}},
    };
    for (const Case& c : cases) {
        SetPfs("EnableFindScannerLoop", c.loop);
        // The clock belongs to the fixture and collects the waits of each case, so they are
        // cleared for each comparison.
        m_clock.sleeps.clear();
        robin().SetFoundName(c.foundAs);
        // Set only when there is something to fail; the count of 1 lets the second try succeed.
        if (c.findFailures) robin().Fail("FindScannerEx", c.findFailures);
        // The object of the previous case is shut down before TakeCalls, so whatever its Uninit
        // calls is dropped along with the rest.
        End();
        robin().TakeCalls();
        m_device = std::make_unique<CFlatbedScanner>(m_clock);
        EXPECT_EQ(c.result, device().Init(c.device, FALSE)) << c.name;
        const std::vector<std::string> calls = robin().TakeCalls();
        std::vector<std::string> finds;
        for (const std::string& call : calls)
            if (call.rfind("FindScannerEx", 0) == 0) finds.push_back(call);
        EXPECT_EQ(c.finds, finds) << c.name;
        EXPECT_EQ(c.sleeps, m_clock.sleeps) << c.name;
        // The driver is started once when the unit was found, whatever the number of tries, and
        // not at all otherwise.
        EXPECT_EQ(c.result == 0 ? 1 : 0, RobinDoubleControl::Count(calls, "InitializeDriver")) << c.name;
        robin().SetFoundName(nullptr);
        SetPfs("EnableFindScannerLoop", nullptr);
    }
}

TEST_F(DeviceObject, TheSearchTriesEveryNameUpTo127) {
    SetPfs("EnableFindScannerLoop", "1");
    // No name the search builds equals "none", so it runs to its end instead of stopping early.
    robin().SetFoundName("none");
    m_device = std::make_unique<CFlatbedScanner>(m_clock);
    EXPECT_EQ(isis::kNoDevice, device().Init("", FALSE));
    const std::vector<std::string> calls = robin().TakeCalls();
    // The count goes by the shared beginning of the name: usbscan0 to usbscan127 are 128 calls.
    // The next check makes sure that 127 is among them.
    EXPECT_EQ(128, RobinDoubleControl::Count(calls, "FindScannerEx \\\\.\\usbscan"));
    EXPECT_EQ(1, RobinDoubleControl::Count(calls, "FindScannerEx \\\\.\\usbscan127"));
}

TEST_F(DeviceObject, AFailedDriverStartGives251) {
    robin().Fail("InitializeDriver");
    // 179 has a code of its own when other calls fail. Here it must not come through: a failed
    // driver start gives 251 whatever the status.
    robin().SetStatus(179);
    m_device = std::make_unique<CFlatbedScanner>(m_clock);
    EXPECT_EQ(251, device().Init(kDeviceName, FALSE));
    EXPECT_EQ(0, RobinDoubleControl::Count(robin().TakeCalls(), "InitializeScanner"));
}

// Without the double loaded beforehand: whether the device object loads robin.
class DeviceObjectAlone : public ::testing::Test {
protected:
    void SetUp() override { ClearPfs(); }
    // The device object is a member and is destroyed only after TearDown, so its Uninit is called
    // here first.
    void TearDown() override {
        if (m_device.lldctrl()) m_device.lldctrl()->Uninit();
        ClearPfs();
    }
    // GetModuleHandleA only looks the module up. It neither loads the library nor adds a
    // reference, so asking does not change the answer. The full path rules out a module of the
    // same name from another folder.
    static bool RobinLoaded() { return GetModuleHandleA((ProgramFolder() + "robin.dll").c_str()) != nullptr; }

    FakeClock m_clock;
    // Declared after m_clock, which its initializer uses.
    CFlatbedScanner m_device{m_clock};
};

TEST_F(DeviceObjectAlone, NoNameAndNoSimulationCannotFindTheUnitWithoutLoadingRobin) {
    orvtest::ProcessLog log;
    const size_t mark = log.Size();
    EXPECT_EQ(isis::kNoDevice, m_device.Init("", FALSE));
    // A null name is taken like an empty one and gives the same code.
    EXPECT_EQ(isis::kNoDevice, m_device.Init(nullptr, FALSE));
    EXPECT_FALSE(RobinLoaded());
    EXPECT_NE(std::string::npos, log.TextSince(mark).find("PIX_ERR_CANTFIND"));
}

TEST_F(DeviceObjectAlone, ASimulatingObjectAnswersNeutralValuesWithoutRobin) {
    // The same empty name that gives kNoDevice without the flag succeeds with it.
    ASSERT_EQ(0, m_device.Init("", TRUE));
    EXPECT_TRUE(m_device.is_simulation());
    const FlatbedScanSettings request = Request();
    orv::CImg* image = NewImage(16, 4, 8);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(0, m_device.set_scanparam(&request));
    EXPECT_EQ(0, m_device.tell_scanner());
    EXPECT_EQ(0, m_device.calibration());
    EXPECT_EQ(0, m_device.scan_start());
    // The two reads differ here: read reports that there is no image data, backward_read returns
    // 0.
    EXPECT_EQ(isis::kNoImageData, m_device.read(image));
    EXPECT_EQ(0, m_device.backward_read(image));
    EXPECT_EQ(0, m_device.scan_end());
    image->Release();
    // Filled with 7 so that a write to button2 would show.
    BUTTONINFO info{7, 7};
    EXPECT_EQ(0, m_device.get_button_info(&info));
    EXPECT_EQ(7, info.button2) << "left untouched";
    char text[24];
    // The buffer holds no terminator, so a call that handed it back untouched could not pass for
    // an empty text.
    std::memset(text, 'x', sizeof(text));
    EXPECT_STREQ("", m_device.get_firmware_version(text));
    EXPECT_STREQ("", m_device.get_firmware_version_v1(text));
    EXPECT_STREQ("", m_device.get_serial_number(text));
    EXPECT_EQ(0u, m_device.get_total_counter());
    EXPECT_EQ(0u, m_device.get_power_off_time());
    EXPECT_EQ(1, m_device.is_power_off_available());
    // Asked last, after all the calls above, so it covers each of them.
    EXPECT_FALSE(RobinLoaded());
}

// ---------------------------------------------------------------------------
// Buttons, the scan's end and the facts

// A thread that stays alive between its button reads, as a panel wait does.
class ButtonReader {
public:
    // The thread starts in the constructor's body, when m_stop and m_answer already have their
    // values and both events exist. The events reset themselves: one SetEvent lets exactly one
    // wait through.
    explicit ButtonReader(CFlatbedScanner& device) : m_device(device) {
        m_request = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        m_done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        m_thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    ~ButtonReader() {
        // Set before the event, so the woken thread sees it and returns without another read. The
        // handles are closed only after the wait for the thread, which still uses m_request until
        // then.
        m_stop = true;
        SetEvent(m_request);
        WaitForSingleObject(m_thread, 10000);
        CloseHandle(m_thread);
        CloseHandle(m_request);
        CloseHandle(m_done);
    }
    // One read on the reader's thread: 10 x button 2 + button 3, or the error.
    int Read() {
        SetEvent(m_request);
        // Bounded, so a read that hangs fails the test with -1 instead of blocking it for good.
        if (WaitForSingleObject(m_done, 10000) != WAIT_OBJECT_0) return -1;
        // Read only after m_done, which the thread signals once the answer is stored.
        return m_answer;
    }

private:
    // Static, because CreateThread takes a plain function; the object comes in through the
    // parameter and has to outlive the thread, which the destructor sees to.
    static DWORD WINAPI Run(void* self) {
        auto* reader = static_cast<ButtonReader*>(self);
        for (;;) {
            WaitForSingleObject(reader->m_request, INFINITE);
            if (reader->m_stop) return 0;
            // Starting from 9 shows whether both fields are written: a read that left them alone
            // would answer 99.
            BUTTONINFO info{9, 9};
            const int result = reader->m_device.get_button_info(&info);
            reader->m_answer = result != 0 ? result : info.button2 * 10 + info.button3;
            SetEvent(reader->m_done);
        }
    }

    // Not owned: the device object must still exist when the reader is destroyed.
    CFlatbedScanner& m_device;
    HANDLE m_request, m_done, m_thread;
    volatile bool m_stop = false;
    int m_answer = 0;
};

TEST_F(DeviceObject, APressIsSeenByReadsFromTwoThreadsInTurn) {
    Connect();
    // A local object, so its thread has ended before TearDown destroys the device object it reads
    // from.
    ButtonReader reader(device());
    // Uses the same encoding as Read: 10 is button 2 alone, 1 is button 3 alone, 0 is neither.
    auto readHere = [&] {
        BUTTONINFO info{9, 9};
        const int result = device().get_button_info(&info);
        return result != 0 ? result : info.button2 * 10 + info.button3;
    };
    robin().PressButton(2);
    EXPECT_EQ(10, reader.Read()) << "button 2 on the reader's thread";
    // Pressed while the other thread is idle but alive, so a read tied to the first thread that
    // asked would miss it.
    robin().PressButton(3);
    EXPECT_EQ(1, readHere()) << "button 3 on this thread, while the reader's thread lives on";
    robin().PressButton(2);
    EXPECT_EQ(10, reader.Read()) << "and the reader's thread again";
    EXPECT_EQ(0, readHere()) << "both cleared when nothing was pressed";
    // One call to the library for each of the four reads, on whichever thread.
    EXPECT_EQ(4, RobinDoubleControl::Count(robin().TakeCalls(), "ReadPushButton"));
}

TEST_F(DeviceObject, TheScanEndStopsOnlyAStartedScanAndAlwaysAFailedStart) {
    // stops counts StopScanEx over two scan_end calls, so 1 means that the second call adds
    // nothing.
    struct Case {
        const char* name;
        bool start, startFails;
        int stops;
    } cases[] = {
        {"no start", false, false, 0},
        {"started", true, false, 1},
        {"the start failed", true, true, 1},
    };
    for (const Case& c : cases) {
        Connect();
        if (c.startFails) {
            robin().Fail("StartScanEx");
            // 42 is not one of the mapped statuses, so scan_start gives its default,
            // kDeviceParameterError.
            robin().SetStatus(42);
        }
        if (c.start) {
            EXPECT_EQ(c.startFails ? isis::kDeviceParameterError : 0, device().scan_start()) << c.name;
        }
        EXPECT_EQ(0, device().scan_end()) << c.name;
        EXPECT_EQ(0, device().scan_end()) << c.name;
        // A failed start still gets its one stop; without a start there is none, though both
        // scan_end calls return 0.
        EXPECT_EQ(c.stops, RobinDoubleControl::Count(robin().TakeCalls(), "StopScanEx")) << c.name;
        robin().Fail("StartScanEx", 0);
    }
}

TEST_F(DeviceObject, FactsFromTheAbilityRecord) {
    orv::ScannerAbility ability;
    std::memset(&ability, 0, sizeof(ability));
    std::memcpy(ability.Revision, "1.05ABCDEF", 8);  // no terminator inside Revision
    // The whole field is filled, leaving no terminator there either; the text must be ended by the
    // device object.
    std::memset(ability.SerialNumber, 'S', sizeof(ability.SerialNumber));
    ability.TotalCounter = 123456;
    ability.PowerOffTime = 30;
    // Set before Connect, so the record is the same whether it is read while connecting or later.
    robin().SetAbility(ability);
    robin().SetExtendedFlags(0x01);
    Connect();
    // The sizes set the limits of the answers: 8 bytes hold "1.05ABC" and the terminator, dropping
    // the D, and 24 bytes hold 23 characters of the serial number.
    char firmware[8], serial[24];
    EXPECT_STREQ("1.05ABC", device().get_firmware_version(firmware));
    EXPECT_STREQ(std::string(23, 'S').c_str(), device().get_serial_number(serial));
    EXPECT_EQ(123456u, device().get_total_counter());
    EXPECT_EQ(30u, device().get_power_off_time());
    EXPECT_EQ(1, device().is_power_off_available());
    // Changed on a connected object, so the second answer shows that the flags are read again for
    // each question.
    robin().SetExtendedFlags(0x00);
    EXPECT_EQ(0, device().is_power_off_available());
    robin().Fail("GetScannerAbilityEx");
    // The counter was 123456 a moment ago; 0 shows that the record is fetched anew and no earlier
    // value is kept.
    EXPECT_EQ(0u, device().get_total_counter()) << "a failed read answers the zeroed record";
    // The buffer still held the earlier version text, so the empty answer does not come from old
    // contents.
    EXPECT_STREQ("", device().get_firmware_version(firmware));
}

}  // namespace
