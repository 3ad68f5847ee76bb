#include "PageScene.h"

#include <cmath>

namespace pagecheck {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr Colour kFill{255, 255, 255};
// The page is laid turned about the middle of its paper.
constexpr double kPaperMiddleX = PageDesign::kPaperWidth / 2.0, kPaperMiddleY = PageDesign::kPaperLength / 2.0;
}  // namespace

PageScene::PageScene(const PageDesign& design, double left, double top, double width, double length,
                     bool straightened, double degrees)
    : design_(design), left_(left), top_(top), right_(left + width), bottom_(top + length), straightened_(straightened)
{
    if (!straightened)
        return;
    cosine_ = std::cos(degrees * kPi / 180);
    sine_ = std::sin(degrees * kPi / 180);
    middleX_ = left + width / 2;
    middleY_ = top + length / 2;
    // A design point d shows at window point g with d = g + (R(-D) - 1)(window's middle - paper's middle).
    const double mx = middleX_ - kPaperMiddleX, my = middleY_ - kPaperMiddleY;
    shiftX_ = (cosine_ - 1) * mx + sine_ * my;
    shiftY_ = -sine_ * mx + (cosine_ - 1) * my;
}

Point PageScene::at(double x, double y) const
{
    if (!straightened_)
        return design_.at(x, y);
    // The glass point the straightening brought here: turned by D about the window's middle.
    const double dx = x - middleX_, dy = y - middleY_;
    const double gx = middleX_ + cosine_ * dx - sine_ * dy;
    const double gy = middleY_ + sine_ * dx + cosine_ * dy;
    if (gx < left_ || gx >= right_ || gy < top_ || gy >= bottom_)
        return {Region::Fill, kFill};
    // The page point lying there: turned back by D about the paper's middle.
    const double px = gx - kPaperMiddleX, py = gy - kPaperMiddleY;
    return design_.at(kPaperMiddleX + cosine_ * px + sine_ * py, kPaperMiddleY - sine_ * px + cosine_ * py);
}

}  // namespace pagecheck
