/*
 * Resamples, binarises, packs, smooths and pads scan lines. AdjustToDeviceResolution rewrites a
 * request to the device's geometry and returns the modes by which the delivered lines are brought
 * back; ScaleLinesX and ScaleLinesX16 handle the horizontal direction without keeping state,
 * whereas a LineScalerY carries its vertical position and partial sums between calls and so needs
 * Init for each new run of lines. Reduction rests on the averaging of LineResampling, while
 * enlargement is interpolated here in fixed point. The remaining functions work on finished lines
 * and are independent of each other.
 */
#include "LineFunctions.h"

#include "LineResampling.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kestrel {

namespace {

constexpr int64_t kFixedUnitX = 1000000;  // fixed-point unit of horizontal resampling
constexpr uint32_t kFixedUnitY = 1000000;
constexpr uint32_t kFixedUnitY16 = 10000;  // 16-bit samples: a smaller unit keeps the sums in range
// Must stay in ascending order, since DeviceResolution takes the first entry that is not below the
// request.
constexpr uint16_t kNativeResolutions[] = {75, 150, 300, 600, 1200};
constexpr uint64_t kMaxCount16 = 0xFFFF;  // pixel and line counts of the scan record
constexpr int kGrayNeighbourLimit = 10;     // neighbours closer than this smooth a gray pixel
constexpr int kColourNeighbourLimit = 100;  // the same for the 3R + 6G + B weights of colour
constexpr int kSmoothSelfWeight = 6;
constexpr int kSmoothShift = 3;  // divide by 8 = 1 + 6 + 1

// Doubling both terms and adding one `resolution` rounds halves up: 5 pixels at 600 give (3000 +
// 600) / 1200 = 3. The resolution must not be zero.
uint16_t RoundedLength(uint32_t count, uint16_t resolution) {
    // 1/300 inch, rounded to nearest
    return static_cast<uint16_t>((uint64_t(count) * 300 * 2 + resolution) / (2u * resolution));
}

// Interpolates one channel `c` of a line from `d` to `e` pixels, with `n` as the weight of source
// pixel `i` against its left neighbour. Four pixels to nine give a step of 500000: target 1 is the
// mean of sources 0 and 1, target 2 is source 1, target 3 the mean of sources 1 and 2. `e` must
// exceed 1 because of the division, which ScaleLines ensures by copying such lines.
template <typename Sample>
void EnlargeLine(const Sample* src, Sample* dst, uint32_t d, uint32_t e, uint32_t spp, uint32_t c) {
    const int64_t step = int64_t(d) * kFixedUnitX / (e - 1);
    dst[c] = src[c];
    int64_t n = step;
    // A step of exactly one unit arises when one pixel is added. Starting at source 0 then doubles
    // the first pixel and shifts the rest: 4 to 5 gives sources 0, 0, 1, 2, 3.
    uint32_t i = step == kFixedUnitX ? 0 : 1, produced = 1;
    auto at = [&](uint32_t k) { return int64_t(src[std::min(k, d - 1) * spp + c]); };
    while (produced < e) {
        if (n < kFixedUnitX) {
            const uint32_t left = i == 0 ? 0 : i - 1;
            dst[produced++ * spp + c] = static_cast<Sample>(((kFixedUnitX - n) * at(left) + n * at(i)) / kFixedUnitX);
            n += step;
        } else if (n == kFixedUnitX) {
            dst[produced++ * spp + c] = static_cast<Sample>(at(i));
            if (i < d - 1) ++i;
            n = step;
        } else {
            if (i < d - 1) ++i;
            n -= kFixedUnitX;
        }
    }
}

template <typename Sample>
void ScaleLines(uint32_t sourcePixels, uint32_t targetPixels, const Sample* source, Sample* target, uint32_t spp,
                uint32_t lines, int mode, uint32_t trimLeft, uint32_t trimRight) {
    // The source stride includes both trims, although only the pixels between them are used.
    const size_t sourceLine = size_t(sourcePixels + trimLeft + trimRight) * spp;
    const size_t targetLine = size_t(targetPixels) * spp;
    if (sourcePixels == 0 || targetPixels == 0) return;
    // A reduction by one pixel writes target pixel k + 1 while it reads source
    // pixel k: in place it would overwrite a pixel before reading it. Each
    // source line is therefore read from a copy of its own.
    std::vector<Sample> copy;
    // Bytes are reduced from a table of weights made once for all the lines.
    std::shared_ptr<const ReducePlanX> plan;
    if constexpr (sizeof(Sample) == 1) {
        if (mode != kScaleCopyTrimmed && targetPixels < sourcePixels && sourcePixels > 1 && targetPixels > 1)
            plan = ReducePlanX::Shared(sourcePixels, targetPixels, 0u);
    }
    // Going from first to last lets a reduction work in place: target line k ends no later than
    // source line k + 1 begins, so unread lines are not overwritten.
    for (uint32_t line = 0; line < lines; ++line) {
        const Sample* src = source + line * sourceLine + size_t(trimLeft) * spp;
        Sample* dst = target + line * targetLine;
        // Copies without resampling, taking the smaller of the two widths. One-pixel lines come
        // here too, which keeps the divisor e - 1 in EnlargeLine above zero. The regions may
        // overlap, hence memmove.
        if (mode == kScaleCopyTrimmed || sourcePixels == targetPixels || sourcePixels == 1 || targetPixels == 1) {
            std::memmove(dst, src, size_t(std::min(sourcePixels, targetPixels)) * spp * sizeof(Sample));
            continue;
        }
        const Sample* srcEnd = src + size_t(sourcePixels) * spp;
        const Sample* dstEnd = dst + targetLine;
        if constexpr (sizeof(Sample) == 1) {
            if (plan && plan->ready()) {
                // In place only when source pixel k lies at or after target pixel k.
                const bool overlap = src < dstEnd && dst < srcEnd;
                // The distance must also be a whole number of pixels, or a channel's writes would
                // fall on samples of another channel that are still to be read.
                const bool behind = src >= dst && size_t(src - dst) % spp == 0 && plan->inPlaceSafe();
                if (overlap && !behind) {
                    copy.assign(src, srcEnd);
                    src = copy.data();
                }
                plan->Apply(src, dst, spp);
                continue;
            }
        }
        // Here each channel is a separate pass over the whole line, and any overlap is resolved by
        // a copy. Bytes get this far when enlarging or when the plan is not ready.
        if (src < dstEnd && dst < srcEnd) {
            copy.assign(src, srcEnd);
            src = copy.data();
        }
        for (uint32_t c = 0; c < spp; ++c) {
            if (targetPixels < sourcePixels)
                AverageSamplesX(src, dst, sourcePixels, targetPixels, spp, c, 0u);
            else
                EnlargeLine(src, dst, sourcePixels, targetPixels, spp, c);
        }
    }
}

}  // namespace

