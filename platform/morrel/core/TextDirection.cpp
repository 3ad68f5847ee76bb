#include "TextDirection.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <vector>

namespace morrel {

namespace {

// Text lines (ascender top to descender bottom) from about 4 pt to 40 pt.
constexpr double kMinLineInches = 0.05;
constexpr double kMaxLineInches = 0.6;
// A profile bin counts as empty when its ink is below this share of the
// profile's busy level (its 90th percentile): specks of noise do not join
// two lines.
constexpr double kGapShare = 0.03;
// The x-height band: the bins of a line with at least this share of the
// line's densest bin.
constexpr double kBandShare = 0.4;
// The line axis holds at least this share of the ink in text-height lines ...
constexpr double kMinCoverage = 0.6;
// ... in at least this many lines ...
constexpr int32_t kMinLines = 3;
// ... with at least this share of their ink within the x-height bands.
constexpr double kMinBandShare = 0.45;
// ... and with bands no more than this share of their lines' height:
// ascenders and descenders reach about a third beyond the x-height band of
// a text line, while across the lines (monospaced letters in columns) the
// dense part fills nearly the whole cut (0.8 and more).
constexpr double kMaxBandSpan = 0.75;
// The top side has at least this lean (difference over sum of the two
// sides' ink); Latin text leans 0.3 to 0.6 by its ascenders and capitals.
constexpr double kMinLean = 0.12;

struct Profiles {
    std::vector<int32_t> rows, columns;
    int64_t ink = 0;
};

Profiles MakeProfiles(const BitImageView& image) {
    Profiles p;
    p.rows.assign(size_t(image.length), 0);
    p.columns.assign(size_t(image.width) + 8, 0);  // room for the last byte's spare bits
    const int32_t fullBytes = image.width / 8;
    const int32_t spare = image.width % 8;
    const uint8_t lastMask = spare ? uint8_t(0xFF00 >> spare) : 0;
    for (int32_t y = 0; y < image.length; ++y) {
        const uint8_t* line = image.pixels + size_t(y) * size_t(image.sync);
        int32_t count = 0;
        for (int32_t j = 0; j <= fullBytes; ++j) {
            uint8_t byte = j < fullBytes ? line[j] : (spare ? uint8_t(line[j] & lastMask) : 0);
            if (!byte) continue;
            count += std::popcount(byte);
            int32_t* column = &p.columns[size_t(j) * 8];
            for (; byte; byte &= uint8_t(byte - 1)) ++column[7 - std::countr_zero(byte)];
        }
        p.rows[size_t(y)] = count;
        p.ink += count;
    }
    p.columns.resize(size_t(image.width));
    return p;
}

AxisEvidence Evaluate(const std::vector<int32_t>& profile, int64_t ink, int32_t xres) {
    AxisEvidence e;
    if (ink <= 0) return e;
    std::vector<int32_t> busy;
    for (int32_t v : profile)
        if (v > 0) busy.push_back(v);
    if (busy.empty()) return e;
    const size_t p90 = busy.size() * 9 / 10;
    std::nth_element(busy.begin(), busy.begin() + p90, busy.end());
    const int32_t gap = int32_t(busy[p90] * kGapShare);
    const int32_t minLine = std::max(3, int32_t(kMinLineInches * xres));
    const int32_t maxLine = int32_t(kMaxLineInches * xres);
    int64_t lineInk = 0, bandInk = 0;
    double spanSum = 0;
    const int32_t n = int32_t(profile.size());
    for (int32_t start = 0; start < n;) {
        if (profile[size_t(start)] <= gap) {
            ++start;
            continue;
        }
        int32_t end = start;
        int32_t peak = 0;
        int64_t sum = 0;
        while (end < n && profile[size_t(end)] > gap) {
            peak = std::max(peak, profile[size_t(end)]);
            sum += profile[size_t(end)];
            ++end;
        }
        const int32_t height = end - start;
        if (height >= minLine && height <= maxLine) {
            const int32_t level = int32_t(peak * kBandShare);
            int32_t top = start, bottom = end - 1;
            while (profile[size_t(top)] < level) ++top;
            while (profile[size_t(bottom)] < level) --bottom;
            int64_t low = 0, high = 0;
            for (int32_t i = start; i < top; ++i) low += profile[size_t(i)];
            for (int32_t i = bottom + 1; i < end; ++i) high += profile[size_t(i)];
            ++e.lines;
            spanSum += double(bottom + 1 - top) / height * double(sum);
            lineInk += sum;
            bandInk += sum - low - high;
            e.lowSide += double(low);
            e.highSide += double(high);
        }
        start = end;
    }
    e.coverage = double(lineInk) / double(ink);
    e.bandShare = lineInk ? double(bandInk) / double(lineInk) : 0;
    e.bandSpan = lineInk ? spanSum / double(lineInk) : 0;
    return e;
}

bool ShowsTextLines(const AxisEvidence& e) {
    return e.lines >= kMinLines && e.coverage >= kMinCoverage && e.bandShare >= kMinBandShare &&
           e.bandSpan <= kMaxBandSpan;
}

}  // namespace

double AxisEvidence::Lean() const {
    const double sides = lowSide + highSide;
    return sides > 0 ? (lowSide - highSide) / sides : 0;
}

DirectionEvidence MeasureTextDirection(const BitImageView& image) {
    const Profiles p = MakeProfiles(image);
    DirectionEvidence evidence;
    evidence.ink = p.ink;
    evidence.rows = Evaluate(p.rows, p.ink, image.xres);
    evidence.columns = Evaluate(p.columns, p.ink, image.xres);
    return evidence;
}

int32_t DecideDirection(const DirectionEvidence& evidence) {
    const AxisEvidence& rows = evidence.rows;
    const AxisEvidence& columns = evidence.columns;
    const bool horizontal = ShowsTextLines(rows);
    const bool vertical = ShowsTextLines(columns);
    if (horizontal == vertical) return 0;  // no text lines, or lines both ways
    const double lean = horizontal ? rows.Lean() : columns.Lean();
    if (std::abs(lean) < kMinLean) return 0;
    // Rows: tops facing up is upright, facing down is 180. Columns: tops
    // facing right is the content turned 90 clockwise, facing left 270.
    if (horizontal) return lean > 0 ? 0 : 180;
    return lean > 0 ? 270 : 90;
}

}  // namespace morrel
