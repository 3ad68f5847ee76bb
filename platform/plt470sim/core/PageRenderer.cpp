/*
 * Turns lines of a page into the bytes a scan window delivers, in colour, gray, lineart or
 * halftone. LineRenderer works out the sample positions, the tone tables and the shading gains
 * once, in its constructor; render() then fetches one row of page colours and hands it to the
 * routine for the window's composition. Those routines walk the row in runs of equal colour, so
 * that a run is converted once. deliveredLines() adds what depends on the device model: the lamp
 * state and the order in which lines and pixels are read.
 */
#include "PageRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace plt470sim {

namespace {
// Ordered-dither thresholds of the halftone composition (0..15, scaled ×16 + 8).
constexpr std::uint8_t kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
}  // namespace

// The needed gains and the shading kind are not looked at, because they have no effect without
// sent gains.
bool Tone::empty() const
{
    for (int c = 0; c < 3; ++c)
        if (!gamma[c].empty() || !sentGain[c].empty())
            return false;
    return !calibrated && ambientLight == 0 && !lampOff;
}

// The room's light falls off from the full level at the origin towards the opposite corner, in
// proportion to the distance left on both axes, rounded to nearest. A level of 200 gives 100 where
// half of the span is left.
std::uint8_t ambientLevel(std::uint8_t level, std::int32_t x, std::int32_t y)
{
    auto cell = [](std::int32_t v, std::int32_t end) {
        // Clamped first, as the remainder of a negative position would be negative and a position
        // off the glass could give more than the full level. Taking off the remainder keeps the
        // light even within a cell.
        v = std::clamp(v, 0, end);
        return v - v % kAmbientCell;
    };
    const std::int64_t right = kGlassWidth - cell(x, kGlassWidth);
    const std::int64_t below = kGlassLength - cell(y, kGlassLength);
    const std::int64_t span = kGlassWidth + kGlassLength;
    return std::uint8_t((level * (right + below) + span / 2) / span);
}

namespace {
constexpr std::int32_t kSensorPitch = 4;  // 1/1200 inch per 300 dpi sensor pixel
// Has to stay a power of two: the slot index is masked with this less one.
constexpr std::size_t kSeenSlots = 4096;

std::uint8_t clampByte(std::int64_t v)
{
    return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Picks the tone table of a one-channel scan; Green and Luma share table 1.
int monoTable(MonoChannel channel)
{
    switch (channel) {
    case MonoChannel::Red:
        return 0;
    case MonoChannel::Blue:
        return 2;
    default:
        return 1;
    }
}
}  // namespace

// A glass window turns its front side both ways, which is half a turn, and its back side not at
// all. Other windows flip only the back side, and in one direction.
ReadOrder readOrder(const ScanWindow& window, unsigned model)
{
    if (glassWindow(window, model))
        return window.backSide() ? ReadOrder{false, false} : ReadOrder{true, true};
    return ReadOrder{window.backSide(), false};
}

// Works on its own copy of the tone, so the caller's is unchanged; the window and model decide the
// lamp, whatever the tone said before.
Tone withLamp(Tone tone, const ScanWindow& window, unsigned model)
{
    tone.lampOff = lampOff(window, model);
    return tone;
}

// Turns the pixel order of a finished line in place and keeps the layout inside each pixel.
void mirrorLine(const ScanWindow& window, std::uint8_t* line)
{
    const unsigned bits = window.bitsPerPixel();
    const unsigned pixels = window.pixelsPerLine();
    // Also keeps pixels - 1 below from wrapping round when there are no pixels.
    if (bits == 0 || pixels < 2)
        return;
    switch (bits) {
    case 1:
    case 4: {
        // The pixels fill whole bytes (pixelsPerLine is bytesPerLine x 8 / bits):
        // the bytes turn, and the pixels inside each byte.
        static const std::array<std::uint8_t, 256> bitsTurned = [] {
            std::array<std::uint8_t, 256> t{};
            for (int v = 0; v < 256; ++v)
                for (int b = 0; b < 8; ++b)
                    t[v] |= std::uint8_t(((v >> b) & 1) << (7 - b));
            return t;
        }();
        const std::size_t bytes = std::size_t(pixels) * bits / 8;
        std::reverse(line, line + bytes);
        // With the bytes already reversed, each one is turned in itself: at 1 bit 0xC0 becomes
        // 0x03, at 4 bits 0xA3 becomes 0x3A.
        for (std::size_t i = 0; i < bytes; ++i)
            line[i] = bits == 1 ? bitsTurned[line[i]] : std::uint8_t(line[i] << 4 | line[i] >> 4);
        return;
    }
    case 8:
        std::reverse(line, line + pixels);
        return;
    // The three bytes move together; reversing the bytes one by one would also swap red and blue.
    case 24:
        for (std::uint8_t *a = line, *b = line + std::size_t(pixels - 1) * 3; a < b; a += 3, b -= 3) {
            std::swap(a[0], b[0]);
            std::swap(a[1], b[1]);
            std::swap(a[2], b[2]);
        }
        return;
    // Wider pixels, such as the 6-byte colour ones, are swapped whole, so channel and byte order
    // stay. The middle pixel of an odd count stays put.
    default: {
        const unsigned bytes = bits / 8;
        for (unsigned a = 0, b = pixels - 1; a < b; ++a, --b)
            std::swap_ranges(line + std::size_t(a) * bytes, line + std::size_t(a + 1) * bytes,
                             line + std::size_t(b) * bytes);
    }
    }
}

// The luma weights add up to 100, so white stays 255; the division rounds down. Example: (200,
// 100, 50) gives 12450 / 100 = 124.
std::uint8_t monoValue(Rgb colour, MonoChannel channel)
{
    switch (channel) {
    case MonoChannel::Red:
        return colour.r;
    case MonoChannel::Green:
        return colour.g;
    case MonoChannel::Blue:
        return colour.b;
    case MonoChannel::Luma:
        break;
    }
    return std::uint8_t((colour.r * 30 + colour.g * 59 + colour.b * 11) / 100);
}

// From a page level to the raw level the sensor gives for it: 0 stays 0 and 255 becomes
// kSensorWhite, rounded. The table is built on first use.
std::uint8_t sensorLevel(std::uint8_t designed)
{
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> t{};
        for (int d = 0; d < 256; ++d)
            t[d] = std::uint8_t(std::lround(kSensorWhite * std::pow(d / 255.0, kDisplayGamma)));
        return t;
    }();
    return table[designed];
}

