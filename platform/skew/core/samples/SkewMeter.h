// The measure of skew that the tests and the benchmark hold the core to,
// written apart from the core's finder: every ink pixel at full resolution
// projected at every angle of a range in small steps (no coarse stage to
// miss by), the angle whose profile has the greatest sum of squares wins.
#pragma once

#include <cstdint>
#include <vector>

namespace skew::samples {

struct InkPixels {
    int32_t width = 0, length = 0;
    std::vector<int32_t> x, y;
};

// The ink of lines of 1, 8 or 24 bits (24: the mean of the three samples): a
// pixel darker than threshold, or for 1 bit the bit oneIsInk names.
InkPixels InkOf(const uint8_t* lines, int32_t width, int32_t length, int32_t sync, int32_t bpp, bool oneIsInk,
                uint8_t threshold = 128);

constexpr double kMeterStep = 0.005;  // degrees

// The skew of the ink (degrees, positive when its lines fall to the right),
// trying every angle from low to high in steps.
double MeasureSkew(const InkPixels& ink, double low, double high, double step = kMeterStep);

}  // namespace skew::samples
