#include "BinaryFilterPixels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace orv::ipcore {

namespace {

constexpr int32_t kDotSize = 2;

// Line y of a 1-bit descriptor into words, pixel 0 in the top bit of the
// first; the pixels past the width 0.
// Eight bytes of a line as a word, the first byte on top.
inline uint64_t LoadWord(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap64(v);
#elif !defined(__BYTE_ORDER__)
    v = 0;
    for (int k = 0; k < 8; ++k) v = v << 8 | p[k];
#endif
    return v;
}

inline void StoreWord(uint64_t v, uint8_t* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
#elif defined(__BYTE_ORDER__)
    std::memcpy(p, &v, 8);
#else
    for (int k = 0; k < 8; ++k) p[k] = static_cast<uint8_t>(v >> (56 - 8 * k));
#endif
}

void LoadLine(const IPImageDesc& source, int32_t y, uint64_t* words) {
    const uint8_t* line = source.data + static_cast<size_t>(y) * source.sync;
    const int32_t bytes = (source.width + 7) / 8;
    const int32_t n = (source.width + 63) / 64;
    // Whole words while the line has eight more bytes, the rest byte by byte.
    int32_t i = 0;
    for (; 8 * i + 8 <= bytes; ++i) words[i] = LoadWord(line + 8 * i);
    for (; i < n; ++i) {
        uint64_t v = 0;
        const int32_t end = std::min(bytes, 8 * i + 8);
        int32_t k = 8 * i;
        for (; k < end; ++k) v = v << 8 | line[k];
        words[i] = v << (8 * (8 * i + 8 - k));
    }
    if (source.width % 64) words[n - 1] &= ~0ull << (64 - source.width % 64);
}

// Words back into line y of a 1-bit descriptor: the line's bytes, the
// padding after them 0.
void StoreLine(const uint64_t* words, const IPImageDesc& dest, int32_t y) {
    uint8_t* line = dest.data + static_cast<size_t>(y) * dest.sync;
    const int32_t bytes = (dest.width + 7) / 8;
    int32_t k = 0;
    for (; k + 8 <= bytes; k += 8) StoreWord(words[k / 8], line + k);
    for (; k < bytes; ++k) line[k] = static_cast<uint8_t>(words[k / 8] >> (56 - 8 * (k % 8)));
    std::memset(line + bytes, 0, static_cast<size_t>(dest.sync - bytes));
}

// A 1-bit page as 64-bit words, pixel 0 of a line in the top bit of its first
// word, with a white word before and after every line and a white line above
// and below the page: outside the image everything is white, so every pixel's
// neighbours are read the same way, a whole word at a time.
class WordPage {
public:
    // `bits` is the caller's store, reused from page to page.
    WordPage(const IPImageDesc& source, std::vector<uint64_t>& bits)
        : width_(source.width), length_(source.length), words_((source.width + 63) / 64), stride_(words_ + 2),
          bits_(bits) {
        bits_.assign(static_cast<size_t>(stride_) * (length_ + 2), 0);
        for (int32_t y = 0; y < length_; ++y) LoadLine(source, y, row(y));
    }

    int32_t width() const { return width_; }
    int32_t length() const { return length_; }
    int32_t words() const { return words_; }
    // Line y's first word; y may be -1 or length (white lines).
    uint64_t* row(int32_t y) { return bits_.data() + static_cast<size_t>(y + 1) * stride_ + 1; }
    const uint64_t* row(int32_t y) const { return bits_.data() + static_cast<size_t>(y + 1) * stride_ + 1; }
    // The pixels of the last word that lie inside the image.
    uint64_t TailMask() const { return width_ % 64 ? ~0ull << (64 - width_ % 64) : ~0ull; }

    // Into a 1-bit descriptor: the line's bytes, the padding after them 0.
    void Store(const IPImageDesc& dest) const {
        for (int32_t y = 0; y < length_; ++y) StoreLine(row(y), dest, y);
    }

