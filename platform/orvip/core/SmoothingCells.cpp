#include "SmoothingCells.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "SmoothingPixels.h"

namespace orv::ipcore {

namespace {

// Positive doubles in the order of their bits.
uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

double FromBits(uint64_t b) {
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

}  // namespace

SampleRule SampleRule::At(double e, double mean, double tolerance) {
    // Both tests are the rule's, one side each: v - e >= -tolerance holds
    // from some v on, v - e <= tolerance up to some v. The guesses are the
    // real numbers' answers; the loops settle them in doubles.
    auto fromBelow = [&](int32_t v) { return static_cast<double>(v) - e >= -tolerance; };
    auto toAbove = [&](int32_t v) { return static_cast<double>(v) - e <= tolerance; };
    SampleRule r;
    r.low = static_cast<int32_t>(std::clamp(std::ceil(e - tolerance), 0.0, 256.0));
    while (r.low > 0 && fromBelow(r.low - 1)) --r.low;
    while (r.low <= 255 && !fromBelow(r.low)) ++r.low;
    r.high = static_cast<int32_t>(std::clamp(std::floor(e + tolerance), -1.0, 255.0));
    while (r.high < 255 && toAbove(r.high + 1)) ++r.high;
    while (r.high >= 0 && !toAbove(r.high)) --r.high;
    r.shift = RoundHalfAway(mean - e);
    return r;
}

bool SmoothingCells::Build(double mean, double tolerance, double lowest, double highest, size_t most) {
    m_starts.clear();
    m_rules.clear();
    double start = lowest;
    SampleRule rule = SampleRule::At(start, mean, tolerance);
    m_starts.push_back(start);
    m_rules.push_back(rule);
    for (;;) {
        // Half a unit on (each part of the rule changes about once a unit),
        // then the first double where it changes, by halving: the parts
        // change one way only, so equal rules at two doubles hold between.
        double probe = std::max(start + 0.5, std::nextafter(start, highest + 1));
        if (probe >= highest) {
            probe = highest;
            if (SampleRule::At(probe, mean, tolerance) == rule) return true;
        } else if (SampleRule::At(probe, mean, tolerance) == rule) {
            start = probe;
            continue;
        }
        uint64_t same = Bits(start), changed = Bits(probe);
        while (changed - same > 1) {
            const uint64_t mid = same + (changed - same) / 2;
            (SampleRule::At(FromBits(mid), mean, tolerance) == rule ? same : changed) = mid;
        }
        start = FromBits(changed);
        rule = SampleRule::At(start, mean, tolerance);
        if (m_starts.size() == most) return false;
        m_starts.push_back(start);
        m_rules.push_back(rule);
    }
}

size_t SmoothingCells::Find(double e) const {
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), e);
    return after == m_starts.begin() ? 0 : static_cast<size_t>(after - m_starts.begin()) - 1;
}

}  // namespace orv::ipcore
