#include "LineResampling.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <tuple>

namespace kestrel {

namespace {

constexpr int64_t kUnitX = 1000000;

// floor(n / d) for n below 2^32 and d at least 2, with m = floor(2^32 / d):
// the product's high half is the quotient or one less.
inline uint32_t DivideByReciprocal(uint32_t n, uint32_t d, uint32_t m) {
    uint32_t q = static_cast<uint32_t>((uint64_t(n) * m) >> 32);
    q += n - q * d >= d ? 1u : 0u;
    return q;
}

inline uint32_t ReciprocalOf(uint32_t d) { return static_cast<uint32_t>((uint64_t(1) << 32) / d); }

constexpr uint32_t kBlock = 256;  // samples worked at once through a local line

// sums[i] += in[i] * unit over a block (no pointer may alias another).
void GatherBlock(uint32_t* __restrict sums, const uint8_t* __restrict in, uint32_t n, uint32_t unit) {
    for (uint32_t i = 0; i < n; ++i) sums[i] += uint32_t(in[i]) * unit;
}

// quotients[i] = (sums[i] + share * in[i]) / weight, sums[i] = carry * in[i].
void FinishBlock(uint32_t* __restrict sums, const uint8_t* __restrict in, uint8_t* __restrict quotients, uint32_t n,
                 uint32_t share, uint32_t carry, uint32_t weight, uint32_t m) {
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t value = in[i];
        quotients[i] = static_cast<uint8_t>(DivideByReciprocal(sums[i] + share * value, weight, m));
        sums[i] = carry * value;
    }
}

// The 32-bit form of AverageLine for 8-bit samples (Sums32 in use).
bool AverageLine32(AverageYState& s, const uint8_t* in, uint8_t* out) {
    uint32_t* sums = s.Sums32.data();
    const uint32_t n = s.Samples;
    s.Remainder += s.Step;
    if (s.Remainder < s.Unit) {
        for (uint32_t i = 0; i < n; i += kBlock) GatherBlock(sums + i, in + i, std::min(kBlock, n - i), s.Unit);
        s.Weight += s.Unit;
        return false;
    }
    s.Remainder -= s.Unit;
    const uint32_t share = s.Step - s.Remainder;
    const uint32_t weight = static_cast<uint32_t>(s.Weight) + share;
    const uint32_t carry = s.Remainder;
    if (weight < 2) {
        // No weight (no step) or a unit weight: the quotient is the sum itself.
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t value = in[i];
            out[i] = weight == 0 ? value : static_cast<uint8_t>(sums[i] + share * value);
            sums[i] = carry * value;
        }
    } else {
        // Each block is read whole before its quotients are written: in place is allowed.
        const uint32_t m = ReciprocalOf(weight);
        uint8_t quotients[kBlock];
        for (uint32_t i = 0; i < n; i += kBlock) {
            const uint32_t count = std::min(kBlock, n - i);
            FinishBlock(sums + i, in + i, quotients, count, share, carry, weight, m);
            std::memcpy(out + i, quotients, count);
        }
    }
    s.Weight = s.Remainder;
    return true;
}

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
    // In a reduction (S at most U) the carried share stays below U, and an
    // output line gathers at most that share, U / S whole lines and its own
    // share: below (U / S + 2) U. Sums of 8-bit samples under that weight
    // fit 32 bits for reductions by less than about 14. (With S above U the
    // carried share grows line by line: the 64-bit sums serve.)
    s.Sums32.clear();
    if (sampleBits == 8 && s.Step > 0 && s.Step <= s.Unit &&
        (uint64_t(s.Unit) / s.Step + 2) * s.Unit * 255 < (uint64_t(1) << 32)) {
        try {
            s.Sums32.assign(size_t(samples) + kAverageSpareSamples, 0);
        } catch (const std::bad_alloc&) {
            s.Sums32.clear();  // the 64-bit sums serve
        }
    }
    return true;
}

bool AverageLineY(AverageYState& state, const uint8_t* in, uint8_t* out) {
    if (!state.Sums32.empty()) return AverageLine32(state, in, out);
    return AverageLine(state, in, out);
}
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