// The reverse of sensorLevel(), up to rounding. Raw levels above kSensorWhite would come out over
// 255 and are clamped.
std::uint8_t displayLevel(std::uint8_t raw)
{
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> t{};
        for (int r = 0; r < 256; ++r)
            t[r] = clampByte(std::lround(255 * std::pow(r / kSensorWhite, 1 / kDisplayGamma)));
        return t;
    }();
    return table[raw];
}

// Gives the raw levels which the driver's matrix turns back into the designed colour, by applying
// the inverse of that matrix to the linear light.
Rgb sensorColour(Rgb designed)
{
    // The driver's default sensor-to-sRGB matrix (rows: red, green, blue out), inverted once.
    static const std::array<double, 9> inverse = [] {
        const double m[9] = {1015, 14, -6, -80, 1098, 4, 119, -473, 1377};
        double a[9];
        for (int i = 0; i < 9; ++i)
            a[i] = m[i] / 1024.0;
        // The inverse is the adjugate divided by the determinant, stored row by row.
        const double det = a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6])
                           + a[2] * (a[3] * a[7] - a[4] * a[6]);
        return std::array<double, 9>{(a[4] * a[8] - a[5] * a[7]) / det, (a[2] * a[7] - a[1] * a[8]) / det,
                                     (a[1] * a[5] - a[2] * a[4]) / det, (a[5] * a[6] - a[3] * a[8]) / det,
                                     (a[0] * a[8] - a[2] * a[6]) / det, (a[2] * a[3] - a[0] * a[5]) / det,
                                     (a[3] * a[7] - a[4] * a[6]) / det, (a[1] * a[6] - a[0] * a[7]) / det,
                                     (a[0] * a[4] - a[1] * a[3]) / det};
    }();
    // The matrix rows add up to 1023, 1022 and 1023 of 1024, so a grey would pass nearly
    // unchanged; the shortcut keeps its three channels exactly equal.
    if (designed.r == designed.g && designed.g == designed.b) {
        const std::uint8_t level = sensorLevel(designed.r);
        return Rgb{level, level, level};
    }
    // The mix happens in light: the driver's matrix meets the levels the unit
    // delivers, before its tone curve.
    const double light[3] = {kSensorWhite * std::pow(designed.r / 255.0, kDisplayGamma),
                             kSensorWhite * std::pow(designed.g / 255.0, kDisplayGamma),
                             kSensorWhite * std::pow(designed.b / 255.0, kDisplayGamma)};
    std::uint8_t out[3];
    for (int c = 0; c < 3; ++c) {
        const double v = inverse[3 * c] * light[0] + inverse[3 * c + 1] * light[1] + inverse[3 * c + 2] * light[2];
        // Strong colours can mix to less than 0 or more than 255, hence the clamp.
        out[c] = clampByte(std::llround(v));
    }
    return Rgb{out[0], out[1], out[2]};
}

