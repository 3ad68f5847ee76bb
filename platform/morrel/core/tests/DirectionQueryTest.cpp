// The entry's checks of the query record: each bad record gets its named
// code and leaves the direction as it was; a good one always writes it.
#include <gtest/gtest.h>

#include <vector>

#include "DirectionQuery.h"
#include "TestPages.h"

namespace {

namespace m = orv::morrel;

// None of the four answers 0, 90, 180 and 270, so a write of the direction cannot go unnoticed.
constexpr int32_t kUntouched = 12345;

struct QueryCase {
    const char* what;
    int32_t sync, width, length, xres;
    bool nullPixels;
    int32_t expected;
};

// All white. The largest good query below reads 9 x 64 = 576 bytes of it; the refused ones may
// claim far more, because the checks end the call before a pixel is read.
const std::vector<uint8_t> kPixels(64 * 1024, 0);

TEST(DirectionQuery, BadQueriesAreRefusedWithTheirCode) {
    // Each case breaks one rule and keeps those tested before it, so the expected code does not
    // depend on a second fault. 65536 x 32768 and 2 x 2^30 both come to 2^31, the first product
    // refused.
    const QueryCase cases[] = {
        {"no pixels", 8, 64, 64, 200, true, m::kErrNullPixels},
        {"width 0", 8, 0, 64, 200, false, m::kErrBadSize},
        {"negative width", 8, -64, 64, 200, false, m::kErrBadSize},
        {"length 0", 8, 64, 0, 200, false, m::kErrBadSize},
        {"negative length", 8, 64, -1, 200, false, m::kErrBadSize},
        {"line shorter than the width", 8, 65, 64, 200, false, m::kErrBadSync},
        {"negative sync", -8, 64, 64, 200, false, m::kErrBadSync},
        {"resolution 0", 8, 64, 64, 0, false, m::kErrBadResolution},
        {"resolution below 50", 8, 64, 64, 49, false, m::kErrBadResolution},
        {"resolution above 1200", 8, 64, 64, 1201, false, m::kErrBadResolution},
        {"more than 2 GiB of lines", 65536, 64, 32768, 200, false, m::kErrTooLarge},
        {"sync x length at 2^31", 2, 16, 1 << 30, 200, false, m::kErrTooLarge},
    };
    for (const QueryCase& c : cases) {
        m::DirectionQuery query{c.nullPixels ? nullptr : kPixels.data(), c.sync, c.width, c.length, c.xres};
        int32_t direction = kUntouched;
        EXPECT_EQ(c.expected, morrel::RecognizeDirection(&query, &direction)) << c.what;
        EXPECT_EQ(kUntouched, direction) << c.what;
    }
}

TEST(DirectionQuery, NullRecordOrDirection) {
    int32_t direction = kUntouched;
    EXPECT_EQ(m::kErrNullQuery, morrel::RecognizeDirection(nullptr, &direction));
    EXPECT_EQ(kUntouched, direction);
    m::DirectionQuery query{kPixels.data(), 8, 64, 64, 200};
    // The query is a good one, so the null direction alone brings the code.
    EXPECT_EQ(m::kErrNullDirection, morrel::RecognizeDirection(&query, nullptr));
}

TEST(DirectionQuery, GoodQueriesAlwaysWriteTheDirection) {
    struct Good {
        const char* what;
        int32_t sync, width, length, xres;
    } cases[] = {
        {"line exactly as long as the width", 8, 64, 64, 200},
        {"odd width, rounded-up line", 9, 65, 64, 300},
        {"one pixel", 1, 1, 1, 50},
        {"lowest and highest resolution", 8, 64, 64, 1200},
    };
    for (const Good& c : cases) {
        m::DirectionQuery query{kPixels.data(), c.sync, c.width, c.length, c.xres};
        int32_t direction = kUntouched;
        EXPECT_EQ(m::kOk, morrel::RecognizeDirection(&query, &direction)) << c.what;
        // Without ink both axes count no lines, and the decision falls to 0. As the variable
        // started at 12345, the 0 also proves that the call wrote it.
        EXPECT_EQ(0, direction) << c.what << ": a white image has no text";
    }
}

}  // namespace
