/*
 * Reduces raw sensor lines to brightness figures in hundredths of a level. RawGeometryFrom sets
 * the layout that RawDataBytes and AnalyseRawData work from. The analysis takes levels from
 * histograms for the whole line and one window, then plain means for three further windows. The
 * entry array carries parameters in and results out, so a second run needs its parameters filled
 * in again.
 */
#include "RawDataAnalysis.h"

#include <array>
#include <cstddef>

#include "ByteOrder.h"

namespace kestrel {

namespace {

constexpr int64_t kAllShare = 10000;       // 100.00 percent
constexpr uint32_t kEdgeMarginPixels = 500;  // the sensor's ends are left out of the whole-line count

using Histogram = std::array<uint32_t, 256>;

Histogram Count(const uint8_t* raw, const RawGeometry& g, uint32_t channel, uint32_t from, uint32_t to) {
    Histogram h{};
    if (to > g.pixels) to = g.pixels;
    for (uint32_t line = 0; line < g.lines; ++line) {
        const uint8_t* row = raw + size_t(line) * g.pixels * g.channels;
        for (uint32_t x = from; x < to; ++x) {
            const uint8_t v = row[size_t(x) * g.channels + channel];
            // Zero samples are not counted, and LevelSearch stops at level 1.
            if (v) ++h[v];
        }
    }
    return h;
}

// The level, in hundredths, at which the samples counted down from 255 pass q.
uint16_t LevelSearch(const Histogram& h, int64_t q) {
    int64_t v = 0;
    for (int w = 255; w >= 1; --w) {
        v += h[w];
        if (v > q) {
            if (w == 255) return static_cast<uint16_t>(w * 100);
            // Interpolates within the level: with q 20, 50 samples at 200 and none above, the
            // result is 20000 + 30 x 100 / 50 = 20060. h[w] is not zero here, because adding it is
            // what took v past q.
            return static_cast<uint16_t>(w * 100 + (v - q) * 100 / h[w]);
        }
    }
    return 0;
}

}  // namespace

RawGeometry RawGeometryFrom(const uint8_t* info, bool oneChannel, uint16_t lines) {
    RawGeometry g;
    g.pixels = LoadBe16(info);
    g.start = LoadBe16(info + 4);
    g.end = LoadBe16(info + 8);
    g.channels = oneChannel ? 1 : 3;
    g.lines = lines ? lines : kRawLinesDefault;
    return g;
}

uint64_t RawDataBytes(const RawGeometry& g) { return uint64_t(g.channels) * g.pixels * g.lines; }

void AnalyseRawData(const uint8_t* raw, const RawGeometry& g, uint16_t entry[15]) {
    const int64_t share = entry[0];
    // One-channel data fills only the first slot of each result group.
    const uint32_t channels = g.channels == 3 ? 3 : 1;
    const int64_t width = int64_t(g.end) - g.start - 2 * kEdgeMarginPixels;
    // 4000 pixels, 8 lines and a share of 9900 give 40 x 100 x 8 / 100 = 320, one percent of the
    // samples.
    const int64_t q = width / 100 * (kAllShare - share) * g.lines / 100;
    // Copied out because the channel loop writes its results over slots 3 and 4 while still
    // needing both limits.
    const uint16_t first = entry[3], firstEnd = entry[4];
    uint16_t windows[3][2] = {{entry[6], entry[7]}, {entry[9], entry[10]}, {entry[12], entry[13]}};
    for (uint32_t c = 0; c < channels; ++c)
        entry[c] = LevelSearch(Count(raw, g, c, g.start + kEdgeMarginPixels, g.end - kEdgeMarginPixels), q);
    if (first != 0) {
        const int64_t qw = (int64_t(firstEnd) - first) / 100 * (kAllShare - share) * g.lines / 100;
        for (uint32_t c = 0; c < channels; ++c)
            entry[3 + c] = LevelSearch(Count(raw, g, c, g.start + first, g.start + firstEnd), qw);
    }
    for (int k = 0; k < 3; ++k) {
        const uint32_t from = windows[k][0], to = windows[k][1];
        // A skipped window keeps its input values in entry.
        if (from == 0 || to <= from || g.lines == 0) continue;
        for (uint32_t c = 0; c < channels; ++c) {
            uint64_t sum = 0;
            for (uint32_t line = 0; line < g.lines; ++line) {
                const uint8_t* row = raw + size_t(line) * g.pixels * g.channels;
                for (uint32_t x = g.start + from; x < g.start + to && x < g.pixels; ++x)
                    sum += row[size_t(x) * g.channels + c];
            }
            // Ten pixels over 4 lines, all at 50, sum to 2000 and give 200000 / 4 / 10 = 5000.
            entry[6 + 3 * k + c] = static_cast<uint16_t>(sum * 100 / g.lines / (to - from));
        }
    }
}

}  // namespace kestrel
