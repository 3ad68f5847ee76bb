#include "HoleRemoval.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <new>
#include <vector>

#include "DarkBlobs.h"

namespace tessit {
namespace {

namespace api = orv::tessit;

// Sizes in tenths of a millimetre, turned into pixels at the record's xres
// (the page is taken as square-pixelled).
constexpr int32_t kTenthsPerInch = 254;
constexpr int32_t kSmallestHole = 45;  // 5 mm, less half a millimetre of blurred rim
constexpr int32_t kLargestHole = 85;   // 8 mm, and half a millimetre more
constexpr int32_t kEdgeZone = 250;     // 25 mm from an edge: where punches sit
constexpr int32_t kMaxResolution = 9600;

// A punched hole is round: its box nearly square, and a disc fills pi/4 (78 %)
// of its box; a solid square or a ring of the same size does not qualify.
constexpr int32_t kMostOutOfRound = 20;  // per cent of the box's longer side
constexpr int32_t kLeastFill = 68;       // per cent of the box
constexpr int32_t kMostFill = 88;

// The fill reaches this far past the dark pixels, over the hole's soft rim:
// a pixel and a quarter of a millimetre (4 pixels at 300 dpi).
int32_t RimPixels(int32_t xres) { return 1 + xres / 100; }

// Each byte of a 1-bit line as eight flags of 0 or 1, its first pixel (the
// top bit) in the first byte of the word in memory.
struct ByteFlags {
    uint64_t of[256];
    constexpr ByteFlags() : of() {
        for (int v = 0; v < 256; ++v) {
            uint64_t word = 0;
            for (int k = 0; k < 8; ++k) {
                const uint64_t flag = (v >> (7 - k)) & 1;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
                word |= flag << (8 * (7 - k));
#else
                word |= flag << (8 * k);
#endif
            }
            of[v] = word;
        }
    }
};
constexpr ByteFlags kByteFlags;

struct Page {
    uint8_t* data;
    int32_t width, length, sync, bpp, slice;

    uint8_t* Line(int32_t y) const { return data + size_t(y) * sync; }

    bool Dark(int32_t x, int32_t y) const {
        const uint8_t* line = Line(y);
        switch (bpp) {
            case 1: return line[x >> 3] & (0x80 >> (x & 7));  // 1 = black
            case 8: return line[x] < slice;
            default: return line[3 * x] + line[3 * x + 1] + line[3 * x + 2] < 3 * slice;
        }
    }

    // Dark(x, y) for a whole line, one loop per depth.
    void DarkLine(int32_t y, std::vector<uint8_t>& mask) const {
        const uint8_t* line = Line(y);
        if (bpp == 1) {
            // A byte's eight pixels at once through a table, the rest one by one.
            int32_t x = 0;
            for (; x + 8 <= width; x += 8) std::memcpy(&mask[size_t(x)], &kByteFlags.of[line[x >> 3]], 8);
            for (; x < width; ++x) mask[x] = (line[x >> 3] >> (7 - (x & 7))) & 1;
        } else if (bpp == 8) {
            for (int32_t x = 0; x < width; ++x) mask[x] = line[x] < slice;
        } else {
            for (int32_t x = 0; x < width; ++x, line += 3) mask[x] = line[0] + line[1] + line[2] < 3 * slice;
        }
    }

    // The paper's value: white for 1 bit, else the samples given.
    void Set(int32_t x, int32_t y, const int32_t paper[3]) const {
        uint8_t* line = Line(y);
        switch (bpp) {
            case 1: line[x >> 3] &= uint8_t(~(0x80 >> (x & 7))); break;
            case 8: line[x] = uint8_t(paper[0]); break;
            default:
                for (int c = 0; c < 3; ++c) line[3 * x + c] = uint8_t(paper[c]);
        }
    }
};

class HoleFinder {
public:
    HoleFinder(const Page& page, int32_t xres)
        : m_page(page),
          m_smallest(int64_t(xres) * kSmallestHole),
          m_largest(int64_t(xres) * kLargestHole),
          m_zone(int32_t(int64_t(xres) * kEdgeZone / kTenthsPerInch)) {}

