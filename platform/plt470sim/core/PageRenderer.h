// Turns what lies on the glass into the bytes the unit delivers for a window:
// point samples at each pixel's top-left corner, converted to the window's
// composition and depth. Tests use the same functions to know, byte for
// byte, what a scan must return.
#pragma once

#include <cstdint>
#include <vector>

#include "PageSource.h"
#include "ScanWindow.h"

namespace plt470sim {

// Where pixel `pixel` of a line lies, in 1/1200 inch.
inline std::int32_t samplePositionX(const ScanWindow& window, std::uint32_t pixel)
{
    // 32-bit arithmetic: lines have far fewer than 3.5 million pixels
    return std::int32_t(window.left + pixel * 1200u / window.xResolution);
}
// Where line `line` of the window lies, counted from its top.
inline std::int32_t samplePositionY(const ScanWindow& window, std::uint32_t line)
{
    return std::int32_t(window.top + std::uint64_t(line) * 1200u / window.yResolution);
}

// The order in which the unit's carriage and sensor deliver a window's
// lines (platform/plt470sim/README.md, "The page on the glass"). The
// flatbed's carriage starts at the far end of the scanned area and its
// sensor reads each line from the right, so a window of the glass leaves
// turned by 180 degrees: its last line first, each line mirrored. The
// back-side pass runs the carriage the other way and the unit turns each
// line round: that window leaves as it lies (first line first, each from
// the left), as the driver reads it and lays it beside the upright page.
// Feeder pages, and other models' windows, leave top line first, each read
// from the left; their back-side pass bottom line first.
struct ReadOrder {
    bool lastLineFirst = false;
    bool fromTheRight = false;
};
ReadOrder readOrder(const ScanWindow& window, unsigned model = kFlatbedModel);

// The line's pixels (window.pixelsPerLine() of window.bitsPerPixel() bits,
// sub-byte pixels included) in reverse order, in place; the bytes after the
// last pixel stay.
void mirrorLine(const ScanWindow& window, std::uint8_t* line);

// One-channel value of a colour: a luma of 30/59/11 per cent, or one channel.
std::uint8_t monoValue(Rgb colour, MonoChannel channel);

// The sensor's raw level of a designed (display) level: linear in light,
// round(kSensorWhite x (level / 255)^2.2), so that white paper reads about
// kSensorWhite, where the driver's default tone curve reaches 255.
constexpr double kSensorWhite = 105.0;
constexpr double kDisplayGamma = 2.2;
std::uint8_t sensorLevel(std::uint8_t designed);
// The display level of a raw sensor level: the sensor's curve undone,
// round(255 x (raw / kSensorWhite)^(1/2.2)), at most 255.
std::uint8_t displayLevel(std::uint8_t raw);

// The raw levels the unit's red, green and blue sensors read for a designed
// page colour (display levels): the sensor's primaries are not sRGB's, so
// each channel reads the colour's light (kSensorWhite x (level / 255)^2.2)
// mixed by the inverse of the sensor-to-sRGB matrix that the driver applies
// by default (its [PFS] SRGB00..SRGB22, in 1/1024) to the levels the unit
// delivers, before its tone curve; rounded and clamped. Grays read
// sensorLevel of their level in every channel.
Rgb sensorColour(Rgb designed);

// The room's light on the glass with the cover open: `level` raw sensor
// levels at the glass's top-left corner, falling off evenly toward its
// bottom-right corner (0 there): round(level x ((W - x) + (L - y)) / (W + L))
// at (x, y) in 1/1200 inch, the glass W by L (points off it count at its
// edge). It is even over each square of kAmbientCell (a 150 dpi pixel: the
// back-side pass, read at 150 dpi, sees all there is of it), (x, y) taken at
// the square's top-left corner.
constexpr std::int32_t kAmbientCell = 8;
std::uint8_t ambientLevel(std::uint8_t level, std::int32_t x, std::int32_t y);

// What changes the tone the unit serves besides the window: what it was sent,
// and the light the glass gets. Empty members change nothing.
struct Tone {
    // Gamma tables by qualifier (0 red, 1 green, 2 blue): 256 one-byte entries
    // or 256 big-endian 16-bit entries (the top byte counts).
    Bytes gamma[3];
    // White shading gains sent, relative to those the unit's own sensor needs
    // (both per 300 dpi sensor pixel); a sample is scaled by sent / needed.
    // Colour scans use the three-part set, one-channel scans the one-part set.
    std::vector<std::uint32_t> sentGain[3];
    std::vector<std::uint32_t> neededGain[3];
    bool shadingColour = false;  // the gains are the three-part set of a colour calibration
    // A calibrated camera's tone (the host scanner's): its sensors see sRGB's
    // own primaries (no colour mix) and its levels leave as display levels
    // (displayLevel), before brightness, contrast and gamma. Lineart and
    // halftone take the page's own levels as ever.
    bool calibrated = false;
    // A glass window's light (UnitConfig::ambientLight): the room's light
    // (ambientLevel) adds to every gray and colour sample's raw level; lineart
    // and halftone take the page's own levels as ever. With the lamp off (the
    // back-side pass; the image stream and deliveredLines set it from the
    // window, lampOff in ScanWindow.h) the glass gives nothing but that light.
    std::uint8_t ambientLight = 0;
    bool lampOff = false;

