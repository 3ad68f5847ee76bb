// What a point of the delivered window shows, by the road: the page as
// designed, or, for a straightened page, the page laid turned on the glass
// and turned back. A page laid turned by D degrees (clockwise on the image,
// about the middle of its paper, as the simulated unit's `turn` lays it) is
// straightened by turning the whole window back by D about the window's
// middle, its uncovered corners white: the paper comes out upright, moved by
// what the two turns about their different middles leave; the lid around it
// lies turned, and where the window held nothing the fill shows.
#pragma once

#include "PageDesign.h"

namespace pagecheck {

class PageScene {
public:
    // The window on the glass (1/1200 inch); straightened by `degrees` when
    // `straightened`.
    PageScene(const PageDesign& design, double left, double top, double width, double length, bool straightened,
              double degrees);

    // What window point (x, y) (1/1200 inch from the glass corner, as the
    // window's pixels sample it) shows.
    Point at(double x, double y) const;

    // Where the paper lies against the design: a design point (x, y) shows at
    // window point (x - shiftX, y - shiftY). 0 unless straightened.
    double shiftX() const { return shiftX_; }
    double shiftY() const { return shiftY_; }

private:
    const PageDesign& design_;
    double left_, top_, right_, bottom_;
    bool straightened_;
    double cosine_ = 1, sine_ = 0;
    double middleX_ = 0, middleY_ = 0;  // the window's
    double shiftX_ = 0, shiftY_ = 0;
};

}  // namespace pagecheck