    // Each pixel's left and right neighbour, moved onto the pixel's own bit.
    static uint64_t Left(const uint64_t* row, int32_t i) { return row[i] >> 1 | row[i - 1] << 63; }
    static uint64_t Right(const uint64_t* row, int32_t i) { return row[i] << 1 | row[i + 1] >> 63; }

private:
    int32_t width_, length_, words_, stride_;
    std::vector<uint64_t>& bits_;
};

// A horizontal run of black pixels [start, end] on one line.
struct Run {
    int32_t start, end;
};

// The runs of one line, left to right: a run starts at a black pixel whose
// left neighbour is white and ends at one whose right neighbour is white.
void FindRuns(const WordPage& page, int32_t y, std::vector<Run>& runs) {
    const uint64_t* row = page.row(y);
    int32_t open = 0;
    for (int32_t i = 0; i < page.words(); ++i) {
        if (!row[i]) continue;
        uint64_t starts = row[i] & ~WordPage::Left(row, i);
        uint64_t ends = row[i] & ~WordPage::Right(row, i);
        while (starts | ends) {
            // A run's start comes before its end, both on its own pixel.
            const int32_t s = starts ? __builtin_clzll(starts) : 64;
            const int32_t e = ends ? __builtin_clzll(ends) : 64;
            if (s <= e && s < 64) {
                open = i * 64 + s;
                starts &= ~(0x8000000000000000ull >> s);
            } else {
                runs.push_back(Run{open, i * 64 + e});
                ends &= ~(0x8000000000000000ull >> e);
            }
        }
    }
}

// Black blobs (8-connected) by their runs: each run joins those of the line
// above that touch it, edge or corner; the root of each set keeps the box.
class Blobs {
public:
    struct Box {
        int32_t left, right, top, bottom;
    };
    Blobs(std::vector<int32_t>& parent, std::vector<Box>& box) : parent_(parent), box_(box) {
        parent_.clear();
        box_.clear();
    }
    int32_t Add(const Run& run, int32_t y) {
        const int32_t id = static_cast<int32_t>(parent_.size());
        parent_.push_back(id);
        box_.push_back(Box{run.start, run.end, y, y});
        return id;
    }
    int32_t Root(int32_t id) {
        while (parent_[id] != id) {
            parent_[id] = parent_[parent_[id]];
            id = parent_[id];
        }
        return id;
    }
    void Join(int32_t a, int32_t b) {
        a = Root(a), b = Root(b);
        if (a == b) return;
        if (b < a) std::swap(a, b);
        parent_[b] = a;
        Box& to = box_[a];
        const Box& from = box_[b];
        to.left = std::min(to.left, from.left), to.right = std::max(to.right, from.right);
        to.top = std::min(to.top, from.top), to.bottom = std::max(to.bottom, from.bottom);
    }
    // The blob's box fits in a square of `size` pixels.
    bool Small(int32_t id, int32_t size) {
        const Box& b = box_[Root(id)];
        return b.right - b.left < size && b.bottom - b.top < size;
    }

private:
    std::vector<int32_t>& parent_;
    std::vector<Box>& box_;
};

// What a page's work needs beyond the page, kept from page to page: fresh
// memory of a page's size costs more than the work on it.
struct Scratch {
    std::vector<uint64_t> in, out;
    std::vector<Run> runs;
    std::vector<size_t> first;
    std::vector<int32_t> parent;
    std::vector<Blobs::Box> box;
};

// Stores handed to the pages under way and taken back after; a few are kept
// (pages run on threads of their own), a pathological page's are not.
class ScratchPool {
public:
    static ScratchPool& instance() {
        static ScratchPool pool;
        return pool;
    }
    std::unique_ptr<Scratch> take() {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (!m_kept.empty()) {
                std::unique_ptr<Scratch> scratch = std::move(m_kept.back());
                m_kept.pop_back();
                return scratch;
            }
        }
        return std::make_unique<Scratch>();
    }
    void give(std::unique_ptr<Scratch> scratch) {
        constexpr size_t kLargest = size_t{16} << 20;
        if (scratch->runs.capacity() * sizeof(Run) + scratch->box.capacity() * sizeof(Blobs::Box) > kLargest) return;
        std::lock_guard<std::mutex> hold(m_lock);
        // Room for them was made at the start: giving back never allocates.
        if (m_kept.size() < kKept) m_kept.push_back(std::move(scratch));
    }

private:
    static constexpr size_t kKept = 4;
    ScratchPool() { m_kept.reserve(kKept); }

    std::mutex m_lock;
    std::vector<std::unique_ptr<Scratch>> m_kept;
};

