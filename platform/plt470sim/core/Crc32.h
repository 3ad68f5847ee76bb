// CRC-32 as zip and PNG use it (reflected polynomial 0xEDB88320, initial and
// final value 0xFFFFFFFF): the check value of the unit's firmware image and
// of its state file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plt470sim {

std::uint32_t crc32(const std::uint8_t* data, std::size_t size);

}  // namespace plt470sim
