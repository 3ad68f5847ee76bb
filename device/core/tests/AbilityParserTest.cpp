// The unit's abilities from its INQUIRY data.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "AbilityParser.h"
#include "ScanValues.h"

using namespace kestrel;

namespace {

// A flatbed-only unit: steps of 8, limits 2592/3508, three buttons.
std::array<uint8_t, 96> FlatbedInquiry() {
    // Zero-filling first lets a test switch a feature on by setting its bytes alone. Byte 39 left
    // at 0, for instance, has the resolutions taken from byte 38.
    std::array<uint8_t, 96> q{};
    q[0] = 0x06;
    // The text fields have fixed widths and no terminator, so each copy fills its field exactly;
    // the padding spaces must be gone from the strings expected later.
    std::memcpy(&q[8], "NORVI   ", 8);
    std::memcpy(&q[16], "PLT-470         ", 16);
    std::memcpy(&q[32], "1.05", 4);
    q[38] = 12;
    q[54] = q[55] = q[57] = 8;
    q[63] = 4;
    q[81] = 0x0A, q[82] = 0x20;  // 2592
    q[83] = 0x0D, q[84] = 0xB4;  // 3508
    q[85] = 0x0A, q[86] = 0x20;
    q[92] = 3;
    return q;
}

// Stores the limit high byte first: 1901 is 0x076D, so byte 81 gets 0x07 and byte 82 gets 0x6D.
// Bytes 85 and 86 keep their 2592.
void SetLimit1(std::array<uint8_t, 96>& q, uint16_t value) {
    q[81] = uint8_t(value >> 8);
    q[82] = uint8_t(value);
}

}  // namespace

TEST(AbilityParser, FillsTheRecordFromAFlatbedUnit) {
    auto q = FlatbedInquiry();
    PrepareInquiry(q.data());
    orv::LldScannerAbility a;
    ASSERT_TRUE(FillScannerAbility(q.data(), kIfUsb, a));
    EXPECT_STREQ("NORVI", a.Vendor);
    EXPECT_STREQ("PLT-470", a.Product);
    EXPECT_STREQ("1.05", a.Revision);
    EXPECT_STREQ("USB", a.InterfaceName);
    EXPECT_STREQ("None", a.SecondInterfaceName);
    EXPECT_EQ(2592, a.Limit1);
    EXPECT_EQ(3508, a.Limit2);
    EXPECT_EQ(2592, a.LineWidth300);
    EXPECT_EQ(1200, a.Inquiry40[0]);  // byte 38 x 100 while byte 39 bit 5 is clear
    // The fourth entry falls back to byte 38 as well, since bytes 46 and 47 are zero here.
    EXPECT_EQ(1200, a.Inquiry40[3]);
    EXPECT_EQ(8, a.PixelStepColor);
    EXPECT_EQ(8, a.PixelStepGray);
    EXPECT_EQ(8, a.PixelStepLineart);
    EXPECT_EQ(4, a.HalftonePatternCount);
    EXPECT_EQ(3, a.ButtonCount);
    EXPECT_EQ(0x80, a.Word98);
    // Byte 39 bit 7 clear: 0x1 and 0x4; byte 50 bit 3 clear: 0x40000|0x80000|0x400000; always 0x10000|0x200000.
    EXPECT_EQ(0x1u | 0x4u | 0x10000u | 0x40000u | 0x80000u | 0x200000u | 0x400000u, a.CapabilityFlags);
    EXPECT_EQ(0x02412BD7u | 0x1000000u, a.FeatureFlags);
    EXPECT_EQ(0u, uint32_t(a.ExtraFlags1));
}

TEST(AbilityParser, ReportsOptionalFeaturesByTheirBits) {
    auto q = FlatbedInquiry();
    q[39] = 0x80 | 0x20;  // extended words valid, no 77-80
    q[40] = 0x04, q[41] = 0xB0;  // 1200
    // Byte 38 still holds 12, and 12 x 100 is 1200 too, so it is this 2400 that shows the words
    // being read.
    q[46] = 0x09, q[47] = 0x60;  // 2400
    q[51] = 0x80;                // colour percentages accepted
    q[62] = 0x10;                // a feeder
    q[87] = q[88] = 0xFF;
    q[93] = 0x80;                // accessory detection
    q[94] = 0x10 | 0x20;         // interleaved two-sided, bit 5
    q[95] = 0x01;                // batch ability
    // Non-zero on purpose: the zero expected of Inquiry77 can then come only from bit 7 of byte
    // 39.
    q[77] = 0x12, q[78] = 0x34;
    PrepareInquiry(q.data());
    orv::LldScannerAbility a;
    ASSERT_TRUE(FillScannerAbility(q.data(), kIfUsb, a));
    EXPECT_EQ(1200, a.Inquiry40[0]);
    EXPECT_EQ(2400, a.Inquiry40[3]);
    EXPECT_TRUE(a.CapabilityFlags & orv::kCapColorPercent);
    EXPECT_TRUE(a.CapabilityFlags & 0x400);
    EXPECT_FALSE(a.CapabilityFlags & 0x4);
    EXPECT_EQ(0x10 | 0x4, a.AdfBits);
    EXPECT_TRUE(a.FeatureFlags & 0x8);
    EXPECT_EQ(orv::kExtra1BatchAbility, uint32_t(a.ExtraFlags1));
    EXPECT_EQ(0x8u, uint32_t(a.ExtraFlags2));
    EXPECT_EQ(0, a.Inquiry77);  // only while byte 39 bit 7 is clear

    // The second argument carries flags the caller already has; bits taken from the INQUIRY are
    // added, and the parameter's own bit must come through.
    const uint32_t flags = ModelFlagsFromInquiry(q.data(), kModelOptionFromParameter, true);
    EXPECT_TRUE(flags & kModelAccessoryDetection);
    EXPECT_TRUE(flags & kModelInterleavedDuplex);
    EXPECT_TRUE(flags & kModelOptionFromParameter);  // not the INQUIRY's to change
    EXPECT_FALSE(flags & kModelSubtype);
    // Bit 0 of byte 36 counts only when the third argument is true; the same bytes with false give
    // no subtype.
    q[36] = 0x01;
    EXPECT_TRUE(ModelFlagsFromInquiry(q.data(), 0, true) & kModelSubtype);
    EXPECT_FALSE(ModelFlagsFromInquiry(q.data(), 0, false) & kModelSubtype);
}

