// Device sense data and the table that turns a sense condition into an ISIS
// error code. Portable: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv::pxn {

// The SCSI fixed-format sense record (the fields the driver reads).
struct SenseData {
    bool Valid;
    uint8_t ErrorCode;
    uint8_t ucSegmentNumber;
    bool Filemark;
    bool EOM;
    bool ILI;
    uint8_t SenseKey;
    uint32_t dwInformationBytes;                 // bytes 3-6, big-endian
    uint8_t ucAdditionalSenseLength;
    uint32_t dwCommandSpecificInformationBytes;  // bytes 8-11, big-endian
    uint16_t wSenseCodeQualifier;                // ASC in the high byte, ASCQ in the low byte

    // Decodes the raw bytes; missing bytes count as 0.
    static SenseData FromBytes(const uint8_t* bytes, size_t length);
};

constexpr size_t kSenseRecordBytes = 14;  // bytes of the fixed format that carry the fields above

struct SenseErrorRow {
    uint32_t senseKey;
    uint16_t qualifier;  // ASC/ASCQ; 0 = any
    int32_t code;
};

extern const SenseErrorRow SenseErrorMap[];
extern const size_t kSenseErrorMapRows;

constexpr int kSenseFallback = -4523;  // unmapped conditions
constexpr int kSenseIncorrectLength = -4700;

// The code for a sense key and ASC/ASCQ: the first exact row; else the last
// "any" row of the key; else the fallback.
int MapSenseError(uint32_t senseKey, uint16_t qualifier);
[[noreturn]] void ThrowMappedSenseError(uint32_t senseKey, uint16_t qualifier);

}  // namespace orv::pxn
