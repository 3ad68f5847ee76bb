// The flatbed unit's status bytes as ISIS error codes.
#pragma once

#include <cstdint>

namespace glassbed {

// Glassbed's own status for "no status": the unit is not initialised, or the
// status read itself failed.
constexpr uint8_t kStatusMissing = 251;
constexpr uint8_t kStatusNoDevice = 1;  // also what a wrapper answers before the unit was found
// A read that returned FALSE while the unit reports status 0 (its sense key 0
// or 6): no line was read, so the page ends with the read error.
constexpr uint8_t kStatusNotRead = 249;

// The code of a listed status, or `defaultCode` for any other (0 included).
int MapDeviceStatus(uint8_t status, int defaultCode);

}  // namespace glassbed
