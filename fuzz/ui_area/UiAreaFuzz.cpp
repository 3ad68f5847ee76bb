// The scan area dialog's area: typed texts, tag writes and drags on the
// preview, in any order, on any maximum and resolution.
//
// Input: resolutions, the maximum in pixels, a start area inside it, then
// steps: a tag write (256, 257, 286, 287 or another tag) with any value, a
// drag of the whole area or of a handle in a picture of any size to any
// point, or a typed text in any unit. Properties: 0 <= left <= right <=
// maximum width and the same for top, bottom and length after every step;
// the area's pixels are never negative; a drag without a maximum or a
// picture changes nothing; the preview's fit is never negative; a ruler has
// a bounded number of ticks, each inside the ruler.
#include <string>

#include "AreaModel.h"
#include "FuzzInput.h"
#include "PreviewGeometry.h"

namespace {

using namespace orv::ui;

bool Same(const AreaModel& a, const AreaModel& b) {
    const auto eq = [](Rational x, Rational y) { return orv::rational::Compare(x, y) == 0; };
    return eq(a.left, b.left) && eq(a.top, b.top) && eq(a.right, b.right) && eq(a.bottom, b.bottom);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    AreaModel area;
    area.xResolution = AreaModel::ResolutionOf({static_cast<int32_t>(in.U16() % 2401), 1});
    area.yResolution = AreaModel::ResolutionOf({static_cast<int32_t>(in.U16() % 2401), 1});
    const int32_t maxWidth = static_cast<int32_t>(in.U32() % 1000001);
    const int32_t maxLength = static_cast<int32_t>(in.U32() % 1000001);
    area.SetMaximum(maxWidth, maxLength);
    const int32_t x = static_cast<int32_t>(in.U32() % (static_cast<uint32_t>(maxWidth) + 1));
    const int32_t y = static_cast<int32_t>(in.U32() % (static_cast<uint32_t>(maxLength) + 1));
    const int32_t w = static_cast<int32_t>(in.U32() % (static_cast<uint32_t>(maxWidth - x) + 1));
    const int32_t l = static_cast<int32_t>(in.U32() % (static_cast<uint32_t>(maxLength - y) + 1));
    area.SetFromPixels(x, y, w, l);
    FUZZ_CHECK(area.Valid());

    for (int step = 0; step < 32 && !in.Empty(); ++step) {
        switch (in.U8() % 4) {
        case 0: {
            static const uint16_t tags[] = {256, 257, 286, 287, 296};
            const uint16_t tag = tags[in.U8() % 5];
            const int32_t value = static_cast<int32_t>(in.U32());
            FUZZ_CHECK(area.Set(tag, value) == (tag != 296));
            break;
        }
        case 1: {
            const int32_t cw = static_cast<int32_t>(in.U16() % 2001) - 1;
            const int32_t ch = static_cast<int32_t>(in.U16() % 2001) - 1;
            const int handle = static_cast<int>(in.U8() % 10) - 1;
            const PreviewPoint at{static_cast<int16_t>(in.U16()), static_cast<int16_t>(in.U16())};
            const PreviewPoint grab{static_cast<int16_t>(in.U16()), static_cast<int16_t>(in.U16())};
            const AreaModel before = area;
            const bool moved = DragArea(&area, cw, ch, handle, at, grab);
            if (maxWidth == 0 || maxLength == 0 || cw <= 0 || ch <= 0 || handle > 7) {
                FUZZ_CHECK(!moved);
                FUZZ_CHECK(Same(before, area));
            }
            const PreviewArea drawn = AreaInClient(area, cw, ch, true);
            bool inside = false;
            const int hit = HitTest(drawn, at, &inside);
            FUZZ_CHECK(hit >= -1 && hit < kHandleCount);
            break;
        }
        case 2: {
            std::string typed;
            for (uint8_t c : in.Bytes(in.U8() % 24)) typed.push_back(static_cast<char>(c ? c : '0'));
            const int32_t unit = static_cast<int32_t>(in.U8() % 4);
            if (const auto pixels = AreaPixels(typed, area.xResolution, unit)) area.Set(256, *pixels);
            for (int32_t u = 0; u < 4; ++u) (void)AreaText(area.Get(256).value_or(0), area.xResolution, u);
            break;
        }
        default: {
            const int32_t cw = static_cast<int32_t>(in.U16() % 3000);
            const int32_t ch = static_cast<int32_t>(in.U16() % 3000);
            const PreviewFit fit = FitPreview(orv::rational::ToDouble(area.maxWidth),
                                              orv::rational::ToDouble(area.maxLength), cw, ch);
            FUZZ_CHECK(fit.width >= 0 && fit.height >= 0);
            const RulerScales scales = RulerScalesFor(static_cast<int32_t>(in.U8() % 4), area, fit);
            const int32_t depth = static_cast<int32_t>(in.U8() % 40);
            for (const RulerScale* s : {&scales.top, &scales.left}) {
                const auto ticks = RulerTicks(s->value, cw, depth);
                FUZZ_CHECK(ticks.size() <= 1000);
                for (const RulerTick& t : ticks) FUZZ_CHECK(t.at >= 0 && t.at <= cw && t.from >= 0 && t.to == depth);
            }
            break;
        }
        }
        FUZZ_CHECK(area.Valid());
        FUZZ_CHECK(area.Get(256).value_or(-1) >= 0 && area.Get(257).value_or(-1) >= 0);
    }
    return 0;
}
