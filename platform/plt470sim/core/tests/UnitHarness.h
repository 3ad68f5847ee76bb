// A unit core driven one command block at a time, for the core's tests.
#pragma once

#include <gtest/gtest.h>

#include "CommandRecord.h"
#include "UnitCore.h"

namespace plt470sim {

// Runs one command block on a unit core.
struct Unit {
    UnitCore core;
    explicit Unit(UnitConfig config = UnitConfig()) : core(std::move(config)) {}

    // Takes the block by value so that it can be padded with zeros to ten bytes: execute gets a
    // bare pointer without a length, and a test may name just the leading bytes.
    CommandResult run(Bytes cdb, const Bytes& dataOut = {})
    {
        cdb.resize(10, 0);
        return core.execute(cdb.data(), dataOut);
    }
    CommandResult read(std::uint8_t type, std::uint32_t length, std::uint8_t qualifier = 0)
    {
        // The length is split big-endian over bytes 6 to 8, so 0x018000 goes out as 01 80 00; bits
        // above the low 24 would be lost.
        return run({op::kRead10, 0, type, qualifier, 0x0A, 0x0D, std::uint8_t(length >> 16),
                    std::uint8_t(length >> 8), std::uint8_t(length), 0});
    }
    CommandResult send(std::uint8_t type, std::uint16_t qualifier, const Bytes& data)
    {
        auto length = std::uint32_t(data.size());
        // Unlike in read, the qualifier takes two bytes, 4 and 5. The announced length is the
        // data's own size.
        return run({op::kSend10, 0, type, 0, std::uint8_t(qualifier >> 8), std::uint8_t(qualifier),
                    std::uint8_t(length >> 16), std::uint8_t(length >> 8), std::uint8_t(length), 0},
                   data);
    }
};

inline void expectSense(const CommandResult& result, std::uint8_t key, std::uint8_t asc, std::uint8_t ascq = 0)
{
    EXPECT_EQ(result.status, kStatusCheckCondition);
    EXPECT_EQ(result.sense.key, key);
    EXPECT_EQ(result.sense.asc, asc);
    EXPECT_EQ(result.sense.ascq, ascq);
}
}  // namespace plt470sim
