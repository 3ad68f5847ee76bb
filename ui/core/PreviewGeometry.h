// The scan-area preview's geometry: how the picture of the maximum area is
// fitted into its window, the rulers' ticks, the area rectangle with its
// eight handles, the hit test and what a drag makes of the area.
// A maximum of 0 (a failed read), an empty window or a ruler value of 0
// never divides: the picture then keeps its window, the area shows no
// rectangle and takes no drag, the ruler no ticks.
// Portable: no Windows header.
#pragma once

#include <cstdint>
#include <vector>

#include "AreaModel.h"

namespace orv::ui {

struct PreviewRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const PreviewRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

struct PreviewPoint {
    int32_t x = 0, y = 0;
};

// Ruler record: full-scale value, unit code (1 inches, 3 centimetres, 4
// pixels, 0 none), and the cuts that shrink the ruler with the picture.
struct RulerScale {
    float value = 0;
    int32_t unitCode = 0;
    int32_t widthCut = 0;
    int32_t heightCut = 0;
};

// The picture fitted into the image control's client size (W0 by H0).
struct PreviewFit {
    float scale = 0;      // pixels per inch
    int32_t width = 0;    // cw
    int32_t height = 0;   // ch
    int32_t widthCut = 0;   // W0 - cw
    int32_t heightCut = 0;  // H0 - ch
};
PreviewFit FitPreview(double maxWidthInches, double maxLengthInches, int32_t clientWidth, int32_t clientHeight);

// The rulers' records for a unit (TAG_RESUNIT): pixels measure the area,
// inches and centimetres the maximum.
struct RulerScales {
    RulerScale top, left;
};
RulerScales RulerScalesFor(int32_t unit, const AreaModel& area, const PreviewFit& fit);

// One row of the ruler steps table.
struct RulerStep {
    double step;
    int32_t majorEvery, mediumEvery, minorEvery;
    double majorLength, mediumLength, minorLength;  // fractions of the ruler's depth
};
// The rows in order, the last one the end mark (step -1).
const std::vector<RulerStep>& RulerSteps();

struct RulerTick {
    int32_t at;        // trunc(u) along the ruler
    int32_t from, to;  // across the ruler: the tick hangs from the outer edge
    int kind;          // 0 major, 1 medium, 2 minor
};
// The row a value uses: the last row whose value / step is below 10 after a
// row of 10 or more (row 0 when the first is already below 10); -1 when
// every row gives 10 or more.
int RulerRow(double value);
// The ticks of a ruler `length` long (along) and `depth` deep (across) for a
// full-scale `value`.
std::vector<RulerTick> RulerTicks(double value, int32_t length, int32_t depth);

// The area rectangle in control pixels and the handle centres on its inner
// outline (2 pixels inside), numbered 0 top-left, 1 top-centre, 2 top-right,
// 3 middle-left, 4 middle-right, 5 bottom-left, 6 bottom-centre, 7
// bottom-right. Without a usable maximum or client: nothing to draw.
struct PreviewArea {
    bool drawable = false;
    PreviewRect rect;    // the area as drawn
    PreviewRect inner;   // the outline's path, 2 pixels inside
    PreviewPoint handles[8];
};
constexpr int kHandleCount = 8;
constexpr int kHandleHalf = 5;  // a handle is 10 by 10 pixels
constexpr int kOutlineInset = 2;
// Draggable: the area; not draggable: the whole maximum (no handles drawn).
PreviewArea AreaInClient(const AreaModel& area, int32_t clientWidth, int32_t clientHeight, bool draggable);

// The handle under a point (first of 0..7 whose box holds it, right and
// bottom edges excluded), else -1 with `inside` telling whether the point
// lies in the area rectangle.
int HitTest(const PreviewArea& area, PreviewPoint point, bool* inside);

// A drag step on the area: the whole area (handle -1) with the grab offset,
// or one handle, to the point in control pixels. Edges go in steps of
// 1/10000 inch and keep inside the maximum. False (nothing changed) without
// a usable maximum or client.
bool DragArea(AreaModel* area, int32_t clientWidth, int32_t clientHeight, int handle, PreviewPoint point,
              PreviewPoint grab);

}  // namespace orv::ui
