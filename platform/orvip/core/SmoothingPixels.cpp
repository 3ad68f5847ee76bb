#include "SmoothingPixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "PlaneLine.h"
#include "SmoothingCells.h"
#include "SmoothingRuns.h"
#include "VectorLevel.h"
#if ORV_HAS_AVX2_PATHS
#include <immintrin.h>
#endif

namespace orv::ipcore {

namespace {

constexpr int32_t kSampleRadius = 2;
constexpr int kPoints = 4;

struct Point {
    int32_t x;
    int32_t y;
};

const uint8_t* SampleAt(const IPImageDesc& image, int32_t x, int32_t y) {
    return image.data + static_cast<size_t>(y) * image.sync + static_cast<size_t>(x) * image.spp;
}

// Mean of one channel over the square about p, as large as the image allows
// on every side (so a linear shade gives its value at p).
double SampleMean(const IPImageDesc& image, Point p, int32_t channel) {
    const int32_t r = std::min({kSampleRadius, p.x, p.y, image.width - 1 - p.x, image.length - 1 - p.y});
    double sum = 0;
    for (int32_t y = p.y - r; y <= p.y + r; ++y)
        for (int32_t x = p.x - r; x <= p.x + r; ++x) sum += SampleAt(image, x, y)[channel];
    const double side = 2.0 * r + 1;
    return sum / (side * side);
}

// value = a + b x + c y through the points by least squares; a level plane
// at their mean when the points lie on one line.
struct Plane {
    double a = 0;
    double b = 0;
    double c = 0;
    double at(double x, double y) const { return a + b * x + c * y; }
};

Plane FitPlane(const Point (&points)[kPoints], const double (&values)[kPoints]) {
    double sx = 0, sy = 0, sv = 0;
    for (int i = 0; i < kPoints; ++i) {
        sx += points[i].x;
        sy += points[i].y;
        sv += values[i];
    }
    const double mx = sx / kPoints, my = sy / kPoints, mv = sv / kPoints;
    double xx = 0, xy = 0, yy = 0, xv = 0, yv = 0;
    for (int i = 0; i < kPoints; ++i) {
        const double dx = points[i].x - mx, dy = points[i].y - my, dv = values[i] - mv;
        xx += dx * dx;
        xy += dx * dy;
        yy += dy * dy;
        xv += dx * dv;
        yv += dy * dv;
    }
    Plane plane;
    const double det = xx * yy - xy * xy;
    if (std::fabs(det) > 1e-9) {
        plane.b = (xv * yy - yv * xy) / det;
        plane.c = (yv * xx - xv * xy) / det;
    }
    plane.a = mv - plane.b * mx - plane.c * my;
    return plane;
}

// One line: each channel's plane is followed across by adding its slope
// pixel after pixel (the sums are the same whether or not a pixel moves).
template <int Spp>
void EvenLine(uint8_t* line, int32_t width, const Plane (&planes)[3], const double (&targets)[3], int32_t y,
              int32_t tolerance) {
    double expected[Spp];
    for (int32_t c = 0; c < Spp; ++c) expected[c] = planes[c].at(0, y);
    const double limit = tolerance;
    for (int32_t x = 0; x < width; ++x) {
        uint8_t* px = line + static_cast<size_t>(x) * Spp;
        double e[Spp];
        bool background = true;
        for (int32_t c = 0; c < Spp; ++c) {
            e[c] = expected[c];
            expected[c] += planes[c].b;
            background &= std::fabs(px[c] - e[c]) <= limit;
        }
        if (!background) continue;
        for (int32_t c = 0; c < Spp; ++c)
            px[c] = static_cast<uint8_t>(std::clamp(px[c] + RoundHalfAway(targets[c] - e[c]), 0, 255));
    }
}

// The same a line at a time in passes over the whole line, with the same
// doubles: the plane's values across the line first (each the one before
// plus the slope, as above), for kTogether lines at once so that their
// additions overlap; then every sample's test and move (on the AVX2 path
// four doubles an instruction); then the pixels whose every channel passed
// take their moved samples.
constexpr int32_t kTogether = 4;
constexpr double kSafeRounding = 1073741824.0;  // 2^30: the quick rounding below holds well inside 2^31

ORV_INLINE void TestAndMove(const uint8_t* __restrict line, const double* __restrict expected,
                            const double* __restrict target, uint8_t* __restrict fits, uint8_t* __restrict moved,
                            int32_t samples, double limit) {
    for (int32_t i = 0; i < samples; ++i) {
        const double value = line[i];
        fits[i] = std::fabs(value - expected[i]) <= limit;
        // RoundHalfAway for |v| below 2^31, branch-free.
        const double v = target[i] - expected[i];
        const int32_t whole = static_cast<int32_t>(v);
        const double rest = v - whole;
        const int32_t r = whole + (rest >= 0.5) - (rest <= -0.5);
        moved[i] = static_cast<uint8_t>(std::clamp(line[i] + r, 0, 255));
    }
}

void TestAndMoveBase(const uint8_t* line, const double* expected, const double* target, uint8_t* fits, uint8_t* moved,
                     int32_t samples, double limit) {
    TestAndMove(line, expected, target, fits, moved, samples, limit);
}
#if ORV_HAS_AVX2_PATHS
// Four samples' test and move in doubles as above: the flag and the moved
// sample as doubles of whole numbers, then as 32-bit lanes.
ORV_AVX2 inline void TestAndMove4(__m256d value, const double* expected, const double* target, __m256d limit,
                                  __m128i& fit, __m128i& move) {
    const __m256d e = _mm256_loadu_pd(expected);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d off = _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_sub_pd(value, e));
    fit = _mm256_cvttpd_epi32(_mm256_and_pd(_mm256_cmp_pd(off, limit, _CMP_LE_OQ), one));
    const __m256d v = _mm256_sub_pd(_mm256_loadu_pd(target), e);
    const __m256d whole = _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(v));
    const __m256d rest = _mm256_sub_pd(v, whole);
    const __m256d up = _mm256_and_pd(_mm256_cmp_pd(rest, _mm256_set1_pd(0.5), _CMP_GE_OQ), one);
    const __m256d down = _mm256_and_pd(_mm256_cmp_pd(rest, _mm256_set1_pd(-0.5), _CMP_LE_OQ), one);
    const __m256d sum = _mm256_add_pd(value, _mm256_sub_pd(_mm256_add_pd(whole, up), down));
    move = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(sum, _mm256_setzero_pd()), _mm256_set1_pd(255.0)));
}

