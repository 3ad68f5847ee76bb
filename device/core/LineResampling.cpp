#include "LineResampling.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kestrel {

namespace {

constexpr int64_t kUnitX = 1000000;

template <typename Sample>
bool AverageLine(AverageYState& s, const Sample* in, Sample* out) {
    s.Remainder += s.Step;
    if (s.Remainder < s.Unit) {
        for (uint32_t i = 0; i < s.Samples; ++i) s.Accumulator[i] += uint64_t(in[i]) * s.Unit;
        s.Weight += s.Unit;
        return false;
    }
    s.Remainder -= s.Unit;
    const uint64_t share = s.Step - s.Remainder;
    const uint64_t weight = s.Weight + share;
    for (uint32_t i = 0; i < s.Samples; ++i) {
        const Sample value = in[i];  // read before the write: in place is allowed
        // No weight at all (no step): the line stands for itself.
        out[i] = weight == 0 ? value : static_cast<Sample>((s.Accumulator[i] + share * value) / weight);
        s.Accumulator[i] = uint64_t(s.Remainder) * value;
    }
    s.Weight = s.Remainder;
    return true;
}

}  // namespace

bool InitAverageY(AverageYState& s, uint32_t sourceLines, uint32_t targetLines, uint32_t sampleBits,
                  uint32_t channels, uint32_t samples) {
    s.SampleBits = static_cast<uint8_t>(sampleBits);
    s.Channels = static_cast<uint8_t>(channels);
    s.Unit = sampleBits == 16 ? kAverageUnit16 : kAverageUnit;
    try {
        s.Accumulator.assign(size_t(samples) + kAverageSpareSamples, 0);
    } catch (const std::bad_alloc&) {
        s.Accumulator.clear();
        return false;
    }
    // One source line or none: no step to divide by; every line is its own output line.
    s.Step = sourceLines > 1 ? static_cast<uint32_t>(uint64_t(targetLines) * s.Unit / (sourceLines - 1)) : s.Unit;
    s.Weight = 0;
    s.Samples = samples;
    s.Remainder = s.Unit - s.Step;
    return true;
}

bool AverageLineY(AverageYState& state, const uint8_t* in, uint8_t* out) { return AverageLine(state, in, out); }
bool AverageLineY16(AverageYState& state, const uint16_t* in, uint16_t* out) { return AverageLine(state, in, out); }

