// The NVM record between the unit's byte order and the host's, and edge data.
#include <gtest/gtest.h>

#include <cstring>

#include "NvmCodec.h"
#include "orv/LldRecords.h"

using namespace kestrel;

TEST(NvmCodec, SwapsExactlyTheMultiByteFields) {
    uint8_t wire[kNvmBytes];
    // Each byte holds its own offset, so an expected value names the bytes it came from:
    // 0x0C0D0E0F is bytes 12 to 15, high byte first. A field left unswapped on a little-endian
    // host would read 0x0F0E0D0C.
    for (uint32_t i = 0; i < kNvmBytes; ++i) wire[i] = static_cast<uint8_t>(i);
    uint8_t host[kNvmBytes];
    std::memcpy(host, wire, kNvmBytes);
    SwapNvmFields(host);
    orv::NvmData record;
    std::memcpy(&record, host, kNvmBytes);
    EXPECT_EQ(0x0C0D0E0Fu, record.TotalCounter);
    EXPECT_EQ(0x1415, record.LeadingEdge);
    EXPECT_EQ(0x1C1D, record.Month);
    EXPECT_EQ(0x2A2B, record.Words34[4]);
    EXPECT_EQ(44, record.Byte44);
    EXPECT_EQ(46, record.SerialNumber[0]);  // text is copied as read
    EXPECT_EQ(0x4849, record.PowerOffTime);
    EXPECT_EQ(74, record.Bytes74[0]);
    EXPECT_EQ(0x5556, uint16_t(record.OddWords85[0]));
    // Element 5 starts at 85 + 2 * 5 = 95, or 0x5F; checking both ends shows the swap covers the
    // whole run of words at odd offsets.
    EXPECT_EQ(0x5F60, uint16_t(record.OddWords85[5]));
    EXPECT_EQ(0x61626364u, uint32_t(record.Value97));
    EXPECT_EQ(101, record.Bytes101[0]);
    SwapNvmFields(host);
    EXPECT_EQ(0, std::memcmp(host, wire, kNvmBytes));  // the way back gives the bytes read
}

TEST(NvmCodec, EdgeDataKinds) {
    const uint16_t record[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    struct Case {
        uint32_t kind;
        bool sent;
        uint16_t address, first, second;
    } cases[] = {
        {0, true, 16, 0x11, 0x22}, {1, true, 20, 0x33, 0x55}, {5, true, 24, 0x44, 0x66},
        {2, false, 0, 0, 0},       {3, false, 0, 0, 0},       {6, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EdgeDataPlan plan{};
        ASSERT_EQ(c.sent, PlanEdgeData(record, c.kind, plan)) << c.kind;
        // For a refused kind only the false result counts; the plan's contents are left unchecked.
        if (!c.sent) continue;
        EXPECT_EQ(c.address, plan.address);
        EXPECT_EQ(c.first, plan.first);
        EXPECT_EQ(c.second, plan.second);
    }
}
