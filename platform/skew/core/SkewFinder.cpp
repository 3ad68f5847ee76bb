#include "SkewFinder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace skew {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kStripWidth = 32;   // pixels: the coarse search shifts whole strips of the page
constexpr int32_t kCoarseRows = 600;  // at least so many profile rows in the coarse search
constexpr double kCoarseStep = 0.1;   // degrees
constexpr double kFineStep = 0.02;    // degrees, around the coarse answer
constexpr int kFineSteps = 6;         // either side: the coarse answer is good to a step or two
constexpr double kFinestStep = 0.004; // degrees, around the fine answer
constexpr int kFinestSteps = 3;       // either side
constexpr size_t kMinInk = 200;       // edge pixels: fewer show no line of text
// The sharpest angle must beat the typical one by this share, or the page
// (a photo, noise, scattered specks) has no lines. Pages of text beat it
// thirty times over and more.
constexpr double kMinContrast = 0.5;

double Radians(double degrees) { return degrees * kPi / 180; }

// The ink of one line as bits, the first pixel in the top bit of the first
// byte; bits past the width are clear.
void InkBits(const uint8_t* line, const PageLayout& layout, const InkRule& rule, uint8_t* bits) {
    const size_t bytes = PixelBytes(layout.width, 1);
    if (layout.bpp == 1) {
        const uint8_t flip = rule.oneIsInk ? 0x00 : 0xFF;
        for (size_t i = 0; i < bytes; ++i) bits[i] = uint8_t(line[i] ^ flip);
    } else {
        const int32_t step = layout.bpp / 8;
        for (size_t i = 0; i < bytes; ++i) {
            uint8_t byte = 0;
            const int32_t first = int32_t(i * 8), last = std::min(first + 8, layout.width);
            for (int32_t x = first; x < last; ++x) {
                const uint8_t* pixel = line + size_t(x) * size_t(step);
                const uint8_t lightness = step == 1 ? pixel[0] : Lightness(pixel);
                byte = uint8_t(byte | ((lightness < rule.slice) << (7 - (x - first))));
            }
            bits[i] = byte;
        }
    }
    if (layout.width % 8) bits[bytes - 1] &= uint8_t(0xFF << (8 - layout.width % 8));
}

// The edges of the ink, line by line: ink pixels whose upper or lower
// neighbour is not ink (the frame counts as the pixel itself). The lines of
// text show in the tops and bottoms of their marks; inside the marks, and in
// dark areas the frame cuts, nothing is measured. The columns of line y are
// x[start[y]] to x[start[y + 1]].
struct Ink {
    std::vector<int32_t> start;
    std::vector<int32_t> x;
};

Ink CollectInk(const uint8_t* lines, const PageLayout& layout, const InkRule& rule) {
    Ink ink;
    ink.start.reserve(size_t(layout.length) + 1);
    const size_t bytes = PixelBytes(layout.width, 1);
    std::vector<uint8_t> rows(3 * bytes);
    uint8_t* above = rows.data();
    uint8_t* here = above + bytes;
    uint8_t* below = here + bytes;
    InkBits(lines, layout, rule, here);
    std::copy(here, here + bytes, above);
    for (int32_t y = 0; y < layout.length; ++y) {
        if (y + 1 < layout.length)
            InkBits(lines + size_t(y + 1) * size_t(layout.sync), layout, rule, below);
        else
            std::copy(here, here + bytes, below);
        ink.start.push_back(int32_t(ink.x.size()));
        for (size_t i = 0; i < bytes; ++i) {
            uint8_t edges = uint8_t(here[i] & ~(above[i] & below[i]));
            while (edges) {
                const int offset = std::countl_zero(edges);  // the first pixel is the top bit
                ink.x.push_back(int32_t(i * 8) + offset);
                edges &= uint8_t(~(0x80u >> offset));
            }
        }
        std::swap(above, here);
        std::swap(here, below);
    }
    ink.start.push_back(int32_t(ink.x.size()));
    return ink;
}

// Sharpness of a profile: the energy of its steps, high where rows of text
// begin and end abruptly.
template <typename T>
double StepEnergy(const std::vector<T>& profile) {
    double energy = 0;
    for (size_t i = 1; i < profile.size(); ++i) {
        const double step = double(profile[i]) - double(profile[i - 1]);
        energy += step * step;
    }
    return energy;
}

// Where the peak of three evenly spaced values lies, in steps from the middle one.
double PeakOffset(double before, double at, double after) {
    const double curvature = before - 2 * at + after;
    if (curvature >= 0) return 0;
    return std::clamp(0.5 * (before - after) / curvature, -0.5, 0.5);
}