bool ReducePlanX::Prepare(uint32_t inPixels, uint32_t outPixels, uint32_t firstSummed) {
    m_ready = m_inPlaceSafe = false;
    m_inPixels = inPixels;
    m_outPixels = outPixels;
    m_firstSummed = firstSummed;
    if (inPixels < 2 || outPixels < 2 || outPixels >= inPixels) return false;
    const int64_t step = int64_t(outPixels) * kUnitX / (inPixels - 1);
    // The weights AverageSamplesX gives each input pixel, output by output,
    // kMaxTaps a row from the output's first pixel (pixels past the end read
    // as the last: their weights merge).
    m_outPixels = outPixels;
    m_first.assign(outPixels, 0);
    m_weights.assign(size_t(outPixels) * kMaxTaps, 0);
    m_divisors.assign(outPixels, 1);
    m_reciprocals.assign(outPixels, 0);
    std::vector<uint64_t> sums(outPixels, 0);
    std::vector<uint32_t> used(outPixels, 0);  // taps from the first to the last pixel with weight
    auto add = [&](uint32_t k, uint32_t pixel, uint64_t weight) {
        if (weight == 0) return true;
        if (used[k] == 0) m_first[k] = pixel;
        const uint32_t tap = pixel - m_first[k];
        if (tap >= kMaxTaps) return false;
        m_weights[size_t(k) * kMaxTaps + tap] += uint32_t(weight);
        used[k] = tap + 1;
        sums[k] += weight;
        return true;
    };
    int64_t g = step;
    uint32_t i = firstSummed, produced = 1;
    bool fits = true;
    while (produced < outPixels && fits) {
        const uint32_t pixel = std::min(i, inPixels - 1);
        if (g >= kUnitX) {
            g -= kUnitX;
            fits = add(produced, pixel, uint64_t(kUnitX - g));
            if (++produced < outPixels) fits = fits && add(produced, pixel, uint64_t(g));
        } else {
            fits = add(produced, pixel, uint64_t(kUnitX));
        }
        g += step;
        ++i;
    }
    if (!fits) return false;
    m_taps = 1;
    for (uint32_t k = 1; k < outPixels; ++k) m_taps = std::max(m_taps, used[k]);
    if (m_taps > inPixels) return false;
    bool inPlace = true;
    for (uint32_t k = 1; k < outPixels; ++k) {
        // The quotient's sums must stay below 2^32; a divisor of 0 or 1 is left to the plain code.
        if (sums[k] < 2 || sums[k] * 255 >= (uint64_t(1) << 32)) return false;
        uint32_t* w = &m_weights[size_t(k) * kMaxTaps];
        // A window of m_taps pixels that stays inside the line; the taps it adds weigh nothing.
        const uint32_t first = std::min(m_first[k], inPixels - m_taps);
        if (first < m_first[k]) {
            const uint32_t shift = m_first[k] - first;
            for (uint32_t t = kMaxTaps; t-- > shift;) w[t] = w[t - shift];
            for (uint32_t t = 0; t < shift; ++t) w[t] = 0;
            m_first[k] = first;
        }
        m_divisors[k] = uint32_t(sums[k]);
        m_reciprocals[k] = ReciprocalOf(uint32_t(sums[k]));
        // In place, output k overwrites pixel k (output 0 rewrites pixel 0
        // with itself): no later output may read a pixel before it but 0.
        for (uint32_t t = 0; t < m_taps; ++t) {
            const uint32_t pixel = first + t;
            if (w[t] != 0 && pixel < k && !(pixel == 0 && k == 1)) inPlace = false;
        }
    }
    m_inPlaceSafe = inPlace;
    m_ready = true;
    return true;
}

std::shared_ptr<const ReducePlanX> ReducePlanX::Shared(uint32_t inPixels, uint32_t outPixels, uint32_t firstSummed) {
    static std::mutex lock;
    static std::shared_ptr<const ReducePlanX> last;
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (last && last->m_inPixels == inPixels && last->m_outPixels == outPixels &&
            last->m_firstSummed == firstSummed)
            return last;
    }
    auto plan = std::make_shared<ReducePlanX>();
    try {
        plan->Prepare(inPixels, outPixels, firstSummed);
    } catch (const std::bad_alloc&) {
        plan = std::make_shared<ReducePlanX>();  // not ready: the plain code serves
    }
    const std::lock_guard<std::mutex> hold(lock);
    last = plan;
    return plan;
}

