// The firmware size rules and the wait after a write, as tables.
#include <gtest/gtest.h>

#include "FirmwareRules.h"

namespace {

using heron::FirmwareSize;

TEST(FirmwareRules, Sizes) {
    const struct {
        uint64_t size;
        FirmwareSize result;
    } cases[] = {
        {0, FirmwareSize::Invalid},
        {1, FirmwareSize::Sendable},
        {0x80000, FirmwareSize::Sendable},
        {0xFFFFFF, FirmwareSize::Sendable},       // the largest 24-bit SEND length
        {0x1000000, FirmwareSize::Invalid},       // one more would be sent as 0
        {0x7FFFFFFF, FirmwareSize::Invalid},      // fits a buffer, not a SEND
        {0x80000000, FirmwareSize::OutOfMemory},  // 2 GiB
        {0x100000000ull, FirmwareSize::OutOfMemory},
        {0xFFFFFFFFFFFFFFFFull, FirmwareSize::OutOfMemory},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, heron::ClassifyFirmwareSize(c.size)) << std::hex << c.size;
}

TEST(FirmwareRules, WaitTime) {
    const struct {
        bool isDword;
        uint32_t value;
        uint32_t waitMs;
    } cases[] = {
        {true, 0, 0},
        {true, 1500, 1500},
        {true, 0x7FFFFFFF, 0x7FFFFFFF},
        {true, 0x80000000, 90000},
        {true, 0xFFFFFFFF, 90000},  // INFINITE
        {false, 0, 90000},          // missing, or not a DWORD
        {false, 1500, 90000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.waitMs, heron::WaitTimeMs(c.isDword, c.value)) << c.isDword << " " << std::hex << c.value;
}

}  // namespace