// The coarse search: the page cut into upright strips, each strip's ink
// counted in bands of rows once; an angle's profile adds the strips' counts
// shifted by the strip's drop at that angle.
class CoarseSearch {
public:
    CoarseSearch(const Ink& ink, const PageLayout& layout)
        : band_(std::max(1, layout.length / kCoarseRows)),
          bands_((layout.length + band_ - 1) / band_),
          strips_((layout.width + kStripWidth - 1) / kStripWidth),
          centre_(layout.width / 2.0),
          counts_(size_t(strips_) * size_t(bands_)) {
        for (int32_t y = 0; y < layout.length; ++y)
            for (int32_t i = ink.start[y]; i < ink.start[y + 1]; ++i)
                ++counts_[size_t(ink.x[i] / kStripWidth) * size_t(bands_) + size_t(y / band_)];
        margin_ = int32_t(std::ceil((centre_ + kStripWidth) * std::tan(Radians(kSearchRange)) / band_)) + 1;
        profile_.resize(size_t(bands_) + 2 * size_t(margin_));
    }

    double Sharpness(double degrees) {
        std::fill(profile_.begin(), profile_.end(), 0);
        const double slope = std::tan(Radians(degrees));
        for (int32_t s = 0; s < strips_; ++s) {
            const double middle = s * kStripWidth + kStripWidth / 2.0 - centre_;
            const int32_t drop = int32_t(std::lround(middle * slope / band_));
            int32_t* out = profile_.data() + margin_ - drop;
            const int32_t* in = counts_.data() + size_t(s) * size_t(bands_);
            for (int32_t b = 0; b < bands_; ++b) out[b] += in[b];
        }
        return StepEnergy(profile_);
    }

private:
    int32_t band_, bands_, strips_;
    double centre_;
    int32_t margin_ = 0;
    std::vector<int32_t> counts_;
    std::vector<int32_t> profile_;
};

// The refinement: every ink pixel projected along the slope at full
// resolution, shared between the two nearest profile rows.
class FineSearch {
public:
    FineSearch(const Ink& ink, const PageLayout& layout) : ink_(ink), centre_(layout.width / 2.0) {
        margin_ = int32_t(std::ceil(centre_ * std::tan(Radians(kSearchRange + 1)))) + 2;
        profile_.resize(size_t(layout.length) + 2 * size_t(margin_) + 1);
        length_ = layout.length;
    }

    double Sharpness(double degrees) {
        std::fill(profile_.begin(), profile_.end(), 0.0f);
        const float slope = float(std::tan(Radians(degrees)));
        float* profile = profile_.data();
        for (int32_t y = 0; y < length_; ++y) {
            const float base = float(y + margin_ + centre_ * slope);
            for (int32_t i = ink_.start[y]; i < ink_.start[y + 1]; ++i) {
                const float at = base - float(ink_.x[i]) * slope;
                const int32_t row = int32_t(at);
                const float share = at - float(row);
                profile[row] += 1.0f - share;
                profile[row + 1] += share;
            }
        }
        return StepEnergy(profile_);
    }

private:
    const Ink& ink_;
    double centre_;
    int32_t margin_ = 0, length_ = 0;
    std::vector<float> profile_;
};

// The sharpest of the angles centre + k * step for |k| <= steps, refined between its neighbours.
template <typename Search>
double Sharpest(Search& search, double centre, double step, int steps) {
    std::vector<double> sharpness(size_t(2 * steps + 1));
    for (int k = -steps; k <= steps; ++k) sharpness[size_t(k + steps)] = search.Sharpness(centre + k * step);
    const size_t best = size_t(std::max_element(sharpness.begin(), sharpness.end()) - sharpness.begin());
    double angle = centre + (double(best) - steps) * step;
    if (best > 0 && best + 1 < sharpness.size())
        angle += step * PeakOffset(sharpness[best - 1], sharpness[best], sharpness[best + 1]);
    return angle;
}

}  // namespace

std::optional<double> FindSkew(const uint8_t* lines, const PageLayout& layout, const InkRule& rule) {
    const Ink ink = CollectInk(lines, layout, rule);
    if (ink.x.size() < kMinInk) return std::nullopt;

    CoarseSearch coarse(ink, layout);
    const int steps = int(std::lround(kSearchRange / kCoarseStep));
    std::vector<double> sharpness;
    sharpness.reserve(size_t(2 * steps + 1));
    for (int k = -steps; k <= steps; ++k) sharpness.push_back(coarse.Sharpness(k * kCoarseStep));
    const size_t best = size_t(std::max_element(sharpness.begin(), sharpness.end()) - sharpness.begin());
    if (best == 0 || best + 1 == sharpness.size()) return std::nullopt;
    std::vector<double> sorted = sharpness;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    if (sharpness[best] <= sorted[sorted.size() / 2] * (1 + kMinContrast)) return std::nullopt;
    const double rough = (double(best) - steps) * kCoarseStep +
                         kCoarseStep * PeakOffset(sharpness[best - 1], sharpness[best], sharpness[best + 1]);

    FineSearch fine(ink, layout);
    const double near = Sharpest(fine, rough, kFineStep, kFineSteps);
    return Sharpest(fine, near, kFinestStep, kFinestSteps);
}

}  // namespace skew
