#include "TableBinarise.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "orv/GrellinApi.h"

namespace grellin {
namespace {

namespace api = orv::grellin;

// The background is the brightest sample near a pixel: each cell of
// kCellPixels square keeps its maximum, interpolated between cell centres so
// that a shadow gives no steps. A cell that a wide stroke covers shows no
// paper: one below kCoveredShare of the brightest of its 3 x 3 neighbourhood
// (48 pixels across) takes that instead. A shadow changes far less from one
// cell to the next.
constexpr int32_t kCellPixels = 16;
constexpr int32_t kCoveredShare = 75;  // per cent

// Where no paper shows within the neighbourhood (a dark area wider than it),
// the background counts as at least this bright, so that the area stays black
// instead of being measured against itself.
constexpr int32_t kMinBackground = 64;

// A pixel is black below (kRatioBase + level) / kRatioScale of its background:
// 60 % at level 0, 35 % at -50, 85 % at 50.
constexpr int32_t kRatioBase = 120;
constexpr int32_t kRatioScale = 200;

class Background {
public:
    Background(const uint8_t* source, int32_t sourceSync, int32_t width, int32_t length)
        : m_width(width),
          m_length(length),
          m_columns((width + kCellPixels - 1) / kCellPixels),
          m_rows((length + kCellPixels - 1) / kCellPixels),
          m_cells(size_t(m_columns) * m_rows, 0),
          m_row(m_columns, 0),
          m_line(width, 0) {
        MeasureCells(source, sourceSync);
        Spread();
    }

    // The background of every pixel of line y (scaled by kCellPixels squared).
    const std::vector<int32_t>& Line(int32_t y) {
        int32_t upper, lower, weight;
        Between(y, m_rows, upper, lower, weight);
        for (int32_t c = 0; c < m_columns; ++c)
            m_row[c] = Cell(c, upper) * (kCellPixels - weight) + Cell(c, lower) * weight;
        for (int32_t x = 0; x < m_width; ++x) {
            int32_t left, right, w;
            Between(x, m_columns, left, right, w);
            m_line[x] = m_row[left] * (kCellPixels - w) + m_row[right] * w;
        }
        return m_line;
    }

private:
    int32_t Cell(int32_t column, int32_t row) const { return m_cells[size_t(row) * m_columns + column]; }

    void MeasureCells(const uint8_t* source, int32_t sourceSync) {
        for (int32_t y = 0; y < m_length; ++y) {
            const uint8_t* line = source + size_t(y) * sourceSync;
            uint8_t* cells = &m_cells[size_t(y / kCellPixels) * m_columns];
            for (int32_t c = 0; c < m_columns; ++c) {
                const int32_t begin = c * kCellPixels, end = std::min(begin + kCellPixels, m_width);
                cells[c] = std::max(cells[c], *std::max_element(line + begin, line + end));
            }
        }
    }

    // A covered cell takes the maximum of its 3 x 3 neighbourhood.
    void Spread() {
        std::vector<uint8_t> across(m_cells.size());
        for (int32_t r = 0; r < m_rows; ++r)
            for (int32_t c = 0; c < m_columns; ++c) {
                uint8_t v = Cell(c, r);
                if (c > 0) v = std::max<uint8_t>(v, Cell(c - 1, r));
                if (c + 1 < m_columns) v = std::max<uint8_t>(v, Cell(c + 1, r));
                across[size_t(r) * m_columns + c] = v;
            }
        for (int32_t r = 0; r < m_rows; ++r)
            for (int32_t c = 0; c < m_columns; ++c) {
                uint8_t v = across[size_t(r) * m_columns + c];
                if (r > 0) v = std::max(v, across[size_t(r - 1) * m_columns + c]);
                if (r + 1 < m_rows) v = std::max(v, across[size_t(r + 1) * m_columns + c]);
                uint8_t& own = m_cells[size_t(r) * m_columns + c];
                if (own * 100 < v * kCoveredShare) own = v;
            }
    }

    // The two cells whose centres enclose position p, and the weight of the
    // second (0..kCellPixels); outside the first and last centres both are
    // the nearest cell.
    static void Between(int32_t p, int32_t cells, int32_t& first, int32_t& second, int32_t& weight) {
        const int32_t offset = p - kCellPixels / 2;
        if (offset <= 0) {
            first = second = 0;
            weight = 0;
            return;
        }
        first = offset / kCellPixels;
        if (first >= cells - 1) {
            first = second = cells - 1;
            weight = 0;
            return;
        }
        second = first + 1;
        weight = offset - first * kCellPixels;
    }

    const int32_t m_width, m_length, m_columns, m_rows;
    std::vector<uint8_t> m_cells;
    std::vector<int32_t> m_row, m_line;
};

int32_t CheckArguments(const uint8_t* source, int32_t sourceSync, int32_t sourceLength, int32_t width,
                       int32_t length, const uint8_t* destination, int32_t destinationBytes,
                       int32_t destinationSync, int32_t level) {
    if (source == nullptr || destination == nullptr) return api::kErrNullArgument;
    if (width <= 0 || length <= 0 || length > sourceLength) return api::kErrGeometry;
    if (sourceSync < width) return api::kErrSourceSync;
    if (level < api::kLevelMin || level > api::kLevelMax) return api::kErrLevel;
    if (destinationSync < (width + 7) / 8) return api::kErrDestinationSync;
    if (int64_t(destinationSync) * length > destinationBytes) return api::kErrDestinationTooSmall;
    return api::kOk;
}

}  // namespace

int32_t TableBinarise(const uint8_t* source, int32_t sourceSync, int32_t sourceLength, int32_t width,
                      int32_t length, uint8_t* destination, int32_t destinationBytes, int32_t destinationSync,
                      int32_t level) {
    const int32_t checked = CheckArguments(source, sourceSync, sourceLength, width, length, destination,
                                           destinationBytes, destinationSync, level);
    if (checked != api::kOk) return checked;
    try {
        Background background(source, sourceSync, width, length);
        const int64_t ratio = kRatioBase + level;
        const int64_t dimmest = int64_t(kMinBackground) * kCellPixels * kCellPixels;
        for (int32_t y = 0; y < length; ++y) {
            const uint8_t* in = source + size_t(y) * sourceSync;
            uint8_t* out = destination + size_t(y) * destinationSync;
            // White everywhere first: the bits and bytes past the width stay white.
            std::memset(out, 0xFF, size_t(destinationSync));
            const std::vector<int32_t>& line = background.Line(y);
            for (int32_t x = 0; x < width; ++x) {
                const int64_t ground = std::max<int64_t>(line[x], dimmest);
                if (int64_t(in[x]) * kCellPixels * kCellPixels * kRatioScale < ground * ratio)
                    out[x >> 3] &= uint8_t(~(0x80u >> (x & 7)));
            }
        }
    } catch (const std::bad_alloc&) {
        return api::kErrNoMemory;
    }
    return api::kOk;
}

}  // namespace grellin
