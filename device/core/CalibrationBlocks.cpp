/*
 * Packs calibration values into the fixed byte layouts the unit takes and turns its firmware
 * status into host order; the functions work only on the caller's buffers.
 */
#include "CalibrationBlocks.h"

#include <cstring>

#include "ByteOrder.h"

namespace kestrel {

namespace {
constexpr uint32_t kRawControlCopied = 9;
constexpr uint32_t kRawControlByte8Source = 16;
constexpr uint32_t kRawControlPositionOffset = 8;
constexpr uint8_t kDeltaNegative = 0x80;
constexpr uint8_t kConvolutionSign = 0x80;
}  // namespace

void BuildRawControlBlock(const uint8_t* record, uint8_t value, uint8_t* block) {
    std::memset(block, 0, kRawControlBlockBytes);
    std::memcpy(block, record, kRawControlCopied);
    uint16_t first;
    std::memcpy(&first, record, 2);
    // The copy left the first value in host order; this overwrites it big-endian.
    StoreBe16(block, first);
    block[8] = record[kRawControlByte8Source];
    block[9] = value;
}

int32_t RawControlPosition(const uint8_t* record) {
    int32_t position;
    std::memcpy(&position, record + kRawControlPositionOffset, 4);
    return position;
}

bool BuildPositionDelta(int64_t delta, uint8_t* block) {
    const int64_t magnitude = delta < 0 ? -delta : delta;
    if (magnitude > kMaxPositionDelta) return false;
    std::memset(block, 0, kPositionDeltaBytes);
    StoreBe24(block + 4, uint32_t(magnitude));
    // The limit check keeps bit 7 of byte 4 free for the sign: -5 becomes 80 00 05.
    if (delta < 0) block[4] |= kDeltaNegative;
    return true;
}

uint8_t ConvolutionByte(uint8_t c) {
    // 0xFE is -2, so 0x100 - 0xFE = 2 and the result is 0x82.
    return (c & kConvolutionSign) ? uint8_t(kConvolutionSign | (0x100 - c)) : c;
}

void BuildConvolutionBlock(const uint8_t coefficients[5], uint8_t extra, uint8_t* block) {
    for (int i = 0; i < 5; ++i) block[i] = ConvolutionByte(coefficients[4 - i]);
    block[5] = extra;
}

void BuildAsicRegisterBlock(uint16_t reg, uint8_t value, uint8_t* block) {
    StoreBe16(block, reg);
    block[2] = value;
}

void FirmwareStatusToHost(uint8_t* status) {
    // Byte 1 is the middle of the three and stays, so a second call would restore the wire order.
    const uint8_t first = status[0];
    status[0] = status[2];
    status[2] = first;
}

}  // namespace kestrel
