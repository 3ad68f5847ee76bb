#include "SkewMeter.h"

#include <algorithm>
#include <cmath>

namespace skew::samples {

InkPixels InkOf(const uint8_t* lines, int32_t width, int32_t length, int32_t sync, int32_t bpp, bool oneIsInk,
                uint8_t threshold) {
    InkPixels ink;
    ink.width = width;
    ink.length = length;
    for (int32_t y = 0; y < length; ++y) {
        const uint8_t* line = lines + size_t(y) * size_t(sync);
        for (int32_t x = 0; x < width; ++x) {
            bool inked;
            if (bpp == 1)
                inked = (((line[x / 8] >> (7 - x % 8)) & 1) != 0) == oneIsInk;
            else if (bpp == 8)
                inked = line[x] < threshold;
            else
                inked = (line[3 * x] + line[3 * x + 1] + line[3 * x + 2]) < 3 * threshold;
            if (inked) {
                ink.x.push_back(x);
                ink.y.push_back(y);
            }
        }
    }
    return ink;
}

double MeasureSkew(const InkPixels& ink, double low, double high, double step) {
    const double cx = ink.width / 2.0, cy = ink.length / 2.0;
    const double reach = std::hypot(cx, cy) + 2;
    // Profile rows of a quarter pixel, summed a pixel wide when weighed: rows
    // a whole pixel wide would make the energy depend on how the ink's rows
    // happen to fall on them, and so pull the answer off a straight page.
    constexpr int kRowsPerPixel = 4;
    std::vector<double> profile(size_t(2 * reach * kRowsPerPixel) + kRowsPerPixel + 2);
    const int steps = int(std::lround((high - low) / step));
    double bestEnergy = -1, best = low;
    double energies[3] = {0, 0, 0};  // around the best
    double previous = 0;
    bool rising = false;
    for (int k = 0; k <= steps; ++k) {
        const double degrees = low + k * step;
        const double radians = degrees * 3.14159265358979323846 / 180;
        const double c = std::cos(radians), s = std::sin(radians);
        std::fill(profile.begin(), profile.end(), 0.0);
        for (size_t i = 0; i < ink.x.size(); ++i) {
            // Distance across lines of this slope, measured from the page's centre.
            const double across = ((ink.y[i] - cy) * c - (ink.x[i] - cx) * s + reach) * kRowsPerPixel;
            const size_t row = size_t(across);
            const double share = across - double(row);
            profile[row] += 1 - share;
            profile[row + 1] += share;
        }
        double energy = 0, pixelWide = 0;
        for (size_t i = 0; i < profile.size(); ++i) {
            pixelWide += profile[i] - (i >= kRowsPerPixel ? profile[i - kRowsPerPixel] : 0.0);
            energy += pixelWide * pixelWide;
        }
        if (energy > bestEnergy) {
            bestEnergy = energy;
            best = degrees;
            energies[0] = k > 0 ? previous : energy;
            energies[1] = energy;
            rising = true;
        } else if (rising) {
            energies[2] = energy;
            rising = false;
        }
        previous = energy;
    }
    if (rising) energies[2] = energies[1];
    // Between the neighbouring steps, the top of a parabola through the three.
    const double curvature = energies[0] - 2 * energies[1] + energies[2];
    if (curvature < 0) best += step * std::fmin(0.5, std::fmax(-0.5, 0.5 * (energies[0] - energies[2]) / curvature));
    return best;
}

}  // namespace skew::samples