ORV_AVX2_ENTRY void TestAndMoveWide(const uint8_t* line, const double* expected, const double* target, uint8_t* fits,
                                    uint8_t* moved, int32_t samples, double limit) {
    const __m256d limits = _mm256_set1_pd(limit);
    int32_t i = 0;
    for (; i + 8 <= samples; i += 8) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + i));
        __m128i fit[2], move[2];
        TestAndMove4(_mm256_cvtepi32_pd(_mm_cvtepu8_epi32(bytes)), expected + i, target + i, limits, fit[0], move[0]);
        TestAndMove4(_mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(bytes, 4))), expected + i + 4, target + i + 4,
                     limits, fit[1], move[1]);
        const __m128i f = _mm_packs_epi32(fit[0], fit[1]), m = _mm_packs_epi32(move[0], move[1]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(fits + i), _mm_packus_epi16(f, f));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(moved + i), _mm_packus_epi16(m, m));
    }
    TestAndMove(line + i, expected + i, target + i, fits + i, moved + i, samples - i, limit);
}
#endif

template <int Spp>
void EvenLines(const IPImageDesc& image, int32_t y0, int32_t count, const Plane (&planes)[3],
               const double (&targets)[3], int32_t tolerance, std::vector<double>& expected,
               const std::vector<double>& target, std::vector<uint8_t>& fits, std::vector<uint8_t>& moved) {
    const int32_t width = image.width, samples = width * Spp;
    double e[kTogether][Spp];
    for (int32_t l = 0; l < count; ++l)
        for (int32_t c = 0; c < Spp; ++c) e[l][c] = planes[c].at(0, y0 + l);
    double* out[kTogether];
    for (int32_t l = 0; l < kTogether; ++l) out[l] = expected.data() + static_cast<size_t>(l) * samples;
    if (count == kTogether) {
        for (int32_t x = 0; x < width; ++x)
            for (int32_t l = 0; l < kTogether; ++l)
                for (int32_t c = 0; c < Spp; ++c) {
                    out[l][x * Spp + c] = e[l][c];
                    e[l][c] += planes[c].b;
                }
    } else {
        for (int32_t l = 0; l < count; ++l)
            for (int32_t x = 0; x < width; ++x)
                for (int32_t c = 0; c < Spp; ++c) {
                    out[l][x * Spp + c] = e[l][c];
                    e[l][c] += planes[c].b;
                }
    }
    const double limit = tolerance;
    for (int32_t l = 0; l < count; ++l) {
        uint8_t* line = image.data + static_cast<size_t>(y0 + l) * image.sync;
        const double* ex = out[l];
        // Outside the quick rounding's range (a steep or broken plane): the
        // pixel by pixel form.
        bool safe = true;
        for (int32_t c = 0; c < Spp; ++c)
            for (const double at : {ex[c], ex[samples - Spp + c]})
                safe = safe && std::fabs(targets[c] - at) < kSafeRounding;
        if (!safe) {
            EvenLine<Spp>(line, width, planes, targets, y0 + l, tolerance);
            continue;
        }
#if ORV_HAS_AVX2_PATHS
        if (orv::vectors::Uses(orv::vectors::Level::Avx2))
            TestAndMoveWide(line, ex, target.data(), fits.data(), moved.data(), samples, limit);
        else
#endif
            TestAndMoveBase(line, ex, target.data(), fits.data(), moved.data(), samples, limit);
        for (int32_t x = 0; x < width; ++x) {
            bool all = true;
            for (int32_t c = 0; c < Spp; ++c) all = all && fits[x * Spp + c];
            if (all)
                for (int32_t c = 0; c < Spp; ++c) line[x * Spp + c] = moved[x * Spp + c];
        }
    }
}

