// The second family's flash information record (READ 0x6A) in host order,
// the calibration format (READ 0x70), the debug log's size and the pieces of
// flash transfers; every size is the unit's and is checked before a buffer
// is sized or a READ is sent. The record's sizes and the panel area are
// Model7Panel's.
#pragma once

#include <cstdint>

#include "Model7Panel.h"

namespace kestrel {

constexpr uint32_t kFlashInfoRecordBytes = kFlashInfoBytes;
constexpr uint32_t kCalibrationFormatBytes = 32;
constexpr uint32_t kFlashSizeCount = 8;       // 32-bit sizes from byte 2
constexpr uint8_t kFlashInfoDriverFlag = 0x04; // set by ReadFlashRAMInfo
constexpr uint8_t kFlashInfoDebugLog = 0x08;   // the debug log area holds data
constexpr uint32_t kMaxReadLength = kFlashAreaLimit;  // a READ(10)'s 24-bit length
constexpr uint32_t kFlashPieceBytes = 0x8000;

enum FlashArea : uint8_t {
    kFlashAreaOne = 1,     // read in one piece
    kFlashAreaPanel = 2,   // panel parameters, then the LCD text
    kFlashAreaPrnu = 3,    // PRNU data, READ 0x71
    kFlashAreaDebugLog = 8,
};

// Turns the record's eight sizes to host order in place.
void FlashInfoToHost(uint8_t* record /* 40 bytes */);

// The debug log's length, false when it does not fit one READ.
bool DebugLogBytes(const FlashSizes& sizes, uint32_t& total);

struct CalibrationFormat {
    uint32_t width = 0;     // W, pixels
    uint32_t channels = 0;  // C
    uint32_t lines = 0;     // L
};
CalibrationFormat ParseCalibrationFormat(const uint8_t* format /* 32 bytes */);
// The flash PRNU size the format stands for: channels x 3 x width.
uint32_t FormatPrnuSize(const CalibrationFormat& f);

// ReadFlashRAMInfo's record after the calibration format is read: the driver
// flag set and, when the format's size differs, its PRNU size in the third
// field (host order).
void ApplyCalibrationFormat(uint8_t* record /* 40 bytes, host order */, const CalibrationFormat& f);

// Pieces of at most 0x8000 bytes over `size` bytes.
struct FlashPiece {
    uint32_t offset;
    uint32_t bytes;
};
inline uint32_t FlashPieceCount(uint32_t size) { return size / kFlashPieceBytes + (size % kFlashPieceBytes ? 1 : 0); }
inline FlashPiece FlashPieceAt(uint32_t size, uint32_t index) {
    const uint32_t offset = index * kFlashPieceBytes;
    const uint32_t left = size - offset;
    return {offset, left < kFlashPieceBytes ? left : kFlashPieceBytes};
}

}  // namespace kestrel
