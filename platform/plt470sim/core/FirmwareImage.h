// The unit's own firmware image: what SEND 0x86 qualifier 2 must carry before
// the unit stores it (README "The firmware image"). All fields big-endian:
//
//   0   4  magic "NVFW"
//   4   2  header length (at least 24)
//   6   2  format version (1)
//   8   4  revision, 4 printable ASCII characters (INQUIRY bytes 32-35)
//   12  4  image length: every byte, header to check value
//   16  4  code offset (not inside the header)
//   20  4  code length (at least 1; the code ends before the check value)
//   ...    code, at the code offset
//   last 4 CRC-32 of every byte before it
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Relay.h"

namespace plt470sim {

namespace firmware {
constexpr char kMagic[4] = {'N', 'V', 'F', 'W'};
constexpr std::uint32_t kHeaderLength = 24;
constexpr std::uint16_t kFormatVersion = 1;
constexpr std::uint32_t kCheckLength = 4;
constexpr std::uint32_t kRevisionLength = 4;
// Header fields.
constexpr unsigned kMagicAt = 0;
constexpr unsigned kHeaderLengthAt = 4;
constexpr unsigned kVersionAt = 6;
constexpr unsigned kRevisionAt = 8;
constexpr unsigned kImageLengthAt = 12;
constexpr unsigned kCodeOffsetAt = 16;
constexpr unsigned kCodeLengthAt = 20;
// The flash the image must fit (READ 0x6A bytes 2-5).
constexpr std::uint32_t kCapacity = 0x80000;
}  // namespace firmware

struct FirmwareImageInfo {
    std::string revision;  // 4 characters
    std::uint32_t codeOffset = 0;
    std::uint32_t codeLength = 0;
};

// The image's fields when every rule holds and it fits `capacity` bytes;
// else none, with `why` (when given) saying which rule failed.
std::optional<FirmwareImageInfo> checkFirmwareImage(const Bytes& image, std::uint32_t capacity = firmware::kCapacity,
                                                    std::string* why = nullptr);

// A well-formed image: the 24-byte header, `code` right after it, the
// check value. `revision` is cut or padded with blanks to 4 characters.
Bytes buildFirmwareImage(const std::string& revision, const Bytes& code);
// The same with `codeLength` bytes of a fixed pattern (different per `seed`).
Bytes buildFirmwareImage(const std::string& revision, std::size_t codeLength, std::uint8_t seed = 0);
// Writes the check value of `image` again after a test changed its fields.
void resealFirmwareImage(Bytes& image);

}  // namespace plt470sim
