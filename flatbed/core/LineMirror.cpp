#include "LineMirror.h"

#include <algorithm>

namespace glassbed {

void MirrorLine(uint8_t* destination, const uint8_t* source, int32_t bytes, int32_t bitsPerPixel) {
    if (bitsPerPixel == 24) {
        const int32_t pixels = bytes / 3;
        for (int32_t i = 0; i < pixels; ++i) {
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
                      int32_t bitsPerPixel, int32_t shiftPixels) {
    const int32_t pixelBytes = bitsPerPixel == 24 ? 3 : 1;
    const int32_t pixels = sync / pixelBytes;
    const int32_t shift = pixels > 0 ? ((shiftPixels % pixels) + pixels) % pixels : 0;
    for (int32_t k = 0; k < lines; ++k) {
        uint8_t* line = image + static_cast<int64_t>(bottomLine - k) * sync;
        MirrorLine(line, source + static_cast<int64_t>(k) * sync, sync, bitsPerPixel);
        if (shift != 0) std::rotate(line, line + shift * pixelBytes, line + pixels * pixelBytes);
    }
}

int32_t TurnedWindowShift(int32_t scanned, int32_t left, int32_t width) {
    if (left < 0 || width <= 0 || left + width > scanned) return 0;
    // Turned column c shows the unit's column scanned - 1 - c; the cut-out
    // takes columns left .. left + width - 1 and must find the window's
    // columns there, turned: left + width - 1 down to left.
    return scanned - width - 2 * left;
}

}  // namespace glassbed