// The page a line at a time through runs over which every channel's rule
// holds still: each channel's sums across the line in closed form
// (PlaneLine), the cells of its values (SmoothingCells) and the pixels where
// a line's values enter the next cell; the runs' pixels then in bytes
// (SmoothingRuns). The same bytes as the forms above. Where a page's values
// are steep across the runs grow short, and the per-sample form is quicker.
class RunSmoothing {
public:
    // False when the page's lines are better done sample by sample.
    bool Prepare(const IPImageDesc& image, const Plane (&planes)[3], const double (&targets)[3], int32_t tolerance);
    // False when this line's sums could not be followed in closed form.
    bool Line(int32_t y);

private:
    // A cell's rule in bytes; where a channel's cell takes no sample, no
    // pixel moves.
    struct Move {
        SampleMove move;
        bool none = false;  // no sample takes part
    };
    static constexpr double kMostRange = 512;  // a channel's values on the page, highest less lowest
    static constexpr size_t kMostCells = 4096;
    // The values' spread across one line, per pixel of width (and one
    // level): beyond it the runs are too short to gain.
    static constexpr double kMostAcross = 1.0 / 32;

    const IPImageDesc* m_image = nullptr;
    const Plane* m_planes = nullptr;
    int32_t m_spp = 0;
    SmoothingCells m_cells[3];
    std::vector<Move> m_moves[3];
    PlaneLine m_lines[3];
    std::vector<PlaneLine::CellEntry> m_entries[3];
    std::vector<EvenRun> m_runs;
    double m_lowest[3] = {}, m_highest[3] = {};
};

