#include "TurnedPage.h"

#include <cmath>

#include "TestPage.h"

namespace plt470sim {

namespace {
constexpr int kShift = 20;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

TurnedPage::TurnedPage(std::shared_ptr<const PageSource> page, double degrees)
    : page_(std::move(page)),
      testPage_(dynamic_cast<const TestPage*>(page_.get())),
      degrees_(degrees),
      cosine_(std::llround(std::cos(degrees * kPi / 180) * (1 << kShift))),
      sine_(std::llround(std::sin(degrees * kPi / 180) * (1 << kShift))),
      centreX_(TestPage::kPaperWidth / 2),
      centreY_(TestPage::kPaperLength / 2)
{
}

void TurnedPage::pageFor(std::int32_t x, std::int32_t y, std::int32_t& px, std::int32_t& py) const
{
    // Turning back by the angle: the page point that lies under (x, y).
    const std::int64_t dx = x - centreX_, dy = y - centreY_;
    const std::int64_t half = std::int64_t(1) << (kShift - 1);
    px = centreX_ + std::int32_t((dx * cosine_ + dy * sine_ + half) >> kShift);
    py = centreY_ + std::int32_t((dy * cosine_ - dx * sine_ + half) >> kShift);
}

Rgb TurnedPage::at(Side side, std::int32_t x, std::int32_t y) const
{
    std::int32_t px = 0, py = 0;
    pageFor(x, y, px, py);
    return page_->at(side, px, py);
}

void TurnedPage::row(Side side, std::int32_t y, const std::vector<std::int32_t>& xs, Rgb* out) const
{
    // pageFor() point by point, the products with dx grown from one
    // position to the next.
    const std::int64_t half = std::int64_t(1) << (kShift - 1);
    const std::int64_t dy = y - centreY_;
    std::int64_t previous = 0, across = dy * sine_ + half, down = dy * cosine_ + half;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const std::int64_t dx = xs[i] - std::int64_t(centreX_);
        const std::int64_t step = dx - previous;
        across += step * cosine_;
        down -= step * sine_;
        previous = dx;
        const std::int32_t px = centreX_ + std::int32_t(across >> kShift);
        const std::int32_t py = centreY_ + std::int32_t(down >> kShift);
        out[i] = testPage_ ? testPage_->TestPage::at(side, px, py) : page_->at(side, px, py);
    }
}

}  // namespace plt470sim
