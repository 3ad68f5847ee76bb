// The command blocks as the unit receives them.
#include <gtest/gtest.h>

#include "ByteOrder.h"
#include "CommandBlock.h"
#include "TestBytes.h"

using namespace kestrel;
using kestreltest::ToHex;

TEST(CommandBlock, Read10CarriesItsQualifierInByte3AndTheConstantBytes) {
    CommandBlock10 block;
    // The length goes out high byte first in bytes 6 to 8, so 128 becomes 00 00 80.
    ASSERT_TRUE(BuildRead10(0x69, 0, 128, block));
    EXPECT_EQ("28 00 69 00 0A 0D 00 00 80 00", ToHex(block));
    ASSERT_TRUE(BuildRead10(0x6B, 3, 0x8000, block));
    EXPECT_EQ("28 00 6B 03 0A 0D 00 80 00 00", ToHex(block));
}

TEST(CommandBlock, Send10CarriesASixteenBitQualifierInBytes4And5) {
    CommandBlock10 block;
    ASSERT_TRUE(BuildSend10(0x81, 2, 512, block));
    EXPECT_EQ("2A 00 81 00 00 02 00 02 00 00", ToHex(block));
    // Two different qualifier bytes show their order, and 0xFFFFFF is the largest length the field
    // holds.
    ASSERT_TRUE(BuildSend10(0x86, 0x1234, 0xFFFFFF, block));
    EXPECT_EQ("2A 00 86 00 12 34 FF FF FF 00", ToHex(block));
}

TEST(CommandBlock, LengthsBeyondTheTwentyFourBitFieldAreRefusedNotWrapped) {
    CommandBlock10 block;
    // Filled with a pattern first, so the comparison with an empty block shows that a refusal
    // clears it and leaves no stale command behind.
    block.fill(0xEE);
    EXPECT_FALSE(BuildRead10(0x00, 0, 0x1000000, block));
    EXPECT_EQ(CommandBlock10{}, block);
    // Cut to 24 bits this length would be 0x40, a believable 64-byte transfer.
    EXPECT_FALSE(BuildSend10(0x86, 2, 0x1000040, block));
    EXPECT_FALSE(BuildRead10(0x00, 0, 0xFFFFFFFF, block));
}

TEST(CommandBlock, SixByteCommandsArePaddedToTen) {
    EXPECT_EQ("00 00 00 00 00 00 00 00 00 00", ToHex(TestUnitReadyBlock()));
    EXPECT_EQ("03 00 00 00 16 00 00 00 00 00", ToHex(RequestSenseBlock()));
    EXPECT_EQ("12 00 00 00 60 00 00 00 00 00", ToHex(InquiryBlock()));
    EXPECT_EQ("16 00 00 00 00 00 00 00 00 00", ToHex(ReserveUnitBlock()));
    EXPECT_EQ("17 00 00 00 00 00 00 00 00 00", ToHex(ReleaseUnitBlock()));
    // Opcodes 0x24 and 0x31 are ten-byte SCSI commands already; here byte 8 carries the length,
    // 0x46.
    EXPECT_EQ("24 00 00 00 00 00 00 00 46 00", ToHex(SetWindowBlock()));
    EXPECT_EQ("31 05 00 00 00 00 00 00 00 00", ToHex(ObjectPositionBlock(5)));
    // The first argument lands in byte 3 and the second in byte 4.
    EXPECT_EQ("08 00 00 01 08 00 00 00 00 00", ToHex(StatusReadBlock(1, 8)));
    EXPECT_EQ("1B 00 00 00 01 C0 00 00 00 00", ToHex(ScanBlock(0xC0)));
    // Only six bytes exist here, so the length passed must bound the copy; the last four come out
    // as zeros.
    const uint8_t shortBlock[] = {0x12, 0x00, 0x00, 0x00, 0x60, 0x00};
    EXPECT_EQ("12 00 00 00 60 00 00 00 00 00", ToHex(PadCommandBlock(shortBlock, sizeof(shortBlock))));
}

TEST(ByteOrder, SwapsServeBothDirections) {
    // These values hold on a little-endian host, where the conversion swaps bytes. Swapping twice
    // restores the value, so one function serves sending and receiving.
    EXPECT_EQ(0x3412, ToBigEndian16(0x1234));
    EXPECT_EQ(0x78563412u, ToBigEndian32(0x12345678));
    EXPECT_EQ(0x12345678u, ToBigEndian32(ToBigEndian32(0x12345678)));
    const uint8_t wire[] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(0x1234, LoadBe16(wire));
    EXPECT_EQ(0x12345678u, LoadBe32(wire));
}
