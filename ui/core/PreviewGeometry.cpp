/*
 * Maps the scan area between inches and preview pixels, in both directions. FitPreview sizes the
 * picture, and its cuts pass through RulerScalesFor into the ruler scales, whose values RulerTicks
 * can turn into marks. AreaInClient places the area and its handles, HitTest finds what a point
 * touches there, and DragArea writes the pointer's movement back into the AreaModel, after which
 * the rectangle has to be computed again. The model is the caller's; the functions keep no state
 * between calls. Drawing works in doubles, while edges are stored as fractions on a fixed step.
 */
#include "PreviewGeometry.h"

#include <algorithm>
#include <cmath>

namespace orv::ui {

namespace {

using rational::Compare;
using rational::ToDouble;

constexpr int64_t kDragSteps = 10000;  // edges move in steps of 1/10000 inch
constexpr int kMaxTicks = 1000;        // far above what any row gives (n < 100)

bool Usable(double maxWidth, double maxLength, int32_t width, int32_t height) {
    // NaN already fails the comparisons with 0, but infinity passes them and needs the isfinite
    // tests. The callers divide by these four values.
    return maxWidth > 0 && maxLength > 0 && width > 0 && height > 0 && std::isfinite(maxWidth) &&
           std::isfinite(maxLength);
}

// Truncation toward zero of a product held as a double: stored first, since
// x87 registers hold more bits than a double and would truncate another value.
double TruncDouble(double v) {
    volatile double stored = v;
    return std::trunc(stored);
}

int32_t Trunc(double v) {
    // The negated comparison also catches NaN, which ends up as INT32_MIN; converting it, or a
    // value out of range, to an integer would be undefined.
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (!(v < 2147483647.0)) return INT32_MAX;
    return static_cast<int32_t>(TruncDouble(v));
}

// trunc(v × 10000) / 10000, reduced.
Rational Stepped(Rational v) { return Rational::ReduceWide(rational::TruncatedProduct(v, kDragSteps), kDragSteps); }
Rational Stepped(double inches) {
    // 1.23456 inches becomes 12345/10000, reduced to 2469/2000.
    return Rational::ReduceWide(static_cast<int64_t>(TruncDouble(inches * kDragSteps)), kDragSteps);
}

const Rational& Larger(const Rational& a, const Rational& b) { return Compare(a, b) >= 0 ? a : b; }
const Rational& Smaller(const Rational& a, const Rational& b) { return Compare(a, b) <= 0 ? a : b; }

// The near edge (left or top) from a pointer coordinate.
Rational NearEdgeFrom(int32_t at, Rational perPixel, Rational farEdge, Rational minimum) {
    Rational v = Rational::ReduceWide(static_cast<int64_t>(at) * perPixel.numerator, perPixel.denominator);
    v = Larger(v, Rational{0, 1});
    // A pointer too close to the far edge, or past it, is held at the minimum size: far edge 5,
    // minimum 1 and pointer at 4.5 give 4. With a minimum of 0 this still stops the edges from
    // crossing.
    if (Compare(minimum, rational::Subtract(farEdge, v)) > 0) v = rational::Subtract(farEdge, minimum);
    return Stepped(v);
}

// The far edge (right or bottom): never before the near edge, even where
// the step cuts below a near edge that is not on a step.
Rational FarEdgeFrom(int32_t at, Rational perPixel, Rational nearEdge, Rational minimum, Rational maximum) {
    Rational v = Rational::ReduceWide(static_cast<int64_t>(at) * perPixel.numerator, perPixel.denominator);
    if (Compare(minimum, rational::Subtract(v, nearEdge)) > 0) v = rational::Add(nearEdge, minimum);
    // The maximum is applied after the minimum size, so it wins where both cannot hold.
    v = Smaller(v, maximum);
    // With a near edge of 1/3 and a minimum of 0, a pointer before it gives 1/3, which the step
    // cuts to 3333/10000; the result is then 1/3 again.
    return Larger(Stepped(v), nearEdge);
}

// The whole area moved: its near edge from the pointer less the grab, its
// size kept (in steps), inside the maximum.
void Move(int32_t at, int32_t grab, double perPixel, Rational maximum, Rational* nearEdge, Rational* farEdge) {
    // The size must be taken before either edge is overwritten, as both results depend on it.
    const double size = ToDouble(*farEdge) - ToDouble(*nearEdge);
    double to = (static_cast<double>(at) - grab) * perPixel;
    // The far side first: an area as wide as the maximum stops at 0, never before it.
    to = std::min(to, ToDouble(maximum) - size);
    to = std::max(to, 0.0);
    *nearEdge = Smaller(Stepped(to), maximum);
    // The far edge is built from the near edge as stored, not from the raw pointer position, so
    // the step does not change the size by more than its own rounding: near edge 1.5 and size 2.25
    // give 15000 + 22500 = 37500 steps, or 15/4.
    const double farSteps = static_cast<double>(rational::TruncatedProduct(*nearEdge, kDragSteps)) + size * kDragSteps;
    *farEdge = Smaller(Rational::ReduceWide(static_cast<int64_t>(TruncDouble(farSteps)), kDragSteps), maximum);
    *farEdge = Larger(*farEdge, *nearEdge);
}

}  // namespace

PreviewFit FitPreview(double maxWidthInches, double maxLengthInches, int32_t clientWidth, int32_t clientHeight) {
    PreviewFit fit;
    if (!Usable(maxWidthInches, maxLengthInches, clientWidth, clientHeight)) {
        // Nothing to scale: the picture keeps its window.
        fit.width = std::max(clientWidth, 0);
        fit.height = std::max(clientHeight, 0);
        return fit;
    }
    // The smaller scale lets both sides fit. A maximum of 8.5 by 14 inches in a 170 by 140 window
    // gives scales 20 and 10, so the picture is 85 by 140 with a width cut of 85 and a height cut
    // of 0.
    float s = std::min(static_cast<float>(clientWidth / maxWidthInches), static_cast<float>(clientHeight / maxLengthInches));
    fit.width = Trunc(s * maxWidthInches);
    fit.height = Trunc(s * maxLengthInches);
    // A very small window can truncate a side to 0. The scale is then replaced by one that spreads
    // the whole maximum width over a single pixel, and both sides are computed again from it.
    if (fit.width == 0 || fit.height == 0) {
        s = static_cast<float>(1.0 / maxWidthInches);
        fit.width = Trunc(s * maxWidthInches);
        fit.height = Trunc(s * maxLengthInches);
    }
    fit.scale = s;
    fit.widthCut = clientWidth - fit.width;
    fit.heightCut = clientHeight - fit.height;
    return fit;
}

RulerScales RulerScalesFor(int32_t unit, const AreaModel& area, const PreviewFit& fit) {
    RulerScales scales;
    scales.top.widthCut = fit.widthCut;
    scales.left.heightCut = fit.heightCut;
    // Pixel rulers take the current size of the area, so their values change as it is resized;
    // inch and centimetre rulers take the maximum and do not. An unknown unit sets just the cuts.
    switch (unit) {
    case kUnitPixels:
        scales.top.value = static_cast<float>(area.Get(kAreaTagWidth).value_or(0));
        scales.left.value = static_cast<float>(area.Get(kAreaTagLength).value_or(0));
        scales.top.unitCode = scales.left.unitCode = 4;
        break;
    case kUnitInches:
        scales.top.value = static_cast<float>(ToDouble(area.maxWidth));
        scales.left.value = static_cast<float>(ToDouble(area.maxLength));
        scales.top.unitCode = scales.left.unitCode = 1;
        break;
    case kUnitCentimetres:
        scales.top.value = static_cast<float>(ToDouble(area.maxWidth) * 2.54);
        scales.left.value = static_cast<float>(ToDouble(area.maxLength) * 2.54);
        scales.top.unitCode = scales.left.unitCode = 3;
        break;
    default: break;
    }
    return scales;
}

// The table is built on the first call and the reference stays valid afterwards. Steps must stay
// in ascending order, since RulerRow stops at the first one that is large enough, and the row with
// step -1 ends its search.
const std::vector<RulerStep>& RulerSteps() {
    static const std::vector<RulerStep> rows = {
        {0.5, 20, 2, 1, 1.0, 0.5, 0.2},    {1, 10, 5, 1, 1.0, 0.5, 0.2},      {10, 10, 5, 1, 1.0, 0.5, 0.2},
        {100, 10, 5, 1, 1.0, 0.5, 0.2},    {1000, 10, 5, 1, 1.0, 0.5, 0.2},   {10000, 10, 5, 1, 1.0, 0.5, 0.2},
        {100000, 10, 5, 1, 1.0, 0.5, 0.2}, {-1, -1, -1, -1, 1.0, -1, -1},
    };
    return rows;
}

int RulerRow(double value) {
    const std::vector<RulerStep>& rows = RulerSteps();
    for (size_t i = 0; i < rows.size() && rows[i].step > 0; ++i) {
        const double n = value / rows[i].step;
        // Picks the row before the first one whose step fits fewer than ten times, which keeps the
        // marks dense enough. For 14, step 1 fits 14 times and step 10 once, so step 1 is used;
        // 8.5 stays on step 0.5. The 100000 row just bounds the search, and from 1000000 up there
        // is no row.
        if (!(std::trunc(n) >= 10)) return i == 0 ? 0 : static_cast<int>(i) - 1;
    }
    return -1;
}

std::vector<RulerTick> RulerTicks(double value, int32_t length, int32_t depth) {
    std::vector<RulerTick> ticks;
    // A value of 0 (or below, or not a number) would give no spacing to step by.
    if (!(value > 0) || length <= 0 || depth <= 0) return ticks;
    const int row = RulerRow(value);
    if (row < 0) return ticks;
    const RulerStep& r = RulerSteps()[row];
    const float n = static_cast<float>(value / r.step);
    // The step count keeps its fraction, so the last mark may fall short of the ruler's end. Value
    // 8.5 over 170 pixels has step 0.5, 17 steps and a spacing of 10, giving 18 marks from 0 to
    // 170.
    const float spacing = static_cast<float>(length) / n;
    if (!(spacing > 0) || !std::isfinite(spacing)) return ticks;
    for (int d = 0; d < kMaxTicks; ++d) {
        // Multiplying by the index, rather than adding the spacing each time, keeps rounding
        // errors from building up along the ruler.
        const float u = d * spacing;
        if (u > static_cast<float>(length)) break;
        // Major is tested first because an index can be a multiple of both intervals; index 0 is a
        // major mark.
        const int kind = d % r.majorEvery == 0 ? 0 : (d % r.mediumEvery == 0 ? 1 : 2);
        const double fraction = kind == 0 ? r.majorLength : (kind == 1 ? r.mediumLength : r.minorLength);
        // Marks grow from the far side of the ruler: at depth 20 a fraction of 0.5 runs from 10 to
        // 20, a fraction of 1 from 0 to 20.
        ticks.push_back({Trunc(u), Trunc((1 - fraction) * depth), depth, kind});
    }
    return ticks;
}

PreviewArea AreaInClient(const AreaModel& area, int32_t clientWidth, int32_t clientHeight, bool draggable) {
    PreviewArea out;
    const double maxWidth = ToDouble(area.maxWidth), maxLength = ToDouble(area.maxLength);
    // Returns before `drawable` is set, which HitTest checks before it looks at the handles.
    if (!Usable(maxWidth, maxLength, clientWidth, clientHeight)) return out;
    const double px = clientWidth / maxWidth, py = clientHeight / maxLength;
    PreviewRect& r = out.rect;
    if (draggable) {
        r.left = Trunc(ToDouble(area.left) * px);
        r.top = Trunc(ToDouble(area.top) * py);
        // The size is truncated by itself and added to the left edge, so moving the area does not
        // make its box flicker by a pixel. At 10 pixels per inch, 1.06 to 3.12 inches gives 10 and
        // 10 + 20 = 30, where truncating the right edge directly would give 31.
        r.right = r.left + Trunc((ToDouble(area.right) - ToDouble(area.left)) * px);
        r.bottom = r.top + Trunc((ToDouble(area.bottom) - ToDouble(area.top)) * py);
    } else {
        r = {0, 0, Trunc(maxWidth * px), Trunc(maxLength * py)};
    }
    out.drawable = true;
    out.inner = {r.left + kOutlineInset, r.top + kOutlineInset, r.right - kOutlineInset, r.bottom - kOutlineInset};
    const PreviewRect& i = out.inner;
    const int32_t cx = (i.left + i.right) / 2, cy = (i.top + i.bottom) / 2;
    // The order is a contract with DragArea, which picks edges by index: 0 to 2 run along the top,
    // 3 and 4 are the left and right middles, 5 to 7 run along the bottom.
    const PreviewPoint points[kHandleCount] = {{i.left, i.top},    {cx, i.top},    {i.right, i.top},
                                               {i.left, cy},       {i.right, cy},  {i.left, i.bottom},
                                               {cx, i.bottom},     {i.right, i.bottom}};
    std::copy(std::begin(points), std::end(points), out.handles);
    return out;
}

int HitTest(const PreviewArea& area, PreviewPoint p, bool* inside) {
    if (inside) *inside = false;
    if (!area.drawable) return -1;
    // Handles are tested before the interior, since their boxes reach into it. Where boxes overlap
    // on a small area the lowest index wins, and `inside` stays false on a handle.
    for (int n = 0; n < kHandleCount; ++n) {
        const PreviewPoint& h = area.handles[n];
        if (p.x >= h.x - kHandleHalf && p.x < h.x + kHandleHalf && p.y >= h.y - kHandleHalf && p.y < h.y + kHandleHalf)
            return n;
    }
    if (inside)
        *inside = p.x >= area.rect.left && p.x < area.rect.right && p.y >= area.rect.top && p.y < area.rect.bottom;
    // -1 means both a hit inside and a miss, so a caller has to check `inside` before passing it
    // to DragArea, where -1 moves the whole area.
    return -1;
}

bool DragArea(AreaModel* area, int32_t clientWidth, int32_t clientHeight, int handle, PreviewPoint point,
              PreviewPoint grab) {
    const double maxWidth = ToDouble(area->maxWidth), maxLength = ToDouble(area->maxLength);
    if (!Usable(maxWidth, maxLength, clientWidth, clientHeight) || handle < -1 || handle >= kHandleCount) return false;
    const double s = std::min(maxWidth / clientWidth, maxLength / clientHeight);  // inches per pixel
    if (handle == -1) {
        // The pointer less `grab` becomes the new near edge, so `grab` has to be the pointer's
        // distance from the area's left and top edges when the drag began.
        Move(point.x, grab.x, s, area->maxWidth, &area->left, &area->right);
        Move(point.y, grab.y, s, area->maxLength, &area->top, &area->bottom);
        return true;
    }
    // 8.5 inches over 170 pixels is 0.05, stored as 1/20, so a pointer at 100 means 5 inches.
    const Rational perPixel = Stepped(s);
    const bool left = handle == 0 || handle == 3 || handle == 5;
    const bool right = handle == 2 || handle == 4 || handle == 7;
    const bool top = handle == 0 || handle == 1 || handle == 2;
    const bool bottom = handle == 5 || handle == 6 || handle == 7;
    // A corner handle sets one horizontal and one vertical flag, a middle handle just one. The
    // opposite edge stays where it is and serves as the limit for the moving one.
    if (left) area->left = NearEdgeFrom(point.x, perPixel, area->right, area->minWidth);
    if (right) area->right = FarEdgeFrom(point.x, perPixel, area->left, area->minWidth, area->maxWidth);
    if (top) area->top = NearEdgeFrom(point.y, perPixel, area->bottom, area->minLength);
    if (bottom) area->bottom = FarEdgeFrom(point.y, perPixel, area->top, area->minLength, area->maxLength);
    return true;
}

}  // namespace orv::ui
