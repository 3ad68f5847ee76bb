// The values the core derives from its configuration texts.
#include <gtest/gtest.h>

#include "ConfigText.h"

using namespace orv::core;

namespace {

TEST(ConfigText, DerivedValues) {
    EXPECT_EQ((std::vector<int32_t>{300, 0}), ParseResolutionList("300"));
    EXPECT_EQ((std::vector<int32_t>{100, 0, 600, 0}), ParseResolutionList("100,abc,600"));
    TextRational width = ParseRationalText("14176/1200");
    EXPECT_EQ(14176, width.numerator);
    EXPECT_EQ(1200, width.denominator);
    // The length 7 is given because the literal holds zero bytes: each name has its own terminator
    // and one more ends the list.
    EXPECT_EQ(std::string("A4\0B5\0\0", 7), SplitSizeNames("A4,B5"));
    // The later year sits in the high half: 0x07E0 is 2016, 0x07CE is 1998.
    EXPECT_EQ(0x07E007CEu, PackNoticeYears(1998, 2016));
    EXPECT_EQ("KS-3482V", InsertSeriesHyphen("KS3482V"));
    EXPECT_EQ("3482V", InsertSeriesHyphen("3482V"));
}

}  // namespace