namespace {

// Output pixels 1 on of a line, `Taps` weights each; `Stride` samples a pixel
// (0: the stride given at run time).
template <uint32_t Taps, uint32_t Stride>
void ApplyWeights(const uint8_t* in, uint8_t* out, uint32_t runStride, uint32_t outPixels, const uint32_t* first,
                  const uint32_t* weights, const uint32_t* divisors, const uint32_t* reciprocals) {
    const uint32_t stride = Stride != 0 ? Stride : runStride;
    for (uint32_t k = 1; k < outPixels; ++k) {
        const uint32_t* w = weights + size_t(k) * ReducePlanX::kMaxTaps;
        const uint8_t* p = in + size_t(first[k]) * stride;
        const uint32_t d = divisors[k], m = reciprocals[k];
        uint8_t* o = out + size_t(k) * stride;
        for (uint32_t c = 0; c < stride; ++c) {
            uint32_t sum = 0;
            for (uint32_t t = 0; t < Taps; ++t) sum += w[t] * p[size_t(t) * stride + c];
            o[c] = static_cast<uint8_t>(DivideByReciprocal(sum, d, m));
        }
    }
}

template <uint32_t Taps>
void ApplyWeightsOf(const uint8_t* in, uint8_t* out, uint32_t stride, uint32_t outPixels, const uint32_t* first,
                    const uint32_t* weights, const uint32_t* divisors, const uint32_t* reciprocals) {
    if (stride == 1)
        ApplyWeights<Taps, 1>(in, out, stride, outPixels, first, weights, divisors, reciprocals);
    else if (stride == 3)
        ApplyWeights<Taps, 3>(in, out, stride, outPixels, first, weights, divisors, reciprocals);
    else
        ApplyWeights<Taps, 0>(in, out, stride, outPixels, first, weights, divisors, reciprocals);
}

}  // namespace

void ReducePlanX::Apply(const uint8_t* in, uint8_t* out, uint32_t stride) const {
    for (uint32_t c = 0; c < stride; ++c) out[c] = in[c];
    const auto args = std::make_tuple(in, out, stride, m_outPixels, m_first.data(), m_weights.data(),
                                      m_divisors.data(), m_reciprocals.data());
    switch (m_taps) {
        case 1: std::apply(ApplyWeightsOf<1>, args); break;
        case 2: std::apply(ApplyWeightsOf<2>, args); break;
        case 3: std::apply(ApplyWeightsOf<3>, args); break;
        default: std::apply(ApplyWeightsOf<4>, args); break;
    }
}

bool AverageLinesX(uint8_t* out, const uint8_t* in, uint32_t channels, uint32_t lines, uint16_t outPixels,
                   uint16_t inPixels) {
    if (inPixels <= 1 || outPixels == 0 || outPixels > inPixels) return false;
    const bool colour = channels >= 3;
    const uint32_t bytesPerPixel = colour ? 3 : 1;
    if (outPixels == inPixels) {
        std::memmove(out, in, size_t(lines) * inPixels * bytesPerPixel);
        return true;
    }
    const std::shared_ptr<const ReducePlanX> plan = ReducePlanX::Shared(inPixels, outPixels, colour ? 1u : 0u);
    for (uint32_t line = 0; line < lines; ++line) {
        const uint8_t* src = in + size_t(line) * inPixels * bytesPerPixel;
        uint8_t* dst = out + size_t(line) * outPixels * bytesPerPixel;
        const bool overlap = src < dst + size_t(outPixels) * bytesPerPixel && dst < src + size_t(inPixels) * bytesPerPixel;
        const bool behind = src >= dst && size_t(src - dst) % bytesPerPixel == 0 && plan->inPlaceSafe();
        if (plan->ready() && (!overlap || behind)) {
            plan->Apply(src, dst, bytesPerPixel);
            continue;
        }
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
