// Dark areas of small drawn masks: their boxes and pixel counts are read off
// the drawings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DarkBlobs.h"

namespace {

struct Box {
    int32_t x0, y0, x1, y1;
    int64_t area;
    bool operator==(const Box&) const = default;
};

// Takes a mask drawn as rows of equal length, '#' being dark, and returns the box and area of
// every blob, since `keep` accepts all. At least one row is needed because the width is read from
// the first.
std::vector<Box> Blobs(const std::vector<std::string>& rows) {
    const int32_t width = int32_t(rows[0].size()), length = int32_t(rows.size());
    auto blobs = tessit::FindDarkBlobs(
        width, length,
        [&](int32_t y, std::vector<uint8_t>& mask) {
            // Light pixels are written too, because the mask still holds the previous line.
            for (int32_t x = 0; x < width; ++x) mask[x] = rows[y][x] == '#';
        },
        [](const tessit::DarkBlob&) { return true; });
    std::vector<Box> boxes;
    for (const auto& b : blobs) {
        int64_t runPixels = 0;
        for (const auto& r : b.runs) runPixels += r.x1 - r.x0;
        EXPECT_EQ(b.area, runPixels) << "the runs kept are the blob's pixels";
        boxes.push_back({b.x0, b.y0, b.x1, b.y1, b.area});
    }
    return boxes;
}

// The vectors compare element by element, so the order of the blobs counts as well as their boxes.
// In the U, the arms are separate sets until the last line's run touches both: 2 + 2 + 4 = 8
// pixels in one blob.
TEST(DarkBlobs, ConnectedAreasAndTheirBoxes) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::vector<Box> expected;  // in the order of their first line, then column
    } cases[] = {
        {"nothing dark", {"....", "...."}, {}},
        {"diagonal neighbours join", {"#...", ".#..", "..#."}, {{0, 0, 3, 3, 3}}},
        {"a gap of one column parts", {"#.#", "#.#"}, {{0, 0, 1, 2, 2}, {2, 0, 3, 2, 2}}},
        {"a U joins on its last line", {"#..#", "#..#", "####"}, {{0, 0, 4, 3, 8}}},
        {"a W joins three arms", {"#.#.#", "#####"}, {{0, 0, 5, 2, 8}}},
        {"an n parts below", {"###.", "#.#.", "#.#."}, {{0, 0, 3, 3, 7}}},
        {"whole line, then two", {"######", "......", "##..##"}, {{0, 0, 6, 1, 6}, {0, 2, 2, 3, 2}, {4, 2, 6, 3, 2}}},
        {"right edge", {"...#", "...#"}, {{3, 0, 4, 2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, Blobs(c.rows));
    }
}

// The 2 x 2 block has area 4 and passes; the single pixel in column 4 has area 1 and is dropped.
// The block has one run on each line, hence two.
TEST(DarkBlobs, OnlyTheBlobsAskedForComeBack) {
    std::vector<std::string> rows = {"##..#", "##..."};
    auto blobs = tessit::FindDarkBlobs(
        5, 2, [&](int32_t y, std::vector<uint8_t>& mask) {
            for (int32_t x = 0; x < 5; ++x) mask[x] = rows[y][x] == '#';
        },
        [](const tessit::DarkBlob& b) { return b.area == 4; });
    ASSERT_EQ(1u, blobs.size());
    EXPECT_EQ(0, blobs[0].x0);
    EXPECT_EQ(2u, blobs[0].runs.size());
}

}  // namespace
