// TwainValue: items read from raw container bytes, copies, and the one-value
// block the wrapper sends.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TwainValue.h"

using namespace orv::twain;

namespace {

// Checks how TwainValue turns raw container bytes into typed items and writes an item back as a
// one-value block. The read tests give TwainValue::Read a type, bytes and their count, then look
// at raw(), text() or the size; the others build values with Number, Text, Frame and Fix32 and
// look at copies, sizes and written bytes. The tests share no state, so they can run in any order.
struct NumberCase {
    uint16_t type;
    std::vector<uint8_t> bytes;
    uint32_t raw;
};

TEST(TwainValue, ReadsEachNumberTypeWithItsOwnSizeAndSign) {
    // The 0x77 bytes behind the short items would show up in raw() if a read took more than the
    // item's own one or two bytes. Multi-byte items are little-endian: 01 02 03 84 becomes
    // 0x84030201.
    const NumberCase cases[] = {
        {TWTY_INT8, {0xFF, 0x77, 0x77, 0x77}, 0xFFFFFFFF},   // sign-extended, the rest of the slot ignored
        {TWTY_UINT8, {0xFF, 0x77, 0x77, 0x77}, 0xFF},
        {TWTY_INT16, {0xFE, 0xFF, 0x77, 0x77}, 0xFFFFFFFE},
        {TWTY_UINT16, {0xFE, 0xFF, 0x77, 0x77}, 0xFFFE},
        {TWTY_BOOL, {0x01, 0x00, 0x77, 0x77}, 1},
        {TWTY_INT32, {0x01, 0x02, 0x03, 0x84}, 0x84030201},
        {TWTY_UINT32, {0x01, 0x02, 0x03, 0x04}, 0x04030201},
        {TWTY_FIX32, {0xC8, 0x00, 0x00, 0x80}, 0x800000C8},  // 200.5: whole 200, fraction 0x8000
    };
    for (const NumberCase& c : cases) {
        TwainValue v;
        ASSERT_TRUE(TwainValue::Read(c.type, c.bytes.data(), c.bytes.size(), TWON_ENUMERATION, v)) << c.type;
        EXPECT_EQ(c.raw, v.raw()) << c.type;
        EXPECT_EQ(c.type, v.itemType());
        EXPECT_EQ(TWON_ENUMERATION, v.conType());
    }
}

TEST(TwainValue, RefusesUnknownTypesAndItemsPastTheBytes) {
    const uint8_t bytes[1100] = {};
    // Holds 42 beforehand, so a refused read that still touched its output is caught by the last
    // two checks.
    TwainValue v = TwainValue::Number(TWTY_UINT16, 42);
    // All 1100 bytes are on offer for these two types, so only the type can be the reason for the
    // refusal.
    EXPECT_FALSE(TwainValue::Read(TWTY_HANDLE, bytes, sizeof bytes, TWON_ONEVALUE, v));
    EXPECT_FALSE(TwainValue::Read(0x7FFF, bytes, sizeof bytes, TWON_ONEVALUE, v));
    // From here each count is one byte short of its item: 4 for UINT32, 16 for a frame, 34 for
    // STR32 and 1024 for UNI512.
    EXPECT_FALSE(TwainValue::Read(TWTY_UINT32, bytes, 3, TWON_ONEVALUE, v));
    EXPECT_FALSE(TwainValue::Read(TWTY_FRAME, bytes, 15, TWON_ONEVALUE, v));
    EXPECT_FALSE(TwainValue::Read(TWTY_STR32, bytes, 33, TWON_ONEVALUE, v));
    EXPECT_FALSE(TwainValue::Read(TWTY_UNI512, bytes, 1023, TWON_ONEVALUE, v));
    // The value asked for stays as it was.
    EXPECT_EQ(TWTY_UINT16, v.itemType());
    EXPECT_EQ(42u, v.raw());
}

TEST(TwainValue, TextStopsAtItsFieldWhenUnterminated) {
    // A STR32 field full of letters and no zero, followed by more letters.
    std::vector<uint8_t> bytes(100, 'A');
    TwainValue v;
    ASSERT_TRUE(TwainValue::Read(TWTY_STR32, bytes.data(), bytes.size(), TWON_ONEVALUE, v));
    // Without a zero all 34 bytes of the field are text, and the 66 letters after it stay out. The
    // comparison needs text() to supply a terminator of its own.
    EXPECT_EQ(std::string(34, 'A'), v.text());

    std::vector<uint8_t> wide(2000, 'B');
    ASSERT_TRUE(TwainValue::Read(TWTY_STR1024, wide.data(), wide.size(), TWON_ONEVALUE, v));
    // The limit here is kMaxTextChars, not the 2000 bytes given. The STR255 read below reuses v,
    // so its 256 letters must replace the longer text.
    EXPECT_EQ(kMaxTextChars, std::strlen(v.text()));
    ASSERT_TRUE(TwainValue::Read(TWTY_STR255, wide.data(), wide.size(), TWON_ONEVALUE, v));
    EXPECT_EQ(256u, std::strlen(v.text()));
}

TEST(TwainValue, CopiesOwnTheirHeapPart) {
    TwainValue original = TwainValue::Text(TWTY_STR64, "flatbed");
    TwainValue copy = original;
    // Two different pointers mean two buffers; with a shared one the next assignment would leave
    // the copy dangling.
    EXPECT_NE(original.text(), copy.text());
    original = TwainValue::Number(TWTY_UINT16, 1);  // frees the original's text
    EXPECT_STREQ("flatbed", copy.text());
    EXPECT_EQ(nullptr, original.text());

    const TW_FRAME frame{{1, 0}, {2, 0}, {3, 0x8000}, {4, 0}};
    TwainValue f1 = TwainValue::Frame(frame);
    TwainValue f2;
    // Assignment to an existing value is a separate path from the copy construction above and must
    // duplicate the frame as well.
    f2 = f1;
    ASSERT_NE(nullptr, f2.frame());
    EXPECT_EQ(0x8000, f2.frame()->Right.Frac);
    EXPECT_NE(f1.frame(), f2.frame());
}

TEST(TwainValue, ItemSizeAsWrittenIntoAContainer) {
    const struct {
        uint16_t type;
        size_t size;
    } cases[] = {{TWTY_INT8, 4},   {TWTY_UINT16, 4},   {TWTY_FIX32, 4},    {TWTY_FRAME, 16},    {TWTY_STR32, 34},
                 {TWTY_STR64, 1026}, {TWTY_STR128, 1026}, {TWTY_STR255, 1026}, {TWTY_STR1024, 1026}};
    for (const auto& c : cases) {
        // The factory is picked by comparing type codes: this works because the text types in the
        // table are numbered from TWTY_STR32 upwards and the others lie below it.
        TwainValue v = c.type >= TWTY_STR32 ? TwainValue::Text(c.type, "x")
                       : c.type == TWTY_FRAME ? TwainValue::Frame(TW_FRAME{})
                                              : TwainValue::Number(c.type, 0);
        EXPECT_EQ(c.size, v.ItemSize()) << c.type;
        // The item type takes two of the six extra bytes. A STR32 block is thus 34 + 6 = 40 bytes,
        // a number's 4 + 6 = 10.
        EXPECT_EQ(c.size + 6, v.OneValueBlockSize()) << c.type;
    }
    std::vector<uint8_t> uni(1024, 0);
    TwainValue w;
    ASSERT_TRUE(TwainValue::Read(TWTY_UNI512, uni.data(), uni.size(), TWON_ONEVALUE, w));
    EXPECT_EQ(1024u, w.ItemSize());
}

TEST(TwainValue, WritesAOneValueBlock) {
    std::vector<uint8_t> block(10, 0xEE);
    ASSERT_TRUE(TwainValue::Number(TWTY_UINT16, TWPT_RGB).WriteOneValue(block.data(), block.size()));
    // Type 4 fills the first two bytes and TWPT_RGB, 2, is widened to four. The last four bytes
    // keep their 0xEE, so only six of the ten are written.
    EXPECT_EQ((std::vector<uint8_t>{0x04, 0x00, 0x02, 0x00, 0x00, 0x00, 0xEE, 0xEE, 0xEE, 0xEE}), block);

    // Six bytes, two of type and four of item, are just enough here. The whole part goes first, C8
    // 00 for 200, then the fraction.
    ASSERT_TRUE(TwainValue::Fix32(TW_FIX32{200, 0}).WriteOneValue(block.data(), 6));
    EXPECT_EQ((std::vector<uint8_t>{0x07, 0x00, 0xC8, 0x00, 0x00, 0x00}), std::vector<uint8_t>(block.begin(), block.begin() + 6));

    std::vector<uint8_t> text(40, 0xEE);
    ASSERT_TRUE(TwainValue::Text(TWTY_STR32, "abc").WriteOneValue(text.data(), text.size()));
    EXPECT_EQ(TWTY_STR32, text[0]);
    EXPECT_STREQ("abc", reinterpret_cast<const char*>(text.data() + 2));
    EXPECT_EQ(0, text[2 + 33]);      // the item ends inside its 34 bytes
    EXPECT_EQ(0xEE, text[2 + 34]);   // and nothing is written past it

    // A 40-character STR32 is cut to its field with its zero.
    std::vector<uint8_t> cut(40, 0xEE);
    ASSERT_TRUE(TwainValue::Text(TWTY_STR32, std::string(40, 'Z').c_str()).WriteOneValue(cut.data(), cut.size()));
    // The comparison ends at the first zero, so exactly 33 letters put that zero in the last byte
    // of the 34-byte field.
    EXPECT_EQ(std::string(33, 'Z'), reinterpret_cast<const char*>(cut.data() + 2));

    // Both buffers are one byte too small: a number needs 2 + 4 = 6 and a STR32 needs 2 + 34 = 36.
    EXPECT_FALSE(TwainValue::Number(TWTY_INT32, 1).WriteOneValue(block.data(), 5));
    EXPECT_FALSE(TwainValue::Text(TWTY_STR32, "abc").WriteOneValue(text.data(), 35));
}

TEST(TwainValue, SmallIntegersAreTheFourShortTypes) {
    int32_t out = 0;
    EXPECT_TRUE(TwainValue::Number(TWTY_INT8, 0xFFFFFFFF).SmallInteger(out));
    EXPECT_EQ(-1, out);
    EXPECT_TRUE(TwainValue::Number(TWTY_UINT8, 2).SmallInteger(out));
    EXPECT_TRUE(TwainValue::Number(TWTY_INT16, 2).SmallInteger(out));
    EXPECT_TRUE(TwainValue::Number(TWTY_UINT16, 2).SmallInteger(out));
    EXPECT_EQ(2, out);
    // The value 2 would fit a small integer in each of these, so it is the type that decides, not
    // the size of the number.
    for (uint16_t type : {TWTY_INT32, TWTY_UINT32, TWTY_BOOL, TWTY_FIX32})
        EXPECT_FALSE(TwainValue::Number(type, 2).SmallInteger(out)) << type;
    EXPECT_FALSE(TwainValue::Text(TWTY_STR32, "2").SmallInteger(out));
}

}  // namespace