// Reads all it needs from the tone here and keeps no pointer to it. Members are initialised in the
// order of their declaration, so pixels_ has to stay declared ahead of the vectors sized from it.
LineRenderer::LineRenderer(const PageSource& page, const ScanWindow& window, const Tone* tone)
    : page_(page), window_(window), pixels_(window.pixelsPerLine()), xs_(pixels_), colours_(pixels_),
      mono_(monoTable(window.channel)), calibrated_(tone && tone->calibrated
                  && (window.composition == Composition::Gray || window.composition == Composition::Colour)),
      ambient_(tone ? tone->ambientLight : 0), lampOff_(tone && tone->lampOff)
{
    // Stays empty without ambient light, which turns the room loop in render() into a no-op.
    if (ambient_)
        room_.resize(pixels_);
    for (unsigned x = 0; x < pixels_; ++x)
        xs_[x] = samplePositionX(window, x);
    // The tone as tables: every step maps one byte to one byte, in 32 bits
    // (a sample times a percentage or a contrast stays far below 2^31).
    const std::uint8_t invert = window.negative ? 0xFF : 0x00;
    // Three tables per channel: percent_ holds the step before shading, toned_ the contrast,
    // brightness and gamma after it, and delivered_ the same with the inversion of a negative.
    // They are split because the shading gain differs from pixel to pixel and falls between the
    // first two steps.
    for (int c = 0; c < 3; ++c) {
        // A percentage of 0 counts as 100. Example: 150 percent takes a level of 200 to 300,
        // clamped to 255.
        const std::uint32_t percent = window.percent[c] ? window.percent[c] : 100;
        const Bytes* gamma = tone ? &tone->gamma[c] : nullptr;
        for (int v = 0; v < 256; ++v) {
            percent_[c][v] = clampByte(std::uint32_t(v) * percent / 100);
            // A calibrated scan goes back to display levels before contrast and brightness, for
            // which 128 is neutral. Example: level 200, contrast 64, brightness 138 give 128 + 72
            // * 64 / 128 + 10 = 174.
            const std::int32_t level = calibrated_ ? displayLevel(std::uint8_t(v)) : v;
            std::uint8_t out = clampByte(128 + (level - 128) * std::int32_t(window.contrast) / 128
                                         + (std::int32_t(window.brightness) - 128));
            // A gamma table of a size other than 256 or 512 bytes is ignored.
            if (gamma && gamma->size() == 256)
                out = (*gamma)[out];
            else if (gamma && gamma->size() == 512)
                out = (*gamma)[2 * out];  // big-endian: the top byte
            // Kept without the inversion for renderBinary(), which applies a negative to the
            // finished bit instead.
            toned_[c][v] = out;
            delivered_[c][v] = out ^ invert;
        }
    }
    // A key of 0 marks a free slot; real keys have bit 24 set, so black is not mistaken for one.
    if (window.composition == Composition::Colour)
        seen_.assign(kSeenSlots, Seen{0, Rgb{0, 0, 0}});
    // White shading: colour scans take each channel's gains of the
    // three-part set, one-channel scans the one-part set's (channel 2).
    const bool colourScan = window.composition == Composition::Colour;
    // Gains sent for the other kind of scan are left out altogether.
    if (tone && tone->shadingColour == colourScan) {
        for (int c = colourScan ? 0 : 2; c < 3; ++c) {
            const auto& sent = tone->sentGain[c];
            const auto& needed = tone->neededGain[c];
            if (sent.empty())
                continue;
            shading_[c] = true;
            gains_[c].resize(pixels_);
            for (unsigned x = 0; x < pixels_; ++x) {
                // Positions count in 1/1200 inch, so 403 falls on sensor pixel 100.
                const std::int32_t pixel = xs_[x] / kSensorPitch;
                if (pixel >= 0 && std::size_t(pixel) < sent.size() && std::size_t(pixel) < needed.size())
                    gains_[c][x] = Gain{sent[pixel], needed[pixel]};
                else
                    gains_[c][x] = Gain{0, 0};
            }
        }
    }
}

