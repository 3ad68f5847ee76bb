// The scan-area preview: fitting the maximum into the picture, the rulers'
// rows and ticks, the area rectangle with its handles, the hit test, and
// what drags make of the area.
#include <gtest/gtest.h>

#include <string>

#include "PreviewGeometry.h"

namespace {

using namespace orv::ui;

AreaModel Legal300Inches(Rational left, Rational top, Rational right, Rational bottom) {
    AreaModel a;
    a.xResolution = a.yResolution = 300;
    a.SetMaximum(2550, 4200);  // 8.5 by 14 inches
    a.left = left;
    a.top = top;
    a.right = right;
    a.bottom = bottom;
    return a;
}

std::string Text(Rational r) { return std::to_string(r.numerator) + "/" + std::to_string(r.denominator); }

TEST(PreviewGeometry, FitsTheMaximumIntoThePicture) {
    struct Case {
        double maxWidth, maxLength;
        int32_t w0, h0;
        int32_t width, height, widthCut, heightCut;
    } cases[] = {
        {8.5, 14, 200, 300, 182, 300, 18, 0},   // s = min(23.53, 21.43)
        {8.5, 11, 400, 300, 231, 300, 169, 0},  // s = 27.27
        // The 32-bit scale 100 / 8.5 is 11.7647057 (below the quotient): × 8.5 it
        // gives 99.999998, truncated to 99.
        {14, 8.5, 300, 100, 164, 99, 136, 1},
        // Nothing to scale by: the picture keeps its window.
        {0, 14, 200, 300, 200, 300, 0, 0},
        {8.5, 0, 200, 300, 200, 300, 0, 0},
        {8.5, 14, 0, 300, 0, 300, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxWidth) + " x " + std::to_string(c.maxLength));
        const PreviewFit fit = FitPreview(c.maxWidth, c.maxLength, c.w0, c.h0);
        EXPECT_EQ(c.width, fit.width);
        EXPECT_EQ(c.height, fit.height);
        EXPECT_EQ(c.widthCut, fit.widthCut);
        EXPECT_EQ(c.heightCut, fit.heightCut);
    }
}

TEST(PreviewGeometry, RulerRecordsByUnit) {
    const AreaModel a = Legal300Inches({1, 1}, {0, 1}, {9, 2}, {10, 1});  // 1050 by 3000 pixels
    const PreviewFit fit = FitPreview(8.5, 14, 200, 300);
    struct Case {
        int32_t unit;
        float top, left;
        int32_t code;
    } cases[] = {{0, 1050, 3000, 4}, {1, 8.5f, 14, 1}, {2, 21.59f, 35.56f, 3}, {5, 0, 0, 0}};
    for (const Case& c : cases) {
        const RulerScales s = RulerScalesFor(c.unit, a, fit);
        EXPECT_FLOAT_EQ(c.top, s.top.value) << c.unit;
        EXPECT_FLOAT_EQ(c.left, s.left.value) << c.unit;
        EXPECT_EQ(c.code, s.top.unitCode);
        EXPECT_EQ(c.code, s.left.unitCode);
        EXPECT_EQ(18, s.top.widthCut);
        EXPECT_EQ(0, s.top.heightCut);
        EXPECT_EQ(0, s.left.widthCut);
        EXPECT_EQ(0, s.left.heightCut);
    }
}

