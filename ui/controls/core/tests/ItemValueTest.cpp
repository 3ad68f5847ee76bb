// Item data matching as the mode, scanning side and resolution lists use it.
#include <gtest/gtest.h>

#include "ItemValue.h"

namespace orv::ui {
namespace {

TEST(ItemValue, MatchesByTagAndValueOrByFormat) {
    struct Case {
        uint32_t item, wanted;
        bool match;
    } const cases[] = {
        {0x00030514, 0x00030514, true},   // Simplex against TAG_SCANTYPE 3
        {0x00040514, 0x00030514, false},  // Duplex is another value of the same tag
        {0x00010701, 0x00000701, false},  // a tag item needs its high word too
        {0x01010000, 0x01010000, true},   // black and white
        {0x08010000, 0x01010000, false},  // gray: same samples, other bits
        {0x08030000, 0x08030000, true},   // colour
        {0x000016A0, 0x000016A0, true},   // 5792 (detect) without a high word
        {0x00031310, 0x00011310, false},  // text enhancement of another kind
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(ItemMatches(c.item, c.wanted), c.match);
    }
    static_assert(MakeItemValue(1300, 3) == 0x00030514);
    static_assert(MakeFormatValue(3, 8) == 0x08030000);
}

TEST(ItemValue, ResolutionOfARationalChoice) {
    EXPECT_EQ(ResolutionOf(600, 2), 300);
    EXPECT_EQ(ResolutionOf(300, 0), 300);  // a zero denominator keeps the numerator
    EXPECT_EQ(ResolutionOf(0, 1), 0);
    EXPECT_EQ(ResolutionOf(1, 2), 0);  // below its denominator
}

}  // namespace
}  // namespace orv::ui