// Looks the colour up in a cache with one slot per hash value. Colours may share a slot, as (16,
// 0, 0) and (0, 1, 0) both do with slot 16; the full key tells them apart and the newer one
// replaces the older. A calibrated scan skips the colour matrix.
Rgb LineRenderer::sensorLevels(Rgb colour)
{
    const std::uint32_t key = 1u << 24 | std::uint32_t(colour.r) << 16 | std::uint32_t(colour.g) << 8 | colour.b;
    Seen& seen = seen_[(colour.r ^ std::uint32_t(colour.g) << 4 ^ std::uint32_t(colour.b) << 8) & (kSeenSlots - 1)];
    if (seen.key != key) {
        seen = Seen{key, calibrated_ ? Rgb{sensorLevel(colour.r), sensorLevel(colour.g), sensorLevel(colour.b)}
                                     : sensorColour(colour)};
    }
    return seen.levels;
}

// Scales by sent / needed: 100 with 3000 sent and 2000 needed gives 150. Up to 0xFFFFFF the
// product with 255 still fits 32 unsigned bits; larger gains take the 64-bit path.
std::uint8_t LineRenderer::shade(std::uint8_t value, int channel, std::uint32_t pixel) const
{
    const Gain& gain = gains_[channel][pixel];
    if (!gain.needed)
        return value;
    // A 16-bit gain keeps the product in 32 bits.
    if (gain.sent <= 0xFFFFFF)
        return clampByte(std::uint32_t(value) * gain.sent / gain.needed);
    return clampByte(std::int64_t(value) * gain.sent / gain.needed);
}

// Light adds up on the sensor's raw levels, so this comes before the percentage and the tone, and
// stops at 255.
Rgb LineRenderer::plusRoom(Rgb levels, unsigned x) const
{
    const unsigned room = room_[x];
    return Rgb{clampByte(levels.r + room), clampByte(levels.g + room), clampByte(levels.b + room)};
}

// Applies each channel's own percentage before the channels are reduced to one. `sensor` is false
// when the colour is already raw, or when the page's own levels are wanted.
std::uint8_t LineRenderer::monoBefore(Rgb colour, bool sensor) const
{
    if (sensor)
        colour = Rgb{sensorLevel(colour.r), sensorLevel(colour.g), sensorLevel(colour.b)};
    return monoValue(Rgb{percent_[0][colour.r], percent_[1][colour.g], percent_[2][colour.b]}, window_.channel);
}

// `out` has to hold bytesPerLine bytes.
void LineRenderer::render(Side side, std::uint32_t line, std::uint8_t* out)
{
    // Whole-byte samples are all written below: only the bytes after the
    // last pixel are cleared; bits and nibbles are set into cleared bytes.
    const unsigned bits = window_.bitsPerPixel();
    // Example: 302 bytes per line at 24 bits hold 100 pixels, so 300 bytes are written later and 2
    // are cleared here. At 1 or 4 bits the whole line is cleared, as those samples are ORed in.
    const std::size_t written = bits % 8 ? 0 : std::size_t(pixels_) * bits / 8;
    std::memset(out + written, 0, window_.bytesPerLine - written);
    const std::int32_t y = samplePositionY(window_, line);
    // With the lamp off the page is not read and every pixel is black; in gray and colour scans
    // the room's light can still add to that.
    if (lampOff_)
        std::fill(colours_.begin(), colours_.end(), Rgb{0, 0, 0});
    else
        page_.row(side, y, xs_, colours_.data());
    for (unsigned x = 0; x < room_.size(); ++x)
        room_[x] = ambientLevel(ambient_, xs_[x], y);
    // Gray and colour samples are the sensor's raw levels; lineart and
    // halftone are thresholded on the page's own levels, as the unit's
    // binarisation works on its corrected signal.
    switch (window_.composition) {
    case Composition::Colour:
        renderColour(out);
        break;
    case Composition::Gray:
        renderGray(out);
        break;
    case Composition::Lineart:
    case Composition::Halftone:
        renderBinary(line, out);
        break;
    }
}

