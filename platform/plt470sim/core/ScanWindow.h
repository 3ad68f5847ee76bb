// The window of a SET WINDOW command (8-byte header + one 62-byte window) as
// the unit reads it: where, how fine and in which form to deliver the image.
#pragma once

#include <cstdint>
#include <optional>

#include "Relay.h"

namespace plt470sim {

constexpr std::uint32_t kWindowDataLength = 70;    // header + one window
constexpr std::uint32_t kWindowDescriptorLength = 62;

// Image composition (window byte 25).
enum class Composition : std::uint8_t { Lineart = 0, Halftone = 1, Gray = 2, Colour = 5 };

// Mono channel of a one-channel scan (window byte 42 bits 3-5).
enum class MonoChannel : std::uint8_t { Luma = 0x30, Red = 0x08, Green = 0x10, Blue = 0x18 };

// Window flags (byte 49).
constexpr std::uint8_t kWindowAccessory = 0x80;
constexpr std::uint8_t kWindowScanControl = 0x08;
constexpr std::uint8_t kWindowBackSide = 0x04;
constexpr std::uint8_t kWindowBackDirection1 = 0x20;
constexpr std::uint8_t kWindowSkipCalibration = 0x02;
// Source (byte 57).
constexpr std::uint8_t kWindowSourceFive = 0x08;
constexpr std::uint8_t kWindowTwoSided = 0x10;

// The device model of the PLT-470 itself: its glass is the page source's.
constexpr unsigned kFlatbedModel = 16;

struct ScanWindow {
    std::uint16_t xResolution = 300;  // dpi
    std::uint16_t yResolution = 300;
    std::uint32_t left = 0;           // 1/1200 inch
    std::uint32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t length = 0;
    std::uint8_t brightness = 128;
    std::uint8_t threshold = 128;
    std::uint8_t contrast = 128;
    Composition composition = Composition::Colour;
    std::uint8_t bitDepth = 8;        // per sample; 12 means 16-bit samples
    bool negative = false;
    MonoChannel channel = MonoChannel::Luma;
    bool feeder = false;              // byte 42 bit 7: the page comes from the feeder
    std::uint8_t flags = 0;           // byte 49
    std::uint8_t source = 0;          // byte 57
    std::uint32_t bytesPerLine = 0;   // per side
    std::uint32_t lineCount = 0;      // all lines of the transfer (both sides for two-sided)
    std::uint16_t percent[3] = {100, 100, 100};

    bool twoSided() const { return (source & kWindowTwoSided) != 0; }
    // Bit 2 puts the window in lamp-removal mode: alone it is the page's
    // own (front) pass; with bit 5 it is the back-side pass, the carriage
    // running the other way (readOrder). A glass window's back-side pass has
    // the lamp off: it reads only the room's light (Tone::lampOff).
    bool lampRemoval() const { return (flags & kWindowBackSide) != 0; }
    bool backSide() const { return (flags & (kWindowBackSide | kWindowBackDirection1)) == (kWindowBackSide | kWindowBackDirection1); }
    bool skipCalibration() const { return (flags & kWindowSkipCalibration) != 0; }
    // Lines of one side.
    std::uint32_t linesPerSide() const { return twoSided() ? lineCount / 2 : lineCount; }
    // Bits of one pixel as delivered: 1 (lineart, halftone), 4, 8 or 16 (gray), 24 or 48 (colour).
    unsigned bitsPerPixel() const;
    unsigned pixelsPerLine() const { return bitsPerPixel() ? bytesPerLine * 8 / bitsPerPixel() : 0; }
    std::uint64_t bytesPerSide() const { return std::uint64_t(bytesPerLine) * linesPerSide(); }

    // Builds the 70 bytes the host sends (for tests and the demo).
    Bytes encode() const;
};

// Whether the window is one of the flatbed unit's glass: not a feeder page
// (nor a two-sided one, which only the feeder gives), not another model's.
inline bool glassWindow(const ScanWindow& window, unsigned model)
{
    return model == kFlatbedModel && !window.feeder && !window.twoSided();
}

// The flatbed's back-side pass reads the glass with the lamp off.
inline bool lampOff(const ScanWindow& window, unsigned model)
{
    return glassWindow(window, model) && window.backSide();
}

// Why a window is refused: the additional sense code for ILLEGAL REQUEST.
struct WindowError {
    std::uint8_t asc;
};

// Decodes SET WINDOW data; nullopt with `error` set when the unit cannot scan
// it. `model`: the device model the unit acts as (its resolutions).
std::optional<ScanWindow> decodeWindow(const Bytes& data, WindowError& error, unsigned model = kFlatbedModel);

}  // namespace plt470sim
