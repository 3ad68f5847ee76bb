/*
 * Holds the sheet marks against an unmarked test page, and the list parser against good and bad
 * texts. Marked points must be ink, and other points must equal the plain page at the same place,
 * so the tests do not depend on the page's own design.
 */
#include "SheetPlan.h"

#include <gtest/gtest.h>

using hostdriver::ParseSheetList;
using hostdriver::SheetMarkedPage;
using plt470sim::Rgb;
using plt470sim::Side;
using plt470sim::TestPage;

// Sheet 3: squares at x 120..239, 360..479, 600..719 on the band y 120..239;
// the gaps and the fourth slot show the page itself.
TEST(SheetMarkedPage, MarksAsManySquaresAsTheSheetNumber) {
    const SheetMarkedPage marked(3);
    const TestPage plain;
    struct Point {
        int x, y;
        bool ink;
    };
    // The points sit on the limits: x 239 is the last ink column of the first square and 240
    // starts its gap. A fourth square would start at 120 + 3 * 240 = 840, which sheet 3 leaves
    // plain.
    const Point points[] = {
        {120, 120, true},  {239, 239, true},  {360, 180, true},  {719, 200, true},
        {240, 180, false}, {359, 180, false}, {840, 180, false}, {900, 180, false},
        {130, 119, false}, {130, 240, false}, {119, 180, false},
    };
    for (Side side : {Side::Front, Side::Rear}) {
        for (const Point& p : points) {
            const Rgb got = marked.at(side, p.x, p.y);
            if (p.ink) EXPECT_EQ(got, TestPage::kInk) << p.x << "," << p.y;
            else EXPECT_EQ(got, plain.at(side, p.x, p.y)) << p.x << "," << p.y;
        }
    }
}

TEST(SheetMarkedPage, SheetNumbersAreHeldToTheMarkRange) {
    EXPECT_EQ(SheetMarkedPage(-2).sheet(), 0);
    EXPECT_EQ(SheetMarkedPage(0).sheet(), 0);
    EXPECT_EQ(SheetMarkedPage(41).sheet(), 40);
    // Sheet 0 is the plain page.
    const TestPage plain;
    // The point lies in the first square, so any sheet from 1 up would have ink here.
    EXPECT_EQ(SheetMarkedPage(0).at(Side::Front, 150, 150), plain.at(Side::Front, 150, 150));
}

TEST(ParseSheetList, TakesNumberListsAndRefusesAnythingElse) {
    struct Case {
        const char* text;
        bool ok;
        std::set<int> sheets;
    };
    const Case cases[] = {
        {"", true, {}},          {"  ", true, {}},       {"2", true, {2}},
        {"1, 3,7", true, {1, 3, 7}}, {"3,3", true, {3}}, {" 12 ", true, {12}},
        {"0", false, {}},        {"-1", false, {}},      {"1,", false, {}},
        {",1", false, {}},       {"1;2", false, {}},     {"x", false, {}},
        {"99999999", false, {}}, {"1 2", false, {}},
    };
    for (const Case& c : cases) {
        // Starts non-empty so that a refused text, or an empty one, must clear it to match the
        // empty set.
        std::set<int> got = {42};
        EXPECT_EQ(ParseSheetList(c.text, &got), c.ok) << c.text;
        EXPECT_EQ(got, c.sheets) << c.text;
    }
}