    // Size, shape and place of a punched hole.
    bool LooksLikeHole(const DarkBlob& blob) const {
        const int64_t w = blob.x1 - blob.x0, h = blob.y1 - blob.y0;
        for (int64_t side : {w, h})
            if (side * kTenthsPerInch < m_smallest || side * kTenthsPerInch > m_largest) return false;
        if (std::abs(w - h) * 100 > std::max(w, h) * kMostOutOfRound) return false;
        const int64_t box = w * h;
        if (blob.area * 100 < box * kLeastFill || blob.area * 100 > box * kMostFill) return false;
        return blob.x1 <= m_zone || blob.x0 >= m_page.width - m_zone || blob.y1 <= m_zone ||
               blob.y0 >= m_page.length - m_zone;
    }

private:
    const Page& m_page;
    const int64_t m_smallest, m_largest;
    const int32_t m_zone;
};

// The mean of the light pixels on a frame `margin` pixels outside the blob's
// box; false when they are fewer than half the frame (no paper around).
bool PaperAround(const Page& page, const DarkBlob& blob, int32_t margin, int32_t paper[3]) {
    const int32_t left = blob.x0 - margin, right = blob.x1 - 1 + margin;
    const int32_t top = blob.y0 - margin, bottom = blob.y1 - 1 + margin;
    int64_t sum[3] = {0, 0, 0}, light = 0, all = 0;
    auto visit = [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= page.width || y >= page.length) return;
        ++all;
        if (page.Dark(x, y)) return;
        ++light;
        const uint8_t* line = page.Line(y);
        if (page.bpp == 8) sum[0] += line[x];
        if (page.bpp == 24)
            for (int c = 0; c < 3; ++c) sum[c] += line[3 * x + c];
    };
    for (int32_t x = left; x <= right; ++x) {
        visit(x, top);
        visit(x, bottom);
    }
    for (int32_t y = top + 1; y < bottom; ++y) {
        visit(left, y);
        visit(right, y);
    }
    if (light == 0 || light * 2 < all) return false;
    for (int c = 0; c < 3; ++c) paper[c] = int32_t((sum[c] + light / 2) / light);
    return true;
}

// The ellipse around the blob's box widened by the rim, and the blob's own
// pixels, take the paper's value.
void Fill(const Page& page, const DarkBlob& blob, int32_t rim, const int32_t paper[3]) {
    // Doubled coordinates, so that pixel centres and the box's centre are whole.
    const int64_t cx = blob.x0 + blob.x1, cy = blob.y0 + blob.y1;
    const int64_t rx = blob.x1 - blob.x0 + 2 * rim, ry = blob.y1 - blob.y0 + 2 * rim;
    for (int32_t y = std::max(0, blob.y0 - rim); y < std::min(page.length, blob.y1 + rim); ++y) {
        const int64_t dy = 2 * y + 1 - cy;
        for (int32_t x = std::max(0, blob.x0 - rim); x < std::min(page.width, blob.x1 + rim); ++x) {
            const int64_t dx = 2 * x + 1 - cx;
            if (dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry) page.Set(x, y, paper);
        }
    }
    for (const DarkRun& run : blob.runs)
        for (int32_t x = run.x0; x < run.x1; ++x) page.Set(x, run.y, paper);
}

int32_t CheckArguments(const api::HoleImageRecord* image, const api::DeleteHoleParams* params) {
    if (image == nullptr || params == nullptr || image->data == nullptr) return api::kErrNullArgument;
    if (params->size != api::kDeleteHoleParamsSize) return api::kErrRecordSize;
    if (image->width <= 0 || image->length <= 0) return api::kErrGeometry;
    if (image->bpp != 1 && image->bpp != 8 && image->bpp != 24) return api::kErrDepth;
    if (image->sync < (int64_t(image->width) * image->bpp + 7) / 8) return api::kErrSync;
    if (image->data_size < int64_t(image->sync) * image->length) return api::kErrDataSize;
    if (image->xres < 1 || image->xres > kMaxResolution) return api::kErrResolution;
    if (params->slice < 0 || params->slice > 255) return api::kErrSlice;
    return 0;
}

}  // namespace

int32_t DeleteHoles(const api::HoleImageRecord* image, const api::DeleteHoleParams* params) {
    const int32_t checked = CheckArguments(image, params);
    if (checked != 0) return checked;
    const Page page{image->data, image->width, image->length, image->sync, image->bpp, params->slice};
    const int32_t rim = RimPixels(image->xres);
    try {
        HoleFinder finder(page, image->xres);
        const std::vector<DarkBlob> holes = FindDarkBlobs(
            page.width, page.length, [&](int32_t y, std::vector<uint8_t>& mask) { page.DarkLine(y, mask); },
            [&](const DarkBlob& blob) { return finder.LooksLikeHole(blob); });
        // Every hole's paper is measured before any is filled.
        struct Paper {
            bool found;
            int32_t value[3];
        };
        std::vector<Paper> papers(holes.size());
        for (size_t i = 0; i < holes.size(); ++i)
            papers[i].found = PaperAround(page, holes[i], rim + 1, papers[i].value);
        int32_t filled = 0;
        for (size_t i = 0; i < holes.size(); ++i) {
            if (!papers[i].found) continue;
            Fill(page, holes[i], rim, papers[i].value);
            ++filled;
        }
        return filled;
    } catch (const std::bad_alloc&) {
        return api::kErrNoMemory;
    }
}

}  // namespace tessit
