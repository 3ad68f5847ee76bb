// Sense data of the unit: what REQUEST SENSE answers after a CHECK CONDITION.
#pragma once

#include <cstdint>

#include "Relay.h"

namespace plt470sim {

// Status bytes of the command protocol.
constexpr std::uint8_t kStatusGood = 0x00;
constexpr std::uint8_t kStatusCheckCondition = 0x02;

constexpr std::uint32_t kSenseLength = 22;  // fixed-format sense data the host reads

struct Sense {
    std::uint8_t key = 0;
    std::uint8_t asc = 0;
    std::uint8_t ascq = 0;
    std::uint32_t information = 0;  // big-endian in bytes 3-6

    // 22 bytes: response code 0x70, key, information, additional length, ASC, ASCQ.
    Bytes encode() const;
    bool operator==(const Sense&) const = default;
};

// Conditions the unit reports (sense key, ASC, ASCQ).
namespace sense {
constexpr std::uint8_t kKeyNoSense = 0x0;
constexpr std::uint8_t kKeyHardwareError = 0x4;
constexpr std::uint8_t kKeyIllegalRequest = 0x5;
constexpr std::uint8_t kKeyUnitAttention = 0x6;
constexpr std::uint8_t kAscInvalidOpcode = 0x20;
constexpr std::uint8_t kAscInvalidField = 0x24;
constexpr std::uint8_t kAscInvalidParameter = 0x26;
constexpr std::uint8_t kAscInternalFailure = 0x44;  // with key 4: the state could not be saved
constexpr std::uint8_t kAscSequenceError = 0x2C;
constexpr std::uint8_t kAscPowerOn = 0x29;
constexpr std::uint8_t kAscLockSwitch = 0x15;
constexpr std::uint8_t kAscqLockSwitch = 0x04;
constexpr std::uint8_t kAscEndOfPage = 0x80;
constexpr std::uint8_t kAscqEndOfPage = 0x04;
}  // namespace sense

}  // namespace plt470sim
