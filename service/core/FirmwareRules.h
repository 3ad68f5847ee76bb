// What the service tool decides before it reads a firmware file and after a
// write: whether the size can be sent, and how long to wait afterwards.
#pragma once

#include <cstdint>

namespace heron {

// SEND(10) carries its length in 24 bits.
constexpr uint64_t kMaxSendBytes = 0xFFFFFF;
// The whole image must fit one buffer below 2 GiB.
constexpr uint64_t kMaxImageBytes = 0x7FFFFFFF;
// "waittime" default, ms: the unit's LED blinks while it stores the image.
constexpr uint32_t kDefaultWaitMs = 90000;

enum class FirmwareSize {
    Sendable,
    Invalid,      // "The data is invalid.": empty, or too long for one SEND
    OutOfMemory,  // "Ran out of memory": no one buffer can hold it
};

FirmwareSize ClassifyFirmwareSize(uint64_t size);

// The profile's "waittime": present only when stored as a DWORD; a value with
// the top bit set would sleep (almost) for ever on the dialog's thread.
uint32_t WaitTimeMs(bool isDword, uint32_t value);

}  // namespace heron