bool RunSmoothing::Prepare(const IPImageDesc& image, const Plane (&planes)[3], const double (&targets)[3],
                           int32_t tolerance) {
    m_image = &image;
    m_planes = planes;
    m_spp = image.spp;
    const int32_t width = image.width;
    m_runs.reserve(static_cast<size_t>(width));
    for (std::vector<PlaneLine::CellEntry>& entries : m_entries) entries.reserve(static_cast<size_t>(width) + 1);
    for (int32_t c = 0; c < m_spp; ++c) {
        // A value's first and last line hold the page's extremes: along a
        // line and down a column the sums move one way.
        double lowest = 0, highest = 0;
        for (int32_t y : {0, image.length - 1}) {
            PlaneLine& line = m_lines[c];
            if (!line.Start(planes[c].at(0, y), planes[c].b, width)) return false;
            const double first = line.At(0), last = line.At(width - 1);
            if (std::fabs(last - first) > kMostAcross * width + 1) return false;
            lowest = y == 0 ? std::min(first, last) : std::min({lowest, first, last});
            highest = y == 0 ? std::max(first, last) : std::max({highest, first, last});
        }
        if (highest - lowest > kMostRange) return false;
        m_lowest[c] = lowest;
        m_highest[c] = highest;
        if (!m_cells[c].Build(targets[c], tolerance, lowest, highest, kMostCells)) return false;
        m_moves[c].resize(m_cells[c].Count());
        for (size_t i = 0; i < m_cells[c].Count(); ++i) {
            const SampleRule& r = m_cells[c].Rule(i);
            Move& m = m_moves[c][i];
            m.none = r.low > r.high;
            if (m.none) continue;
            m.move.low = static_cast<uint8_t>(r.low);
            m.move.span = static_cast<uint8_t>(r.high - r.low);
            m.move.up = static_cast<uint8_t>(std::clamp(r.shift, 0, 255));
            m.move.down = static_cast<uint8_t>(std::clamp(-r.shift, 0, 255));
        }
    }
    return true;
}

bool RunSmoothing::Line(int32_t y) {
    const int32_t width = m_image->width;
    for (int32_t c = 0; c < m_spp; ++c) {
        PlaneLine& line = m_lines[c];
        if (!line.Start(m_planes[c].at(0, y), m_planes[c].b, width)) return false;
        // Within the cells (as the page's first and last lines show they are).
        const double first = line.At(0), last = line.At(width - 1);
        if (std::min(first, last) < m_lowest[c] || std::max(first, last) > m_highest[c]) return false;
        line.Cells(m_cells[c].Starts(), m_cells[c].Count(), m_entries[c]);
    }
    // The channels' stays merged: a run ends where a channel's move changes.
    m_runs.clear();
    size_t next[3] = {1, 1, 1};
    const Move* now[3] = {};
    for (int32_t c = 0; c < m_spp; ++c) now[c] = &m_moves[c][m_entries[c][0].cell];
    auto same = [](const Move& a, const Move& b) {
        return a.none == b.none && (a.none || std::memcmp(&a.move, &b.move, sizeof a.move) == 0);
    };
    int32_t start = 0;
    for (;;) {
        int32_t end = width;
        for (int32_t c = 0; c < m_spp; ++c)
            if (next[c] < m_entries[c].size()) end = std::min(end, m_entries[c][next[c]].x);
        bool changed = end == width;
        const Move* then[3] = {now[0], now[1], now[2]};
        for (int32_t c = 0; c < m_spp && end < width; ++c) {
            if (next[c] == m_entries[c].size() || m_entries[c][next[c]].x != end) continue;
            then[c] = &m_moves[c][m_entries[c][next[c]++].cell];
            changed = changed || !same(*now[c], *then[c]);
        }
        if (!changed) continue;
        bool takes = true, moves = false;
        EvenRun run;
        run.first = start;
        run.end = end;
        for (int32_t c = 0; c < m_spp; ++c) {
            takes = takes && !now[c]->none;
            moves = moves || now[c]->move.up || now[c]->move.down;
            run.move[c] = now[c]->move;
        }
        if (takes && moves) m_runs.push_back(run);
        if (end == width) break;
        start = end;
        std::copy_n(then, 3, now);
    }
    EvenRuns(m_image->data + static_cast<size_t>(y) * m_image->sync, width, m_spp, m_runs.data(), m_runs.size());
    return true;
}

}  // namespace

