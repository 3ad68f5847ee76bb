// The second family's flash information record (READ 0x6A), the calibration
// format (READ 0x70) and the sizes the driver takes from them; every size is
// the unit's and is checked before a buffer is sized or a READ is sent.
#pragma once

#include <cstdint>

namespace kestrel {

constexpr uint32_t kFlashInfoRecordBytes = 40;
constexpr uint32_t kCalibrationFormatBytes = 32;
constexpr uint32_t kFlashSizeCount = 8;       // 32-bit sizes from byte 2
constexpr uint8_t kFlashInfoDriverFlag = 0x04; // set by ReadFlashRAMInfo
constexpr uint8_t kFlashInfoDebugLog = 0x08;   // the debug log area holds data
constexpr uint32_t kMaxReadLength = 0xFFFFFF;  // a READ(10)'s 24-bit length
constexpr uint32_t kPanelParameterBytes = 3;   // parameters 2, 1 and 0 lead the panel area
constexpr uint32_t kFlashPieceBytes = 0x8000;

enum FlashArea : uint8_t {
    kFlashAreaOne = 1,     // read in one piece
    kFlashAreaPanel = 2,   // panel parameters, then the LCD text
    kFlashAreaPrnu = 3,    // PRNU data, READ 0x71
    kFlashAreaDebugLog = 8,
};

struct FlashSizes {
    uint8_t flags = 0;
    uint32_t panel = 0;     // A
    uint32_t lcdText = 0;   // B
    uint32_t prnu = 0;      // C
    uint32_t debugLog = 0;  // D
};

// Reads the unit's record (sizes big-endian).
FlashSizes ParseFlashInfo(const uint8_t* record /* 40 bytes */);
// Turns the record's eight sizes to host order in place and answers them.
FlashSizes FlashInfoToHost(uint8_t* record /* 40 bytes */);

// Panel area 2: A parameter bytes, then B text bytes. False when A is below
// the three parameters or A + B does not fit one READ.
bool PanelAreaBytes(const FlashSizes& sizes, uint32_t& total);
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
