// A plane's values across one line as background smoothing follows them:
// the value at x = 0, then the slope added pixel after pixel in doubles, each
// sum rounded. Found without the additions: while the sums stay between two
// powers of two they lie on one grid, and adding the slope there adds the
// slope rounded to that grid (unless it lies halfway between two of its
// points), so the value at x is the first one plus x such steps, exactly.
// Where the sums reach the next power of two the rule's own addition is made
// and a new stretch begins. Portable: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv::ipcore {

class PlaneLine {
public:
    // Lines whose values all lie in [kLowest, kHighest) and take at most
    // kMaxStretches stretches; others answer false from Start.
    static constexpr double kLowest = 1.0 / (1 << 20);
    static constexpr double kHighest = 1073741824.0;  // 2^30
    static constexpr int kMaxStretches = 8;

    // `first` the value at x = 0, `slope` what each pixel adds, `width` >= 1.
    // False when the closed form is not shown equal to the additions (a
    // value outside the range above, a slope halfway between two grid points,
    // too many stretches): the caller adds up the line itself.
    bool Start(double first, double slope, int32_t width);

    // The sum at x (0 <= x < width), the same double the additions give.
    double At(int32_t x) const;

    int32_t Width() const { return m_width; }

    // Where the line's values enter another of the cells that `starts`
    // (rising, the first no higher than any value of the line) begin: the
    // first pixel of each stay in a cell and the cell, from x = 0 on.
    struct CellEntry {
        int32_t x;
        uint32_t cell;
    };
    void Cells(const double* starts, size_t count, std::vector<CellEntry>& entries) const;

private:
    struct Stretch {
        int32_t first;  // the stretch's first pixel
        double start;   // its value
        double step;    // what each pixel adds in it (a multiple of its grid)
    };
    const Stretch& StretchOf(int32_t x) const;

    Stretch m_stretches[kMaxStretches] = {};
    int m_count = 0;
    int32_t m_width = 0;
    int m_direction = 0;  // the slope's sign
};

}  // namespace orv::ipcore
