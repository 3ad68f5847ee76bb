// The record translation and the bits robin works out itself.
#include <gtest/gtest.h>

#include <cstring>

#include "RobinCore.h"

namespace {

// Builds a zeroed record with one resolution for both axes, so a test sets just the fields it is
// about and the skip and back-scan fields start at 0.
orv::ScanParameter Area(uint16_t xres, uint16_t left, uint16_t top, uint16_t width, uint16_t length) {
    orv::ScanParameter p;
    std::memset(&p, 0, sizeof(p));
    p.XRes = xres;
    p.YRes = xres;
    p.Left = left;
    p.Top = top;
    p.Width = width;
    p.Length = length;
    p.ScanMode = 2;
    p.BitsPerPixel = 8;
    return p;
}

// Runs the limit and the translation in the order the export uses them. The widths sit on and just
// above each limit: at 200 dpi 14161 is cut to 14160, while 14160 itself passes and reports 0.
TEST(ScanParameterTranslation, WidthLimitsAndPixelCounts) {
    struct Case {
        uint16_t xres, width;
        int limit;
        uint16_t limitedWidth, pixels;
        bool aligned;
    } cases[] = {
        {200, 14161, 1, 14160, 2360, true},
        {200, 14160, 0, 14160, 2360, true},
        {150, 14161, 2, 14144, 1768, true},
        {150, 14145, 2, 14144, 1768, true},
        {300, 20000, 0, 20000, 5000, true},   // no limit at other resolutions
        {200, 4000, 0, 4000, 666, false},     // 666 pixels fill no whole bytes
        {150, 4800, 0, 4800, 600, true},
    };
    for (const Case& c : cases) {
        orv::ScanParameter p = Area(c.xres, 0, 0, c.width, 1200);
        EXPECT_EQ(c.limit, robin::LimitWidth(p)) << c.xres << " " << c.width;
        EXPECT_EQ(c.limitedWidth, p.Width);
        const orv::LldScanParameter lld = robin::TranslateScanParameter(p);
        EXPECT_EQ(c.pixels, lld.PixelNum) << c.xres << " " << c.width;
        EXPECT_EQ(c.aligned, robin::PixelCountAligned(lld));
        // The device width is a quarter of the limited width, so 14160 becomes 3540 and not the
        // 14161 the caller asked for.
        EXPECT_EQ(c.limitedWidth >> 2, lld.Width);
    }
}

TEST(ScanParameterTranslation, GeometryFieldsAndFlags) {
    // Left, Top and Length are no multiples of 4, so the shift has a remainder to drop: 1203 / 4 =
    // 300.75 becomes 300, and 14031 / 4 = 3507.75 becomes 3507.
    orv::ScanParameter p = Area(300, 1203, 2401, 9920, 14031);
    // Different resolutions on the two axes show that PixelNum follows XRes and LineNum follows
    // YRes.
    p.YRes = 200;
    p.ScanMode = 4;
    p.BitsPerPixel = 24;
    std::memset(p.Reserved19, 0xEE, sizeof(p.Reserved19));  // bytes robin never reads
    orv::LldScanParameter lld = robin::TranslateScanParameter(p);
    EXPECT_EQ(300, lld.Left);  // 1/1200 to 1/300 inch, truncating
    EXPECT_EQ(600, lld.Top);
    EXPECT_EQ(2480, lld.Width);
    EXPECT_EQ(3507, lld.Length);
    EXPECT_EQ(2480, lld.PixelNum);
    EXPECT_EQ(2338, lld.LineNum);  // 14031 × 200 / 1200 = 2338.5
    EXPECT_EQ(300, lld.XRes);
    EXPECT_EQ(200, lld.YRes);
    EXPECT_EQ(4, lld.ScanMode);
    EXPECT_EQ(24, lld.BitsPerPixel);
    EXPECT_EQ(0, lld.Source);
    EXPECT_EQ(0, lld.MonoChannel);
    EXPECT_EQ(0x8000, lld.ExtScanParam);
    EXPECT_EQ(0, lld.WindowByte61);
    EXPECT_EQ(0, lld.BatchRequest);

    // Values such as 2, 7 and 9 check that each nonzero flag counts as set and comes out as a
    // plain 1 or as the same bit, 0x20 on top of 0x8000.
    struct Case {
        uint8_t backScan, direction, skip;
        uint8_t lldBackScan, lldDirection;
        uint16_t ext;
    } cases[] = {
        {0, 1, 0, 0, 0, 0x8000},  // the direction counts only for a back-side scan
        {1, 0, 0, 1, 0, 0x8000},
        {2, 7, 0, 1, 1, 0x8000},
        {0, 0, 1, 0, 0, 0x8020},
        {0, 0, 9, 0, 0, 0x8020},
    };
    for (const Case& c : cases) {
        p.BackScan = c.backScan;
        p.BackScanDirection = c.direction;
        p.SkipCalibration = c.skip;
        lld = robin::TranslateScanParameter(p);
        EXPECT_EQ(c.lldBackScan, lld.BackScan) << int(c.backScan) << "/" << int(c.direction);
        EXPECT_EQ(c.lldDirection, lld.BackScanDirection) << int(c.backScan) << "/" << int(c.direction);
        EXPECT_EQ(c.ext, lld.ExtScanParam) << int(c.skip);
    }
}

TEST(OlderRecords, AbilityTakesTextsFlagsAndNvmFieldsOnly) {
    orv::LldScannerAbility ability;
    std::memset(&ability, 0, sizeof(ability));
    // Neighbouring bytes differ, so a copy that is shifted or too short fails the comparison of
    // the 60 identity bytes.
    for (unsigned i = 0; i < 60; ++i) reinterpret_cast<uint8_t*>(&ability)[i] = static_cast<uint8_t>('A' + i % 26);
    ability.CapabilityFlags = 0x01020304;
    orv::NvmData nvm{};
    nvm.TotalCounter = 4321;
    std::strcpy(nvm.SerialNumber, "SERIAL-XYZ");
    nvm.PowerOffTime = 240;

    orv::ScannerAbility out;
    // The fill makes bytes that neither copy function writes recognisable afterwards.
    std::memset(&out, 0xCC, sizeof(out));
    robin::CopyAbility(out, ability);
    robin::CopyNvm(out, nvm);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&out);
    EXPECT_EQ(0, std::memcmp(bytes, &ability, 60));
    EXPECT_EQ(0x01020304u, out.DeviceFlags);
    EXPECT_EQ(4321u, out.TotalCounter);
    EXPECT_STREQ("SERIAL-XYZ", out.SerialNumber);
    EXPECT_EQ(240, out.PowerOffTime);
    // What the caller put elsewhere stays.
    for (unsigned offset : {60u, 71u, 76u, 79u, 84u, 139u, 166u, 167u})
        EXPECT_EQ(0xCC, bytes[offset]) << offset;
}

