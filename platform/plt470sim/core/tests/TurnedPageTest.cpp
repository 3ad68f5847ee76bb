// The test page laid turned on the glass, for the deskew run.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ControlCommands.h"
#include "SimulatedUnit.h"
#include "TestPage.h"
#include "TurnedPage.h"

using namespace plt470sim;

namespace {
std::shared_ptr<const PageSource> Design()
{
    return std::shared_ptr<const PageSource>(&TestPage::instance(), [](const PageSource*) {});
}
}  // namespace

TEST(TurnedPage, APointOfThePageMovesClockwiseAboutThePapersMiddle)
{
    const std::int32_t cx = TestPage::kPaperWidth / 2, cy = TestPage::kPaperLength / 2;
    TurnedPage turned(Design(), 3.0);
    std::int32_t px = 0, py = 0;
    turned.pageFor(cx, cy, px, py);
    EXPECT_EQ(cx, px);
    EXPECT_EQ(cy, py);
    // The page point 3000 to the right of the middle lies, turned clockwise
    // with y downward, 3000 × (cos 3°, sin 3°) from it: (2995.9, 157.0).
    turned.pageFor(cx + 2996, cy + 157, px, py);
    EXPECT_NEAR(cx + 3000, px, 1);
    EXPECT_NEAR(cy, py, 1);
    // Straight, every point shows itself.
    TurnedPage straight(Design(), 0.0);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{4800, 3000}, std::pair{10000, 13000}})
        EXPECT_EQ(TestPage::instance().at(Side::Front, x, y), straight.at(Side::Front, x, y));
}

TEST(TurnedPage, TheControlCommandLaysItAndTakesItAway)
{
    SimulatedUnit unit;
    bool quit = false;
    EXPECT_NE(std::string::npos, runControlCommand(unit, "turn 3", quit).find("ok"));
    EXPECT_NE(std::string::npos, runControlCommand(unit, "turn 46", quit).find("error"));
    EXPECT_NE(std::string::npos, runControlCommand(unit, "turn 0", quit).find("ok"));
}