namespace {
// Where the run of pixel x's colour ends: four pixels (12 bytes) at a time
// while they are all the run's.
unsigned runEnd(const Rgb* colours, unsigned x, unsigned pixels)
{
    const Rgb colour = colours[x];
    const Rgb four[4] = {colour, colour, colour, colour};
    // The end is at least x + 1, so the loops that step by runs move on each time.
    ++x;
    while (x + 4 <= pixels && std::memcmp(colours + x, four, sizeof four) == 0)
        x += 4;
    while (x < pixels && colours[x] == colour)
        ++x;
    return x;
}

// The first `pixelBytes` bytes at `out` repeated to `count` pixels in all.
void repeatPixel(std::uint8_t* out, unsigned pixelBytes, unsigned count)
{
    // The filled part doubles with each copy: 10 pixels of 3 bytes grow from 3 to 6, 12, 24 and
    // 30. A step is no longer than what is already filled, so source and target do not overlap.
    const std::size_t total = std::size_t(count) * pixelBytes;
    for (std::size_t done = pixelBytes; done < total;) {
        const std::size_t step = done < total - done ? done : total - done;
        std::memcpy(out + done, out, step);
        done += step;
    }
}
}  // namespace

// A row is mostly runs of one colour (paper, ink): a run is converted once,
// and without shading its delivered samples are the same for every pixel.
void LineRenderer::renderColour(std::uint8_t* out)
{
    const Rgb* colours = colours_.data();
    const unsigned pixels = pixels_;
    const bool wide = window_.bitDepth > 8;
    const unsigned pixelBytes = wide ? 6 : 3;
    const bool shading = shading_[0] || shading_[1] || shading_[2];
    for (unsigned x = 0; x < pixels;) {
        // The room's light changes from pixel to pixel.
        const unsigned end = ambient_ ? x + 1 : runEnd(colours, x, pixels);
        // Raw levels first, then the room's light on top; with ambient light each run is a single
        // pixel.
        const Rgb levels = ambient_ ? plusRoom(sensorLevels(colours[x]), x) : sensorLevels(colours[x]);
        // The run's channels after the percentage, then as delivered.
        const std::uint8_t before[3] = {percent_[0][levels.r], percent_[1][levels.g], percent_[2][levels.b]};
        std::uint8_t sample[3] = {delivered_[0][before[0]], delivered_[1][before[1]], delivered_[2][before[2]]};
        std::uint8_t* p = out + std::size_t(x) * pixelBytes;
        // Without shading and at 8 bits the run is one repeated pixel, so the loop per pixel is
        // skipped.
        if (!shading && !wide) {
            p[0] = sample[0];
            p[1] = sample[1];
            p[2] = sample[2];
            repeatPixel(p, 3, end - x);
            x = end;
            continue;
        }
        for (; x < end; ++x, p += pixelBytes) {
            if (shading) {
                // The gain works on the value after the percentage, and the tone table follows it.
                // A channel without gains takes its value straight to the table.
                for (int k = 0; k < 3; ++k)
                    sample[k] = delivered_[k][shading_[k] ? shade(before[k], k, x) : before[k]];
            }
            if (wide) {
                // 16-bit sample value × 257, little-endian as the host reads words
                p[0] = p[1] = sample[0];
                p[2] = p[3] = sample[1];
                p[4] = p[5] = sample[2];
            } else {
                p[0] = sample[0];
                p[1] = sample[1];
                p[2] = sample[2];
            }
        }
    }
}