// A store for the time of one call.
class Lease {
public:
    Lease() : m_scratch(ScratchPool::instance().take()) {}
    ~Lease() {
        if (m_scratch) ScratchPool::instance().give(std::move(m_scratch));
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Scratch& operator*() { return *m_scratch; }

private:
    std::unique_ptr<Scratch> m_scratch;
};

// Clears pixels [start, end] of a line.
void ClearRun(uint64_t* row, const Run& run) {
    for (int32_t i = run.start / 64; i <= run.end / 64; ++i) {
        const int32_t from = std::max(run.start - i * 64, 0);
        const int32_t to = std::min(run.end - i * 64, 63);
        const uint64_t mask = (~0ull >> from) & (~0ull << (63 - to));
        row[i] &= ~mask;
    }
}

// Every black 8-connected blob whose box fits in a square of `size` pixels
// becomes white.
void ClearSpecks(WordPage& page, int32_t size, Scratch& scratch) {
    std::vector<Run>& runs = scratch.runs;
    std::vector<size_t>& first = scratch.first;
    runs.clear();
    first.assign(static_cast<size_t>(page.length()) + 1, 0);
    Blobs blobs(scratch.parent, scratch.box);
    for (int32_t y = 0; y < page.length(); ++y) {
        first[y] = runs.size();
        FindRuns(page, y, runs);
        const size_t begin = first[y];
        for (size_t j = begin; j < runs.size(); ++j) blobs.Add(runs[j], y);
        if (y == 0) continue;
        // Two runs touch when they overlap or meet at a corner.
        size_t i = first[y - 1], j = begin;
        while (i < begin && j < runs.size()) {
            if (runs[i].end + 1 < runs[j].start) {
                ++i;
            } else if (runs[j].end + 1 < runs[i].start) {
                ++j;
            } else {
                blobs.Join(static_cast<int32_t>(i), static_cast<int32_t>(j));
                if (runs[i].end < runs[j].end) ++i;
                else ++j;
            }
        }
    }
    first[page.length()] = runs.size();
    for (int32_t y = 0; y < page.length(); ++y) {
        uint64_t* row = page.row(y);
        for (size_t j = first[y]; j < first[y + 1]; ++j)
            if (blobs.Small(static_cast<int32_t>(j), size)) ClearRun(row, runs[j]);
    }
}

}  // namespace

void EraseNotches(const IPImageDesc& dest, const IPImageDesc& source) {
    // Three lines of the source at a time, each with its white words.
    const int32_t n = (source.width + 63) / 64;
    const uint64_t tail = source.width % 64 ? ~0ull << (64 - source.width % 64) : ~0ull;
    std::vector<uint64_t> lines(static_cast<size_t>(n + 2) * 4, 0);
    uint64_t* up = lines.data() + 1;
    uint64_t* mid = up + (n + 2);
    uint64_t* down = mid + (n + 2);
    uint64_t* result = down + (n + 2);
    LoadLine(source, 0, mid);
    for (int32_t y = 0; y < source.length; ++y) {
        if (y + 1 < source.length) LoadLine(source, y + 1, down);
        else std::fill(down, down + n, 0);
        for (int32_t i = 0; i < n; ++i) {
            const uint64_t a = WordPage::Left(mid, i), b = WordPage::Right(mid, i), c = up[i], d = down[i];
            // Of the four neighbours: at least two black, at least three black.
            const uint64_t two = (a & b) | (c & d) | ((a | b) & (c | d));
            const uint64_t three = (a & b & (c | d)) | (c & d & (a | b));
            // A black pixel stays with two or more black neighbours; a white
            // one turns black with three or more.
            result[i] = (mid[i] & two) | (~mid[i] & three);
        }
        result[n - 1] &= tail;
        StoreLine(result, dest, y);
        std::swap(up, mid);
        std::swap(mid, down);
    }
}

int32_t EraseSpecks(const IPImageDesc& dest, const IPImageDesc& source, int32_t size) {
    try {
        Lease lease;
        Scratch& scratch = *lease;
        WordPage page(source, scratch.out);
        ClearSpecks(page, size, scratch);
        page.Store(dest);
    } catch (const std::bad_alloc&) {
        return ip::kErrDataSize;
    }
    return ip::kOk;
}

int32_t EraseDots(const IPImageDesc& dest, const IPImageDesc& source) {
    try {
        Lease lease;
        Scratch& scratch = *lease;
        const WordPage in(source, scratch.in);
        WordPage out(source, scratch.out);
        ClearSpecks(out, kDotSize, scratch);
        // A white pixel whose eight neighbours are all black is filled (the
        // white margin keeps the border's pixels as they are).
        for (int32_t y = 0; y < in.length(); ++y) {
            const uint64_t* up = in.row(y - 1);
            const uint64_t* mid = in.row(y);
            const uint64_t* down = in.row(y + 1);
            uint64_t* result = out.row(y);
            for (int32_t i = 0; i < in.words(); ++i) {
                const uint64_t above = up[i] & WordPage::Left(up, i) & WordPage::Right(up, i);
                const uint64_t below = down[i] & WordPage::Left(down, i) & WordPage::Right(down, i);
                result[i] |= ~mid[i] & above & below & WordPage::Left(mid, i) & WordPage::Right(mid, i);
            }
        }
        out.Store(dest);
    } catch (const std::bad_alloc&) {
        return ip::kErrDataSize;
    }
    return ip::kOk;
}

}  // namespace orv::ipcore
