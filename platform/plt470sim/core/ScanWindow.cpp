/*
 * Translates between the 70 bytes of a window command and the fields of a ScanWindow, in both
 * directions. Decoding copies the fields out first and then tests them in stages: form,
 * composition and depth, resolutions, and last the extent on the glass. The sense code in the
 * error is set ahead of the tests it belongs to, so their order decides what the host is told.
 * Encoding writes to the same offsets without testing anything.
 */
#include "ScanWindow.h"

#include "BigEndian.h"
#include "ModelPersonality.h"
#include "PageSource.h"
#include "Sense.h"

namespace plt470sim {

namespace {
constexpr unsigned kHeaderLength = 8;
constexpr std::uint16_t kMaxResolution = 4800;  // dpi the unit's optics can serve
constexpr std::uint8_t kWindowFeederBit = 0x80;  // byte 42, sources 1, 4 and 5
// 4800 dpi across the glass is 41472 pixels; longer lines are not the unit's.
constexpr unsigned kMaxPixelsPerLine = 65536;

// The resolutions the unit's optics and motor have: the five native ones, and
// any from above 1200 up to its maximum.
constexpr std::uint16_t kNativeResolutions[] = {75, 150, 300, 600, 1200};
constexpr std::uint16_t kNativeMaximum = 1200;

// With the flatbed list, 400 dpi is refused, while 1200 comes from the list and 1201 to 4800 from
// the range after it. Zero is refused too, which matters because decodeWindow later divides by
// both resolutions.
bool unitResolution(unsigned model, std::uint16_t dpi)
{
    if (!flatbedResolutions(model))
        return modelResolution(model, dpi);
    for (std::uint16_t native : kNativeResolutions)
        if (dpi == native)
            return true;
    return dpi > kNativeMaximum && dpi <= kMaxResolution;
}

bool validDepth(Composition composition, std::uint8_t depth)
{
    switch (composition) {
    case Composition::Lineart:
    case Composition::Halftone:
        return depth == 1 || depth == 8;  // the driver sends its own bit depth unchanged
    case Composition::Gray:
        return depth == 4 || depth == 8 || depth == 12 || depth == 16;
    case Composition::Colour:
        return depth == 8 || depth == 12 || depth == 16;
    }
    return false;
}
}  // namespace

unsigned ScanWindow::bitsPerPixel() const
{
    // Samples above 8 bits travel in 16, so 12-bit colour takes 48 bits per pixel and 4-bit gray
    // stays at 4.
    unsigned sample = bitDepth > 8 ? 16 : bitDepth;
    switch (composition) {
    case Composition::Lineart:
    case Composition::Halftone:
        return 1;
    case Composition::Gray:
        return sample;
    case Composition::Colour:
        return sample * 3;
    }
    // Reached only by a value outside the enumeration; pixelsPerLine() tests for this 0 before it
    // divides.
    return 0;
}

std::optional<ScanWindow> decodeWindow(const Bytes& data, WindowError& error, unsigned model)
{
    error.asc = sense::kAscInvalidParameter;
    // The size test comes before the first read: the offsets used below, up to byte 60 of the
    // window, lie within these 70 bytes. Longer data passes, but only the first window is read.
    if (data.size() < kHeaderLength + kWindowDescriptorLength)
        return std::nullopt;
    if (readBe16(&data[6]) < kWindowDescriptorLength)
        return std::nullopt;
    const std::uint8_t* w = &data[kHeaderLength];
    ScanWindow window;
    window.xResolution = readBe16(w + 2);
    window.yResolution = readBe16(w + 4);
    window.left = readBe32(w + 6);
    window.top = readBe32(w + 10);
    window.width = readBe32(w + 14);
    window.length = readBe32(w + 18);
    window.brightness = w[22];
    window.threshold = w[23];
    window.contrast = w[24];
    std::uint8_t composition = w[25];
    window.bitDepth = w[26];
    window.negative = (w[29] & 0x80) != 0;
    window.feeder = (w[42] & kWindowFeederBit) != 0;
    window.flags = w[49];
    window.source = w[57];
    // The count has 24 bits, its low 16 at byte 45 and its top 8 at byte 59: 0x2345 and 0x01 make
    // 0x012345. The line count is split the same way.
    window.bytesPerLine = readBe16(w + 45) | (std::uint32_t(w[59]) << 16);
    window.lineCount = readBe16(w + 47) | (std::uint32_t(w[60]) << 16);
    for (int c = 0; c < 3; ++c)
        window.percent[c] = readBe16(w + 51 + 2 * c);
    // Tested before the cast, so the enumeration holds only its named values.
    if (composition != 0 && composition != 1 && composition != 2 && composition != 5)
        return std::nullopt;
    window.composition = static_cast<Composition>(composition);
    std::uint8_t channel = w[42] & 0x38;
    // Bit patterns other than the three single channels fall back to luma, including the 0x20 that
    // encode() writes for colour.
    window.channel = (channel == 0x08 || channel == 0x10 || channel == 0x18) ? static_cast<MonoChannel>(channel)
                                                                             : MonoChannel::Luma;
    if (!validDepth(window.composition, window.bitDepth))
        return std::nullopt;
    // Lineart and halftone with bit depth 8 stay 1 bit per pixel on the wire.
    error.asc = sense::kAscInvalidField;
    if (!unitResolution(model, window.xResolution) || !unitResolution(model, window.yResolution))
        return std::nullopt;
    // The direction of the back-side pass means nothing without the pass.
    if ((window.flags & kWindowBackDirection1) && !(window.flags & kWindowBackSide))
        return std::nullopt;
    if (window.bytesPerLine == 0 || window.lineCount == 0 || window.pixelsPerLine() > kMaxPixelsPerLine)
        return std::nullopt;
    // The flatbed unit reads nothing past its glass: a window of the glass
    // whose pixels or lines reach beyond it is out of range.
    const std::uint64_t right = window.left + std::uint64_t(window.pixelsPerLine()) * 1200 / window.xResolution;
    const std::uint64_t bottom = window.top + std::uint64_t(window.linesPerSide()) * 1200 / window.yResolution;
    if (glassWindow(window, model) && (right > std::uint64_t(kGlassWidth) || bottom > std::uint64_t(kGlassLength))) {
        error.asc = sense::kAscInvalidParameter;
        return std::nullopt;
    }
    return window;
}

Bytes ScanWindow::encode() const
{
    Bytes data(kHeaderLength + kWindowDescriptorLength, 0);
    writeBe16(&data[6], kWindowDescriptorLength);
    std::uint8_t* w = &data[kHeaderLength];
    writeBe16(w + 2, xResolution);
    writeBe16(w + 4, yResolution);
    writeBe32(w + 6, left);
    writeBe32(w + 10, top);
    writeBe32(w + 14, width);
    writeBe32(w + 18, length);
    w[22] = brightness;
    w[23] = threshold;
    w[24] = contrast;
    w[25] = static_cast<std::uint8_t>(composition);
    w[26] = bitDepth;
    w[29] = negative ? 0x83 : 0x03;
    w[40] = 0xFF;
    // For colour the channel field is not sent, so it comes back as luma after decoding.
    w[41] = 0x14;
    w[42] = 0x40 | (composition == Composition::Colour ? 0x20 : static_cast<std::uint8_t>(channel))
            | (feeder ? kWindowFeederBit : 0);
    writeBe16(w + 45, bytesPerLine & 0xFFFF);
    writeBe16(w + 47, lineCount & 0xFFFF);
    w[49] = flags;
    for (int c = 0; c < 3; ++c)
        writeBe16(w + 51 + 2 * c, percent[c]);
    w[57] = source;
    w[59] = std::uint8_t(bytesPerLine >> 16);
    w[60] = std::uint8_t(lineCount >> 16);
    return data;
}

}  // namespace plt470sim
