// The SCSI commands' numbers are big-endian.
#pragma once

#include <cstdint>

namespace wiahost {

inline uint16_t GetBe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
// Bytes 00 00 04 B0 give 1200. The casts keep a first byte of 0x80 or more from being shifted into
// an int's sign bit.
inline uint32_t GetBe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}
// Higher bits of v are dropped, which PutBe32 relies on.
inline void PutBe16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void PutBe32(uint8_t* p, uint32_t v) {
    PutBe16(p, v >> 16);
    PutBe16(p + 2, v);
}

}  // namespace wiahost
