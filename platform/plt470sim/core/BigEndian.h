// Multi-byte fields of command blocks and device records are big-endian.
#pragma once

#include <cstdint>

namespace plt470sim {

inline std::uint32_t readBe16(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 8) | p[1];
}
inline std::uint32_t readBe24(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}
inline std::uint32_t readBe32(const std::uint8_t* p)
{
    // Each byte is widened before its shift: a plain p[0] of 0x80 or more would be promoted to int
    // and shifted into its sign bit.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
// Only the low 16 bits are stored: 0x12345 is written as 23 45.
inline void writeBe16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 8);
    p[1] = std::uint8_t(v);
}
inline void writeBe32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

}  // namespace plt470sim
