// Lines turned by 180 degrees: each line mirrored (whole 3-byte pixels for 24
// bits, bytes otherwise) and placed bottom-up. No Windows header.
#pragma once

#include <cstdint>

namespace glassbed {

// Writes `source` (bytes long) into `destination` mirrored.
void MirrorLine(uint8_t* destination, const uint8_t* source, int32_t bytes, int32_t bitsPerPixel);

// Places `lines` lines of `source` (sync bytes apart) into an image whose line
// `bottomLine` receives source line 0, the line above it source line 1, and so on.
// The unit reads each line from the right, its whole blocks of columns
// reaching past the window's right edge: turned back, those extra columns
// come last, right of the window, where the cut-out leaves them.
void PlaceLinesTurned(uint8_t* image, int32_t sync, int32_t bottomLine, const uint8_t* source, int32_t lines,
                      int32_t bitsPerPixel);

}  // namespace glassbed
