// Reads back the one-strip uncompressed TIFF pages robinscan writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace robintest {

struct TiffPage {
    uint32_t width = 0, length = 0;
    uint16_t bitsPerSample = 0, samplesPerPixel = 0, photometric = 0;
    std::vector<uint8_t> pixels;  // the strip
};

// False when the file is missing or not such a TIFF.
bool ReadTiffPage(const std::string& path, TiffPage& page);

}  // namespace robintest
