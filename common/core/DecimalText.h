// Decimal numbers in configuration and settings texts. Portable: no Windows
// header. The system reads such numbers with the C runtime's atoi and strtol,
// whose `long` is 32 bits on Windows; reading them here gives the same values
// on every host, so a native build of a core reads a text as the deliverable does.
#pragma once

#include <cstdint>

namespace orv::text {

// The number at the start of `text` in base 10, as strtol reads it: leading
// white space, an optional sign, then digits; a value beyond the 32-bit range
// gives INT32_MAX or INT32_MIN. `end` (when given) is set past the digits, or
// to `text` when there are none (the value is then 0).
int32_t ParseInt32(const char* text, const char** end = nullptr);

}  // namespace orv::text