// A request of 200 gives 300, and one of 300 stays 300.
uint16_t DeviceResolution(uint16_t requested) {
    for (uint16_t native : kNativeResolutions)
        if (requested <= native) return native;
    return requested;
}

// Works on a copy so that a refusal leaves the caller's record whole. The modes are filled in even
// then, so `fits` has to be checked before they are used.
ScaleModes AdjustToDeviceResolution(orv::LldScanParameter& p, uint32_t pixelStep, uint16_t deviceX,
                                    uint16_t deviceY) {
    ScaleModes modes;
    orv::LldScanParameter adjusted = p;
    if (deviceX != p.XRes && p.XRes != 0 && pixelStep != 0) {
        // Always goes on to the next multiple, even from an exact one. With a step of 8, 850
        // pixels at 100 become 1275 at 150 and then 1280, while 1280 scaled pixels would become
        // 1288.
        const uint64_t pixels = uint64_t(pixelStep) * (uint64_t(p.PixelNum) * deviceX / p.XRes / pixelStep + 1);
        if (pixels > kMaxCount16) modes.fits = false;
        adjusted.PixelNum = static_cast<uint16_t>(pixels);
        adjusted.Width = RoundedLength(adjusted.PixelNum, deviceX);
        // A device finer than the request delivers too many pixels, so its lines are reduced
        // afterwards; a coarser one needs enlargement.
        modes.x = p.XRes < deviceX ? kScaleReduce : kScaleEnlarge;
        adjusted.XRes = deviceX;
    }
    if (deviceY != p.YRes && p.YRes != 0) {
        // Lines have no step and are rounded down: 1101 at 200 become 1651 at 300.
        const uint64_t lines = uint64_t(p.LineNum) * deviceY / p.YRes;
        if (lines > kMaxCount16) modes.fits = false;
        adjusted.LineNum = static_cast<uint16_t>(lines);
        adjusted.Length = RoundedLength(adjusted.LineNum, deviceY);
        modes.y = p.YRes < deviceY ? kScaleReduce : kScaleEnlarge;
        adjusted.YRes = deviceY;
    }
    // A count that wrapped would turn a reduction into an enlargement in place.
    if (modes.fits) p = adjusted;
    return modes;
}

void ScaleLinesX(uint32_t sourcePixels, uint32_t targetPixels, const uint8_t* source, uint8_t* target,
                 uint32_t samplesPerPixel, uint32_t lines, int mode, uint32_t trimLeft, uint32_t trimRight) {
    ScaleLines(sourcePixels, targetPixels, source, target, samplesPerPixel, lines, mode, trimLeft, trimRight);
}