void LineRenderer::renderGray(std::uint8_t* out)
{
    const Rgb* colours = colours_.data();
    const unsigned pixels = pixels_;
    const std::uint8_t* table = delivered_[mono_];
    // One-channel scans have their gains in slot 2, whichever tone table mono_ picks.
    const bool shading = shading_[2];
    const unsigned depth = window_.bitDepth;
    for (unsigned x = 0; x < pixels;) {
        const Rgb colour = colours[x];
        const unsigned end = ambient_ ? x + 1 : runEnd(colours, x, pixels);
        // With ambient light the colour is made raw here, before the light is added, so
        // monoBefore() gets false; true would apply the sensor curve twice.
        const std::uint8_t before =
            ambient_ ? monoBefore(plusRoom(Rgb{sensorLevel(colour.r), sensorLevel(colour.g), sensorLevel(colour.b)}, x),
                                  false)
                     : monoBefore(colour, true);
        std::uint8_t value = table[before];
        // The whole run has one value, a byte per pixel, and is filled at once.
        if (depth == 8 && !shading) {
            std::memset(out + x, value, end - x);
            x = end;
            continue;
        }
        for (; x < end; ++x) {
            if (shading)
                value = table[shade(before, 2, x)];
            // The even pixel takes the high nibble and the odd one the low, both from the value's
            // top four bits: 0xB7 gives 0xB0 or 0x0B. This relies on render() having cleared the
            // line.
            if (depth == 4)
                out[x / 2] |= (x % 2) ? (value >> 4) : (value & 0xF0);
            else if (depth > 8)
                out[2 * x] = out[2 * x + 1] = value;  // 16-bit, value × 257
            else
                out[x] = value;
        }
    }
}

// Sets a bit for each pixel darker than its threshold. It works on the page's own levels, without
// the sensor curve or the room's light.
void LineRenderer::renderBinary(std::uint32_t line, std::uint8_t* out)
{
    const Rgb* colours = colours_.data();
    const unsigned pixels = pixels_;
    const std::uint8_t* table = toned_[mono_];
    const bool shading = shading_[2];
    const bool lineart = window_.composition == Composition::Lineart;
    const bool negative = window_.negative;
    const unsigned fixedThreshold = window_.threshold;
    // The pattern follows the line number passed to render(), so a line gets the same dither
    // whether it is rendered alone or in a batch.
    const std::uint8_t* dither = kBayer4[line % 4];
    for (unsigned x = 0; x < pixels;) {
        const unsigned end = runEnd(colours, x, pixels);
        const std::uint8_t before = monoBefore(colours[x], false);
        std::uint8_t value = table[before];
        for (; x < end; ++x) {
            if (shading)
                value = table[shade(before, 2, x)];
            // The dither thresholds run from 8 to 248 in steps of 16. Example: a value of 100
            // against cell 6 meets 104 and counts as dark.
            const unsigned threshold = lineart ? fixedThreshold : dither[x % 4] * 16u + 8u;
            const bool dark = value < threshold;
            // A negative sets the bits of the light pixels instead. Pixel 0 is the top bit of the
            // first byte.
            if (dark != negative)
                out[x / 8] |= std::uint8_t(0x80 >> (x % 8));
        }
    }
}

// Builds all the tables for a single line; for several lines one LineRenderer, as in
// renderLines(), does that work once.
void renderLine(const PageSource& page, const ScanWindow& window, Side side, std::uint32_t line,
                std::uint8_t* out, const Tone* tone)
{
    LineRenderer(page, window, tone).render(side, line, out);
}

Bytes renderLines(const PageSource& page, const ScanWindow& window, Side side, std::uint32_t first,
                  std::uint32_t count, const Tone* tone)
{
    Bytes data(std::size_t(window.bytesPerLine) * count);
    LineRenderer renderer(page, window, tone);
    for (std::uint32_t i = 0; i < count; ++i)
        renderer.render(side, first + i, data.data() + std::size_t(i) * window.bytesPerLine);
    return data;
}

// Renders the page line that the unit reads at this place, then mirrors it if needed.
void renderDelivered(LineRenderer& renderer, const ScanWindow& window, ReadOrder order, Side side,
                     std::uint32_t line, std::uint8_t* out)
{
    const std::uint32_t lines = window.linesPerSide();
    renderer.render(side, order.lastLineFirst && line < lines ? lines - 1 - line : line, out);
    if (order.fromTheRight)
        mirrorLine(window, out);
}

Bytes deliveredLines(const PageSource& page, const ScanWindow& window, Side side, std::uint32_t first,
                     std::uint32_t count, const Tone* tone, unsigned model)
{
    Bytes data(std::size_t(window.bytesPerLine) * count);
    // Without a tone a default one is used, as the lamp state has to reach the renderer in either
    // case.
    const Tone lit = withLamp(tone ? *tone : Tone(), window, model);
    LineRenderer renderer(page, window, &lit);
    const ReadOrder order = readOrder(window, model);
    for (std::uint32_t i = 0; i < count; ++i)
        renderDelivered(renderer, window, order, side, first + i, data.data() + std::size_t(i) * window.bytesPerLine);
    return data;
}

}  // namespace plt470sim
