// The device object's rules that need no Windows header: the texts it answers
// and what does not count as a change of the scan.
#include <gtest/gtest.h>

#include <cstring>

#include "DeviceTexts.h"
#include "ScanParameterRules.h"

using namespace glassbed;

namespace {

// An ability record whose bytes from Revision on (offset 32) are `text`.
orv::ScannerAbility AbilityWithText(const char* text, size_t length) {
    orv::ScannerAbility a;
    std::memset(&a, 0, sizeof(a));
    std::memcpy(reinterpret_cast<char*>(&a) + 32, text, length);
    return a;
}

TEST(DeviceTexts, TheFirstFormStartsAtTheSeventhCharacterAndEndsAtUsb) {
    struct Case {
        const char* name;
        const char* bytes;  // from Revision on
        size_t length;
        const char* firmware;
        const char* firstForm;
    } cases[] = {
        // The unit's record: "1.05" in Revision, "USB" among the interface texts at 40.
        {"this unit", "1.05\0\0\0\0USB", 11, "1.05", ""},
        {"a version after six characters", "PLT470V1.05USB2", 15, "PLT470V", "V1.05"},
        {"no USB: seven characters at most", "PLT470V1.05.1234", 16, "PLT470V", "V1.05.1"},
        {"USB before the seventh character", "PLTUSB-V1.05", 12, "PLTUSB-", ""},
        {"seven characters exactly", "ABCDEFGHIJKLM", 13, "ABCDEFG", "GHIJKLM"},
    };
    for (const Case& c : cases) {
        const orv::ScannerAbility a = AbilityWithText(c.bytes, c.length);
        char firmware[kFirmwareTextBytes], firstForm[kFirmwareTextBytes];
        FirmwareText(a, firmware);
        FirmwareTextFirstForm(a, firstForm);
        EXPECT_STREQ(c.firmware, firmware) << c.name;
        EXPECT_STREQ(c.firstForm, firstForm) << c.name;
    }
}

TEST(DeviceTexts, TheSerialNumberEndsAtItsLastByteAtTheLatest) {
    orv::ScannerAbility a;
    std::memset(&a, 0, sizeof(a));
    std::memset(a.SerialNumber, 'N', sizeof(a.SerialNumber));
    a.PowerOffTime = 0x4141;  // bytes after the serial number do not belong to it
    char serial[kSerialTextBytes];
    SerialNumberText(a, serial);
    EXPECT_STREQ("NNNNNNNNNNNNNNNNNNNNNNN", serial);
    std::memcpy(a.SerialNumber, "A1B2\0ZZ", 7);
    SerialNumberText(a, serial);
    EXPECT_STREQ("A1B2", serial);
}

TEST(CalibrationRules, ModeBackScanAndTheSkipFlagAreNoChange) {
    FlatbedScanSettings request{2400, 1200, 0, 0, 300, 300, 3, 8, 0, 1200};
    const orv::ScanParameter base = MakeScanParameter(request);
    struct Case {
        const char* name;
        void (*change)(orv::ScanParameter&);
        bool changed;
    } cases[] = {
        {"scan mode", [](orv::ScanParameter& p) { p.ScanMode = 2; }, false},
        {"back scan", [](orv::ScanParameter& p) { p.BackScan = 1; }, false},
        {"skip flag", [](orv::ScanParameter& p) { p.SkipCalibration = 1; }, false},
        {"a reserved byte", [](orv::ScanParameter& p) { p.Reserved19[0] = 9; }, false},
        {"back-side direction", [](orv::ScanParameter& p) { p.BackScanDirection = 1; }, true},
        {"depth", [](orv::ScanParameter& p) { p.BitsPerPixel = 8; }, true},
    };
    for (const Case& c : cases) {
        orv::ScanParameter other = base;
        c.change(other);
        EXPECT_EQ(c.changed, AreaOrDepthChanged(base, other)) << c.name;
    }
}

TEST(CalibrationRules, TheHourIsCountedModulo2To32) {
    struct Case {
        uint32_t now, last;
        bool passed;
    } cases[] = {
        {3600000, 0, false},
        {3600001, 0, true},
        {0x00000FFF, 0xFFFFF000, false},  // 8191 ms across the wrap
        {0x0036F000, 0xFFFFF000, true},   // 3,604,480 ms across the wrap
        {0, 1000, true},                  // a clock behind the last calibration: almost 2^32 ms
    };
    for (const Case& c : cases) EXPECT_EQ(c.passed, CalibrationIntervalPassed(c.now, c.last)) << c.now;
}

}  // namespace