    bool empty() const;
};

// The tone with the lamp as the window's pass has it (lampOff).
Tone withLamp(Tone tone, const ScanWindow& window, unsigned model);

// Fills `out` (window.bytesPerLine bytes) with line `line` of `side`.
// The tone of each channel: colour percentage (0 counts as 100), white
// shading, then for the delivered sample brightness and contrast
// (128 + (v - 128) x contrast / 128 + brightness - 128, with the window's
// bytes 24 and 22) and the gamma table of its channel (one-channel scans: the
// table of the mono channel, green for luma); negative last.
// Samples of more than 8 bits are 16-bit little-endian (value × 257);
// lineart sets a bit (first pixel in the top bit) for values below the
// threshold; halftone uses a 4 x 4 ordered dither.
void renderLine(const PageSource& page, const ScanWindow& window, Side side, std::uint32_t line,
                std::uint8_t* out, const Tone* tone = nullptr);

// Draws the lines of one window as renderLine does, with what every line of
// the window shares made once: the sample positions, the row's buffers and
// the tone as tables. `page`, `window` and `tone` must outlive it.
class LineRenderer {
public:
    LineRenderer(const PageSource& page, const ScanWindow& window, const Tone* tone = nullptr);
    // Fills `out` (window.bytesPerLine bytes) with line `line` of `side`.
    void render(Side side, std::uint32_t line, std::uint8_t* out);

private:
    void renderColour(std::uint8_t* out);
    void renderGray(std::uint8_t* out);
    void renderBinary(std::uint32_t line, std::uint8_t* out);
    // The one-channel value of a page colour before shading and the delivered tone.
    std::uint8_t monoBefore(Rgb colour, bool sensor) const;
    // Raw levels of pixel x with the room's light added.
    Rgb plusRoom(Rgb levels, unsigned x) const;
    std::uint8_t shade(std::uint8_t value, int channel, std::uint32_t pixel) const;
    // The sensor's levels of a page colour in a colour scan (sensorColour), remembered.
    Rgb sensorLevels(Rgb colour);

    const PageSource& page_;
    const ScanWindow& window_;
    unsigned pixels_ = 0;
    std::vector<std::int32_t> xs_;
    std::vector<Rgb> colours_;
    int mono_ = 1;                   // gamma table of one-channel scans
    std::uint8_t percent_[3][256];   // colour percentage per channel
    bool calibrated_ = false;        // Tone::calibrated, for a gray or colour window
    std::uint8_t ambient_ = 0;       // Tone::ambientLight
    bool lampOff_ = false;           // Tone::lampOff
    std::vector<std::uint8_t> room_; // the room's light at each pixel of the line drawn
    std::uint8_t delivered_[3][256]; // brightness, contrast, gamma and negative per table
    std::uint8_t toned_[3][256];     // brightness, contrast and gamma, no negative (lineart, halftone)
    // White shading per pixel and channel: sent and needed gain (needed 0: none).
    struct Gain {
        std::uint32_t sent, needed;
    };
    std::vector<Gain> gains_[3];
    bool shading_[3] = {false, false, false};
    // Colour scans: the sensor's levels of colours met, by a hash of the
    // colour (the block's colours change every few pixels of a row).
    struct Seen {
        std::uint32_t key;  // 1 << 24 | colour; 0: empty
        Rgb levels;
    };
    std::vector<Seen> seen_;
};

// Lines [first, first + count) of one side as they lie on the glass (top
// line first, each from the left), back to back.
Bytes renderLines(const PageSource& page, const ScanWindow& window, Side side, std::uint32_t first,
                  std::uint32_t count, const Tone* tone = nullptr);

// Line `line` of one side in the order the unit delivers it (readOrder):
// the line of the window that comes `line`-th, as read.
void renderDelivered(LineRenderer& renderer, const ScanWindow& window, ReadOrder order, Side side,
                     std::uint32_t line, std::uint8_t* out);

// Lines [first, first + count) of one side as the unit of `model` delivers
// them, back to back: what an image READ of a single-sided window returns.
Bytes deliveredLines(const PageSource& page, const ScanWindow& window, Side side, std::uint32_t first,
                     std::uint32_t count, const Tone* tone = nullptr, unsigned model = kFlatbedModel);

}  // namespace plt470sim
