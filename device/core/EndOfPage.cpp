/*
 * Turns an end-of-page count into the segment's valid image bytes, capped at its size.
 */
#include "EndOfPage.h"

namespace kestrel {

uint32_t EndOfPageValidBytes(uint32_t information, uint32_t before, uint32_t asked, uint32_t bytesPerLine) {
    uint64_t valid = information;
    if (before > 0 && bytesPerLine > 0 && before <= asked) {
        const bool segmentCount = information >= before && information % bytesPerLine == 0;
        const bool readCount = information <= asked - before && (uint64_t(before) + information) % bytesPerLine == 0;
        // With 100-byte lines, 500 bytes before and 1000 asked, a count of 300 cannot be the
        // segment's, so 800 bytes are valid.
        if (readCount && !segmentCount) valid = uint64_t(before) + information;
    }
    return valid > asked ? asked : static_cast<uint32_t>(valid);
}

}  // namespace kestrel
