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

}  // namespace plt470sim
