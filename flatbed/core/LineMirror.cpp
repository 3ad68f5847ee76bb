/*
 * Turns lines by 180 degrees out of place: PlaceLinesTurned walks down the source and up the image
 * while MirrorLine reverses each line, so the two buffers must not overlap.
 */
#include "LineMirror.h"

namespace glassbed {

void MirrorLine(uint8_t* destination, const uint8_t* source, int32_t bytes, int32_t bitsPerPixel) {
    if (bitsPerPixel == 24) {
        const int32_t pixels = bytes / 3;
        for (int32_t i = 0; i < pixels; ++i) {
            // Pixels trade ends but keep their own byte order: 1 2 3 4 5 6 becomes 4 5 6 1 2 3.
            const uint8_t* from = source + 3 * (pixels - 1 - i);
            uint8_t* to = destination + 3 * i;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
        // Bytes after the last whole pixel (line padding) keep their place.
        for (int32_t i = 3 * pixels; i < bytes; ++i) destination[i] = source[i];
        return;
    }
    for (int32_t i = 0; i < bytes; ++i) destination[i] = source[bytes - 1 - i];
}

void PlaceLinesTurned(uint8_t* image, int32_t sync, int32_t bottomLine, const uint8_t* source, int32_t lines,
                      int32_t bitsPerPixel) {
    // Needs bottomLine >= lines - 1, or the last lines land before the image.
    for (int32_t k = 0; k < lines; ++k)
        MirrorLine(image + static_cast<int64_t>(bottomLine - k) * sync, source + static_cast<int64_t>(k) * sync, sync,
                   bitsPerPixel);
}

}  // namespace glassbed
