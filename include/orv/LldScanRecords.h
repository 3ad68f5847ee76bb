// Records of kestrel's scan reading and flash access, as their callers pass them.
#pragma once

#include <cstdint>

#include "orv/Abi.h"

namespace orv {

#pragma pack(push, 1)

// ReadScanEx: the caller asks for bytes; the driver says how many lines of
// image data (not padding after the end of the page) it delivered.
struct ReadScanExRecord {
    uint8_t* Buffer;  // 32-bit pointer in this driver's processes
    uint32_t BytesAsked;
    uint32_t LinesDelivered;
    uint32_t BytesDelivered;
};
ORV_CHECK_SIZE(ReadScanExRecord, 16);

// ReadFlashRAMInfo: the unit's flash information, fields in host order.
struct FlashInfo {
    uint8_t Byte0;
    uint8_t Flags;       // bit 0x04 set by the driver
    uint32_t Field[8];   // at 2, 6, ..., 30; Field[2] (offset 10) is the flash data size
    uint8_t Rest[6];
};
ORV_CHECK_SIZE(FlashInfo, 40);
ORV_CHECK_OFFSET(FlashInfo, Field, 2);
constexpr int kFlashInfoSizeField = 2;
constexpr uint8_t kFlashInfoDriverBit = 0x04;

// GetRawDataInfo: a flags word and fifteen 16-bit entries (inputs and results).
struct RawDataInfo {
    uint32_t Flags;  // bit 0 one channel, bit 1 sent with the setup, bit 2 geometry only
    uint16_t Entry[15];
    uint8_t Rest[6];
};
ORV_CHECK_SIZE(RawDataInfo, 40);

#pragma pack(pop)

}  // namespace orv
