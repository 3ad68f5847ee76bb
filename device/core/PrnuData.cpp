/*
 * Sizes raw sensor data, describes it in a file header and finds each colour's extremes.
 * PrnuGeometryFrom supplies the geometry the other functions share. PrnuDataBytes has to accept it
 * before the data is analysed, since AnalysePrnu does not check how many bytes raw holds. The
 * analysis first sums the samples by position over all groups, then scans the averages once.
 */
#include "PrnuData.h"

#include <cstring>
#include <vector>

#include "ByteOrder.h"

namespace kestrel {

namespace {
constexpr uint32_t kColours = 3;
constexpr uint32_t kLevelScale = 4;  // 8-bit averages to 10 bits
constexpr uint16_t kHeaderVersion = 3;
constexpr uint16_t kHeaderKindTwoChannels = 12;
constexpr uint16_t kHeaderKindOther = 8;
enum ResultField : uint32_t { kStatus = 0, kLargest = 2, kSmallest = 5, kLargestAt = 11, kSmallestAt = 14 };

// Storing byte by byte makes the layout independent of host order; bits above the low 16 are
// dropped.
void Le16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Le32(uint8_t* p, uint32_t v) {
    Le16(p, v);
    Le16(p + 2, v >> 16);
}
}  // namespace

PrnuGeometry PrnuGeometryFrom(const CalibrationFormat& format, const uint8_t* firmwareStatus) {
    PrnuGeometry g;
    g.width = format.width;
    g.channels = format.channels;
    g.lines = format.lines;
    g.start = LoadBe16(firmwareStatus + 1);
    return g;
}

bool PrnuDataBytes(const PrnuGeometry& g, uint32_t& bytes) {
    const uint64_t total = uint64_t(g.width) * g.channels * g.lines;
    if (g.lines < kColours || total > kMaxReadLength) return false;
    bytes = uint32_t(total);
    return true;
}

void BuildPrnuHeader(const PrnuGeometry& g, uint8_t* h) {
    // Bytes 24 to 43 keep the zeros of this fill.
    std::memset(h, 0, kPrnuHeaderBytes);
    std::memcpy(h, "ILAC", 4);
    Le16(h + 4, kHeaderVersion);
    Le16(h + 6, g.channels == 2 ? kHeaderKindTwoChannels : kHeaderKindOther);
    Le16(h + 8, g.lines / kColours);
    Le16(h + 10, g.width);
    Le16(h + 12, g.width * g.channels * kColours);
    Le16(h + 14, g.width);
    Le32(h + 16, g.width * g.channels * g.lines);
    Le32(h + 20, 1);
}

void AnalysePrnu(const uint8_t* raw, const PrnuGeometry& g, uint16_t result[kPrnuResultFields]) {
    std::memset(result, 0, kPrnuResultBytes);
    result[kStatus] = kPrnuStatusStarted;
    // A scaled average is at most 255 x 4 = 1020, so the first pixel examined always replaces this
    // value.
    for (uint32_t c = 0; c < kColours; ++c) result[kSmallest + c] = kPrnuLevelTop;
    const uint64_t span = uint64_t(kColours) * g.width;  // one line of three colours
    const uint64_t total = uint64_t(g.width) * g.channels * g.lines;
    const uint32_t divisor = g.lines / kColours;
    if (divisor == 0) return;  // nothing can be averaged: the status stays "started"
    // For one channel this equals the divisor: 7 lines give 7W / 3W = 2 groups, and the seventh
    // line is left out.
    const uint64_t groups = span ? total / span : 0;
    std::vector<uint64_t> sums(size_t(span), 0);
    for (uint64_t group = 0; group < groups; ++group) {
        const uint8_t* row = raw + group * span;
        for (uint64_t p = 0; p < span; ++p) sums[size_t(p)] += row[p];
    }
    if (g.channels == 1) {
        // When S is at or past W the loop does not run, leaving 0 as largest and 1023 as smallest.
        for (uint64_t p = uint64_t(kColours) * g.start; p + kColours <= span; p += kColours) {
            for (uint32_t c = 0; c < kColours; ++c) {
                // Dividing before scaling drops the fraction: a sum of 403 over 4 groups gives
                // 100, then 400.
                const uint64_t level = sums[size_t(p + c)] / divisor * kLevelScale;
                const uint16_t pixel = uint16_t(p / kColours);
                // The strict comparisons keep the first of several equal pixels.
                if (level > result[kLargest + c]) {
                    result[kLargest + c] = uint16_t(level);
                    result[kLargestAt + c] = pixel;
                }
                if (level < result[kSmallest + c]) {
                    result[kSmallest + c] = uint16_t(level);
                    result[kSmallestAt + c] = pixel;
                }
            }
        }
    }
    result[kStatus] = kPrnuStatusDone;
}

}  // namespace kestrel
