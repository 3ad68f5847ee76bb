/*
 * Decodes raw sense bytes into SenseData and turns a sense key with its qualifier into an ISIS
 * error code by walking SenseErrorMap. MapSenseError returns the code; ThrowMappedSenseError
 * throws the same code as an int.
 */
#include "SenseErrorMap.h"

namespace orv::pxn {

namespace {
uint8_t At(const uint8_t* bytes, size_t length, size_t i) { return i < length ? bytes[i] : 0; }
uint32_t Be32(const uint8_t* b, size_t n, size_t i) {
    return (uint32_t{At(b, n, i)} << 24) | (uint32_t{At(b, n, i + 1)} << 16) | (uint32_t{At(b, n, i + 2)} << 8) |
           At(b, n, i + 3);
}
}  // namespace

SenseData SenseData::FromBytes(const uint8_t* b, size_t n) {
    // A null pointer is read as an empty record, so all fields come out 0 or false.
    if (!b) n = 0;
    SenseData s{};
    s.Valid = (At(b, n, 0) & 0x80) != 0;
    s.ErrorCode = At(b, n, 0) & 0x7F;
    s.ucSegmentNumber = At(b, n, 1);
    s.Filemark = (At(b, n, 2) & 0x80) != 0;
    s.EOM = (At(b, n, 2) & 0x40) != 0;
    s.ILI = (At(b, n, 2) & 0x20) != 0;
    s.SenseKey = At(b, n, 2) & 0x0F;
    s.dwInformationBytes = Be32(b, n, 3);
    s.ucAdditionalSenseLength = At(b, n, 7);
    s.dwCommandSpecificInformationBytes = Be32(b, n, 8);
    s.wSenseCodeQualifier = static_cast<uint16_t>((At(b, n, 12) << 8) | At(b, n, 13));
    return s;
}

int MapSenseError(uint32_t senseKey, uint16_t qualifier) {
    int code = kSenseFallback;
    for (size_t i = 0; i < kSenseErrorMapRows; ++i) {
        const SenseErrorRow& row = SenseErrorMap[i];
        if (row.senseKey != senseKey) continue;
        if (row.qualifier == qualifier) return row.code;
        // The walk goes on because an exact row may still follow. Key 2 with 0x0402 ends at -4400;
        // key 3 with 0x1234 has no "any" row and keeps -4523.
        if (row.qualifier == 0) code = row.code;
    }
    return code;
}

void ThrowMappedSenseError(uint32_t senseKey, uint16_t qualifier) { throw MapSenseError(senseKey, qualifier); }

}  // namespace orv::pxn
