/*
 * Builds the request for raw sensor data, checks the geometry the unit reports, and produces the
 * file's path, header and result record. CheckPrnuGeometry is the gate between them: PrnuHeader
 * relies on its limits for values that fit their fields, and AnalysePrnuData calls it before
 * touching the data. The request's resolution and the unit's replies are big-endian, while the
 * header and the result record are little-endian.
 */
#include "PrnuFile.h"

#include <vector>

#include "ByteOrder.h"

namespace kestrel {

namespace {
constexpr uint16_t kRequestResolution = 600;
constexpr uint64_t kMaxReadBytes = 0xFFFFFF;  // a READ's transfer length has 24 bits
constexpr uint16_t kHeaderVersion = 3;
constexpr uint16_t kTwoChannelKind = 12, kOtherKind = 8;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
}  // namespace

std::array<uint8_t, kPrnuRequestBytes> PrnuRequest() {
    std::array<uint8_t, kPrnuRequestBytes> r{};
    StoreBe16(r.data(), kRequestResolution);
    const uint8_t rest[] = {1, 1, 1, 0, 0, 0, 4, 0, 1};
    // Fills bytes 2 to 10; bytes 11 to 15 stay zero from the initialisation.
    for (size_t i = 0; i < sizeof(rest); ++i) r[2 + i] = rest[i];
    return r;
}

PrnuGeometry PrnuGeometryFrom(const uint8_t* format, const uint8_t* status) {
    PrnuGeometry g;
    g.width = LoadBe16(format);
    g.channels = format[2];
    g.lines = format[3];
    g.start = LoadBe16(status + 1);
    return g;
}

uint64_t PrnuDataBytes(const PrnuGeometry& g) { return uint64_t(g.width) * g.channels * g.lines; }

// Ok also guarantees that 3W and L / 3 are not zero, and AnalysePrnuData divides by both. W x C
// may be at most 21845, since three times that is exactly 65535.
PrnuCheck CheckPrnuGeometry(const PrnuGeometry& g) {
    if (g.width == 0 || g.channels == 0) return PrnuCheck::NoData;
    if (g.lines < 3) return PrnuCheck::TooFewLines;
    // The header keeps W x C x 3 in 16 bits; the data comes in one READ.
    if (uint64_t(g.width) * g.channels * 3 > 0xFFFF || PrnuDataBytes(g) > kMaxReadBytes) return PrnuCheck::TooLarge;
    return PrnuCheck::Ok;
}

std::array<uint8_t, kPrnuHeaderBytes> PrnuHeader(const PrnuGeometry& g) {
    std::array<uint8_t, kPrnuHeaderBytes> h{};
    h[0] = 'I';
    h[1] = 'L';
    h[2] = 'A';
    h[3] = 'C';
    StoreLe16(&h[4], kHeaderVersion);
    StoreLe16(&h[6], g.channels == 2 ? kTwoChannelKind : kOtherKind);
    StoreLe16(&h[8], g.lines / 3);
    StoreLe16(&h[10], g.width);
    StoreLe16(&h[12], g.width * g.channels * 3);
    StoreLe16(&h[14], g.width);
    StoreLe32(&h[16], static_cast<uint32_t>(PrnuDataBytes(g)));
    StoreLe32(&h[20], 1);
    return h;
}

std::string PrnuFilePath(const std::string& folder, const std::string& windowsFolder) {
    // Trailing separators of either kind are removed before one backslash is added, so a folder
    // gives the same path with or without them.
    std::string base = folder.empty() ? windowsFolder : folder;
    while (!base.empty() && IsSeparator(base.back())) base.pop_back();
    return base + '\\' + kPrnuFileName;
}

std::array<uint8_t, kPrnuRecordBytes> AnalysePrnuData(const uint8_t* raw, const PrnuGeometry& g) {
    std::array<uint8_t, kPrnuRecordBytes> record{};
    for (int c = 0; c < 3; ++c) StoreLe16(&record[10 + 2 * c], kPrnuLevelTop);
    if (CheckPrnuGeometry(g) != PrnuCheck::Ok) {
        StoreLe16(&record[0], kPrnuStatusWorking);
        return record;
    }
    StoreLe16(&record[0], kPrnuStatusDone);
    // Other channel counts finish without reading raw: the largest stay 0, the smallest 1023 and
    // the pixel indexes 0.
    if (g.channels != 1) return record;
    // One channel: each group of 3W bytes is W pixels of three colours.
    const uint64_t positions = uint64_t(g.width) * 3;
    // An incomplete last group is ignored: 13 lines give 4 groups, matching the divisor 13 / 3 =
    // 4.
    const uint64_t groups = PrnuDataBytes(g) / positions;
    const uint32_t divisor = g.lines / 3;
    std::vector<uint64_t> sums(size_t(positions), 0);
    for (uint64_t group = 0; group < groups; ++group)
        for (uint64_t p = 0; p < positions; ++p) sums[size_t(p)] += raw[group * positions + p];
    uint32_t high[3] = {0, 0, 0}, low[3] = {kPrnuLevelTop, kPrnuLevelTop, kPrnuLevelTop};
    uint32_t highAt[3] = {0, 0, 0}, lowAt[3] = {0, 0, 0};
    // A start at or past the width leaves the initial extremes in place.
    for (uint32_t pixel = g.start; pixel < g.width; ++pixel)
        for (int c = 0; c < 3; ++c) {
            // The average loses its fraction before scaling, so results are multiples of 4 and
            // reach at most 1020.
            const uint64_t value = sums[size_t(pixel) * 3 + c] / divisor * 4;
            if (value > high[c]) {
                high[c] = uint32_t(value);
                highAt[c] = pixel;
            }
            if (value < low[c]) {
                low[c] = uint32_t(value);
                lowAt[c] = pixel;
            }
        }
    // Bytes 16 to 21 and 34 to 39 are not written and stay zero.
    for (int c = 0; c < 3; ++c) {
        StoreLe16(&record[4 + 2 * c], high[c]);
        StoreLe16(&record[10 + 2 * c], low[c]);
        StoreLe16(&record[22 + 2 * c], highAt[c]);
        StoreLe16(&record[28 + 2 * c], lowAt[c]);
    }
    return record;
}

}  // namespace kestrel
