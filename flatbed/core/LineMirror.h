// Lines turned by 180 degrees: each line mirrored (whole 3-byte pixels for 24
// bits, bytes otherwise) and placed bottom-up. No Windows header.
#pragma once

#include <cstdint>

namespace glassbed {

// Writes `source` (bytes long) into `destination` mirrored.
void MirrorLine(uint8_t* destination, const uint8_t* source, int32_t bytes, int32_t bitsPerPixel);

// Places `lines` lines of `source` (sync bytes apart) into an image whose line
// `bottomLine` receives source line 0, the line above it source line 1, and so on.
// `shiftPixels` moves each turned line that many pixels to the left, the
// first ones going round to its end: the unit's line may be wider than the
// window asked for, and turning puts the extra columns first.
void PlaceLinesTurned(uint8_t* image, int32_t sync, int32_t bottomLine, const uint8_t* source, int32_t lines,
                      int32_t bitsPerPixel, int32_t shiftPixels = 0);

// The shift that brings the window's columns back to where the cut-out looks
// for them in a turned line of `scanned` pixels: the window is `width` pixels
// from `left` pixels into the line. 0 when the window does not lie within it.
int32_t TurnedWindowShift(int32_t scanned, int32_t left, int32_t width);

}  // namespace glassbed
