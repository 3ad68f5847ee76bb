// An uncompressed baseline TIFF file of one page: bilevel, gray or RGB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace isisscan {

struct PageFormat {
    uint32_t width = 0;           // pixels
    uint32_t length = 0;          // lines
    uint16_t bitsPerSample = 8;   // 1 or 8
    uint16_t samplesPerPixel = 1; // 1 or 3
    uint16_t photometric = 1;     // 0 white is zero, 1 black is zero, 2 RGB
    uint32_t xdpi = 0, ydpi = 0;  // 0: not known

    uint32_t RowBytes() const { return (width * bitsPerSample * samplesPerPixel + 7) / 8; }
};

// Writes the page; pixels holds the rows one after another (RowBytes each;
// missing bytes are written as 0). False, with a reason, when it cannot.
bool WriteTiff(const std::string& path, const PageFormat& format, const std::vector<uint8_t>& pixels,
               std::string* error);

}  // namespace isisscan