int32_t RoundHalfAway(double v) {
    if (!(std::fabs(v) < 2147483647.0)) return static_cast<int32_t>(std::lround(v));
    // Below 2^31 the part after the point is exact (v - trunc(v) loses nothing).
    const int32_t whole = static_cast<int32_t>(v);
    const double rest = v - whole;
    if (rest >= 0.5) return whole + 1;
    if (rest <= -0.5) return whole - 1;
    return whole;
}

int32_t EvenBackground(const IPImageDesc& image, const SmoothingParams& params) {
    const int32_t tolerance = params.value16;
    if (tolerance < 0 || tolerance > 255) return ip::kErrParameter;
    auto clampPoint = [&image](int32_t x, int32_t y) {
        return Point{std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.length - 1)};
    };
    const Point points[kPoints] = {clampPoint(params.left_x, params.left_y), clampPoint(params.top_x, params.top_y),
                                   clampPoint(params.bottom_x, params.bottom_y),
                                   clampPoint(params.right_x, params.right_y)};
    const int32_t spp = image.spp;
    Plane planes[3];
    double targets[3] = {};
    for (int32_t c = 0; c < spp; ++c) {
        double values[kPoints];
        for (int i = 0; i < kPoints; ++i) {
            values[i] = SampleMean(image, points[i], c);
            targets[c] += values[i] / kPoints;
        }
        planes[c] = FitPlane(points, values);
    }
    if ((spp == 1 || spp == 3) && image.width > 0) {
        RunSmoothing runs;
        bool byRuns = false;
        try {
            byRuns = runs.Prepare(image, planes, targets, tolerance);
        } catch (const std::bad_alloc&) {
        }
        // The per-sample form's buffers, made when a line needs them.
        std::vector<double> expected, target;
        std::vector<uint8_t> fits, moved;
        bool buffers = false, tried = false;
        for (int32_t y = 0; y < image.length;) {
            if (byRuns && runs.Line(y)) {
                ++y;
                continue;
            }
            if (!tried) {
                tried = true;
                try {
                    const size_t samples = static_cast<size_t>(image.width) * spp;
                    expected.resize(samples * kTogether);
                    target.resize(samples);
                    fits.resize(samples);
                    moved.resize(samples);
                    for (size_t i = 0; i < samples; ++i) target[i] = targets[i % spp];
                    buffers = true;
                } catch (const std::bad_alloc&) {
                }
            }
            const int32_t count = byRuns ? 1 : std::min(kTogether, image.length - y);
            for (int32_t l = y; l < y + count && !buffers; ++l) {
                uint8_t* line = image.data + static_cast<size_t>(l) * image.sync;
                if (spp == 3)
                    EvenLine<3>(line, image.width, planes, targets, l, tolerance);
                else
                    EvenLine<1>(line, image.width, planes, targets, l, tolerance);
            }
            if (buffers && spp == 3)
                EvenLines<3>(image, y, count, planes, targets, tolerance, expected, target, fits, moved);
            else if (buffers)
                EvenLines<1>(image, y, count, planes, targets, tolerance, expected, target, fits, moved);
            y += count;
        }
        return ip::kOk;
    }
    for (int32_t y = 0; y < image.length; ++y) {
        uint8_t* line = image.data + static_cast<size_t>(y) * image.sync;
        if (spp == 3)
            EvenLine<3>(line, image.width, planes, targets, y, tolerance);
        else
            EvenLine<1>(line, image.width, planes, targets, y, tolerance);
    }
    return ip::kOk;
}

}  // namespace orv::ipcore
