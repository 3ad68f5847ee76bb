/*
 * Trims a stream of bands to the application's window. Init turns the window into pixels and
 * lines, and execute uses up two running counts, the lines still to skip and the lines still to
 * hand out, so bands must come in page order. A band without window pixels is released and gives
 * no image, which is still a success.
 */
#include "CutOut.h"

#include <algorithm>
#include <new>

#include "ImageFactory.h"
#include "InfoLog.h"
#include "IpStepSupport.h"
#include "orv/IsisErrors.h"

namespace orv {

namespace {

// Clears both pointers because execute has already set out to the same band, which would dangle
// after the release.
void Drop(IOrvImage*& in, IOrvImage** out) {
    in->Release();
    in = nullptr;
    *out = nullptr;
}

}  // namespace

int CCutOut::Init(IOrvAlmanac* info) {
    m_state.reset(new (std::nothrow) State);
    if (!m_state) return isis::kOutOfMemory;
    const int32_t xs = info->get_xres(ALMANAC_SCANNER);
    const int32_t ys = info->get_yres(ALMANAC_SCANNER);
    const int32_t u = info->get_unit();
    m_state->width = Scaled(xs, info->get_width(ALMANAC_APP, TRUE), u);
    m_state->remaining = Scaled(ys, info->get_length(ALMANAC_APP, TRUE), u);
    // The offsets are relative to the scanned area and turn negative when the window starts before
    // it.
    m_state->left = Scaled(xs, info->get_left(ALMANAC_APP, TRUE) - info->get_left(ALMANAC_SCANNER, TRUE), u);
    m_state->skip = Scaled(ys, info->get_top(ALMANAC_APP, TRUE) - info->get_top(ALMANAC_SCANNER, TRUE), u);
    return 0;
}

int CCutOut::UnInit() {
    m_state.reset();
    return 0;
}

// A window reaching past the band, or starting left of or above it, is cut
// to the band: its pixels are the band's and no others.
int CCutOut::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    LogTrace("CCutOut::execute() start");
    *out = in;
    if (!in || !m_state) return 0;
    State& s = *m_state;
    const int32_t lines = in->get_length();
    if (s.skip < 0) s.skip = 0;
    // With 150 lines to skip and bands of 64, the count falls to 86 and then 22; the third band
    // gives its lines from 22 on, at most 42.
    if (s.skip > 0 && s.skip >= lines) {
        s.skip -= lines;
        Drop(in, out);
        LogTrace("CCutOut::execute() end");
        return 0;
    }
    const int32_t bandWidth = in->get_width();
    const int32_t x = std::clamp(s.left, 0, bandWidth);
    // Columns left of the band come off the width: left -10 and width 100 give x = 0 and w = 90,
    // or 80 in a band only 80 wide.
    const int32_t w = std::clamp(s.width - (x - s.left), 0, bandWidth - x);
    const int32_t n = std::clamp(std::min(lines - s.skip, s.remaining), 0, lines - s.skip);
    if (n == 0 || w == 0) {
        // Below the window (or a window without pixels in this band).
        s.skip = 0;
        Drop(in, out);
        LogTrace("CCutOut::execute() end");
        return 0;
    }
    CImg* view = create_image_view(in);
    if (!view) return isis::kOutOfMemory;
    view->cut(x, s.skip, w, n);
    // The counts move only once the view exists.
    s.remaining -= n;
    s.skip = 0;
    *out = view;
    LogTrace("CCutOut::execute() end");
    return 0;
}

}  // namespace orv
