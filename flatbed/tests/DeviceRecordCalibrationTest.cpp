// The device object over a scriptable robin.dll beside the test program (the
// test program holds Glassbed's code, so robin is found in its folder): the
// record sent to the older interface and whether the unit calibrates.
#include "DeviceObjectFixture.h"

using glassbed::BUTTONINFO;
using glassbed::CFlatbedScanner;
using glassbed::FlatbedScanSettings;
using kestreltest::ToHex;
using namespace glassbedtest;
namespace isis = orv::isis;

namespace {

// ---------------------------------------------------------------------------
// The record sent to the older interface

TEST_F(DeviceObject, TheScanParameterBytesForColourGrayAndOneBit) {
    struct Case {
        const char* name;
        int32_t spp, bps, back;
        int32_t width;
        const char* expected;  // 36 bytes
    } cases[] = {
        // XRes  YRes  Left  Top   Width Length 12-15       Mode 17 Bpp 19 20-21 22 23 24 25 26 Back 28-30 Skip 32 33 34 35
        {"colour", 3, 8, 0, 2400,
         "2C 01 2C 01 78 00 F0 00 60 09 B0 04 00 00 00 00 04 00 18 01 00 00 01 FF 00 02 00 00 00 00 00 00 00 01 00 00"},
        // Lamp removal: the front record already carries the back flag (Back 1); the
        // direction, and so the later back-side pass, stays 0 until that pass.
        {"gray with lamp removal", 1, 8, 1, 2400,
         "2C 01 2C 01 78 00 F0 00 60 09 B0 04 00 00 00 00 02 00 08 01 00 00 01 FF 00 02 00 01 00 00 00 00 00 01 00 00"},
        // One bit per sample is still scanned as 8-bit gray; the width keeps its low 16 bits.
        {"one bit, wide", 1, 1, 0, 0x12960,
         "2C 01 2C 01 78 00 F0 00 60 29 B0 04 00 00 00 00 02 00 08 01 00 00 01 FF 00 02 00 00 00 00 00 00 00 01 00 00"},
        {"two samples", 2, 8, 0, 2400,
         "2C 01 2C 01 78 00 F0 00 60 09 B0 04 00 00 00 00 02 00 08 01 00 00 01 FF 00 02 00 00 00 00 00 00 00 01 00 00"},
    };
    for (const Case& c : cases) {
        Connect();
        FlatbedScanSettings request = Request(c.spp);
        request.bps = c.bps;
        request.back = c.back;
        request.width = c.width;
        request.left = 120;
        request.top = 240;
        ASSERT_EQ(0, device().set_scanparam(&request)) << c.name;
        ASSERT_EQ(0, device().tell_scanner()) << c.name;
        const auto sent = robin().ScanParameters();
        ASSERT_FALSE(sent.empty()) << c.name;
        EXPECT_EQ(c.expected, ScanParameterHex(sent.back())) << c.name;  // the first page: SkipCalibration 0
        EXPECT_EQ(300, device().remaining_lines()) << c.name;        // 1200 x 300 / 1200
    }
}

TEST_F(DeviceObject, ARequestWithoutUnitOrWithoutRecordIsRefused) {
    Connect();
    FlatbedScanSettings request = Request();
    request.unit = 0;
    EXPECT_EQ(isis::kBadArgument, device().set_scanparam(&request));
    EXPECT_EQ(isis::kBadArgument, device().set_scanparam(nullptr));
}

// ---------------------------------------------------------------------------
// Whether the unit calibrates

TEST_F(DeviceObject, CalibrationDecision) {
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
    auto same = [](FlatbedScanSettings&) {};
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
        FlatbedScanSettings second = first;
        c.change(second);

        m_clock.now = c.firstAt;
        robin().SetCalibrationStatus(0);
        if (c.firstCalibrationFails) {
            robin().Fail("DoCalibration", 1);
            robin().SetStatus(0x20);  // not in the status map
        }
        ASSERT_EQ(0, device().set_scanparam(&first)) << c.name;
        EXPECT_EQ(0, device().scan_parameter().SkipCalibration) << c.name << ": the first page calibrates";
        ASSERT_EQ(0, device().tell_scanner()) << c.name;
        EXPECT_EQ(c.firstCalibrationFails ? isis::kCalibrationFailed : 0, device().calibration()) << c.name;
        device().scan_end();
        std::vector<std::string> calls = robin().TakeCalls();
        EXPECT_EQ(1, RobinDoubleControl::Count(calls, "DoCalibration 0 3 75")) << c.name;

        m_clock.now = c.secondAt;
        robin().SetCalibrationStatus(c.unitAsks);
        ASSERT_EQ(0, device().set_scanparam(&second)) << c.name;
        EXPECT_EQ(c.skip, device().scan_parameter().SkipCalibration) << c.name;
        ASSERT_EQ(0, device().tell_scanner()) << c.name;
        EXPECT_EQ(c.skip, robin().ScanParameters().back().SkipCalibration) << c.name << ": sent as decided";
        EXPECT_EQ(0, device().calibration()) << c.name;
        calls = robin().TakeCalls();
        EXPECT_EQ(c.calibrates ? 1 : 0, RobinDoubleControl::Count(calls, "DoCalibration")) << c.name;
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
    m_clock.now = 1000 + 3000000 + 3600000;
    ASSERT_EQ(0, device().set_scanparam(&other));
    EXPECT_EQ(1, device().scan_parameter().SkipCalibration);
}

}  // namespace
