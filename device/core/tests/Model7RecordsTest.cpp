// The second family's NVM image and records, its panel records and key
// sequences, and model 12's fax image: every expected byte is written out here.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "FaxNvramImage.h"
#include "Model7Nvm.h"
#include "Model7Panel.h"
#include "Model7Reference.h"
#include "TestBytes.h"

using namespace kestrel;
using kestreltest::Hex;
using kestreltest::ToHex;

using kestreltest::FreshFamilyImage;

// Comparing whole vectors also checks the image's length, so a missing or extra byte at the end
// fails as well.
TEST(Model7Nvm, AFreshImageIsZeroWithItsMarkerErasedTailAndSignature) {
    const NvmImage image = FreshNvmImage();
    EXPECT_EQ(FreshFamilyImage(), std::vector<uint8_t>(image.begin(), image.end()));
}

TEST(Model7Nvm, OnlyRecordsOf40Or41BytesAreTakenAndOnlyTheirTextIsRead) {
    // 0x28000000 is 40 with its four bytes reversed, so a size written in the other byte order is
    // refused, not silently corrected.
    const struct {
        uint32_t size;
        bool taken;
    } cases[] = {{39, false}, {40, true}, {41, true}, {42, false}, {0, false}, {0x28000000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::vector<uint8_t> record = kestreltest::NvmRecord(c.size, "PLT-TEXT");
        NvmInitRecord parsed{};
        ASSERT_EQ(c.taken, ParseNvmInitRecord(record.data(), parsed));
        if (c.taken) {
            // A byte comparison over 24 bytes does not stop at the text's end, so the zeros behind
            // the eight characters are checked too.
            EXPECT_EQ(0, std::memcmp(parsed.text, "PLT-TEXT\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 24));
        }
    }
}

TEST(Model7Nvm, TheDateIsMonthDayYearInEitherByteOrder) {
    uint8_t out[6];
    // Each part of the date takes two bytes, 2026 being 0x07EA. With true the high byte goes first
    // (07 EA), with false the low byte (EA 07).
    StoreNvmDate(out, {12, 15, 2026}, true);
    EXPECT_EQ("00 0C 00 0F 07 EA", ToHex(out, 6));
    StoreNvmDate(out, {12, 15, 2026}, false);
    EXPECT_EQ("0C 00 0F 00 EA 07", ToHex(out, 6));
}

TEST(Model7Nvm, StructureRecordsPlanTheirTablesAtTheChosenAddresses) {
    struct Case {
        // The low four bits of byte 1 count the 16-bit values in each table: F1 means one value,
        // F0 none. Every value is planned with its two bytes exchanged, so 34 12 is written as 12
        // 34.
        const char* record;  // header, table 1, table 2 (16-bit values, host order)
        StructureVerdict verdict;
        bool noTables;
        std::vector<std::pair<uint16_t, const char*>> writes;
    };
    // With bit 5 set, bits 3-4 place table 1 at 64 + 16 x their value: 0x28 holds 1 and gives 80,
    // 0x30 holds 2 and gives 96, 0x38 holds 3 and gives 112. In the rows with tables, table 2 goes
    // to 144, and a last write at 78 stores the count followed by 1.
    const Case cases[] = {
        // bit 5 set, bits 3-4 = 2: table 1 at 96
        {"30 02 00 00  01 02 03 04  05 06 07 08", StructureVerdict::Ok, false,
         {{96, "02 01 04 03"}, {144, "06 05 08 07"}, {78, "02 01"}}},
        {"28 01 00 00  34 12  78 56", StructureVerdict::Ok, false, {{80, "12 34"}, {144, "56 78"}, {78, "01 01"}}},
        {"38 F1 00 00  34 12  78 56", StructureVerdict::Ok, false, {{112, "12 34"}, {144, "56 78"}, {78, "01 01"}}},
        // bit 5 clear: 128, whatever bits 3-4 say
        {"18 01 00 00  34 12  78 56", StructureVerdict::Ok, false, {{128, "12 34"}, {144, "56 78"}, {78, "01 01"}}},
        {"00 00 00 00", StructureVerdict::Ok, true, {{72, "00 00 00 FF 00 01 00 01"}}},
        {"F0 F0 00 00", StructureVerdict::Ok, true, {{72, "00 00 00 FF 00 01 00 01"}}},
        // bit 5 set, bits 3-4 = 0: no address
        {"20 01 00 00  00 00  00 00", StructureVerdict::BadAddress, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        const std::vector<uint8_t> record = Hex(c.record);
        const std::vector<uint8_t> before = record;
        std::vector<NvmWrite> writes;
        // Starts as the opposite of the expected flag, so the row passes only if the call really
        // sets it.
        bool noTables = !c.noTables;
        ASSERT_EQ(c.verdict, PlanMemberOfStructure(record.data(), writes, noTables));
        EXPECT_EQ(before, record);  // the caller's record is not turned in place
        if (c.verdict != StructureVerdict::Ok) continue;
        EXPECT_EQ(c.noTables, noTables);
        // The order of the writes counts as well: table 1, table 2, then the count. The size must
        // match first because the loop indexes both lists.
        ASSERT_EQ(c.writes.size(), writes.size());
        for (size_t i = 0; i < writes.size(); ++i) {
            EXPECT_EQ(c.writes[i].first, writes[i].address);
            EXPECT_EQ(c.writes[i].second, ToHex(writes[i].data));
        }
    }
}

TEST(Model7Nvm, AFirstTableAt128ThatWouldRunIntoTheSecondIsRefused) {
    // 8 values at 128 end exactly at 144; 9 would overwrite the second table.
    for (uint8_t n : {8, 9, 15}) {
        SCOPED_TRACE(n);
        // Byte 0 stays zero, so bit 5 is clear and the first table goes to 128. The buffer has
        // room for two tables of 15 two-byte values, the largest count four bits can hold.
        std::vector<uint8_t> record(4 + 4 * 15, 0);
        record[1] = n;
        std::vector<NvmWrite> writes;
        bool noTables = false;
        EXPECT_EQ(n <= 8 ? StructureVerdict::Ok : StructureVerdict::Overlap,
                  PlanMemberOfStructure(record.data(), writes, noTables));
        if (n > 8) {
            // A refusal plans nothing at all, so a caller cannot write the first half of a
            // structure.
            EXPECT_TRUE(writes.empty());
        }
    }
}

TEST(Model7Panel, TheFlashSizesAreBigEndianAndThePanelAreaMustHoldThreeParametersAndFitOneRead) {
    // Two bytes of flags come first, then four sizes of four bytes each, so the sizes start at
    // offset 2 and are not aligned. 00 00 00 14 is 20.
    std::vector<uint8_t> info = Hex("00 08  00 00 00 03  00 00 00 14  00 01 00 00  00 00 02 00  FF FF FF FF");
    info.resize(40, 0);
    const FlashSizes sizes = ParseFlashSizes(info.data());
    EXPECT_EQ(8, sizes.flags);
    EXPECT_EQ(3u, sizes.panel);
    EXPECT_EQ(20u, sizes.lcd);
    EXPECT_EQ(0x10000u, sizes.prnu);
    EXPECT_EQ(0x200u, sizes.debug);

    // The panel size alone must reach 3: 2 + 20 fails although the sum is larger. The sum may be
    // at most 0xFFFFFF, which 0xFFFFF0 + 0xF just meets. It has to be formed in more than 32 bits,
    // since 5 + 0xFFFFFFFE would otherwise wrap to 3 and pass.
    const struct {
        uint32_t panel, lcd;
        bool usable;
    } cases[] = {
        {3, 0, true},         {3, 80, true},         {2, 20, false},        {0, 0, false},
        {0xFFFFF0, 0xF, true}, {0xFFFFF0, 0x10, false},
        {0xFFFFFFFF, 5, false},  // wraps to 4 in 32 bits
        {5, 0xFFFFFFFE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.panel << " + " << c.lcd);
        EXPECT_EQ(c.usable, PanelAreaUsable(FlashSizes{c.panel, c.lcd, 0, 0, 0}));
    }
}

TEST(Model7Panel, ThePanelTableTurnsWordsOneToSixteenOnly) {
    std::vector<uint8_t> raw(40);
    // Each byte holds its own offset, so an expected word shows which two bytes it came from and
    // in what order. Word 1 is bytes 2 and 3: 0x0203 when turned, 0x0302 when not.
    for (int i = 0; i < 40; ++i) raw[i] = uint8_t(i);
    uint8_t table[kPanelTableBytes];
    DecodePanelTable(raw.data(), table);
    EXPECT_EQ(0x0100, PanelTableWord(table, 0));   // as read
    EXPECT_EQ(0x0203, PanelTableWord(table, 1));   // big-endian to host
    EXPECT_EQ(0x0405, PanelTableWord(table, 2));   // the LCD text length
    EXPECT_EQ(0x2021, PanelTableWord(table, 16));
    EXPECT_EQ(0x2322, PanelTableWord(table, 17));  // as read
    EXPECT_EQ(0x2726, PanelTableWord(table, 19));
}

TEST(Model7Panel, LcdInformationAndPrintableArea) {
    std::vector<uint8_t> reply = Hex("11 22 33 44 01 50 66 77");
    reply.resize(kLcdInformationBytes, 0xEE);
    uint8_t record[8];
    DecodeLcdInformation(reply.data(), record);
    // Reply bytes 4-5, big-endian 0x0150, land low byte first in both the second and the third
    // word of the record. The reply's own second word, 33 44, is dropped.
    EXPECT_EQ("11 22 50 01 50 01 66 77", ToHex(record, 8));

    const std::vector<uint8_t> area = Hex("01 02 03 04 05 06 07 08 09 0A 0B 0C");
    uint8_t out[kPrintableAreaBytes];
    EncodePrintableArea(area.data(), out);
    // Only the first four 16-bit values change byte order; the last four bytes are copied as they
    // stand.
    EXPECT_EQ("02 01 04 03 06 05 08 07 09 0A 0B 0C", ToHex(out, 12));
}

TEST(Model7Panel, SimulatedKeySequences) {
    const std::vector<uint16_t> opening = {0xFBF7, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB,
                                           0xFBFE, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFE, 0xFBFE, 0xEFEF};
    // Takes a copy of the opening, so each row holds its complete sequence and leaves the shared
    // one unchanged.
    auto with = [&](std::vector<uint16_t> tail) {
        std::vector<uint16_t> keys = opening;
        keys.insert(keys.end(), tail.begin(), tail.end());
        return keys;
    };
    // The FBFB presses between the last two FBFE of a menu part make the choice. Items take their
    // number less 2 (2, 3 and 9 give 0, 1 and 7), but sub-choices 1, 2 and 3 take 0, 2 and 1. The
    // request's last byte follows as a tens and a ones key, then EFFB: 7 is sent as 0 and 7, while
    // 123 has a tens value of 12 and sends only the 3.
    const struct {
        uint8_t request[4];
        bool taken;
        std::vector<uint16_t> keys;
    } cases[] = {
        // item 2 (no next presses), sub-choice 1, number 7
        {{4, 2, 1, 7}, true,
         with({0xFBF7, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFE, 0xFBFB, 0xFBFE, 0xFBFE,  //
               0xFBF7, 0xFBFE, 0xFBFB, 0xFBFE, 0xFBFE,                                                 //
               0xF7F7, 0xFBBF, 0xEFFB})},
        // item 9 (seven next presses), sub-choice 2 (two), number 45
        {{4, 9, 2, 45}, true,
         with({0xFBF7, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFE, 0xFBFB, 0xFBFE,  //
               0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFE,                  //
               0xFBF7, 0xFBFE, 0xFBFB, 0xFBFE, 0xFBFB, 0xFBFB, 0xFBFE,                          //
               0xFBDF, 0xF7FD, 0xEFFB})},
        // item 3 (one), sub-choice 3 (one)
        {{4, 3, 3, 0}, true,
         with({0xFBF7, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFE, 0xFBFB, 0xFBFE, 0xFBFB, 0xFBFE,  //
               0xFBF7, 0xFBFE, 0xFBFB, 0xFBFE, 0xFBFB, 0xFBFE,                                                 //
               0xF7F7, 0xF7F7, 0xEFFB})},
        // no menu item: the sub-choice is not looked at; a tens digit above 9 is skipped
        {{4, 0, 77, 123}, true, with({0xF7EF, 0xEFFB})},
        {{3, 2, 1, 7}, false, {}},
        {{4, 5, 1, 7}, false, {}},
        {{4, 2, 0, 7}, false, {}},
        {{4, 2, 4, 7}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.request[0]) << " " << int(c.request[1]) << " "
                                        << int(c.request[2]) << " " << int(c.request[3]));
        // A leftover entry shows that the planner empties the list itself, whether it takes the
        // request or refuses it.
        std::vector<uint16_t> keys = {1};
        ASSERT_EQ(c.taken, PlanSimulatedKeys(c.request, keys));
        if (c.taken) {
            EXPECT_EQ(c.keys, keys);
        } else {
            EXPECT_TRUE(keys.empty());  // nothing is pressed for a refused request
        }
    }
}

TEST(FaxNvramImage, SettingTextsReadAsDecimalNumbers) {
    const struct {
        const char* text;
        // An upper limit on the characters read, not the text's length: "123" with 2 gives 12, and
        // with 64 reading ends at the terminator or the first character that is no digit.
        uint32_t length;
        bool taken;
        int32_t value;
    } cases[] = {
        {"-40", 64, true, -40}, {"  12", 64, true, 12}, {"65280", 64, true, 65280}, {"7x", 64, true, 7},
        {"123", 2, true, 12},   {"abc", 64, false, 0},  {"", 64, false, 0},         {"-", 64, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t value = 99;
        ASSERT_EQ(c.taken, ParseFaxSetting(c.text, c.length, value));
        // A refused text must leave the caller's value alone, so the 99 set beforehand has to
        // survive.
        EXPECT_EQ(c.taken ? c.value : 99, value);
    }
}

TEST(FaxNvramImage, DefaultsAndSettingsLandLittleEndianAtTheirOffsets) {
    FaxSettings settings;
    uint8_t text[24] = {'F', 'A', 'X'};
    NvmImage image = BuildFaxNvramImage(settings, {12, 15, 2026}, text);
    EXPECT_EQ(kestreltest::DefaultFaxImage(12, 15, 2026, text), std::vector<uint8_t>(image.begin(), image.end()));
    // -9 is stored as a 32-bit two's complement number, low byte first.
    EXPECT_EQ("F7 FF FF FF", ToHex(&image[1280], 4));  // "RANSMIT_LEVEL" -9

    settings.values[6] = -40;  // "RECEIVE_THRESHOLD"
    settings.use = 0x5A;
    settings.words[0] = 0x1234;
    settings.words[5] = 0xABCD;
    settings.delayHour = 7;
    settings.delayMinute = 30;
    image = BuildFaxNvramImage(settings, {1, 2, 2027}, text);
    EXPECT_EQ("D8 FF FF FF", ToHex(&image[1300], 4));
    EXPECT_EQ(0x5A, image[604]);
    // The neighbours still hold FF, so the setting at 604 is exactly one byte wide.
    EXPECT_EQ(0xFF, image[603]);
    EXPECT_EQ(0xFF, image[605]);
    // Six words of two bytes each: word 0 at 1204, word 5 at 1214, and the untouched ones between
    // them zero. The minute follows directly at 1216.
    EXPECT_EQ("34 12 00 00 00 00 00 00 00 00 CD AB", ToHex(&image[1204], 12));
    EXPECT_EQ(30, image[1216]);
    EXPECT_EQ("01 00 02 00 EB 07", ToHex(&image[28], 6));
}
