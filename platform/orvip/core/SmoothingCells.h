// The cells of one channel's plane values for background smoothing: what the
// rule does to a sample depends on the plane's value e there only through
// which samples lie within the tolerance of e (those v with |v - e| at most
// the tolerance, in doubles: a range low..high) and the move, the mean of the
// four points less e rounded half away from zero. Each changes with e in one
// direction only, so the doubles between the page's lowest and highest value
// split into cells in which all three hold still. Each cell's first double
// is found by halving between doubles with the rule's own arithmetic, so a
// value's cell gives exactly what the rule gives it. Portable: no Windows
// header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv::ipcore {

// What the rule does to a sample where the plane's value is e.
struct SampleRule {
    // The samples within the tolerance are low..high (none when low > high).
    int32_t low = 0;    // the least sample not below e by more than the tolerance (256: none)
    int32_t high = 0;   // the largest not above e by more (-1: none)
    int32_t shift = 0;  // the move: RoundHalfAway(mean - e)

    bool operator==(const SampleRule& o) const { return low == o.low && high == o.high && shift == o.shift; }
    bool operator!=(const SampleRule& o) const { return !(*this == o); }
    bool Takes(int32_t v) const { return low <= v && v <= high; }

    // The rule's own arithmetic at e: |v - e| <= tolerance, RoundHalfAway(mean - e).
    static SampleRule At(double e, double mean, double tolerance);
};

class SmoothingCells {
public:
    // The cells of [lowest, highest] (0 < lowest <= highest); false when
    // they would be more than `most`.
    bool Build(double mean, double tolerance, double lowest, double highest, size_t most);

    size_t Count() const { return m_starts.size(); }
    const double* Starts() const { return m_starts.data(); }
    // The cell of e (lowest <= e <= highest).
    size_t Find(double e) const;
    double Start(size_t cell) const { return m_starts[cell]; }
    const SampleRule& Rule(size_t cell) const { return m_rules[cell]; }

private:
    std::vector<double> m_starts;  // each cell's first double, rising
    std::vector<SampleRule> m_rules;
};

}  // namespace orv::ipcore