TEST(PreviewGeometry, RulerRows) {
    struct Case {
        double value;
        int row;
    } cases[] = {
        {8.5, 0},     // 17 half inches, then 8.5 inches: row 0
        {2550, 3},    // 25 hundreds, then 2.55 thousands: row 3
        {5, 0},       // 10 halves, 5 ones: row 0
        {3, 0},       // below 10 at once: the first row
        {21.59, 1},   // centimetres of 8.5 inches
        {99999, 4},   {1e6, -1},  // 10 of the last row: no row at all
        {0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.row, RulerRow(c.value)) << c.value;
}

TEST(PreviewGeometry, RulerTicks) {
    // 8.5 inches along 170 pixels: a tick every 10 pixels (half an inch),
    // medium every inch, major at 0 and 10 inches (not reached).
    std::vector<RulerTick> t = RulerTicks(8.5, 170, 20);
    ASSERT_EQ(18u, t.size());
    EXPECT_EQ(0, t[0].at);
    EXPECT_EQ(0, t[0].kind);
    EXPECT_EQ(0, t[0].from) << "a major tick crosses the whole depth";
    EXPECT_EQ(20, t[0].to);
    EXPECT_EQ(10, t[1].at);
    EXPECT_EQ(2, t[1].kind);
    EXPECT_EQ(16, t[1].from) << "minor: a fifth of the depth";
    EXPECT_EQ(1, t[2].kind);
    EXPECT_EQ(10, t[2].from) << "medium: half the depth";
    EXPECT_EQ(170, t[17].at);
    int majors = 0;
    for (const RulerTick& k : t) majors += k.kind == 0;
    EXPECT_EQ(1, majors) << "the next major tick would be at 10 inches";

    // 2550 pixels along 255: a tick every 10 pixels (100), medium every 500,
    // major every 1000.
    t = RulerTicks(2550, 255, 10);
    ASSERT_EQ(26u, t.size());
    EXPECT_EQ(0, t[10].kind);
    EXPECT_EQ(100, t[10].at);
    EXPECT_EQ(1, t[5].kind);
    EXPECT_EQ(5, t[5].from);
    EXPECT_EQ(2, t[3].kind);
    EXPECT_EQ(8, t[3].from);

    // No ticks: 10^6 passes every row; 0 would give no spacing; an empty ruler.
    EXPECT_TRUE(RulerTicks(1e6, 255, 10).empty());
    EXPECT_TRUE(RulerTicks(0, 255, 10).empty());
    EXPECT_TRUE(RulerTicks(-3, 255, 10).empty());
    EXPECT_TRUE(RulerTicks(8.5, 0, 10).empty());
}

TEST(PreviewGeometry, AreaRectangleAndHandles) {
    // 1 by 2 inches from the corner, 4 by 5 inches large, in 182 by 300 pixels.
    const AreaModel a = Legal300Inches({1, 1}, {2, 1}, {5, 1}, {7, 1});
    const PreviewArea p = AreaInClient(a, 182, 300, true);
    ASSERT_TRUE(p.drawable);
    EXPECT_EQ((PreviewRect{21, 42, 106, 149}), p.rect);
    EXPECT_EQ((PreviewRect{23, 44, 104, 147}), p.inner);
    const PreviewPoint expected[8] = {{23, 44}, {63, 44}, {104, 44}, {23, 95},
                                      {104, 95}, {23, 147}, {63, 147}, {104, 147}};
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(expected[n].x, p.handles[n].x) << n;
        EXPECT_EQ(expected[n].y, p.handles[n].y) << n;
    }
    // Not draggable: the whole maximum.
    const PreviewArea whole = AreaInClient(a, 182, 300, false);
    EXPECT_EQ((PreviewRect{0, 0, 182, 300}), whole.rect);
    // A maximum of 0 or an empty picture: nothing to draw.
    AreaModel none = a;
    none.maxWidth = {0, 1};
    EXPECT_FALSE(AreaInClient(none, 182, 300, true).drawable);
    EXPECT_FALSE(AreaInClient(a, 0, 300, true).drawable);
}

TEST(PreviewGeometry, HitTest) {
    const AreaModel a = Legal300Inches({1, 1}, {2, 1}, {5, 1}, {7, 1});
    const PreviewArea p = AreaInClient(a, 182, 300, true);
    struct Case {
        PreviewPoint at;
        int handle;
        bool inside;
    } cases[] = {
        {{23, 44}, 0, false},   {{18, 39}, 0, false},   // the box's top-left corner is in it
        {{28, 44}, -1, true},   // its right edge is not
        {{63, 49}, -1, true},   {{63, 48}, 1, false},   {{108, 151}, 7, false},
        {{99, 142}, 7, false},  {{60, 100}, -1, true},  {{106, 100}, -1, false},  // the rectangle's right edge
        {{0, 0}, -1, false},    {{104, 95}, 4, false},
    };
    for (const Case& c : cases) {
        bool inside = !c.inside;
        EXPECT_EQ(c.handle, HitTest(p, c.at, &inside)) << c.at.x << "," << c.at.y;
        EXPECT_EQ(c.inside, inside) << c.at.x << "," << c.at.y;
    }
    // Handles that overlap on a tiny area: the lower number wins.
    const PreviewArea tiny = AreaInClient(Legal300Inches({1, 1}, {1, 1}, {11, 10}, {11, 10}), 182, 300, true);
    bool inside = false;
    EXPECT_EQ(0, HitTest(tiny, tiny.handles[7], &inside));
    // Nothing drawn: nothing hit.
    EXPECT_EQ(-1, HitTest(PreviewArea{}, {0, 0}, &inside));
    EXPECT_FALSE(inside);
}