template <typename Sample>
void AverageSamplesX(const Sample* in, Sample* out, uint32_t inPixels, uint32_t outPixels, uint32_t stride,
                     uint32_t c, uint32_t firstSummed) {
    const int64_t step = int64_t(outPixels) * kUnitX / (inPixels - 1);
    out[c] = in[c];
    int64_t g = step, h = 0, f = 0;
    uint32_t i = firstSummed, produced = 1;
    while (produced < outPixels) {
        const int64_t p = in[size_t(std::min(i, inPixels - 1)) * stride + c];
        if (g >= kUnitX) {
            g -= kUnitX;
            f += kUnitX - g;
            out[size_t(produced++) * stride + c] = static_cast<Sample>(((kUnitX - g) * p + h) / f);
            h = g * p;
            f = g;
        } else {
            h += kUnitX * p;
            f += kUnitX;
        }
        g += step;
        ++i;
    }
}
template void AverageSamplesX<uint8_t>(const uint8_t*, uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
template void AverageSamplesX<uint16_t>(const uint16_t*, uint16_t*, uint32_t, uint32_t, uint32_t, uint32_t,
                                        uint32_t);

bool AverageLinesX(uint8_t* out, const uint8_t* in, uint32_t channels, uint32_t lines, uint16_t outPixels,
                   uint16_t inPixels) {
    if (inPixels <= 1 || outPixels == 0 || outPixels > inPixels) return false;
    const bool colour = channels >= 3;
    const uint32_t bytesPerPixel = colour ? 3 : 1;
    if (outPixels == inPixels) {
        std::memmove(out, in, size_t(lines) * inPixels * bytesPerPixel);
        return true;
    }
    for (uint32_t line = 0; line < lines; ++line) {
        const uint8_t* src = in + size_t(line) * inPixels * bytesPerPixel;
        uint8_t* dst = out + size_t(line) * outPixels * bytesPerPixel;
        for (uint32_t c = 0; c < bytesPerPixel; ++c)
            AverageSamplesX(src, dst, inPixels, outPixels, bytesPerPixel, c, colour ? 1u : 0u);
    }
    return true;
}

bool ConvertLineOrder(uint8_t* data, uint32_t length, uint32_t bytesPerLine, uint32_t pixels, uint32_t channels,
                      uint32_t sampleBits) {
    if (sampleBits == 8 || channels != 1) {
        const size_t lineBytes = size_t(pixels) * channels;
        if (bytesPerLine == 0 || lineBytes == 0) return true;
        // Whole lines of planes only, never past the data.
        const size_t lines = std::min<size_t>(length / bytesPerLine, length / lineBytes);
        std::vector<uint8_t> pixelOrder;
        try {
            pixelOrder.resize(lines * lineBytes);
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (size_t i = 0; i < lines; ++i) {
            const uint8_t* planes = data + i * lineBytes;
            uint8_t* target = pixelOrder.data() + i * lineBytes;
            for (uint32_t j = 0; j < pixels; ++j)
                for (uint32_t k = 0; k < channels; ++k) target[size_t(j) * channels + k] = planes[size_t(k) * pixels + j];
        }
        if (!pixelOrder.empty()) std::memcpy(data, pixelOrder.data(), pixelOrder.size());
    } else if (sampleBits == 1) {
        for (uint32_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(~data[i]);
    }
    return true;
}

bool CorrectPixelStagger(StaggerState& s, const StaggerGeometry& ring, uint8_t* data, uint32_t lines,
                         uint16_t distance, uint32_t firstColourPixel, uint32_t firstGrayPixel) {
    if (distance >= ring.RingLines) return false;
    const size_t lineBytes = ring.BytesPerLine;
    if (!s.Lead) {
        s.Lead = data + size_t(distance) * lineBytes;
        s.Trail = data;
    }
    const bool colour = ring.Channels == 3;
    for (uint32_t line = 0; line < lines; ++line) {
        ++s.Counter;
        if (s.Counter == ring.RingLines - distance + 1) s.Lead = ring.RingBase;
        if (s.Counter > ring.RingLines) {
            s.Counter = 1;
            s.Trail = ring.RingBase;
        }
        if (colour) {
            for (uint32_t j = firstColourPixel; j < ring.Pixels; j += 2) std::memcpy(s.Trail + 3 * j, s.Lead + 3 * j, 3);
        } else {
            for (uint32_t j = firstGrayPixel; j < ring.Pixels; j += 2) s.Trail[j] = s.Lead[j];
        }
        s.Lead += lineBytes;
        s.Trail += lineBytes;
    }
    return true;
}

uint8_t EnlargeFactor(uint8_t areaFactor) {
    uint8_t n = 0;
    while (uint32_t(n + 1) * (n + 1) <= areaFactor) ++n;
    return n;
}

bool EnlargeLines(uint8_t* out, const uint8_t* in, uint16_t lines, uint16_t outPixels, uint8_t areaFactor,
                  const EnlargeGeometry& g) {
    const uint32_t n = EnlargeFactor(areaFactor);
    if (n == 0 || n % 2 != 0) return false;
    const size_t outBytes = (size_t(g.Channels) * outPixels * g.SampleBits) >> 3;
    const uint32_t groups = outPixels / n, rest = outPixels % n;
    for (uint32_t line = 0; line < lines; ++line) {
        uint8_t* const start = out;
        if (g.ScanMode > 2) {
            for (uint32_t j = 0; j < groups; ++j)
                for (uint32_t k = 0; k < n; k += 2) {
                    std::memcpy(out, in + 3 * j, 3);
                    std::memcpy(out + 3, in + 3 * j, 3);
                    out += 6;
                }
            for (uint32_t k = 0; k < rest; ++k, out += 3) std::memcpy(out, in + 3 * groups, 3);
        } else if (g.ScanMode == 2) {
            for (uint32_t j = 0; j < groups; ++j)
                for (uint32_t k = 0; k < n; k += 2) {
                    out[0] = out[1] = in[j + 1];
                    out += 2;
                }
            for (uint32_t k = 0; k < rest; ++k) *out++ = in[groups + 1];
        }
        for (uint32_t k = 1; k < n; ++k) std::memcpy(start + k * outBytes, start, outBytes);
        out = start + n * outBytes;
        in += g.InBytesPerLine;
    }
    return true;
}

uint32_t BackgroundRasterBytes(uint16_t lineWidth300, uint16_t xResolution, uint8_t scanMode, uint8_t paperSource,
                               uint8_t& rasterLines) {
    const uint16_t pixels = static_cast<uint16_t>(uint32_t(lineWidth300) * xResolution / 300);
    if (scanMode <= 1) return 0;
    uint32_t size = scanMode == 3 || scanMode == 4 ? 3u * pixels : pixels;
    if (rasterLines == 0) rasterLines = 1;
    size *= rasterLines;
    if (paperSource == 4) size *= 2;
    return size;
}

}  // namespace kestrel
