// GetCapabilityValues' reading of a returned container: one value, the range's
// current value, every item of an array or enumeration; counts and item types
// never read past the block.
#include <gtest/gtest.h>

#include "ContainerBytes.h"
#include "TwainContainer.h"

using namespace orv::twain;
using twaintest::Bytes;

namespace {

TEST(TwainContainer, OneValueGivesItsItem) {
    const auto block = twaintest::OneValue(TWTY_UINT16, TWSX_MEMORY);
    std::vector<TwainValue> values;
    // The block's size goes along with its address, since the reader has no other way to know
    // where the block ends.
    ASSERT_EQ(TWRC_SUCCESS, ReadContainerValues(TWON_ONEVALUE, block.data(), block.size(), values));
    ASSERT_EQ(1u, values.size());
    EXPECT_EQ(TWSX_MEMORY, values[0].raw());
    // Each value carries the type of the container it was read from, so it can still be told where
    // it came from once the block is gone.
    EXPECT_EQ(TWON_ONEVALUE, values[0].conType());
}

TEST(TwainContainer, RangeGivesOnlyItsCurrentValue) {
    // The five values take 32 bits each even though the item type is INT16, so the block has 2 + 5
    // * 4 = 22 bytes. The current value is the fifth, at offset 2 + 4 * 4 = 18.
    const auto block = Bytes().u16(TWTY_INT16).u32(1).u32(10).u32(1).u32(5).u32(7).get();
    std::vector<TwainValue> values;
    ASSERT_EQ(TWRC_SUCCESS, ReadContainerValues(TWON_RANGE, block.data(), block.size(), values));
    ASSERT_EQ(1u, values.size());
    EXPECT_EQ(7u, values[0].raw());
    EXPECT_EQ(TWON_RANGE, values[0].conType());
}

TEST(TwainContainer, ArrayAndEnumerationGiveEveryItem) {
    const auto array = twaintest::Array16(TWTY_UINT16, 3, {10, 20, 30});
    std::vector<TwainValue> values;
    ASSERT_EQ(TWRC_SUCCESS, ReadContainerValues(TWON_ARRAY, array.data(), array.size(), values));
    ASSERT_EQ(3u, values.size());
    EXPECT_EQ(30u, values[2].raw());
    EXPECT_EQ(TWON_ARRAY, values[2].conType());

    // Texts step by their field: STR32 by 34, STR255 by 256.
    const auto strings = Bytes().u16(TWTY_STR32).u32(2).u32(1).u32(0).text("flatbed", 34).text("feeder", 34).get();
    // The vector still holds the three numbers from the array. Two values afterwards show that the
    // reader replaces its contents and does not append. The enumeration header has 14 bytes, so
    // the second text starts at 14 + 34 = 48.
    ASSERT_EQ(TWRC_SUCCESS, ReadContainerValues(TWON_ENUMERATION, strings.data(), strings.size(), values));
    ASSERT_EQ(2u, values.size());
    EXPECT_STREQ("feeder", values[1].text());
    EXPECT_EQ(TWON_ENUMERATION, values[1].conType());

    // An array header has only 6 bytes, so the second text starts at 6 + 256 = 262. A step of 255
    // would begin one byte early, on the padding of the first text.
    const auto long255 = Bytes().u16(TWTY_STR255).u32(2).text("a", 256).text("b", 256).get();
    ASSERT_EQ(TWRC_SUCCESS, ReadContainerValues(TWON_ARRAY, long255.data(), long255.size(), values));
    ASSERT_EQ(2u, values.size());
    EXPECT_STREQ("b", values[1].text());

    const auto frames = Bytes().u16(TWTY_FRAME).u32(1).fix32(0, 0).fix32(0, 0).fix32(8, 0x8000).fix32(11, 0).get();
    ASSERT_EQ(TWRC_SUCCESS, ReadContainerValues(TWON_ARRAY, frames.data(), frames.size(), values));
    ASSERT_EQ(1u, values.size());
    // A frame is four FIX32 values of 4 bytes each: left, top, right, bottom. The right edge is
    // 8.5, stored as whole part 8 and fraction 0x8000.
    EXPECT_EQ(8, values[0].frame()->Right.Whole);
}

// Fault: a count or an item type taken from the block was believed, and items
// were read far past the block. Now such a container is refused.
TEST(TwainContainer, RefusesCountsAndTypesTheBlockDoesNotHold) {
    // The count of 2^32-1 guards against overflow: times 4 it wraps in 32 bits to 0xFFFFFFFC, and
    // adding the 6 header bytes gives 2, which would seem to fit the 10-byte block. The cut
    // enumeration has 14 + 4 bytes where four items need 14 + 8. A frame range fails because five
    // frames of 16 bytes do not fit in five 32-bit slots.
    const struct {
        const char* what;
        uint16_t conType;
        std::vector<uint8_t> block;
        // Two rows expect success without any value: an unknown container type and an array of
        // zero items. An empty result alone is therefore no sign of failure; the caller has to
        // look at the return code.
        uint16_t rc;
    } cases[] = {
        {"array count beyond the block", TWON_ARRAY, twaintest::Array16(TWTY_UINT16, 1000, {1, 2, 3}), TWRC_FAILURE},
        {"array count of 2^32-1", TWON_ARRAY, twaintest::Array16(TWTY_UINT32, 0xFFFFFFFF, {1, 2}), TWRC_FAILURE},
        {"enumeration count beyond the block", TWON_ENUMERATION,
         Bytes().u16(TWTY_UINT16).u32(4).u32(0).u32(0).u16(1).u16(2).get(), TWRC_FAILURE},
        {"array header cut", TWON_ARRAY, Bytes().u16(TWTY_UINT16).u16(0).get(), TWRC_FAILURE},
        {"enumeration header cut", TWON_ENUMERATION, Bytes().u16(TWTY_UINT16).u32(0).u32(0).get(), TWRC_FAILURE},
        {"one value cut", TWON_ONEVALUE, Bytes().u16(TWTY_UINT32).u16(1).get(), TWRC_FAILURE},
        {"string one value cut", TWON_ONEVALUE, Bytes().u16(TWTY_STR32).text("abc", 4).get(), TWRC_FAILURE},
        {"range cut before the current value", TWON_RANGE, Bytes().u16(TWTY_INT32).u32(1).u32(2).u32(3).u32(4).get(),
         TWRC_FAILURE},
        {"frame range does not fit", TWON_RANGE, Bytes().u16(TWTY_FRAME).u32(0).u32(0).u32(0).u32(0).u32(0).get(),
         TWRC_FAILURE},
        {"item type 15 in an array", TWON_ARRAY, twaintest::Array16(TWTY_HANDLE, 1, {0, 0}), TWRC_FAILURE},
        {"item type 15 in an enumeration", TWON_ENUMERATION, twaintest::Enum16(15, 0, 0, {1, 1}), TWRC_FAILURE},
        {"item type 15 in a one value", TWON_ONEVALUE, twaintest::OneValue(15, 1), TWRC_FAILURE},
        {"item type 200 in a range", TWON_RANGE, Bytes().u16(200).u32(0).u32(0).u32(0).u32(0).u32(0).get(),
         TWRC_FAILURE},
        {"empty block", TWON_ONEVALUE, {}, TWRC_FAILURE},
        {"other container type", 7, twaintest::OneValue(TWTY_UINT16, 1), TWRC_SUCCESS},
        {"zero items", TWON_ARRAY, twaintest::Array16(TWTY_UINT16, 0, {}), TWRC_SUCCESS},
    };
    for (const auto& c : cases) {
        // Starts with one value in the vector, so that the empty result below proves it was
        // cleared, both on failure and on a success without items.
        std::vector<TwainValue> values{TwainValue::Number(TWTY_UINT16, 9)};
        EXPECT_EQ(c.rc, ReadContainerValues(c.conType, c.block.data(), c.block.size(), values)) << c.what;
        EXPECT_TRUE(values.empty()) << c.what;
    }
}

// The value an application sets: the one-value's item, the range's current
// value, the enumeration's item at CurrentIndex (not its first); no current
// value in an array, an index past the items or a block the reader refuses.
TEST(TwainContainer, CurrentValueIsTheItemTheContainerMarksCurrent) {
    const struct {
        const char* what;
        uint16_t conType;
        std::vector<uint8_t> block;
        // Stricter than ReadContainerValues: an array, an empty enumeration and an unknown
        // container type have no current value and fail here, though the list reader accepts all
        // three.
        uint16_t rc;
        // Compared only when the read succeeds. A signed item is widened with its sign, so 0xFFFF
        // as INT16 becomes 0xFFFFFFFF. In the enumeration of 10, 20 and 30 index 2 gives 30, while
        // index 3 equals the count and is refused.
        uint32_t raw;
    } cases[] = {
        {"one value", TWON_ONEVALUE, twaintest::OneValue(TWTY_UINT16, TWSX_FILE), TWRC_SUCCESS, TWSX_FILE},
        {"signed one value", TWON_ONEVALUE, twaintest::OneValue(TWTY_INT16, 0xFFFF), TWRC_SUCCESS, 0xFFFFFFFF},
        {"range", TWON_RANGE, Bytes().u16(TWTY_INT32).u32(1).u32(10).u32(1).u32(5).u32(7).get(), TWRC_SUCCESS, 7},
        {"enumeration, third item current", TWON_ENUMERATION, twaintest::Enum16(TWTY_UINT16, 2, 0, {10, 20, 30}),
         TWRC_SUCCESS, 30},
        {"enumeration, index at the count", TWON_ENUMERATION, twaintest::Enum16(TWTY_UINT16, 3, 0, {10, 20, 30}),
         TWRC_FAILURE, 0},
        {"enumeration, index 2^32-1", TWON_ENUMERATION, twaintest::Enum16(TWTY_UINT16, 0xFFFFFFFF, 0, {10}),
         TWRC_FAILURE, 0},
        {"empty enumeration", TWON_ENUMERATION, twaintest::Enum16(TWTY_UINT16, 0, 0, {}), TWRC_FAILURE, 0},
        {"enumeration count beyond the block", TWON_ENUMERATION,
         Bytes().u16(TWTY_UINT16).u32(4).u32(0).u32(0).u16(1).u16(2).get(), TWRC_FAILURE, 0},
        {"array", TWON_ARRAY, twaintest::Array16(TWTY_UINT16, 1, {10}), TWRC_FAILURE, 0},
        {"other container type", 7, twaintest::OneValue(TWTY_UINT16, 1), TWRC_FAILURE, 0},
        {"one value cut", TWON_ONEVALUE, Bytes().u16(TWTY_UINT32).u16(1).get(), TWRC_FAILURE, 0},
        {"item type 15", TWON_ONEVALUE, twaintest::OneValue(15, 1), TWRC_FAILURE, 0},
    };
    for (const auto& c : cases) {
        // A value that no row produces, to see whether the reader touches its output when it
        // fails.
        TwainValue value = TwainValue::Number(TWTY_BOOL, 99);
        EXPECT_EQ(c.rc, ReadCurrentValue(c.conType, c.block.data(), c.block.size(), value)) << c.what;
        // After a failure the 99 must still be there: the caller's value is replaced only by a
        // complete read. ReadContainerValues differs, as it clears its vector even when it refuses
        // a block.
        EXPECT_EQ(c.rc == TWRC_SUCCESS ? c.raw : 99u, value.raw()) << c.what;
        EXPECT_EQ(c.rc == TWRC_SUCCESS ? c.conType : TWON_ONEVALUE, value.conType()) << c.what;
    }

    // A text enumeration: the current text, cut at its field.
    const auto texts = Bytes().u16(TWTY_STR32).u32(2).u32(1).u32(0).text("flatbed", 34).text(std::string(40, 'x'), 34).get();
    TwainValue text;
    // Index 1 selects the second text, which runs from byte 48 to the end of the block at 82 with
    // no terminator inside.
    ASSERT_EQ(TWRC_SUCCESS, ReadCurrentValue(TWON_ENUMERATION, texts.data(), texts.size(), text));
    // All 34 characters are kept, so the value has to supply the terminator itself, beyond the
    // length of the field.
    EXPECT_EQ(std::string(34, 'x'), text.text());
}

}  // namespace
