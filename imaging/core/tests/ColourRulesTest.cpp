// The colour steps' pixel rules against worked pixels.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "ColourRules.h"

namespace {

using namespace orv::colour;
using Rgb = std::array<uint8_t, 3>;

// Three rows of three weights in 1024ths, one row for each output channel. The 512 added before
// the division keeps white at 255 although the rows fall short of 1024: 255 x 1022 + 512 = 261122,
// and 261122 / 1024 is just over 255.
constexpr int32_t kDefaultMatrix[9] = {1015, 14, -6, -80, 1098, 4, 119, -473, 1377};

TEST(ColourRules, DefaultMatrix) {
    // Worked out by hand, e.g. (100, 50, 200): R (101500 + 700 - 1200 + 512) / 1024 = 99,
    // G (-8000 + 54900 + 800 + 512) / 1024 = 47, B (11900 - 23650 + 275400 + 512) / 1024 = 257 -> 255.
    const std::pair<Rgb, Rgb> cases[] = {
        {{255, 255, 255}, {255, 255, 255}},  // row sums 1023, 1022, 1023
        {{0, 0, 0}, {0, 0, 0}},
        {{0, 255, 0}, {3, 255, 0}},  // 4082 / 1024, 280502 / 1024 -> 255, -120103 / 1024 -> 0
        {{100, 50, 200}, {99, 47, 255}},
    };
    for (auto [in, expected] : cases) {
        // MatrixPixel overwrites the three bytes it is given, so it works on a copy and the input
        // stays available for the failure message.
        Rgb pixel = in;
        MatrixPixel(kDefaultMatrix, pixel.data());
        EXPECT_EQ(expected, pixel) << int(in[0]) << "," << int(in[1]) << "," << int(in[2]);
    }
    // The other two rows are checked as well: green is (9 x 1024 + 512) / 1024 = 9.5, cut to 9,
    // and the all-zero blue row leaves 512 / 1024, which is 0.
    const int32_t negative[9] = {-1024, 0, 0, 0, 1024, 0, 0, 0, 0};
    Rgb pixel = {1, 9, 9};
    MatrixPixel(negative, pixel.data());
    EXPECT_EQ((Rgb{0, 9, 0}), pixel) << "(-1024 + 512) / 1024 truncates toward zero to 0";
}

// One pixel before and after a step, for the given ink. Both the drop-out and the enhance tables
// below use it.
struct PixelCase {
    Ink ink;
    Rgb in;
    Rgb out;
};

TEST(ColourRules, DropOutAndEnhance) {
    // A green or blue hit turns white, while the red hit becomes a gray of its largest channel,
    // 200. Hues 90, 150, 180 and 300 lie exactly on the edges of the green and blue ranges and
    // must leave the pixel alone; 149.7 is just inside.
    const PixelCase dropOut[] = {
        {Ink::Green, {0, 200, 0}, {255, 255, 255}},      // saturation 1, hue 120
        {Ink::Green, {40, 50, 40}, {40, 50, 40}},        // maximum 50 not above 60
        {Ink::Green, {120, 150, 120}, {120, 150, 120}},  // saturation 0.2
        {Ink::Green, {0, 61, 0}, {255, 255, 255}},       // maximum 61
        {Ink::Green, {0, 60, 0}, {0, 60, 0}},
        {Ink::Green, {100, 200, 0}, {100, 200, 0}},      // hue 90: not strictly above
        {Ink::Green, {0, 200, 100}, {0, 200, 100}},      // hue 150: not strictly below
        {Ink::Green, {0, 200, 99}, {255, 255, 255}},     // hue 149.7
        {Ink::Green, {0, 0, 200}, {0, 0, 200}},          // blue is not green
        {Ink::Blue, {0, 0, 200}, {255, 255, 255}},       // hue 240
        {Ink::Blue, {0, 200, 200}, {0, 200, 200}},       // hue 180
        {Ink::Blue, {200, 0, 200}, {200, 0, 200}},       // hue 300
        {Ink::Blue, {140, 100, 200}, {255, 255, 255}},   // hue 4.4 x 60 = 264, saturation 0.5
        {Ink::Red, {200, 40, 60}, {200, 200, 200}},
        {Ink::Custom, {0, 200, 0}, {0, 200, 0}},
    };
    for (const PixelCase& c : dropOut) {
        Rgb pixel = c.in;
        DropOutPixel(c.ink, pixel.data());
        EXPECT_EQ(c.out, pixel) << int(c.ink) << ": " << int(c.in[0]) << "," << int(c.in[1]) << "," << int(c.in[2]);
    }
    // The result is the truncated mean of the two channels other than the ink's: red (40 + 60) / 2
    // = 50, green (200 + 61) / 2 = 130.5 cut to 130, blue (201 + 40) / 2 = 120.5 cut to 120.
    // Custom changes nothing.
    const PixelCase enhance[] = {
        {Ink::Red, {200, 40, 60}, {50, 50, 50}},
        {Ink::Green, {200, 40, 61}, {130, 130, 130}},
        {Ink::Blue, {201, 40, 60}, {120, 120, 120}},
        {Ink::Custom, {200, 40, 60}, {200, 40, 60}},
    };
    for (const PixelCase& c : enhance) {
        Rgb pixel = c.in;
        EnhancePixel(c.ink, pixel.data());
        EXPECT_EQ(c.out, pixel) << int(c.ink);
    }
    EXPECT_EQ(Ink::Red, InkOf(1));
    EXPECT_EQ(Ink::Green, InkOf(2));
    EXPECT_EQ(Ink::Blue, InkOf(3));
    // Numbers outside 1..3 fall back to Custom, here one above the range and one below it.
    EXPECT_EQ(Ink::Custom, InkOf(4));
    EXPECT_EQ(Ink::Custom, InkOf(-1));
}

TEST(ColourRules, HueAndSaturation) {
    // Black has a maximum of 0 and no spread between its channels, so neither quotient exists. Hue
    // -1, which is outside the circle, marks that case.
    const HueSaturation black = HueSaturationOf(0, 0, 0);
    EXPECT_EQ(-1.0f, black.hue);
    EXPECT_EQ(0.0f, black.saturation);
    const HueSaturation magenta = HueSaturationOf(255, 0, 128);  // red max: (0 - 128) / 255 x 60 + 360
    EXPECT_NEAR(360.0 - 128.0 / 255 * 60, magenta.hue, 1e-3);
    EXPECT_FLOAT_EQ(1.0f, magenta.saturation);
}

// The three pure colours add up to 254 but white gives 255, so the fraction is cut once, after the
// weighted channels are summed, and not for each channel.
TEST(ColourRules, GrayValuesPackedInPlace) {
    EXPECT_EQ(76, GrayOf(255, 0, 0));
    EXPECT_EQ(149, GrayOf(0, 255, 0));
    EXPECT_EQ(29, GrayOf(0, 0, 255));
    EXPECT_EQ(255, GrayOf(255, 255, 255));
    // Two lines of two pixels, sync 8 (two padding bytes each).
    std::vector<uint8_t> buffer = {255, 0, 0, 0, 255, 0, 7, 7, 0, 0, 255, 255, 255, 255, 7, 7};
    ColourToGrayInPlace({buffer.data(), 2, 2, 8});
    EXPECT_EQ((std::vector<uint8_t>{76, 149, 29, 255}), std::vector<uint8_t>(buffer.begin(), buffer.begin() + 4));
}

TEST(ColourRules, Tables) {
    // Three different tables, so that a mix-up of the channels shows: 10, 20, 30 must become 255 -
    // 10 = 245, 20 + 1 = 21 and 0.
    uint8_t invert[256], plus1[256], zero[256] = {};
    for (int i = 0; i < 256; ++i) {
        invert[i] = static_cast<uint8_t>(255 - i);
        plus1[i] = static_cast<uint8_t>(i + 1);
    }
    std::vector<uint8_t> gray = {0, 10, 200, 9, 1, 2, 3, 4};  // width 3, sync 4: padding mapped too
    MapAllBytes({gray.data(), 3, 2, 4}, invert);
    EXPECT_EQ((std::vector<uint8_t>{255, 245, 55, 246, 254, 253, 252, 251}), gray);
    std::vector<uint8_t> colour = {10, 20, 30, 40, 50, 60, 99, 98};  // width 2, sync 8
    // Unlike the gray mapping above, the colour mapping stops at the last pixel, so the padding
    // bytes 99 and 98 keep their values.
    MapColourPixels({colour.data(), 2, 1, 8}, invert, plus1, zero);
    EXPECT_EQ((std::vector<uint8_t>{245, 21, 0, 215, 51, 0, 99, 98}), colour);
}

}  // namespace
