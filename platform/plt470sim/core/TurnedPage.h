// A page laid on the glass turned by a few degrees about the middle of the
// test page's paper, as a hand lays it: what deskew has to straighten. Every
// point shows the point of the page below it turned back; the lid stays lid.
#pragma once

#include <memory>

#include "PageSource.h"

namespace plt470sim {

class TestPage;

class TurnedPage : public PageSource {
public:
    // degrees: clockwise on the scanned image (y grows downward).
    TurnedPage(std::shared_ptr<const PageSource> page, double degrees);
    Rgb at(Side side, std::int32_t x, std::int32_t y) const override;
    void row(Side side, std::int32_t y, const std::vector<std::int32_t>& xs, Rgb* out) const override;
    double degrees() const { return degrees_; }

    // The point of the page that (x, y) of the glass shows.
    void pageFor(std::int32_t x, std::int32_t y, std::int32_t& px, std::int32_t& py) const;

private:
    std::shared_ptr<const PageSource> page_;
    const TestPage* testPage_;  // page_ when it is the test page: asked without a virtual call
    double degrees_;
    std::int64_t cosine_, sine_;  // fixed point, 1 << kShift = 1.0
    std::int32_t centreX_, centreY_;
};

}  // namespace plt470sim
