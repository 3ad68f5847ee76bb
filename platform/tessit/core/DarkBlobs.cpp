/*
 * Cuts each line into runs of dark pixels and joins every run with the runs it touches on the line
 * above, so areas that meet further down end up in one set. After the last line each set becomes a
 * blob with its box and area, and `keep` decides on it. Only kept blobs receive their runs, in
 * line order.
 */
#include "DarkBlobs.h"

#include <algorithm>
#include <cstring>

namespace tessit {
namespace {

class RunSets {
public:
    int32_t Add() {
        m_parent.push_back(int32_t(m_parent.size()));
        return m_parent.back();
    }
    int32_t Root(int32_t i) {
        while (m_parent[i] != i) {
            // Each step hangs the node on its grandparent, which shortens later lookups.
            m_parent[i] = m_parent[m_parent[i]];
            i = m_parent[i];
        }
        return i;
    }
    void Join(int32_t a, int32_t b) {
        a = Root(a);
        b = Root(b);
        // The lower index stays root, so a set's root is its earliest run and parents never point
        // forward.
        if (a != b) m_parent[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<int32_t> m_parent;
};

// Eight flags of a line (0 or 1 each) as one word.
constexpr uint64_t kEightDark = 0x0101010101010101ull;
inline uint64_t EightOf(const uint8_t* flags) {
    uint64_t word;
    std::memcpy(&word, flags, 8);
    return word;
}

}  // namespace

std::vector<DarkBlob> FindDarkBlobs(int32_t width, int32_t length,
                                    const std::function<void(int32_t, std::vector<uint8_t>&)>& darkLine,
                                    const std::function<bool(const DarkBlob&)>& keep) {
    std::vector<DarkRun> runs;
    RunSets sets;
    std::vector<uint8_t> mask(size_t(width), 0);
    size_t previousBegin = 0, previousEnd = 0;
    for (int32_t y = 0; y < length; ++y) {
        darkLine(y, mask);
        const size_t begin = runs.size();
        // Stays on a run that may also touch the next run of this line, as the bar of an n touches
        // both legs.
        size_t above = previousBegin;
        for (int32_t x = 0; x < width;) {
            if (!mask[x]) {
                // White stretches eight pixels at a time (a text page is mostly paper).
                while (x + 8 <= width && EightOf(&mask[size_t(x)]) == 0) x += 8;
                while (x < width && !mask[x]) ++x;
                continue;
            }
            const int32_t x0 = x;
            while (x + 8 <= width && EightOf(&mask[size_t(x)]) == kEightDark) x += 8;
            while (x < width && mask[x]) ++x;
            runs.push_back({y, x0, x});
            // Sets and runs grow together, so this index is also the run's place in `runs`.
            const int32_t index = sets.Add();
            // Runs of the line above that touch this one, diagonals included.
            while (above < previousEnd && runs[above].x1 < x0) ++above;
            // x is one past the run, so equality is the diagonal case: pixels 2 and 3 give x = 4
            // and touch a run above that starts at 4.
            for (size_t a = above; a < previousEnd && runs[a].x0 <= x; ++a) sets.Join(index, int32_t(a));
        }
        previousBegin = begin;
        previousEnd = runs.size();
    }

    // Each set's extent, then the runs of the sets kept.
    std::vector<int32_t> blobOfRoot(runs.size(), -1);
    std::vector<DarkBlob> blobs;
    std::vector<int32_t> rootOfRun(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        const int32_t root = sets.Root(int32_t(i));
        rootOfRun[i] = root;
        const DarkRun& r = runs[i];
        if (blobOfRoot[root] < 0) {
            blobOfRoot[root] = int32_t(blobs.size());
            blobs.push_back({r.x0, r.y, r.x1, r.y + 1, 0, {}});
        }
        DarkBlob& b = blobs[blobOfRoot[root]];
        b.x0 = std::min(b.x0, r.x0);
        b.x1 = std::max(b.x1, r.x1);
        // Runs come in line order, so the latest one sets the bottom, as the first one set y0.
        b.y1 = r.y + 1;
        b.area += r.x1 - r.x0;
    }
    std::vector<uint8_t> kept(blobs.size());
    // `keep` sees the final box and area, but `runs` is still empty here.
    for (size_t i = 0; i < blobs.size(); ++i) kept[i] = keep(blobs[i]);
    for (size_t i = 0; i < runs.size(); ++i) {
        const int32_t blob = blobOfRoot[rootOfRun[i]];
        if (kept[blob]) blobs[blob].runs.push_back(runs[i]);
    }
    std::vector<DarkBlob> result;
    for (size_t i = 0; i < blobs.size(); ++i)
        if (kept[i]) result.push_back(std::move(blobs[i]));
    return result;
}

}  // namespace tessit
