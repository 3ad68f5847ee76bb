// The area dialog's area in inches: what the edits and the preview change,
// the texts an edit shows and what a typed text means.
#include <gtest/gtest.h>

#include <string>

#include "AreaModel.h"

namespace {

using orv::ui::AreaModel;
using orv::ui::Rational;

// 300 dpi, a maximum of 8.5 by 14 inches (2550 by 4200 pixels).
AreaModel Legal300(int32_t x, int32_t y, int32_t width, int32_t length) {
    AreaModel a;
    a.xResolution = a.yResolution = 300;
    a.SetMaximum(2550, 4200);
    a.SetFromPixels(x, y, width, length);
    return a;
}

struct Pixels {
    int32_t left, top, width, length;
};

Pixels Read(const AreaModel& a) {
    return {a.Get(286).value_or(-99), a.Get(287).value_or(-99), a.Get(256).value_or(-99), a.Get(257).value_or(-99)};
}

// The area reads `expected` in pixels and holds its edges in order.
void ExpectArea(const Pixels& expected, const AreaModel& a) {
    const Pixels p = Read(a);
    EXPECT_EQ(expected.left, p.left);
    EXPECT_EQ(expected.top, p.top);
    EXPECT_EQ(expected.width, p.width);
    EXPECT_EQ(expected.length, p.length);
    EXPECT_TRUE(a.Valid());
}

TEST(AreaModel, EditsKeepTheAreaInsideTheMaximum) {
    struct Case {
        const char* what;
        Pixels start;
        uint16_t tag;
        int32_t value;
        Pixels after;
    } cases[] = {
        {"a width past the maximum ends on it", {300, 0, 1000, 1000}, 256, 3000, {300, 0, 2250, 1000}},
        {"a width inside stays", {300, 0, 1000, 1000}, 256, 600, {300, 0, 600, 1000}},
        {"a length past the maximum ends on it", {0, 600, 1000, 1000}, 257, 9000, {0, 600, 1000, 3600}},
        {"the left edge moved right keeps the width", {300, 0, 1000, 1000}, 286, 600, {600, 0, 1000, 1000}},
        {"... until the right edge meets the maximum", {300, 0, 2000, 1000}, 286, 900, {900, 0, 1650, 1000}},
        {"the left edge moved left keeps the width", {600, 0, 1000, 1000}, 286, 300, {300, 0, 1000, 1000}},
        {"a left edge beyond the maximum is ignored", {300, 0, 1000, 1000}, 286, 2551, {300, 0, 1000, 1000}},
        {"a left edge on the maximum leaves no width", {300, 0, 1000, 1000}, 286, 2550, {2550, 0, 0, 1000}},
        {"the top edge moved down keeps the length", {0, 300, 1000, 1000}, 287, 3300, {0, 3300, 1000, 900}},
        {"negative values are ignored", {300, 300, 1000, 1000}, 256, -1, {300, 300, 1000, 1000}},
        {"... for every area tag", {300, 300, 1000, 1000}, 287, -300, {300, 300, 1000, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AreaModel a = Legal300(c.start.left, c.start.top, c.start.width, c.start.length);
        EXPECT_TRUE(a.Set(c.tag, c.value));
        ExpectArea(c.after, a);
    }
}

// The driver may hold an area beyond the glass (a wider page size, an edited
// settings file): it loads held to the maximum of 2550 by 4200 pixels.
TEST(AreaModel, AnAreaBeyondTheGlassLoadsHeldToIt) {
    struct Case {
        const char* what;
        Pixels loaded, expected;
    } cases[] = {
        {"wider and longer than the maximum", {0, 0, 3000, 5000}, {0, 0, 2550, 4200}},
        {"past the right and bottom edges", {2000, 4000, 1000, 600}, {2000, 4000, 550, 200}},
        {"starting beyond the maximum", {2700, 4300, 100, 100}, {2550, 4200, 0, 0}},
        {"inside: as loaded", {10, 20, 300, 400}, {10, 20, 300, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectArea(c.expected, Legal300(c.loaded.left, c.loaded.top, c.loaded.width, c.loaded.length));
    }
    AreaModel unread;  // no maximum read: the area stays as the driver gave it
    unread.xResolution = unread.yResolution = 300;
    unread.SetFromPixels(0, 0, 3000, 5000);
    EXPECT_EQ(3000, Read(unread).width);
}

TEST(AreaModel, OtherTagsAreNotTheAreas) {
    AreaModel a = Legal300(0, 0, 100, 100);
    EXPECT_FALSE(a.Set(296, 1));
    EXPECT_FALSE(a.Get(296).has_value());
    EXPECT_EQ(300, a.Get(282).value_or(0));
    EXPECT_EQ(300, a.Get(283).value_or(0));
}

TEST(AreaModel, PixelsAtAnotherResolutionAreTruncated) {
    AreaModel a;
    a.xResolution = 300;
    a.yResolution = 200;
    a.SetMaximum(2550, 2800);
    a.SetFromPixels(0, 0, 2480, 2339);  // 8.2667 by 11.695 inches
    EXPECT_EQ(2480, a.Get(256).value_or(0));
    EXPECT_EQ(2339, a.Get(257).value_or(0));
    // 2480/300 inch at 300 dpi stays exact; 1/3 inch left edge is 100 pixels.
    EXPECT_TRUE(a.Set(286, 100));
    EXPECT_EQ(100, a.Get(286).value_or(0));
    EXPECT_EQ(2450, a.Get(256).value_or(0)) << "right edge held at 8.5 inches";
}

TEST(AreaModel, ResolutionsBelowOneCountAsOne) {
    struct Case {
        Rational read;
        int32_t dpi;
    } cases[] = {{{300, 1}, 300}, {{600, 2}, 300}, {{1, 0}, 1}, {{0, 1}, 1}, {{1, 2}, 1}, {{-300, 1}, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.dpi, AreaModel::ResolutionOf(c.read)) << c.read.numerator << "/" << c.read.denominator;
}

TEST(AreaModel, EditTexts) {
    struct Case {
        int32_t pixels, resolution, unit;
        const char* text;
    } cases[] = {
        {2550, 300, 0, "2550"},     {2550, 300, 1, "8.5000\""}, {300, 300, 2, "2.54cm"},
        {1000, 300, 1, "3.3333\""}, {1000, 300, 2, "8.47cm"},   {5, 300, 3, ""},
        {-1, 300, 0, "-1"},         {5, 0, 1, "5.0000\""},  // a resolution below 1 counts as 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, orv::ui::AreaText(c.pixels, c.resolution, c.unit)) << c.pixels << " " << c.unit;
}

TEST(AreaModel, TypedTexts) {
    struct Case {
        const char* text;
        int32_t resolution, unit;
        bool written;
        int32_t pixels;
    } cases[] = {
        {"1", 300, 2, true, 118},           // 1 / 2.54 × 300 = 118.1
        {"8.5", 300, 1, true, 2550},        {"12.9", 300, 0, true, 12},
        {"abc", 300, 0, true, 0},           // not a number reads 0
        {"-5", 300, 0, true, -5},           // the area ignores it
        {"7", 300, 3, false, 0},            // an unknown unit writes nothing
        {"8000000", 300, 1, false, 0},      // 2.4e9 pixels pass 32 bits
        {"1e30", 300, 0, false, 0},         {"2147483647", 300, 0, true, 2147483647},
        {"2147483648", 300, 0, false, 0},
    };
    for (const Case& c : cases) {
        const auto pixels = orv::ui::AreaPixels(c.text, c.resolution, c.unit);
        EXPECT_EQ(c.written, pixels.has_value()) << c.text;
        if (c.written && pixels) {
            EXPECT_EQ(c.pixels, *pixels) << c.text;
        }
    }
}

}  // namespace
