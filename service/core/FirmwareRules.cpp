/*
 * Sorts file sizes and settles the wait: the larger limit is tested first, so 0x1000000 bytes is
 * Invalid and 0x80000000 OutOfMemory.
 */
#include "FirmwareRules.h"

namespace heron {

FirmwareSize ClassifyFirmwareSize(uint64_t size) {
    if (size == 0) return FirmwareSize::Invalid;
    if (size > kMaxImageBytes) return FirmwareSize::OutOfMemory;
    if (size > kMaxSendBytes) return FirmwareSize::Invalid;
    return FirmwareSize::Sendable;
}

uint32_t WaitTimeMs(bool isDword, uint32_t value) {
    if (!isDword || value >= 0x80000000u) return kDefaultWaitMs;
    return value;
}

}  // namespace heron
