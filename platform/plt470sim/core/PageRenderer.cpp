#include "PageRenderer.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace plt470sim {

namespace {
// Ordered-dither thresholds of the halftone composition (0..15, scaled ×16 + 8).
constexpr std::uint8_t kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

void putSample(std::uint8_t*& p, std::uint8_t value, bool wide)
{
    if (wide) {
        // 16-bit sample value × 257, little-endian as the host reads words
        *p++ = value;
        *p++ = value;
    } else {
        *p++ = value;
    }
}
}  // namespace

bool Tone::empty() const
{
    for (int c = 0; c < 3; ++c)
        if (!gamma[c].empty() || !sentGain[c].empty())
            return false;
    return true;
}

namespace {
constexpr std::int32_t kSensorPitch = 4;  // 1/1200 inch per 300 dpi sensor pixel

std::uint8_t clampByte(std::int64_t v)
{
    return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The tone of one window and unit state, applied sample by sample.
class ToneMap {
public:
    ToneMap(const ScanWindow& window, const Tone* tone) : window_(window), tone_(tone)
    {
        for (int c = 0; c < 3; ++c)
            percent_[c] = window.percent[c] ? window.percent[c] : 100;
        neutral_ = window.brightness == 128 && window.contrast == 128 && percent_[0] == 100 && percent_[1] == 100
                   && percent_[2] == 100 && (!tone || tone->empty());
    }
    bool neutral() const { return neutral_; }

    // A page colour as the unit's sensor and shading deliver it.
    Rgb sensed(Rgb colour, std::int32_t x) const
    {
        std::uint8_t v[3] = {colour.r, colour.g, colour.b};
        bool colourScan = window_.composition == Composition::Colour;
        for (int c = 0; c < 3; ++c) {
            v[c] = clampByte(std::int64_t(v[c]) * percent_[c] / 100);
            if (colourScan)
                v[c] = shaded(v[c], c, x);
        }
        return Rgb{v[0], v[1], v[2]};
    }
    // A one-channel value: the one-part shading.
    std::uint8_t sensedMono(std::uint8_t value, std::int32_t x) const { return shaded(value, 2, x); }

    // Brightness, contrast and gamma of a delivered sample of table `qualifier`.
    std::uint8_t delivered(std::uint8_t value, int qualifier) const
    {
        std::int64_t v = 128 + (std::int64_t(value) - 128) * window_.contrast / 128 + (window_.brightness - 128);
        std::uint8_t out = clampByte(v);
        if (tone_) {
            const Bytes& table = tone_->gamma[qualifier];
            if (table.size() == 256)
                out = table[out];
            else if (table.size() == 512)
                out = table[2 * out];  // big-endian: the top byte
        }
        return out;
    }

private:
    std::uint8_t shaded(std::uint8_t value, int channel, std::int32_t x) const
    {
        if (!tone_ || tone_->sentGain[channel].empty())
            return value;
        bool colourScan = window_.composition == Composition::Colour;
        if (colourScan != tone_->shadingColour)
            return value;
        std::int32_t pixel = x / kSensorPitch;
        const auto& sent = tone_->sentGain[channel];
        const auto& needed = tone_->neededGain[channel];
        if (pixel < 0 || std::size_t(pixel) >= sent.size() || std::size_t(pixel) >= needed.size() || !needed[pixel])
            return value;
        return clampByte(std::int64_t(value) * sent[pixel] / needed[pixel]);
    }

    const ScanWindow& window_;
    const Tone* tone_;
    unsigned percent_[3];
    bool neutral_ = true;
};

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

std::int32_t samplePositionY(const ScanWindow& window, std::uint32_t line)
{
    std::uint32_t lines = window.linesPerSide();
    if (window.backSide() && (window.flags & kWindowBackDirection1) && line < lines)
        line = lines - 1 - line;
    return std::int32_t(window.top + std::uint64_t(line) * 1200u / window.yResolution);
}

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

Rgb sensorColour(Rgb designed)
{
    // The driver's default sensor-to-sRGB matrix (rows: red, green, blue out), inverted once.
    static const std::array<double, 9> inverse = [] {
        const double m[9] = {1015, 14, -6, -80, 1098, 4, 119, -473, 1377};
        double a[9];
        for (int i = 0; i < 9; ++i)
            a[i] = m[i] / 1024.0;
        const double det = a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6])
                           + a[2] * (a[3] * a[7] - a[4] * a[6]);
        return std::array<double, 9>{(a[4] * a[8] - a[5] * a[7]) / det, (a[2] * a[7] - a[1] * a[8]) / det,
                                     (a[1] * a[5] - a[2] * a[4]) / det, (a[5] * a[6] - a[3] * a[8]) / det,
                                     (a[0] * a[8] - a[2] * a[6]) / det, (a[2] * a[3] - a[0] * a[5]) / det,
                                     (a[3] * a[7] - a[4] * a[6]) / det, (a[1] * a[6] - a[0] * a[7]) / det,
                                     (a[0] * a[4] - a[1] * a[3]) / det};
    }();
    if (designed.r == designed.g && designed.g == designed.b)
        return designed;
    const double in[3] = {double(designed.r), double(designed.g), double(designed.b)};
    std::uint8_t out[3];
    for (int c = 0; c < 3; ++c) {
        const double v = inverse[3 * c] * in[0] + inverse[3 * c + 1] * in[1] + inverse[3 * c + 2] * in[2];
        out[c] = clampByte(std::llround(v));
    }
    return Rgb{out[0], out[1], out[2]};
}