TEST(OlderRecords, ButtonBits) {
    struct Case {
        // The expected bits concern Buttons; a number without a bit of its own, such as 1 or 4,
        // must still report the press as 0x80.
        uint8_t number, bits;
    } cases[] = {{1, 0}, {2, 0x08}, {3, 0x10}, {4, 0}};
    for (const Case& c : cases) {
        orv::RobinButton record{};
        robin::MarkButton(record, c.number);
        EXPECT_EQ(0x80, record.Pressed) << int(c.number);
        EXPECT_EQ(c.bits, record.Buttons) << int(c.number);
    }
    orv::RobinButton both{};
    robin::MarkButton(both, 2);
    robin::MarkButton(both, 3);
    EXPECT_EQ(0x18, both.Buttons);  // bits are only ever added
}

TEST(OlderRecords, ServiceParametersAreTheNvmEdgeWords) {
    orv::NvmData nvm{};
    // A nonzero pattern in the whole record makes a stray write or a cleared field visible.
    std::memset(&nvm, 0x5A, sizeof(nvm));
    const orv::NvmData before = nvm;
    orv::ServiceParameter in{12, 0x12345, 0xFFFF0007};
    robin::WriteServiceParameter(nvm, in);
    EXPECT_EQ(0x2345, nvm.LeadingEdge);  // the low 16 bits
    EXPECT_EQ(0x0007, nvm.SideEdge);
    // Putting the two edge words back must restore the earlier record byte for byte, which proves
    // that nothing else was written.
    orv::NvmData rest = nvm;
    rest.LeadingEdge = before.LeadingEdge;
    rest.SideEdge = before.SideEdge;
    EXPECT_EQ(0, std::memcmp(&rest, &before, sizeof(rest)));

    // Starting from all ones shows that reading replaces the full 32-bit fields and leaves no old
    // upper half behind.
    orv::ServiceParameter out{12, 0xFFFFFFFF, 0xFFFFFFFF};
    robin::ReadServiceParameter(out, nvm);
    EXPECT_EQ(0x2345u, out.LeadingEdge);  // zero-extended
    EXPECT_EQ(0x0007u, out.SideEdge);
}

}  // namespace