TEST(AbilityParser, LimitsNotAboveTheMinimumFailButStillFillTheRecord) {
    struct Case {
        uint16_t limit1;
        // The minimum itself is refused: 1900 fails and 1901 passes.
        bool ok;
    } cases[] = {{1900, false}, {1901, true}, {0, false}};
    for (const Case& c : cases) {
        auto q = FlatbedInquiry();
        SetLimit1(q, c.limit1);
        // A new record for each case, so no field can hold a value left by the case before.
        orv::LldScannerAbility a;
        EXPECT_EQ(c.ok, FillScannerAbility(q.data(), kIfUsb, a)) << c.limit1;
        // Checked after a refusal too: a caller that gets false can still read the limits and
        // names.
        EXPECT_EQ(c.limit1, a.Limit1);
        EXPECT_EQ(3508, a.Limit2);
        EXPECT_STREQ("PLT-470", a.Product);
        orv::LldScannerAbilityOld old;
        EXPECT_EQ(c.ok, FillScannerAbilityOld(q.data(), old)) << c.limit1;
        EXPECT_EQ(c.limit1, old.Limit1);
    }
    // Limit1 stays at 2592, which passes, so the refusal here comes from Limit2 alone.
    auto q = FlatbedInquiry();
    q[83] = 0x09, q[84] = 0xF6;  // 2550
    orv::LldScannerAbility a;
    EXPECT_FALSE(FillScannerAbility(q.data(), kIfUsb, a));
}

TEST(AbilityParser, OlderRecord) {
    auto q = FlatbedInquiry();
    // Added to the 4 in byte 63, this gives the PatternSum of 6.
    q[64] = 2;
    orv::LldScannerAbilityOld old;
    ASSERT_TRUE(FillScannerAbilityOld(q.data(), old));
    // Eight bytes are compared so that the first padding space is seen to have become a NUL.
    EXPECT_EQ(0, std::memcmp(old.Product, "PLT-470\0", 8));
    EXPECT_EQ(0, std::memcmp(old.Revision, "1.05", 4));
    EXPECT_EQ(0x89, old.Byte18);
    EXPECT_EQ(1, old.Byte19);
    EXPECT_EQ(0xA0, old.Byte20);
    EXPECT_EQ(6, old.PatternSum);
    EXPECT_EQ(1, old.Byte32);
    EXPECT_EQ(1200, old.Inquiry44);
}

TEST(AbilityParser, TextFieldsLoseTrailingSpacesAndNuls) {
    // Left uninitialised, so the comparison holds only if CopyTrimmed writes all eight bytes, the
    // cleared tail included.
    char out[8];
    // Trimming must go on through a NUL lying between spaces: bytes 3 to 7 are all cleared, while
    // the space between A and B stays.
    const uint8_t text[] = {'A', ' ', 'B', ' ', '\0', ' ', ' ', ' '};
    CopyTrimmed(out, text, 8);
    EXPECT_EQ(0, std::memcmp(out, "A B\0\0\0\0\0", 8));
}

TEST(ScanValues, PixelStepOfTheModeAndAMissingStep) {
    auto q = FlatbedInquiry();
    // Three different steps, so the step that comes out tells which field was read.
    q[54] = 16;  // colour
    q[55] = 8;   // gray
    q[57] = 0;   // lineart: none reported
    orv::LldScannerAbility a;
    FillScannerAbility(q.data(), kIfUsb, a);
    orv::LldScanParameter p{};
    p.PixelNum = 100;
    struct Case {
        // Modes 0 and 1 keep the missing lineart step as 0. Mode 3 has three channels yet takes
        // the gray step, 8, and only mode 4 takes the colour step, 16. A depth of 12 bits gives
        // class 0 and an unknown mode 5 gives step 1, both marked invalid.
        uint8_t mode, bits;
        uint32_t step;
        uint8_t bitClass, channels;
        bool valid;
    } cases[] = {
        {0, 1, 0, 1, 1, true},  {1, 1, 0, 1, 1, true},  {2, 8, 8, 8, 1, true},  {3, 24, 8, 8, 3, true},
        {4, 24, 16, 8, 3, true}, {4, 48, 16, 16, 3, true}, {2, 12, 8, 0, 1, false}, {5, 8, 1, 8, 1, false},
    };
    for (const Case& c : cases) {
        p.ScanMode = c.mode;
        p.BitsPerPixel = c.bits;
        const ScanValues v = DeriveScanValues(p, a);
        EXPECT_EQ(c.step, v.pixelStep) << int(c.mode);
        EXPECT_EQ(c.bitClass, v.bitClass) << int(c.mode);
        EXPECT_EQ(c.channels, v.channels) << int(c.mode);
        EXPECT_EQ(c.valid, v.valid) << int(c.mode) << "/" << int(c.bits);
        // Holds for the invalid rows too, and rounds down: 100 pixels give 12 bytes at 1 bit and
        // 150 at 12 bits.
        EXPECT_EQ(100u * c.bits / 8, v.bytesPerLine);
    }
}
