#include "SmoothingPixels.h"

#include <algorithm>
#include <cmath>

namespace orv::ipcore {

namespace {

constexpr int32_t kSampleRadius = 2;
constexpr int kPoints = 4;

struct Point {
    int32_t x;
    int32_t y;
};

const uint8_t* SampleAt(const IPImageDesc& image, int32_t x, int32_t y) {
    return image.data + static_cast<size_t>(y) * image.sync + static_cast<size_t>(x) * image.spp;
}

// Mean of one channel over the square about p, as large as the image allows
// on every side (so a linear shade gives its value at p).
double SampleMean(const IPImageDesc& image, Point p, int32_t channel) {
    const int32_t r = std::min({kSampleRadius, p.x, p.y, image.width - 1 - p.x, image.length - 1 - p.y});
    double sum = 0;
    for (int32_t y = p.y - r; y <= p.y + r; ++y)
        for (int32_t x = p.x - r; x <= p.x + r; ++x) sum += SampleAt(image, x, y)[channel];
    const double side = 2.0 * r + 1;
    return sum / (side * side);
}

// value = a + b x + c y through the points by least squares; a level plane
// at their mean when the points lie on one line.
struct Plane {
    double a = 0;
    double b = 0;
    double c = 0;
    double at(double x, double y) const { return a + b * x + c * y; }
};

Plane FitPlane(const Point (&points)[kPoints], const double (&values)[kPoints]) {
    double sx = 0, sy = 0, sv = 0;
    for (int i = 0; i < kPoints; ++i) {
        sx += points[i].x;
        sy += points[i].y;
        sv += values[i];
    }
    const double mx = sx / kPoints, my = sy / kPoints, mv = sv / kPoints;
    double xx = 0, xy = 0, yy = 0, xv = 0, yv = 0;
    for (int i = 0; i < kPoints; ++i) {
        const double dx = points[i].x - mx, dy = points[i].y - my, dv = values[i] - mv;
        xx += dx * dx;
        xy += dx * dy;
        yy += dy * dy;
        xv += dx * dv;
        yv += dy * dv;
    }
    Plane plane;
    const double det = xx * yy - xy * xy;
    if (std::fabs(det) > 1e-9) {
        plane.b = (xv * yy - yv * xy) / det;
        plane.c = (yv * xx - xv * xy) / det;
    }
    plane.a = mv - plane.b * mx - plane.c * my;
    return plane;
}

// One line: each channel's plane is followed across by adding its slope
// pixel after pixel (the sums are the same whether or not a pixel moves).
template <int Spp>
void EvenLine(uint8_t* line, int32_t width, const Plane (&planes)[3], const double (&targets)[3], int32_t y,
              int32_t tolerance) {
    double expected[Spp];
    for (int32_t c = 0; c < Spp; ++c) expected[c] = planes[c].at(0, y);
    const double limit = tolerance;
    for (int32_t x = 0; x < width; ++x) {
        uint8_t* px = line + static_cast<size_t>(x) * Spp;
        double e[Spp];
        bool background = true;
        for (int32_t c = 0; c < Spp; ++c) {
            e[c] = expected[c];
            expected[c] += planes[c].b;
            background &= std::fabs(px[c] - e[c]) <= limit;
        }
        if (!background) continue;
        for (int32_t c = 0; c < Spp; ++c)
            px[c] = static_cast<uint8_t>(std::clamp(px[c] + RoundHalfAway(targets[c] - e[c]), 0, 255));
    }
}

}  // namespace

int32_t RoundHalfAway(double v) {
    if (!(std::fabs(v) < 2147483647.0)) return static_cast<int32_t>(std::lround(v));
    // Below 2^31 the part after the point is exact (v - trunc(v) loses nothing).
    const int32_t whole = static_cast<int32_t>(v);
    const double rest = v - whole;
    if (rest >= 0.5) return whole + 1;
    if (rest <= -0.5) return whole - 1;
    return whole;
}

int32_t EvenBackground(const IPImageDesc& image, const SmoothingParams& params) {
    const int32_t tolerance = params.value16;
    if (tolerance < 0 || tolerance > 255) return ip::kErrParameter;
    auto clampPoint = [&image](int32_t x, int32_t y) {
        return Point{std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.length - 1)};
    };
    const Point points[kPoints] = {clampPoint(params.left_x, params.left_y), clampPoint(params.top_x, params.top_y),
                                   clampPoint(params.bottom_x, params.bottom_y),
                                   clampPoint(params.right_x, params.right_y)};
    const int32_t spp = image.spp;
    Plane planes[3];
    double targets[3] = {};
    for (int32_t c = 0; c < spp; ++c) {
        double values[kPoints];
        for (int i = 0; i < kPoints; ++i) {
            values[i] = SampleMean(image, points[i], c);
            targets[c] += values[i] / kPoints;
        }
        planes[c] = FitPlane(points, values);
    }
    for (int32_t y = 0; y < image.length; ++y) {
        uint8_t* line = image.data + static_cast<size_t>(y) * image.sync;
        if (spp == 3)
            EvenLine<3>(line, image.width, planes, targets, y, tolerance);
        else
            EvenLine<1>(line, image.width, planes, targets, y, tolerance);
    }
    return ip::kOk;
}

}  // namespace orv::ipcore
