// Decoding of the unit's 22-byte fixed-format sense data.
#pragma once

#include <cstdint>

namespace kestrel {

struct SenseResult {
    int32_t error = 0;
    int32_t detail = 0;
    bool hasInformation = false;  // end of page: information holds the image bytes
    uint32_t information = 0;     // host order
};

SenseResult DecodeSenseData(const uint8_t* sense /* 22 bytes */);

}  // namespace kestrel
