// GetRawDataInfo's PRNU data: its geometry from the calibration format and
// the firmware status, the "Prnu.dat" header, and the per-colour extremes of
// the averaged sensor line.
#pragma once

#include <cstdint>

#include "FlashRecords.h"

namespace kestrel {

constexpr uint32_t kPrnuHeaderBytes = 44;
constexpr uint32_t kPrnuResultBytes = 40;
constexpr uint32_t kPrnuResultFields = kPrnuResultBytes / 2;
constexpr uint16_t kPrnuStatusStarted = 1;
constexpr uint16_t kPrnuStatusDone = 3;
constexpr uint16_t kPrnuLevelTop = 1023;  // averages are scaled to 10 bits

struct PrnuGeometry {
    uint32_t width = 0;     // W
    uint32_t channels = 0;  // C
    uint32_t lines = 0;     // L
    uint32_t start = 0;     // S, the first pixel the extremes look at
};
// W, C and L from the calibration format, S from the firmware status (16 bits at 1).
PrnuGeometry PrnuGeometryFrom(const CalibrationFormat& format, const uint8_t* firmwareStatus /* 8 bytes */);

// The bytes of READ 0x71 (W x C x L). False when the lines are fewer than
// three (the averages divide by L / 3) or the size does not fit one READ.
bool PrnuDataBytes(const PrnuGeometry& g, uint32_t& bytes);

// The 44-byte little-endian header that precedes the data in "Prnu.dat".
void BuildPrnuHeader(const PrnuGeometry& g, uint8_t* header /* 44 bytes */);

// The result record (20 16-bit fields): status, and for one channel the
// largest and smallest average of each colour from pixel S on, with their
// pixel indexes. `raw` holds PrnuDataBytes(g) bytes.
void AnalysePrnu(const uint8_t* raw, const PrnuGeometry& g, uint16_t result[kPrnuResultFields]);

}  // namespace kestrel
