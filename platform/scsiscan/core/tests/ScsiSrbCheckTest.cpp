// The request block check of the SCSI relay: blocks built byte by byte as a
// 32-bit caller lays them out, one table of malformed ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ScsiSrbCheck.h"

namespace {

// The defaults make a block that is accepted with a 512-byte buffer: 0x48 is data in with
// synchronous transfer disabled. Each test changes only the fields it is about.
struct Block {
    uint32_t size = 44, flags = 0x48, transfer = 512, status = 0x0063FE43, sense = 0x0063FE50;
    uint8_t cdbLength = 10, senseLength = 22;
    // The length handed to the reader, kept apart from the Size field inside the block so that a
    // test can make either one wrong alone.
    unsigned long bytes = 44;

    std::vector<uint8_t> Bytes() const {
        // The storage is longer than a block, so the case that claims 48 bytes still points at
        // memory that exists. Bytes 0 to 43 are all overwritten below; the filler remains only
        // after them.
        std::vector<uint8_t> b(64, 0xEE);
        auto put = [&b](size_t at, uint32_t v) {
            // Low byte first: 44 is laid down as 2C 00 00 00.
            for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
        };
        put(0, 0);
        put(4, size);
        put(8, flags);
        b[12] = cdbLength;
        b[13] = senseLength;
        b[14] = b[15] = 0;
        put(16, transfer);
        // All 16 command bytes are non-zero and differ, so a shifted or overlong copy shows: byte
        // 9 is 0x31, and byte 10 is 0x32 in the block although the result must hold 0 there.
        for (int i = 0; i < 16; ++i) b[20 + i] = uint8_t(0x28 + i);
        put(36, status);
        put(40, sense);
        return b;
    }
};

OrvSrbFault Read(const Block& block, unsigned long buffer, OrvScsiSrb* srb) {
    const std::vector<uint8_t> b = block.Bytes();
    return orv_scsi_srb_read(b.data(), block.bytes, buffer, srb);
}

TEST(ScsiSrbCheck, AWellFormedBlockIsReadWithItsDirectionAndTheCallersPointers) {
    struct Case {
        // The last case, 0x40 alone, shows that the synchronous-transfer bit is optional; 512
        // against a buffer of 512 is the largest length that still fits.
        uint32_t flags, transfer;
        OrvSrbDirection direction;
    } cases[] = {{0x08, 0, ORV_SRB_NO_DATA}, {0x48, 512, ORV_SRB_IN}, {0x88, 100, ORV_SRB_OUT}, {0x40, 1, ORV_SRB_IN}};
    for (const Case& c : cases) {
        Block block;
        block.flags = c.flags;
        block.transfer = c.transfer;
        OrvScsiSrb srb{};
        ASSERT_EQ(ORV_SRB_OK, Read(block, 512, &srb)) << std::hex << c.flags;
        EXPECT_EQ(c.direction, srb.direction);
        EXPECT_EQ(c.transfer, srb.transferLength);
        EXPECT_EQ(10u, srb.cdbLength);
        EXPECT_EQ(0x28, srb.cdb[0]);
        EXPECT_EQ(0x31, srb.cdb[9]);
        EXPECT_EQ(0, srb.cdb[10]) << "bytes past the block length are not the command's";
        EXPECT_EQ(0x0063FE43u, srb.statusAddress);
        EXPECT_EQ(0x0063FE50u, srb.senseAddress);
        EXPECT_EQ(22u, orv_scsi_srb_sense_bytes(&srb));
    }
}

TEST(ScsiSrbCheck, MalformedBlocksAreRefusedAndLeaveTheResultUntouched) {
    // Each entry spoils an otherwise acceptable block, so the expected fault can come from one
    // check only. 0x4C is the default 0x48 plus the unknown bit 0x04, and 0xC8 sets 0x40 and 0x80
    // together.
    struct Case {
        const char* what;
        void (*change)(Block&);
        unsigned long buffer;
        OrvSrbFault fault;
    } cases[] = {
        {"43 bytes", [](Block& b) { b.bytes = 43; }, 512, ORV_SRB_BAD_SIZE},
        {"48 bytes", [](Block& b) { b.bytes = 48; }, 512, ORV_SRB_BAD_SIZE},
        {"Size 40", [](Block& b) { b.size = 40; }, 512, ORV_SRB_BAD_SIZE},
        {"block length 0", [](Block& b) { b.cdbLength = 0; }, 512, ORV_SRB_BAD_CDB_LENGTH},
        {"block length 17", [](Block& b) { b.cdbLength = 17; }, 512, ORV_SRB_BAD_CDB_LENGTH},
        {"block length 255", [](Block& b) { b.cdbLength = 255; }, 512, ORV_SRB_BAD_CDB_LENGTH},
        {"both directions", [](Block& b) { b.flags = 0xC8; }, 512, ORV_SRB_BAD_FLAGS},
        {"an unknown flag", [](Block& b) { b.flags = 0x4C; }, 512, ORV_SRB_BAD_FLAGS},
        {"a length without a direction", [](Block& b) { b.flags = 0x08; }, 512, ORV_SRB_BAD_LENGTH},
        {"data in of 0 bytes", [](Block& b) { b.transfer = 0; }, 512, ORV_SRB_BAD_LENGTH},
        {"past the buffer", [](Block& b) { b.transfer = 513; }, 512, ORV_SRB_BAD_LENGTH},
        {"data out without a buffer", [](Block& b) { b.flags = 0x88; }, 0, ORV_SRB_BAD_LENGTH},
        {"no status byte", [](Block& b) { b.status = 0; }, 512, ORV_SRB_NULL_POINTER},
        {"no sense buffer", [](Block& b) { b.sense = 0; }, 512, ORV_SRB_NULL_POINTER},
    };
    for (const Case& c : cases) {
        Block block;
        c.change(block);
        OrvScsiSrb srb{};
        // A marker that differs from every transfer length in the table, so a store made before
        // the refusal would be noticed.
        srb.transferLength = 0xA5A5;
        EXPECT_EQ(c.fault, Read(block, c.buffer, &srb)) << c.what;
        EXPECT_EQ(0xA5A5u, srb.transferLength) << c.what;
    }
    OrvScsiSrb srb{};
    // The length is right here, which leaves the null pointer as the sole reason for the refusal.
    EXPECT_EQ(ORV_SRB_BAD_SIZE, orv_scsi_srb_read(nullptr, 44, 512, &srb));
}

TEST(ScsiSrbCheck, SenseGoesOnlyAsFarAsTheCallersLengthAndTheFetchedBytes) {
    Block block;
    OrvScsiSrb srb{};
    block.senseLength = 18;
    ASSERT_EQ(ORV_SRB_OK, Read(block, 512, &srb));
    EXPECT_EQ(18u, orv_scsi_srb_sense_bytes(&srb));
    // 96 lies above the 22 fetched bytes and is capped, where 18 above was passed through. The
    // reader itself accepts either length.
    block.senseLength = 96;
    ASSERT_EQ(ORV_SRB_OK, Read(block, 512, &srb));
    EXPECT_EQ(22u, orv_scsi_srb_sense_bytes(&srb));
    // No sense wanted: no sense buffer needed.
    block.senseLength = 0;
    // The same null address is refused in the table above, where the sense length is 22.
    block.sense = 0;
    ASSERT_EQ(ORV_SRB_OK, Read(block, 512, &srb));
    EXPECT_EQ(0u, orv_scsi_srb_sense_bytes(&srb));
}

}  // namespace
