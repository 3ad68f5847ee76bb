// Table binarisation on small gray pages whose expected bits follow from how
// they are drawn: the threshold at a known share of the page's background.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "TableBinarise.h"
#include "orv/GrellinApi.h"

namespace {

namespace api = orv::grellin;

struct GrayPage {
    int32_t width, length, sync;
    std::vector<uint8_t> pixels;

    GrayPage(int32_t w, int32_t l, uint8_t ground, int32_t padding = 0, uint8_t paddingValue = 0)
        : width(w), length(l), sync(w + padding), pixels(size_t(w + padding) * l, paddingValue) {
        Fill([ground](int32_t, int32_t) { return ground; });
    }
    void Fill(const std::function<uint8_t(int32_t, int32_t)>& value) {
        for (int32_t y = 0; y < length; ++y)
            for (int32_t x = 0; x < width; ++x) pixels[size_t(y) * sync + x] = value(x, y);
    }
    void Rect(int32_t x0, int32_t y0, int32_t w, int32_t h, uint8_t value) {
        for (int32_t y = y0; y < y0 + h; ++y)
            for (int32_t x = x0; x < x0 + w; ++x) pixels[size_t(y) * sync + x] = value;
    }
};

struct Bits {
    int32_t sync;
    std::vector<uint8_t> bytes;
    bool White(int32_t x, int32_t y) const { return bytes[size_t(y) * sync + x / 8] & (0x80 >> (x % 8)); }
};

Bits Binarise(const GrayPage& page, int32_t level) {
    Bits bits{(page.width + 7) / 8, {}};
    bits.bytes.assign(size_t(bits.sync) * page.length, 0x5A);
    EXPECT_EQ(api::kOk, grellin::TableBinarise(page.pixels.data(), page.sync, page.length, page.width, page.length,
                                               bits.bytes.data(), int32_t(bits.bytes.size()), bits.sync, level));
    return bits;
}

// Only the pixels for which `black` holds come out black.
void ExpectBlackExactly(const GrayPage& page, const Bits& bits, const std::function<bool(int32_t, int32_t)>& black) {
    int32_t wrong = 0;
    for (int32_t y = 0; y < page.length; ++y)
        for (int32_t x = 0; x < page.width; ++x)
            if (bits.White(x, y) == black(x, y) && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " value " << int(page.pixels[size_t(y) * page.sync + x])
                              << (black(x, y) ? " should be black" : " should be white");
    EXPECT_EQ(0, wrong);
}

// On a plain background of 200 a pixel is black below (120 + level) / 200 of
// it, that is below 120 + level.
TEST(TableBinarise, ThresholdFollowsTheLevel) {
    struct Case {
        uint8_t patch;
        int32_t level;
        bool black;
    } cases[] = {
        {119, 0, true},   {120, 0, false},  // 60 % at level 0
        {169, 50, true},  {170, 50, false}, // 85 % at the most black
        {69, -50, true},  {70, -50, false}, // 35 % at the fewest black
        {150, 50, true},  {150, 0, false},  // one gray, black only at a higher level
        {100, 0, true},   {100, -50, false},
        {0, -50, true},   {199, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "patch " << int(c.patch) << " level " << c.level);
        GrayPage page(64, 48, 200);
        page.Rect(30, 20, 4, 3, c.patch);
        Bits bits = Binarise(page, c.level);
        ExpectBlackExactly(page, bits, [&](int32_t x, int32_t y) {
            return c.black && x >= 30 && x < 34 && y >= 20 && y < 23;
        });
    }
}

// Paper under a shadow darkening to the right and downwards, below 128 on its
// dark side: strokes at a quarter of the paper under them are black everywhere,
// the paper white everywhere.
TEST(TableBinarise, ShadowedPaperStaysWhite) {
    GrayPage page(250, 60, 0);
    auto paper = [](int32_t x, int32_t y) { return uint8_t(250 - x * 120 / 249 - y * 40 / 59); };
    auto stroke = [](int32_t x, int32_t y) { return x % 16 >= 6 && x % 16 < 8 && y >= 10 && y < 50; };
    page.Fill([&](int32_t x, int32_t y) { return stroke(x, y) ? uint8_t(paper(x, y) / 4) : paper(x, y); });
    ASSERT_LT(paper(249, 59), 128) << "the fixture's dark side defeats a fixed threshold";
    for (int32_t level : {-50, 0, 50}) {
        SCOPED_TRACE(level);
        ExpectBlackExactly(page, Binarise(page, level), stroke);
    }
}

// A bold stroke that covers whole cells is measured against the paper beside
// it; a dark area wider than the background neighbourhood is not measured
// against itself. Both stay black, their surroundings white.
TEST(TableBinarise, WideDarkAreasStayBlack) {
    struct Case {
        const char* what;
        int32_t x, y, w, h;
        uint8_t value;
    } cases[] = {
        {"bold gray stroke", 30, 30, 22, 40, 100},
        {"dark area", 24, 24, 80, 80, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrayPage page(128, 128, 230);
        page.Rect(c.x, c.y, c.w, c.h, c.value);
        ExpectBlackExactly(page, Binarise(page, 0), [&](int32_t x, int32_t y) {
            return x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
        });
    }
}

// Bytes past the width in the source lines are not page: bright ones there
// do not raise the background of a dim page.
TEST(TableBinarise, SourcePaddingIsNotPage) {
    GrayPage page(40, 20, 120, 6, 255);
    page.Rect(37, 5, 1, 1, 30);
    ExpectBlackExactly(page, Binarise(page, 0), [](int32_t x, int32_t y) { return x == 37 && y == 5; });
}

// 1 = white, the first pixel in the high bit; the bits past the width and the
// bytes up to the destination sync are white.
TEST(TableBinarise, BitsAndSyncPadding) {
    GrayPage page(10, 3, 230);
    page.Rect(3, 1, 1, 1, 0);
    page.Rect(9, 2, 1, 1, 0);
    std::vector<uint8_t> out(4 * 3, 0x00);
    ASSERT_EQ(api::kOk, grellin::TableBinarise(page.pixels.data(), page.sync, page.length, page.width, page.length,
                                               out.data(), int32_t(out.size()), 4, 0));
    const std::vector<uint8_t> expected = {0xFF, 0xFF, 0xFF, 0xFF,  //
                                           0xEF, 0xFF, 0xFF, 0xFF,  // pixel 3
                                           0xFF, 0xBF, 0xFF, 0xFF}; // pixel 9
    EXPECT_EQ(expected, out);
}

// Every argument is checked before anything is written.
TEST(TableBinarise, ArgumentsCheckedFirst) {
    GrayPage page(20, 6, 200);
    std::vector<uint8_t> out(4 * 6 + 8);
    struct Case {
        const char* what;
        bool noSource, noDestination;
        int32_t sourceSync, sourceLength, width, length, destinationBytes, destinationSync, level;
        int32_t expected;
    } cases[] = {
        {"no source", true, false, 20, 6, 20, 6, 24, 4, 0, api::kErrNullArgument},
        {"no destination", false, true, 20, 6, 20, 6, 24, 4, 0, api::kErrNullArgument},
        {"width 0", false, false, 20, 6, 0, 6, 24, 4, 0, api::kErrGeometry},
        {"length 0", false, false, 20, 6, 20, 0, 24, 4, 0, api::kErrGeometry},
        {"negative width", false, false, 20, 6, -20, 6, 24, 4, 0, api::kErrGeometry},
        {"length past the source", false, false, 20, 5, 20, 6, 24, 4, 0, api::kErrGeometry},
        {"source sync below the width", false, false, 19, 6, 20, 6, 24, 4, 0, api::kErrSourceSync},
        {"level 51", false, false, 20, 6, 20, 6, 24, 4, 51, api::kErrLevel},
        {"level -51", false, false, 20, 6, 20, 6, 24, 4, -51, api::kErrLevel},
        {"sync too small", false, false, 20, 6, 20, 6, 24, 2, 0, api::kErrDestinationSync},
        {"destination one byte short", false, false, 20, 6, 20, 6, 23, 4, 0, api::kErrDestinationTooSmall},
        {"destination sized for a wider sync", false, false, 20, 6, 20, 6, 24, 5, 0,
         api::kErrDestinationTooSmall},
        {"sync x length past 2^31", false, false, 20, 6, 20, 6, 24, 0x40000000, 0, api::kErrDestinationTooSmall},
        {"smallest sync and size", false, false, 20, 6, 20, 6, 18, 3, 0, api::kOk},
        {"level 50", false, false, 20, 6, 20, 6, 24, 4, 50, api::kOk},
        {"level -50", false, false, 20, 6, 20, 6, 24, 4, -50, api::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(out.begin(), out.end(), 0x5A);
        EXPECT_EQ(c.expected, grellin::TableBinarise(c.noSource ? nullptr : page.pixels.data(), c.sourceSync,
                                                     c.sourceLength, c.width, c.length,
                                                     c.noDestination ? nullptr : out.data(), c.destinationBytes,
                                                     c.destinationSync, c.level));
        const size_t written = c.expected == api::kOk ? size_t(c.destinationSync) * c.length : 0;
        for (size_t i = written; i < out.size(); ++i) ASSERT_EQ(0x5A, out[i]) << "byte " << i << " written";
    }
}

}  // namespace
