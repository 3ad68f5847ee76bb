#include "PlaneLine.h"

#include <algorithm>
#include <cmath>

namespace orv::ipcore {

bool PlaneLine::Start(double first, double slope, int32_t width) {
    m_count = 0;
    m_width = width;
    m_direction = slope > 0 ? 1 : slope < 0 ? -1 : 0;
    if (width < 1 || !std::isfinite(slope)) return false;
    double e = first;
    int32_t x = 0;
    for (;;) {
        if (!(e >= kLowest && e < kHighest) || m_count == kMaxStretches) return false;
        int exponent = 0;
        std::frexp(e, &exponent);  // e in [2^(exponent - 1), 2^exponent)
        const double low = std::ldexp(1.0, exponent - 1);
        const double grid = std::ldexp(1.0, exponent - 53);  // the spacing of doubles there
        const double q = slope / grid;                        // exact: a power of two
        // A slope of 2^52 grid points or more leaves the stretch at once.
        if (!(std::fabs(q) < 4503599627370496.0)) return false;
        const double whole = std::floor(q), part = q - whole;
        // Halfway: the sum's rounding would depend on the value it is added to.
        if (part == 0.5) return false;
        const double steps = part < 0.5 ? whole : whole + 1;
        const int64_t left = width - 1 - x;  // additions left in the line
        // Additions whose sums stay in this stretch: rising up to the next
        // power of two (a sum just above it rounds to it too), falling to a
        // grid point above this one (just below it the grid is finer).
        int64_t n = left;
        if (steps > 0) {
            n = static_cast<int64_t>((2 * low - e) / grid) / static_cast<int64_t>(steps);
        } else if (steps < 0) {
            const int64_t room = static_cast<int64_t>((e - low) / grid) - 1;
            n = room < 0 ? 0 : room / static_cast<int64_t>(-steps);
        } else if (slope < 0 && e - low < grid) {
            n = 0;
        }
        if (n > left) n = left;
        const double step = steps * grid;
        m_stretches[m_count++] = {x, e, step};
        if (n == left) return true;
        // The rule's own addition out of the stretch.
        const double at = e + static_cast<double>(n) * step;
        const double next = at + slope;
        x += static_cast<int32_t>(n) + 1;
        if (next == at) {
            // The slope no longer moves the sum: it stays for the rest of the line.
            if (m_count == kMaxStretches) return false;
            m_stretches[m_count++] = {x, at, 0.0};
            return true;
        }
        e = next;
    }
}

const PlaneLine::Stretch& PlaneLine::StretchOf(int32_t x) const {
    int i = m_count - 1;
    while (i > 0 && m_stretches[i].first > x) --i;
    return m_stretches[i];
}

double PlaneLine::At(int32_t x) const {
    const Stretch& s = StretchOf(x);
    // Exact: the product is a whole number of grid points below 2^53, and
    // the sum a point of the same grid.
    return s.start + static_cast<double>(x - s.first) * s.step;
}

void PlaneLine::Cells(const double* starts, size_t count, std::vector<CellEntry>& entries) const {
    entries.clear();
    const double first = At(0);
    size_t cell = static_cast<size_t>(std::upper_bound(starts, starts + count, first) - starts);
    cell = cell == 0 ? 0 : cell - 1;
    entries.push_back({0, static_cast<uint32_t>(cell)});
    if (m_direction == 0) return;
    const bool rising = m_direction > 0;
    // The cell of a value at or past the current one, walking from it.
    auto follow = [&](double e) {
        if (rising)
            while (cell + 1 < count && starts[cell + 1] <= e) ++cell;
        else
            while (cell > 0 && starts[cell] > e) --cell;
    };
    for (int i = 0; i < m_count; ++i) {
        const Stretch& s = m_stretches[i];
        const int32_t end = i + 1 < m_count ? m_stretches[i + 1].first : m_width;
        int32_t at = s.first;  // a pixel whose cell is known
        if (at > 0) {
            // A stretch begins with the rule's own addition: its value may lie cells on.
            const size_t before = cell;
            follow(s.start);
            if (cell != before) entries.push_back({at, static_cast<uint32_t>(cell)});
        }
        if (s.step == 0) continue;
        auto value = [&s](int32_t x) { return s.start + static_cast<double>(x - s.first) * s.step; };
        for (;;) {
            // The next cell's edge the values meet, and the first pixel past it:
            // guessed from the step, then settled by the values themselves.
            if (rising ? cell + 1 == count : cell == 0) return;
            const double edge = rising ? starts[cell + 1] : starts[cell];
            auto past = [&](int32_t x) { return rising ? value(x) >= edge : value(x) < edge; };
            // The guess may be a pixel off: q is rounded, and truncated here.
            const double q = (edge - s.start) / s.step;
            if (!(q < static_cast<double>(end - s.first))) break;
            int32_t x = std::max(at + 1, s.first + static_cast<int32_t>(q));
            while (x > at + 1 && past(x - 1)) --x;
            while (x < end && !past(x)) ++x;
            if (x >= end) break;
            follow(value(x));
            entries.push_back({x, static_cast<uint32_t>(cell)});
            at = x;
        }
    }
}

}  // namespace orv::ipcore
