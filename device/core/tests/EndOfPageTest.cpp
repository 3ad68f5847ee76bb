// The image bytes of the segment that ends a page, from either way of counting them.
#include <gtest/gtest.h>

#include "EndOfPage.h"

using namespace kestrel;

TEST(EndOfPage, ValidBytesFromTheSegmentsCountOrTheReadsCount) {
    // A segment of 8 lines of 800 bytes, read as 3198 and 3202 bytes.
    const struct {
        uint32_t information, before;
        uint32_t valid;
        const char* why;
    } cases[] = {
        {1600, 0, 1600, "end in the first READ: both counts agree"},
        {4000, 3198, 4000, "end in the second READ, counted for the segment"},
        {802, 3198, 4000, "end in the second READ, counted for that READ"},
        {2, 3198, 3200, "two bytes in the second READ, counted for that READ"},
        {0x7FFFFFFF, 0, 6400, "more than the segment cannot be image data"},
        {0x7FFFFFFF, 3198, 6400, "nor after a first READ"},
        {1234, 3198, 1234, "neither count gives whole lines: taken as the segment's"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.valid, EndOfPageValidBytes(c.information, c.before, 6400, 800)) << c.why;
}
