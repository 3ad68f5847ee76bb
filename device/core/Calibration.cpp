/*
 * Decides whether a unit needs shading calibration and turns its dark and white reference lines
 * into the tables sent back to it. The information block is parsed first, then planned, which also
 * fixes the geometry of the reference data; the caller's dark and white lines in that geometry
 * then become tables in sending order. Nothing is kept between calls, so the information, the
 * shape and the reference buffers must belong to the same calibration.
 */
#include "Calibration.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ByteOrder.h"

namespace kestrel {

namespace {

// Gain 1.0 in a table entry, so a 16-bit entry reaches just under 4.0.
constexpr uint32_t kUnityGain = 0x4000;
constexpr uint16_t kDefaultWhiteTarget = 4095;
constexpr uint64_t kMaxTransferBytes = 0xFFFFFF;  // the 24-bit length of READ(10)

// The reduced average of each column (sample index) over all lines.
std::vector<uint16_t> ColumnAverages(const uint8_t* data, const CalibrationShape& shape, uint8_t bytesPerSample) {
    std::vector<uint16_t> averages(shape.samples);
    std::vector<uint16_t> column(shape.lines);
    for (uint32_t i = 0; i < shape.samples; ++i) {
        for (uint32_t line = 0; line < shape.lines; ++line) {
            const uint8_t* p = data + (size_t(line) * shape.samples + i) * bytesPerSample;
            // One-byte samples move to the high byte so that both sizes share the 16-bit scale:
            // 0x80 becomes 0x8000. Two-byte samples arrive low byte first.
            column[line] = bytesPerSample == 2 ? uint16_t(p[0] | (p[1] << 8)) : uint16_t(p[0] << 8);
        }
        // ReducedAverage reorders the column, which is filled afresh for the next sample.
        averages[i] = ReducedAverage(column.data(), column.size());
    }
    return averages;
}

// Colour tables are channel-planar: sample i at i/3 + pixels x (i mod 3).
size_t PlanarIndex(const CalibrationInfo& info, const CalibrationShape& shape, uint32_t i) {
    // With 100 pixels, sample 4 (pixel 1, channel 1) lands at 1 + 100 = 101.
    return shape.color ? i / 3 + size_t(info.pixelCount) * (i % 3) : i;
}

ShadingSend Send(uint16_t qualifier, const std::vector<uint16_t>& table, size_t first, size_t count) {
    ShadingSend send{qualifier, std::vector<uint8_t>(count * 2)};
    for (size_t i = 0; i < count; ++i) {
        const uint16_t value = first + i < table.size() ? table[first + i] : 0;
        StoreBe16(&send.data[i * 2], value);
    }
    return send;
}

}  // namespace

CalibrationInfo ParseCalibrationInfo(const uint8_t* p) {
    CalibrationInfo info;
    info.pixelCount = LoadBe16(p);
    info.bytesPerSample = p[2];
    info.lines = p[3];
    info.status = p[4];
    info.flags = p[5];
    for (int c = 0; c < 3; ++c) {
        info.whiteTarget[c] = LoadBe16(p + 9 + 2 * c);
        info.darkLimit[c] = LoadBe16(p + 15 + 2 * c);
    }
    return info;
}

CalibrationShape ShapeFor(const CalibrationInfo& info, uint8_t scanMode) {
    CalibrationShape shape;
    shape.color = scanMode == 4 || (info.flags & kCalColorSamples);
    shape.samples = info.pixelCount * (shape.color ? 3u : 1u);
    // In colour the line count covers the three channels: 24 lines of 5000 pixels give 8 lines of
    // 15000 samples.
    shape.lines = shape.color ? info.lines / 3u : info.lines;
    const uint64_t bytes = uint64_t(info.bytesPerSample) * shape.samples * shape.lines;
    shape.fits = bytes <= kMaxTransferBytes;
    shape.transferBytes = shape.fits ? uint32_t(bytes) : 0;
    return shape;
}

// The status is judged before the sample size, so a unit that needs no calibration is not refused
// for its size. `*shape` is written only for Calibrate and TooLarge.
CalibrationStep PlanCalibration(const CalibrationInfo& info, uint8_t scanMode, bool scanControlOption,
                                CalibrationShape* shape) {
    if ((scanControlOption && info.status != kCalStatusRequired) || info.status == kCalStatusNone)
        return CalibrationStep::Skip;
    if (info.bytesPerSample != 1 && info.bytesPerSample != 2) return CalibrationStep::BadSampleSize;
    *shape = ShapeFor(info, scanMode);
    return shape->fits ? CalibrationStep::Calibrate : CalibrationStep::TooLarge;
}

uint16_t ReducedAverage(uint16_t* values, size_t n) {
    const size_t k = n / 3;
    if (k == 0) return 0;
    // A selection sort stopped after k places: the values behind them are no smaller, but stand in
    // no particular order.
    for (size_t i = 0; i < k; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (values[j] < values[i]) std::swap(values[i], values[j]);
    uint32_t sum = 0;
    for (size_t i = k; i < 2 * k; ++i) sum += values[i];
    return static_cast<uint16_t>(sum / k);
}

std::vector<ShadingSend> ComputeShading(const CalibrationInfo& info, const CalibrationShape& shape,
                                        const uint8_t* dark, const uint8_t* white, uint16_t abilityWhiteTarget) {
    std::vector<ShadingSend> sends;
    const bool darkStep = (info.flags & kCalDarkStep) && dark;
    const size_t pixels = info.pixelCount;
    std::vector<uint16_t> shading(shape.samples, 0);

    std::vector<uint16_t> darkValues(shape.samples, 0);
    if (darkStep) {
        const std::vector<uint16_t> averages = ColumnAverages(dark, shape, info.bytesPerSample);
        for (uint32_t i = 0; i < shape.samples; ++i) {
            // The limit counts in steps of 256 on the 16-bit scale: with a limit of 2, an average
            // of 700 gives 700 - 512 = 188.
            const uint32_t limit = uint32_t(info.darkLimit[i % 3]) * 256;
            darkValues[i] = averages[i] > limit ? uint16_t((averages[i] - limit) & 0xFF) : 0;
        }
    }

    std::vector<uint16_t> whiteAverages = ColumnAverages(white, shape, info.bytesPerSample);
    for (uint32_t i = 0; i < shape.samples; ++i) {
        // The average is a divisor further down, so zero becomes 1.
        if (whiteAverages[i] == 0) whiteAverages[i] = 1;
        if (darkStep) {
            // A white average at or below the dark value would be no gain at all.
            whiteAverages[i] = whiteAverages[i] > darkValues[i] ? uint16_t(whiteAverages[i] - darkValues[i]) : 1;
            shading[PlanarIndex(info, shape, i)] = darkValues[i];
        }
    }
    // The dark sends copy `shading` now, because the gain loop below writes its own values into
    // the same table.
    if (darkStep) {
        if ((info.flags & kCalThreePart) && shape.color) {
            for (uint16_t part = 0; part < 3; ++part) sends.push_back(Send(3 + part, shading, part * pixels, pixels));
        } else {
            sends.push_back(Send(5, shading, 0, pixels));
        }
    }

    const uint32_t unitTarget = abilityWhiteTarget ? abilityWhiteTarget : kDefaultWhiteTarget;
    for (uint32_t i = 0; i < shape.samples; ++i) {
        // In colour, channel 0's target decides for all three whether the information's targets or
        // the unit's single one apply.
        uint32_t target;
        if (shape.color)
            target = info.whiteTarget[0] != 0 ? uint32_t(info.whiteTarget[i % 3]) * 256 : unitTarget;
        else
            target = uint32_t(info.whiteTarget[0]) * 256;
        const uint32_t average = whiteAverages[i];
        if (info.flags & kCalWhiteAverage) {
            // A target above 255 x 256 can ask more than a table entry holds:
            // the entry is then the most it holds, not the number cut to 16 bits.
            const long entry = std::lround(double(target) * kUnityGain / average);
            // A white average under 0x4000 or above the target gives 0. Otherwise a target of
            // 51200 and an average of 40000 give 20971.52, rounded to 20972.
            whiteAverages[i] = (average < kUnityGain || average > target) ? 0 : uint16_t(std::min(entry, 0xFFFFL));
        } else {
            // 64 bits, because the product passes 32 bits once the target reaches 262144. The same
            // 51200 and 40000 give 20971 here, cut rather than rounded.
            uint32_t gain = uint32_t(uint64_t(kUnityGain) * target / average);
            if (gain < kUnityGain) gain = kUnityGain;
            if (gain > 0xFFFF) gain = 0xFFFF;
            shading[PlanarIndex(info, shape, i)] = uint16_t(gain);
        }
    }
    if (info.flags & kCalWhiteAverage) {
        // The averages go out in sample order with the channels interleaved, unlike the planar
        // gain tables.
        sends.push_back(Send(shape.color ? 18 : 17, whiteAverages, 0, shape.samples));
    } else if (shape.color && (info.flags & kCalThreePart)) {
        for (uint16_t part = 0; part < 3; ++part) sends.push_back(Send(part, shading, part * pixels, pixels));
    } else {
        sends.push_back(Send(2, shading, 0, pixels));
    }
    return sends;
}

bool IsDarkShading(uint16_t qualifier) { return qualifier >= 3 && qualifier <= 5; }

std::vector<uint8_t> CalibrationDump(const uint8_t* info, const CalibrationShape& shape,
                                     const std::vector<ShadingSend>& sends) {
    size_t tableBytes = 0;
    for (const ShadingSend& send : sends) tableBytes += send.data.size();
    std::vector<uint8_t> dump(kCalibrationDumpHeaderBytes);
    std::copy_n(info, kCalibrationInfoBytes, dump.begin());
    StoreLe32(&dump[32], shape.samples);
    StoreLe32(&dump[36], shape.lines);
    StoreLe32(&dump[40], uint32_t(tableBytes));
    dump.reserve(dump.size() + tableBytes);
    for (const ShadingSend& send : sends) dump.insert(dump.end(), send.data.begin(), send.data.end());
    return dump;
}

}  // namespace kestrel