TEST(PreviewGeometry, Drags) {
    // 170 by 280 pixels for 8.5 by 14 inches: 0.05 inch per pixel.
    struct Case {
        const char* what;
        int handle;
        PreviewPoint at, grab;
        Rational left, top, right, bottom;
    } cases[] = {
        {"the area past the right and bottom edges stops on them", -1, {1000, 1000}, {0, 0}, {13, 2}, {11, 1}, {17, 2}, {14, 1}},
        {"the area past the left and top edges stops at 0", -1, {-50, -50}, {0, 0}, {0, 1}, {0, 1}, {2, 1}, {3, 1}},
        {"the area follows the pointer less the grab", -1, {50, 60}, {10, 20}, {2, 1}, {2, 1}, {4, 1}, {5, 1}},
        {"the left handle beyond the right edge stops on it", 3, {1000, 0}, {0, 0}, {3, 1}, {1, 1}, {3, 1}, {4, 1}},
        {"the right handle", 4, {100, 0}, {0, 0}, {1, 1}, {1, 1}, {5, 1}, {4, 1}},
        {"the right handle beyond the maximum", 4, {1000, 0}, {0, 0}, {1, 1}, {1, 1}, {17, 2}, {4, 1}},
        {"the right handle before the left edge stops on it", 4, {-10, 0}, {0, 0}, {1, 1}, {1, 1}, {1, 1}, {4, 1}},
        {"the top-left handle", 0, {10, 10}, {0, 0}, {1, 2}, {1, 2}, {3, 1}, {4, 1}},
        {"the top-left handle above the page", 0, {-10, -10}, {0, 0}, {0, 1}, {0, 1}, {3, 1}, {4, 1}},
        {"the bottom-centre handle", 6, {200, 100}, {0, 0}, {1, 1}, {1, 1}, {3, 1}, {5, 1}},
        {"the bottom-right handle past the page", 7, {400, 400}, {0, 0}, {1, 1}, {1, 1}, {17, 2}, {14, 1}},
        {"the bottom-left handle", 5, {0, 200}, {0, 0}, {0, 1}, {1, 1}, {3, 1}, {10, 1}},
        {"the top-right handle", 2, {80, 0}, {0, 0}, {1, 1}, {0, 1}, {4, 1}, {4, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AreaModel a = Legal300Inches({1, 1}, {1, 1}, {3, 1}, {4, 1});  // 2 by 3 inches
        ASSERT_TRUE(DragArea(&a, 170, 280, c.handle, c.at, c.grab));
        EXPECT_EQ(Text(c.left), Text(a.left));
        EXPECT_EQ(Text(c.top), Text(a.top));
        EXPECT_EQ(Text(c.right), Text(a.right));
        EXPECT_EQ(Text(c.bottom), Text(a.bottom));
        EXPECT_TRUE(a.Valid());
    }
}

// An area wider and longer than the glass, dragged whole, is held to it: its
// near edges never go below 0 (tag 286 took a negative left edge).
TEST(PreviewGeometry, AnAreaBeyondTheGlassDraggedStaysOnIt) {
    for (PreviewPoint at : {PreviewPoint{-50, -50}, PreviewPoint{0, 0}, PreviewPoint{1000, 1000}}) {
        AreaModel a = Legal300Inches({0, 1}, {0, 1}, {10, 1}, {15, 1});
        ASSERT_TRUE(DragArea(&a, 170, 280, -1, at, {0, 0}));
        EXPECT_EQ("0/1", Text(a.left));
        EXPECT_EQ("0/1", Text(a.top));
        EXPECT_EQ("17/2", Text(a.right));
        EXPECT_EQ("14/1", Text(a.bottom));
    }
}

TEST(PreviewGeometry, DragStepsAreTenThousandthsOfAnInch) {
    // 300 pixels for 8.5 inches: 0.028333 inch per pixel, taken as 283/10000.
    AreaModel a = Legal300Inches({0, 1}, {0, 1}, {1, 1}, {1, 1});
    ASSERT_TRUE(DragArea(&a, 300, 400, 4, {100, 0}, {0, 0}));
    EXPECT_EQ("283/100", Text(a.right));
    // A left edge off the steps (1/300 inch, as loaded from one pixel): the
    // right edge dragged onto it stays on it rather than a step before it.
    AreaModel b = Legal300Inches({1, 300}, {0, 1}, {1, 1}, {1, 1});
    ASSERT_TRUE(DragArea(&b, 300, 400, 4, {0, 0}, {0, 0}));
    EXPECT_EQ("1/300", Text(b.right));
    EXPECT_TRUE(b.Valid());
}

TEST(PreviewGeometry, NoDragWithoutAMaximumOrAPicture) {
    AreaModel a = Legal300Inches({1, 1}, {1, 1}, {3, 1}, {4, 1});
    a.maxLength = {0, 1};
    EXPECT_FALSE(DragArea(&a, 170, 280, -1, {10, 10}, {0, 0}));
    EXPECT_EQ("1/1", Text(a.left));
    AreaModel b = Legal300Inches({1, 1}, {1, 1}, {3, 1}, {4, 1});
    EXPECT_FALSE(DragArea(&b, 0, 280, 4, {10, 10}, {0, 0}));
    EXPECT_FALSE(DragArea(&b, 170, 280, 8, {10, 10}, {0, 0}));
}

}  // namespace
