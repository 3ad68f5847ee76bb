#include "AreaModel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace orv::ui {

namespace {

using rational::Add;
using rational::Compare;
using rational::Subtract;

const Rational& Smaller(const Rational& a, const Rational& b) { return Compare(a, b) <= 0 ? a : b; }
const Rational& Larger(const Rational& a, const Rational& b) { return Compare(a, b) >= 0 ? a : b; }

int32_t Pixels(Rational inches, int32_t resolution) {
    const int64_t pixels = rational::TruncatedProduct(inches, resolution);
    if (pixels > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (pixels < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(pixels);
}

// A new far edge `near + size`, at most the maximum. Sums of large terms
// are halved to fit 32 bits and may come out a hair short: the far edge
// never lies before the near one.
Rational FarEdge(const Rational& nearEdge, const Rational& size, const Rational& maximum) {
    return Larger(Smaller(Add(nearEdge, size), maximum), nearEdge);
}

// A near edge moved to `to`, only while it leaves the minimum size before the
// maximum; the size stays while the far edge can follow.
void MoveNearEdge(Rational to, Rational* nearEdge, Rational* farEdge, const Rational& maximum,
                  const Rational& minimum) {
    if (Compare(to, Subtract(maximum, minimum)) > 0) return;
    const int order = Compare(to, *nearEdge);
    if (order < 0) {
        *farEdge = Subtract(*farEdge, Subtract(*nearEdge, to));
        *nearEdge = to;
    } else if (order > 0) {
        const Rational moved = Subtract(to, *nearEdge);
        *nearEdge = to;
        *farEdge = Smaller(Add(*farEdge, moved), maximum);
    }
    *farEdge = Larger(Smaller(*farEdge, maximum), *nearEdge);
}

// near <= far inside 0..maximum, for a maximum above 0.
void ClampToMaximum(const Rational& maximum, Rational* nearEdge, Rational* farEdge) {
    const Rational zero{0, 1};
    if (Compare(maximum, zero) <= 0) return;
    *nearEdge = Smaller(Larger(*nearEdge, zero), maximum);
    *farEdge = Smaller(Larger(*farEdge, *nearEdge), maximum);
}

}  // namespace

int32_t AreaModel::ResolutionOf(Rational value) {
    const int32_t dpi = rational::Truncate(rational::Reduce(value));
    return dpi < 1 ? 1 : dpi;
}

Rational AreaModel::Inches(int64_t pixels, int32_t resolution) {
    return Rational::ReduceWide(pixels, resolution < 1 ? 1 : resolution);
}

void AreaModel::SetMaximum(int32_t widthPixels, int32_t lengthPixels) {
    maxWidth = Inches(widthPixels, xResolution);
    maxLength = Inches(lengthPixels, yResolution);
}

void AreaModel::SetFromPixels(int32_t xPixels, int32_t yPixels, int32_t widthPixels, int32_t lengthPixels) {
    left = Inches(xPixels, xResolution);
    top = Inches(yPixels, yResolution);
    right = Add(left, Inches(widthPixels, xResolution));
    bottom = Add(top, Inches(lengthPixels, yResolution));
    // A driver area beyond the glass (wider than its maximum, or past an edge)
    // is held to the glass: a drag keeps the size and would push the area's
    // near edge below 0. A maximum not read (0) holds nothing.
    ClampToMaximum(maxWidth, &left, &right);
    ClampToMaximum(maxLength, &top, &bottom);
}

std::optional<int32_t> AreaModel::Get(uint16_t tag) const {
    switch (tag) {
    case kAreaTagWidth: return Pixels(Subtract(right, left), xResolution);
    case kAreaTagLength: return Pixels(Subtract(bottom, top), yResolution);
    case kAreaTagXResolution: return xResolution;
    case kAreaTagYResolution: return yResolution;
    case kAreaTagLeft: return Pixels(left, xResolution);
    case kAreaTagTop: return Pixels(top, yResolution);
    default: return std::nullopt;
    }
}

bool AreaModel::Set(uint16_t tag, int32_t value) {
    switch (tag) {
    case kAreaTagWidth:
        if (value >= 0) right = FarEdge(left, Inches(value, xResolution), maxWidth);
        return true;
    case kAreaTagLength:
        if (value >= 0) bottom = FarEdge(top, Inches(value, yResolution), maxLength);
        return true;
    case kAreaTagLeft:
        if (value >= 0) MoveNearEdge(Inches(value, xResolution), &left, &right, maxWidth, minWidth);
        return true;
    case kAreaTagTop:
        if (value >= 0) MoveNearEdge(Inches(value, yResolution), &top, &bottom, maxLength, minLength);
        return true;
    default: return false;
    }
}

bool AreaModel::Valid() const {
    const Rational zero{0, 1};
    return Compare(zero, left) <= 0 && Compare(left, right) <= 0 && Compare(right, maxWidth) <= 0 &&
           Compare(zero, top) <= 0 && Compare(top, bottom) <= 0 && Compare(bottom, maxLength) <= 0;
}

std::string AreaText(int32_t pixels, int32_t resolution, int32_t unit) {
    if (resolution < 1) resolution = 1;
    char text[64] = {};
    switch (unit) {
    case kUnitPixels: std::snprintf(text, sizeof text, "%d", pixels); break;
    case kUnitInches: std::snprintf(text, sizeof text, "%.4f\"", static_cast<double>(pixels) / resolution); break;
    case kUnitCentimetres: {
        // 2.54 as 127/50, reduced with the pixels over the resolution.
        const Rational cm = Rational::ReduceWide(static_cast<int64_t>(pixels) * 127, resolution);
        std::snprintf(text, sizeof text, "%.2fcm", rational::ToDouble(cm) / 50.0);
        break;
    }
    default: break;
    }
    return text;
}

std::optional<int32_t> AreaPixels(const std::string& text, int32_t resolution, int32_t unit) {
    const double value = std::strtod(text.c_str(), nullptr);
    double pixels = 0;
    switch (unit) {
    case kUnitPixels: pixels = value; break;
    case kUnitInches: pixels = value * resolution; break;
    case kUnitCentimetres: pixels = value / 2.54 * resolution; break;
    default: return std::nullopt;
    }
    pixels = std::trunc(pixels);
    if (std::isnan(pixels) || pixels > std::numeric_limits<int32_t>::max()) return std::nullopt;
    if (pixels < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(pixels);
}

}  // namespace orv::ui
