// One line of the unit's command log: what the host sent, how much data
// moved, and how the unit answered.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Relay.h"
#include "Sense.h"

namespace plt470sim {

// Opcodes of the unit's command set.
namespace op {
constexpr std::uint8_t kTestUnitReady = 0x00;
constexpr std::uint8_t kRequestSense = 0x03;
constexpr std::uint8_t kStatusRead = 0x08;
constexpr std::uint8_t kInquiry = 0x12;
constexpr std::uint8_t kReserveUnit = 0x16;
constexpr std::uint8_t kReleaseUnit = 0x17;
constexpr std::uint8_t kScan = 0x1B;
constexpr std::uint8_t kSetWindow = 0x24;
constexpr std::uint8_t kRead10 = 0x28;
constexpr std::uint8_t kSend10 = 0x2A;
constexpr std::uint8_t kObjectPosition = 0x31;
}  // namespace op

constexpr std::size_t kLoggedDataBytes = 4096;  // of each data-out phase

struct CommandRecord {
    std::uint64_t sequence = 0;
    unsigned device = 0;               // device file number it came through
    std::array<std::uint8_t, 10> cdb{};
    bool dataOut = false;
    std::uint32_t dataLength = 0;      // as the command block asks
    std::uint32_t transferred = 0;     // data bytes that moved
    Bytes data;                        // data-out bytes (at most kLoggedDataBytes)
    std::uint8_t status = kStatusGood; // as delivered
    bool statusDelivered = false;      // the host read the status byte
    Sense sense;                       // with CHECK CONDITION
    std::string fault;                 // name of an injected fault that hit it
    bool held = false;                 // a silent data phase holds the host's transfer now

    std::uint8_t opcode() const { return cdb[0]; }
    // READ(10) / SEND(10): data type code and qualifier.
    std::uint8_t dataType() const { return cdb[2]; }
    unsigned qualifier() const;
    // "28 00 69 00 0A 0D 00 00 80 00 in 128/128 status 0" and the sense.
    std::string describe() const;
};

}  // namespace plt470sim
