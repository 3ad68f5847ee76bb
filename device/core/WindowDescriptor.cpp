/*
 * Builds the SET WINDOW data from the caller's scan parameters. ChooseColorPercent comes first,
 * since its result is an argument of BuildWindowData, and it may use up the stored gains.
 * BuildWindowData then fills a zeroed buffer at fixed offsets, with small helpers translating
 * mode, depth, channel and signed levels into the unit's codes.
 */
#include "WindowDescriptor.h"

#include <algorithm>

#include "ByteOrder.h"

namespace kestrel {

namespace {

constexpr uint32_t kUnitsPer300 = 4;  // 1/300 inch to 1/1200 inch
constexpr uint8_t kThreshold = 128;
constexpr uint8_t kAdfBitGains = 0x8;  // ability word 100: the stored gains apply

uint8_t Composition(uint8_t scanMode) {
    // Indexed by scan mode, so the order matters; a mode above 4 is sent as it is.
    static const uint8_t kComposition[] = {0, 1, 2, 2, 5};  // lineart, halftone, gray, gray x3, colour
    return scanMode < sizeof(kComposition) ? kComposition[scanMode] : scanMode;
}

uint8_t BitDepth(uint8_t bitsPerPixel) {
    switch (bitsPerPixel) {
        case 24: return 8;
        // Both depths are sent as 12 bits per sample, not 16.
        case 48:
        case 16: return 12;
        default: return bitsPerPixel;
    }
}

uint8_t ChannelBits(const orv::LldScanParameter& p) {
    // Colour ignores MonoChannel; otherwise a channel beyond the table sets no bits.
    if (p.ScanMode == 4) return 0x20;
    static const uint8_t kMono[] = {0x30, 0x08, 0x10, 0x18};
    return p.MonoChannel < sizeof(kMono) ? kMono[p.MonoChannel] : 0;
}

// The sum is an int and cannot wrap: -128 becomes 0, 0 becomes 128 and 127 becomes 255.
uint8_t Offset128(int8_t value) { return static_cast<uint8_t>(std::min(value + 128, 255)); }

}  // namespace

ColorPercent ChooseColorPercent(const orv::LldScanParameter& p, const orv::LldScannerAbility& ability,
                                ColorGains& gains) {
    ColorPercent percent;
    if (!(p.ExtScanParam & orv::kExtScanValid) || !(ability.CapabilityFlags & orv::kCapColorPercent)) return percent;
    // Red alone tells whether gains are stored, so a set with red at 0 counts as unset.
    if ((ability.AdfBits & kAdfBitGains) && gains.red != 0) {
        percent.red = static_cast<uint16_t>(gains.red * 100);
        percent.green = static_cast<uint16_t>(gains.green * 100);
        percent.blue = static_cast<uint16_t>(gains.blue * 100);
        // Cleared so that the gains serve one window only; the next takes the caller's percentages
        // unless new gains are stored.
        gains = ColorGains{};
    } else {
        percent.red = static_cast<uint16_t>(p.RedPercent);
        percent.green = static_cast<uint16_t>(p.GreenPercent);
        percent.blue = static_cast<uint16_t>(p.BluePercent);
    }
    return percent;
}

WindowData BuildWindowData(const orv::LldScanParameter& p, uint8_t halftonePatternCount, ColorPercent percent) {
    // Zeroed because several bytes are never written below and must go out as 0.
    WindowData data{};
    StoreBe16(&data[6], kWindowBytes);
    uint8_t* w = &data[kWindowHeaderBytes];
    StoreBe16(w + 2, p.XRes);
    StoreBe16(w + 4, p.YRes);
    StoreBe32(w + 6, p.Left * kUnitsPer300);
    StoreBe32(w + 10, p.Top * kUnitsPer300);
    StoreBe32(w + 14, p.Width * kUnitsPer300);
    StoreBe32(w + 18, p.Length * kUnitsPer300);
    w[22] = Offset128(p.Brightness);
    w[23] = kThreshold;
    w[24] = Offset128(p.Contrast);
    w[25] = Composition(p.ScanMode);
    w[26] = BitDepth(p.BitsPerPixel);
    uint16_t pattern = 0;
    if (p.ScanMode == 1) {
        const int n = halftonePatternCount;
        // A pattern out of range selects index n, one past the numbered ones: with n = 4, pattern
        // 3 gives 2, while 0 or 9 gives 4.
        const int chosen = (p.HalftonePattern < 1 || p.HalftonePattern > n) ? n + 1 : p.HalftonePattern;
        pattern = static_cast<uint16_t>(chosen - 1);
    } else if (p.ScanMode >= 2) {
        // Reads the contrast byte back, so w[24] must be written first; contrast 0 gives 127.
        pattern = static_cast<uint16_t>(w[24] - 1);
    }
    StoreBe16(w + 27, pattern);
    w[29] = p.Negative ? 0x83 : 0x03;
    StoreBe16(w + 34, static_cast<uint16_t>(p.WindowBytes34));
    w[40] = 0xFF;
    w[41] = 0x14;
    const bool sheetSource = p.Source == 1 || p.Source == 4 || p.Source == 5;
    w[42] = static_cast<uint8_t>(0x40 | p.WindowByte42 | (sheetSource ? 0x80 : 0) | ChannelBits(p));
    w[43] = p.WindowByte43;
    w[44] = p.WindowByte44;
    const uint32_t bytesPerLine = uint32_t(p.PixelNum) * p.BitsPerPixel / 8;
    const uint32_t lines = uint32_t(p.LineNum) * (p.Source == 4 ? 2 : 1);
    StoreBe16(w + 45, static_cast<uint16_t>(bytesPerLine));
    // Only the low 16 bits fit here, and bits 16 to 23 go to w[60]: 70000 lines are sent as 0x1170
    // and 1. The line size is split the same way with w[59].
    StoreBe16(w + 47, static_cast<uint16_t>(lines));
    uint8_t options = 0;
    if (p.Source == 2) options |= 0x80;
    if ((p.ExtScanParam & orv::kExtScanValid) && (p.ExtScanParam & orv::kExtScanControlOption)) options |= 0x08;
    if (p.ExtScanParam & orv::kExtScanSkipCalibration) options |= 0x02;
    if (p.BackScan == 1) options |= p.BackScanDirection == 1 ? 0x24 : 0x04;
    w[49] = options;
    w[50] = p.WindowByte50;
    StoreBe16(w + 51, percent.red);
    StoreBe16(w + 53, percent.green);
    StoreBe16(w + 55, percent.blue);
    w[57] = p.Source == 5 ? 0x08 : (p.Source == 4 ? 0x10 : 0);
    w[59] = static_cast<uint8_t>(bytesPerLine >> 16);
    w[60] = static_cast<uint8_t>(lines >> 16);
    w[61] = p.WindowByte61;
    return data;
}

}  // namespace kestrel
