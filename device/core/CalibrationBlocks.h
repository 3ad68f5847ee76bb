// The small blocks of the second family's calibration commands: raw-data
// (shading) control, the scan position delta, the convolution filter, the
// ASIC registers and the firmware status.
#pragma once

#include <cstdint>

namespace kestrel {

constexpr uint32_t kRawControlRecordBytes = 33;  // as the caller stores it
constexpr uint32_t kRawControlBlockBytes = 16;   // SEND 0x93
constexpr uint32_t kPositionDeltaBytes = 10;     // SEND 0x88
constexpr uint32_t kConvolutionBytes = 6;        // SEND 0x89
constexpr uint32_t kAsicRegisterBytes = 3;       // SEND 0xB0
constexpr uint32_t kFirmwareStatusBytes = 8;     // READ 0x90
// The delta travels as 23 bits of magnitude beside a sign bit.
constexpr int64_t kMaxPositionDelta = 0x7FFFFF;

// SEND 0x93 from the stored control record: its bytes 0-8 with the first
// 16-bit value (host order) big-endian, byte 8 replaced by record byte 16,
// byte 9 the caller's value.
void BuildRawControlBlock(const uint8_t* record /* 33 bytes */, uint8_t value, uint8_t* block /* 16 bytes */);
// The scan position the record carries (32 bits at 8, host order).
int32_t RawControlPosition(const uint8_t* record /* 33 bytes */);

// SEND 0x88 of `delta`: magnitude in bytes 4-6, bit 7 of byte 4 for a
// negative delta. False (nothing written) when the magnitude needs more than
// 23 bits: its top bit would read as the sign.
bool BuildPositionDelta(int64_t delta, uint8_t* block /* 10 bytes */);

// A coefficient byte as sign and magnitude: 0x80-0xFF are negative (two's complement).
uint8_t ConvolutionByte(uint8_t coefficient);
// SEND 0x89: c5, c4, c3, c2, c1 (each as sign and magnitude), then `extra` as given.
void BuildConvolutionBlock(const uint8_t coefficients[5], uint8_t extra, uint8_t* block /* 6 bytes */);

// SEND 0xB0: register big-endian, then the value.
void BuildAsicRegisterBlock(uint16_t reg, uint8_t value, uint8_t* block /* 3 bytes */);
// Read10Ex sends its 16-bit qualifier low byte first: the register goes in
// byte-swapped so that it reaches the unit big-endian.
constexpr uint16_t AsicRegisterQualifier(uint16_t reg) { return uint16_t((reg >> 8) | (reg << 8)); }

// READ 0x90's first three bytes are a big-endian 24-bit value; the caller
// gets them in host order (reversed).
void FirmwareStatusToHost(uint8_t* status /* 8 bytes */);
// Byte 0 of the status: 0 means the unit takes no firmware.
inline bool FirmwareDownloadPossible(const uint8_t* status) { return status[0] != 0; }

}  // namespace kestrel
