// The second family's firmware file: its name from the unit's INQUIRY
// identity, the version it carries, and the sum the unit checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

constexpr size_t kFirmwareMaxBytes = 524288;
constexpr size_t kFirmwareSumBytes = 4;
constexpr size_t kFirmwareVersionBytes = 4;    // "d.dd"
constexpr size_t kFirmwareVersionOffset = 16;  // after the identity, as in INQUIRY

// The product identification (INQUIRY bytes 16-31) with trailing blanks and
// zeros cut. False when nothing is left or it could name another folder or
// file: "\", "/", ":", ".." or a byte that is not printable.
bool FirmwareIdFromInquiry(const uint8_t* inquiry /* 96 bytes */, std::string& id);

// "d.dd" as d x 100 + d x 10 + d; 0 when the text is not of that form.
uint32_t FirmwareVersionNumber(const uint8_t* text /* 4 bytes */);
// The unit's version: INQUIRY bytes 32-35.
uint32_t DeviceFirmwareVersion(const uint8_t* inquiry /* 96 bytes */);
// The version 16 bytes after the first place the identity stands in the file
// (compared without regard to case over its length minus one); 0 when the
// identity is not found or its version text would lie past the file's end.
uint32_t FileFirmwareVersion(const uint8_t* file, size_t size, const std::string& id);

// The 32-bit sum of every byte.
uint32_t FirmwareSum(const uint8_t* file, size_t size);
// What SEND 0x90 carries: the file, then its sum big-endian.
std::vector<uint8_t> FirmwareImage(const uint8_t* file, size_t size);

}  // namespace kestrel
