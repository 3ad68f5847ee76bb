// The second transport set's command blocks and the network transport's
// codes for socket errors, as the unit and the callers see them.
#include <gtest/gtest.h>

#include "CommandBlock.h"
#include "NetErrors.h"
#include "TestBytes.h"

using namespace kestrel;
using kestreltest::ToHex;

// Pins the byte layout of the command blocks and the pair of numbers MapSocketError returns. The
// builders fill a caller's CommandBlock10 and return false when the length does not fit its field,
// so a test asserts the result before it compares the block as hex text. One block serves several
// calls in a row, so a byte left from an earlier build would show in the next comparison.
TEST(SecondSet, ImageReadsCarryAThirtyTwoBitLengthOthersTwentyFour) {
    CommandBlock10 block;
    ASSERT_TRUE(BuildRead10Second(0x00, 0, 0x01020304, block));
    EXPECT_EQ("28 00 00 00 0A 0D 01 02 03 04", ToHex(block));
    ASSERT_TRUE(BuildRead10Second(0x69, 5, 0x010203, block));
    EXPECT_EQ("28 00 69 05 0A 0D 01 02 03 00", ToHex(block));
    // 0x01000000 is one more than 24 bits hold. Type 0x00 takes longer lengths because its last
    // byte carries length bits instead of zero.
    EXPECT_FALSE(BuildRead10Second(0x69, 0, 0x01000000, block));
    ASSERT_TRUE(BuildRead10Second(0x00, 0, 0xFFFFFFFF, block));
    EXPECT_EQ("28 00 00 00 0A 0D FF FF FF FF", ToHex(block));
}

TEST(SecondSet, ExtendedReadKeepsTheQualifiersMemoryOrderSendsDoNot) {
    CommandBlock10 block;
    // Qualifier 0x1234 lands in bytes 4 and 5 as 34 12 here, but as 12 34 in both sends.
    ASSERT_TRUE(BuildRead10Ex(0x6C, 0x1234, 24, block));
    EXPECT_EQ("28 00 6C 00 34 12 00 00 18 00", ToHex(block));
    ASSERT_TRUE(BuildSend10(0x6C, 0x1234, 24, block));
    EXPECT_EQ("2A 00 6C 00 12 34 00 00 18 00", ToHex(block));
    ASSERT_TRUE(BuildSend10Ex(0x85, 7, 0x1234, 0x010203, block));
    EXPECT_EQ("2A 00 85 07 12 34 01 02 03 00", ToHex(block));
    EXPECT_FALSE(BuildRead10Ex(0x6C, 0, 0x01000000, block));
    EXPECT_FALSE(BuildSend10Ex(0x6C, 0, 0, 0x01000000, block));
}

TEST(NetErrors, SocketErrorsMapByTheTable) {
    const struct {
        int error, code, detail;
    } cases[] = {
        {0, 2003, 2003},     {10054, 2003, 2003}, {10004, 201, 250}, {10009, 202, 250}, {10013, 203, 250},
        {10014, 204, 250},   {10022, 205, 250},   {10024, 206, 250}, {10035, 207, 250}, {10053, 225, 250},
        {10055, 227, 250},   {10061, 233, 250},   {10071, 243, 250}, {10101, 244, 250}, {10091, 245, 250},
        {10092, 246, 250},   {10093, 247, 250},   {11001, 248, 250}, {11002, 249, 250}, {11003, 250, 250},
        {11004, 251, 250},   {10005, 250, 250},   {10072, 250, 250}, {-1, 250, 250},     {10100, 250, 250},
    };
    for (const auto& c : cases) {
        const SocketErrorCode mapped = MapSocketError(c.error);
        // Only 0 and 10054 give 2003 twice; the other cases share detail 250.
        EXPECT_EQ(c.code, mapped.Code) << c.error;
        EXPECT_EQ(c.detail, mapped.Detail) << c.error;
    }
}
