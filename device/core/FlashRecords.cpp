/*
 * Converts the flash information record to host order and reconciles its PRNU size with the
 * calibration format. FlashInfoToHost has to run once, before ApplyCalibrationFormat, which
 * compares and writes host-order fields.
 */
#include "FlashRecords.h"

#include <cstring>

#include "ByteOrder.h"

namespace kestrel {

namespace {
constexpr uint32_t kSizesOffset = 2;
constexpr uint32_t kPrnuField = 2;

// Copied bytewise because the fields start at byte 2 and are not aligned for 32 bits; field 2 is
// at byte 10.
uint32_t HostField(const uint8_t* record, uint32_t index) {
    uint32_t v;
    std::memcpy(&v, record + kSizesOffset + 4 * index, 4);
    return v;
}
}  // namespace

void FlashInfoToHost(uint8_t* r) {
    for (uint32_t i = 0; i < kFlashSizeCount; ++i) {
        const uint32_t v = LoadBe32(r + kSizesOffset + 4 * i);
        std::memcpy(r + kSizesOffset + 4 * i, &v, 4);
    }
}

bool DebugLogBytes(const FlashSizes& s, uint32_t& total) {
    if (s.debug > kMaxReadLength) return false;
    total = s.debug;
    return true;
}

CalibrationFormat ParseCalibrationFormat(const uint8_t* f) {
    CalibrationFormat c;
    c.width = LoadBe16(f);
    c.channels = f[2];
    c.lines = f[3];
    return c;
}

// The largest product, 255 x 3 x 65535, fits 32 bits.
uint32_t FormatPrnuSize(const CalibrationFormat& f) { return f.channels * 3 * f.width; }

void ApplyCalibrationFormat(uint8_t* r, const CalibrationFormat& f) {
    r[1] |= kFlashInfoDriverFlag;
    const uint32_t size = FormatPrnuSize(f);
    if (size != HostField(r, kPrnuField)) std::memcpy(r + kSizesOffset + 4 * kPrnuField, &size, 4);
}

}  // namespace kestrel
