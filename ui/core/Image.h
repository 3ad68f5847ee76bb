// The preview's image: an image-information record of 68 bytes whose first
// field is its size, with its own byte buffer. The preview keeps a gray one
// of its picture's size (every byte 128); nothing displays it.
// Portable: no Windows header.
#pragma once

#include <cstdint>
#include <vector>

#include "orv/Abi.h"

namespace orv::ui {

#pragma pack(push, 1)
struct ImageRecord {
    uint32_t size = 68;             // +0
    int32_t width = 0;              // +4: pixels
    int32_t length = 0;             // +8: lines
    int32_t bytesPerLine = 0;       // +12: rows padded to 4 bytes
    int32_t bitsPerSample = 0;      // +16
    int32_t samplesPerPixel = 0;    // +20
    int32_t xResolution = 0;        // +24: dots per inch
    int32_t yResolution = 0;        // +28
    int32_t colourLayout = 0;       // +32: 0 packed, 1 planes one after another
    int32_t originX = 0;            // +36: the rectangle the image stands for
    int32_t originY = 0;            // +40
    uint32_t imageBytes = 0;        // +44: the buffer's size
    uint32_t reserved[5] = {};      // +48
};
#pragma pack(pop)
ORV_CHECK_SIZE(ImageRecord, 68);
ORV_CHECK_OFFSET(ImageRecord, bitsPerSample, 16);
ORV_CHECK_OFFSET(ImageRecord, imageBytes, 44);

class CImage {
public:
    // An 8-bit, one-sample, 100 by 100 dpi image of `width` by `length`
    // pixels, every byte `level`; a size below 0 counts as 0.
    void MakeGray(int32_t width, int32_t length, uint8_t level);

    const ImageRecord& info() const { return m_info; }
    const std::vector<uint8_t>& bits() const { return m_bits; }

private:
    ImageRecord m_info;
    std::vector<uint8_t> m_bits;
};

}  // namespace orv::ui