void renderLine(const PageSource& page, const ScanWindow& window, Side side, std::uint32_t line,
                std::uint8_t* out, const Tone* tone)
{
    std::memset(out, 0, window.bytesPerLine);
    std::int32_t y = samplePositionY(window, line);
    unsigned pixels = window.pixelsPerLine();
    std::vector<std::int32_t> xs(pixels);
    for (unsigned x = 0; x < pixels; ++x)
        xs[x] = samplePositionX(window, x);
    std::vector<Rgb> colours(pixels);
    page.row(side, y, xs, colours.data());
    // Gray and colour samples are the sensor's raw levels; lineart and
    // halftone are thresholded on the page's own levels, as the unit's
    // binarisation works on its corrected signal.
    // A row is mostly runs of one colour (paper, ink): a run is converted once.
    if (window.composition == Composition::Colour || window.composition == Composition::Gray) {
        const bool colour = window.composition == Composition::Colour;
        Rgb from{}, to{};
        bool known = false;
        for (Rgb& c : colours) {
            if (!known || !(c == from)) {
                from = c;
                const Rgb seen = colour ? sensorColour(c) : c;
                to = Rgb{sensorLevel(seen.r), sensorLevel(seen.g), sensorLevel(seen.b)};
                known = true;
            }
            c = to;
        }
    }
    ToneMap map(window, tone);
    bool toned = !map.neutral();
    int mono = monoTable(window.channel);
    std::uint8_t invert = window.negative ? 0xFF : 0x00;
    std::uint8_t* p = out;
    switch (window.composition) {
    case Composition::Colour: {
        bool wide = window.bitDepth > 8;
        for (unsigned x = 0; x < pixels; ++x) {
            Rgb c = colours[x];
            if (toned) {
                c = map.sensed(c, xs[x]);
                c = Rgb{map.delivered(c.r, 0), map.delivered(c.g, 1), map.delivered(c.b, 2)};
            }
            putSample(p, c.r ^ invert, wide);
            putSample(p, c.g ^ invert, wide);
            putSample(p, c.b ^ invert, wide);
        }
        break;
    }
    case Composition::Gray: {
        for (unsigned x = 0; x < pixels; ++x) {
            std::uint8_t value;
            if (toned)
                value = map.delivered(map.sensedMono(monoValue(map.sensed(colours[x], xs[x]), window.channel), xs[x]),
                                      mono);
            else
                value = monoValue(colours[x], window.channel);
            value ^= invert;
            if (window.bitDepth == 4) {
                out[x / 2] |= (x % 2) ? (value >> 4) : (value & 0xF0);
            } else {
                putSample(p, value, window.bitDepth > 8);
            }
        }
        break;
    }
    case Composition::Lineart:
    case Composition::Halftone: {
        for (unsigned x = 0; x < pixels; ++x) {
            std::uint8_t value = monoValue(colours[x], window.channel);
            if (toned)
                value = map.delivered(map.sensedMono(monoValue(map.sensed(colours[x], xs[x]), window.channel), xs[x]),
                                      mono);
            unsigned threshold = window.composition == Composition::Lineart
                                     ? window.threshold
                                     : kBayer4[line % 4][x % 4] * 16u + 8u;
            bool dark = value < threshold;
            if (dark != window.negative)
                out[x / 8] |= std::uint8_t(0x80 >> (x % 8));
        }
        break;
    }
    }
}

Bytes renderLines(const PageSource& page, const ScanWindow& window, Side side, std::uint32_t first,
                  std::uint32_t count, const Tone* tone)
{
    Bytes data(std::size_t(window.bytesPerLine) * count);
    for (std::uint32_t i = 0; i < count; ++i)
        renderLine(page, window, side, first + i, data.data() + std::size_t(i) * window.bytesPerLine, tone);
    return data;
}

}  // namespace plt470sim