void ScaleLinesX16(uint32_t sourcePixels, uint32_t targetPixels, const uint16_t* source, uint16_t* target,
                   uint32_t samplesPerPixel, uint32_t lines, int mode) {
    ScaleLines(sourcePixels, targetPixels, source, target, samplesPerPixel, lines, mode, 0u, 0u);
}

// Starts from Free, so a failed Init leaves the scaler inactive and Scale then returns 0. Equal
// line counts take the enlargement path, where a step of one unit passes each line through
// unchanged.
bool LineScalerY::Init(uint32_t sourceLines, uint32_t targetLines, uint32_t bitClass, uint32_t,
                       uint32_t, uint32_t targetBytesPerLine) {
    Free();
    if (sourceLines == 0 || targetLines == 0) return false;
    m_wide = bitClass == 16;
    m_unit = m_wide ? kFixedUnitY16 : kFixedUnitY;
    m_reduce = targetLines < sourceLines;
    if (m_reduce) {
        const uint32_t samples = m_wide ? targetBytesPerLine / 2 : targetBytesPerLine;
        if (!InitAverageY(m_average, sourceLines, targetLines, bitClass, 1, samples)) return false;
        m_lineBytes = targetBytesPerLine;
        m_active = true;
        return true;
    }
    // Target lines per source line in fixed point; 2 lines to 3 with bytes give 1500000.
    m_step = uint32_t(uint64_t(targetLines) * m_unit / sourceLines);
    m_position = m_step;
    m_weight = 0;
    m_lineBytes = targetBytesPerLine;
    try {
        m_sums.assign(m_wide ? targetBytesPerLine / 2 : targetBytesPerLine, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_active = true;
    return true;
}

uint32_t LineScalerY::Scale(const uint8_t* source, uint8_t* target, uint32_t lines) {
    if (!m_active) return 0;
    // Wide lines are accessed as uint16_t, so both buffers must be aligned for it.
    if (m_wide)
        return ScaleSamples(reinterpret_cast<const uint16_t*>(source), reinterpret_cast<uint16_t*>(target), lines);
    return ScaleSamples(source, target, lines);
}

// Enlarging lines A and B to three: A starts at position 1500000, gives A itself and leaves 500000
// x A in the sums. B starts at 2000000, first gives the mean of A and B, then B alone. Position
// and sums outlive the call, so the lines may arrive in batches of any size.
template <typename Sample>
uint32_t LineScalerY::ScaleSamples(const Sample* source, Sample* target, uint32_t lines) {
    // m_sums is empty when reducing, so the line's sample count comes from the averaging state.
    const size_t samples = m_reduce ? m_average.Samples : m_sums.size();
    uint32_t produced = 0;
    for (uint32_t line = 0; line < lines; ++line) {
        const Sample* cur = source + line * samples;
        if (m_reduce) {
            // `produced` never exceeds `line`, so in place the output does not reach source lines
            // still to be read.
            Sample* out = target + size_t(produced) * samples;
            if (AverageStep(cur, out)) ++produced;
        } else {
            while (m_position >= m_unit) {
                m_position -= m_unit;
                Sample* out = target + size_t(produced++) * samples;
                // A weight below one unit is the share carried from the previous line, topped up
                // here from the current one. Once it reaches a full unit, the output lies wholly
                // within the current line and is copied.
                if (m_weight < m_unit) {
                    for (size_t j = 0; j < samples; ++j)
                        out[j] = static_cast<Sample>((m_sums[j] + uint64_t(m_unit - m_weight) * cur[j]) / m_unit);
                } else {
                    std::memcpy(out, cur, samples * sizeof(Sample));
                }
                m_weight = m_position;
            }
            // What is left of the position, less than one unit, is this line's share in the next
            // output.
            for (size_t j = 0; j < samples; ++j) m_sums[j] = uint64_t(m_position) * cur[j];
            m_weight = m_position;
            m_position += m_step;
        }
    }
    return produced;
}

bool LineScalerY::AverageStep(const uint8_t* in, uint8_t* out) { return AverageLineY(m_average, in, out); }
bool LineScalerY::AverageStep(const uint16_t* in, uint16_t* out) { return AverageLineY16(m_average, in, out); }

void LineScalerY::Free() {
    m_average = AverageYState();
    m_sums.clear();
    m_sums.shrink_to_fit();
    m_active = false;
    m_reduce = false;
    m_wide = false;
    m_unit = m_step = m_position = m_weight = m_lineBytes = 0;
}

// Works in whole groups of eight, so 20 pixels write two bytes. A value equal to the threshold
// leaves its bit clear. Each byte is stored after its eight sources are read, so target and source
// may be the same buffer.
void BinarizeLine(uint8_t* target, const uint8_t* source, uint8_t threshold, uint32_t pixels) {
    for (uint32_t byte = 0; byte < pixels / 8; ++byte) {
        uint8_t bits = 0;
        for (int k = 0; k < 8; ++k)
            if (source[byte * 8 + k] < threshold) bits |= static_cast<uint8_t>(0x80 >> k);
        target[byte] = bits;
    }
}

// 0xA7 and 0x3C pack to 0xA3. An odd last pixel takes the high nibble of one more byte, whose low
// nibble is zero.
void PackNibbleLine(uint8_t* target, const uint8_t* source, uint32_t pixels) {
    for (uint32_t x = 0; x + 1 < pixels; x += 2)
        target[x / 2] = static_cast<uint8_t>((source[x] & 0xF0) | (source[x + 1] >> 4));
    if (pixels % 2) target[pixels / 2] = source[pixels - 1] & 0xF0;
}

// Scan modes other than 2 and 4 leave the data as it is. The first pixel and the last two of a
// line are not changed.
void SmoothLines(uint8_t* data, uint32_t lines, uint32_t bytesPerLine, uint8_t scanMode) {
    if (scanMode == 2) {
        for (uint32_t line = 0; line < lines; ++line) {
            uint8_t* p = data + size_t(line) * bytesPerLine;
            int previous = p[0];
            for (uint32_t k = 1; k + 3 <= bytesPerLine; ++k) {  // second to third from the end
                const int self = p[k], next = p[k + 1];
                // Only where the neighbours nearly agree is the pixel drawn towards them, so edges
                // stay sharp. With 100, 120, 104 the pixel becomes (204 + 720) >> 3 = 115.
                if (std::abs(previous - next) < kGrayNeighbourLimit)
                    p[k] = static_cast<uint8_t>((previous + next + kSmoothSelfWeight * self) >> kSmoothShift);
                // Keeps the unsmoothed value, so that one pixel's smoothing does not feed into the
                // next.
                previous = self;
            }
        }
    } else if (scanMode == 4) {
        const uint32_t pixels = bytesPerLine / 3;
        // Narrower lines have nothing to smooth, and the reads of the first pixel below would pass
        // their end.
        if (pixels < 3) return;
        auto weight = [](const uint8_t* px) { return 3 * px[0] + 6 * px[1] + px[2]; };
        for (uint32_t line = 0; line < lines; ++line) {
            uint8_t* p = data + size_t(line) * bytesPerLine;
            uint8_t previous[3] = {p[0], p[1], p[2]};
            for (uint32_t k = 1; k + 3 <= pixels; ++k) {
                uint8_t* self = p + 3 * k;
                const uint8_t* next = self + 3;
                const uint8_t original[3] = {self[0], self[1], self[2]};
                // The weights add up to 10, so the limit of 100 equals a difference of 10 levels
                // in all three channels. The decision is shared, so the channels of a pixel are
                // smoothed together or not at all.
                if (std::abs(weight(previous) - weight(next)) < kColourNeighbourLimit) {
                    for (int c = 0; c < 3; ++c)
                        self[c] = static_cast<uint8_t>((next[c] + kSmoothSelfWeight * original[c] + previous[c]) >>
                                                       kSmoothShift);
                }
                std::memcpy(previous, original, 3);
            }
        }
    }
}

uint32_t FillPadLines(uint8_t scanMode, uint32_t bitsPerPixel, uint32_t bytesPerLine, uint8_t* target,
                      uint32_t bytes, const uint16_t background[3], uint8_t fillByte) {
    if (bytesPerLine == 0 || scanMode > 4) return 0;
    // A remainder shorter than a line is neither filled nor counted: 1000 bytes at 300 per line
    // fill 3 lines, 900 bytes.
    const uint32_t lines = bytes / bytesPerLine;
    const size_t total = size_t(lines) * bytesPerLine;
    if (scanMode <= 1) {
        std::memset(target, fillByte, total);
        return lines;
    }
    switch (bitsPerPixel) {
        case 48:
            for (size_t i = 0; i + 6 <= total; i += 6)
                for (int c = 0; c < 3; ++c) std::memcpy(target + i + 2 * c, &background[c], 2);
            break;
        case 24:
            // Only the low byte of each background value is used for 8-bit channels.
            for (size_t i = 0; i + 3 <= total; i += 3)
                for (int c = 0; c < 3; ++c) target[i + c] = static_cast<uint8_t>(background[c]);
            break;
        case 16:
            for (size_t i = 0; i + 2 <= total; i += 2) std::memcpy(target + i, &background[0], 2);
            break;
        case 4: {
            // Takes bits 4 to 7, the part PackNibbleLine keeps of an 8-bit value, and doubles it
            // for two pixels: 0xC8 fills with 0xCC.
            const uint8_t nibble = static_cast<uint8_t>(background[0] >> 4) & 0x0F;
            std::memset(target, (nibble << 4) | nibble, total);
            break;
        }
        default:
            std::memset(target, static_cast<uint8_t>(background[0]), total);
            break;
    }
    return lines;
}

}  // namespace kestrel
