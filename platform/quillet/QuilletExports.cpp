// Stand-in for the maker's slant-removal library: rm_slant straightens a page
// with the skew core; rms_modeset says, per thread, what kind of page comes
// next. The other four entries exist because callers bind them, and answer
// that they are not supported.
#include <cstdint>

#include "Straighten.h"
#include "orv/QuilletApi.h"

using namespace orv::quillet;

namespace {

// The calling thread's mode; 0 until rms_modeset sets one. No other state.
thread_local int32_t tMode = 0;

int32_t Refuse(int32_t code, const uint8_t* source, uint8_t* destination, const skew::PageLayout& layout) {
    skew::CopyPage(source, destination, layout);
    return code;
}

int32_t Answer(skew::Outcome outcome) {
    switch (outcome) {
        case skew::Outcome::Straightened: return kSlantDone;
        case skew::Outcome::NothingToMeasure: return kSlantNothingToMeasure;
        case skew::Outcome::BadBuffer: return kSlantBadBuffer;
        case skew::Outcome::BadGeometry: return kSlantBadGeometry;
        case skew::Outcome::BadDepth: return kSlantBadDepth;
        case skew::Outcome::NoMemory: return kSlantNoMemory;
    }
    return kSlantNoMemory;
}

}  // namespace

extern "C" {

int32_t ORV_STDCALL rms_modeset(int32_t mode) {
    if (mode != kModeBinary && mode != kModeOther) return kSlantBadMode;
    tMode = mode;
    return 0;
}

int32_t ORV_STDCALL rm_slant(uint8_t* source, uint8_t* destination, int32_t sync, int32_t width, int32_t length,
                             int32_t bpp, int32_t slice) {
    const skew::PageLayout layout{width, length, sync, bpp};
    if (!source || !destination) return kSlantBadBuffer;
    if (!skew::IsKnownDepth(bpp)) return Refuse(kSlantBadDepth, source, destination, layout);
    if (!skew::FitsLayout(layout)) return Refuse(kSlantBadGeometry, source, destination, layout);
    if (bpp != 1 && (slice < 0 || slice > 255)) return Refuse(kSlantBadSlice, source, destination, layout);
    if (tMode != (bpp == 1 ? kModeBinary : kModeOther)) return Refuse(kSlantBadMode, source, destination, layout);
    // 1-bit pages come inverted by the caller: a clear bit is ink.
    const skew::InkRule rule{bpp != 1, uint8_t(bpp == 1 ? 0 : slice)};
    return Answer(skew::Straighten(source, destination, layout, rule).outcome);
}

int32_t ORV_STDCALL get_slant(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t*) {
    return kSlantNotSupported;
}

int32_t ORV_STDCALL rms_getwidth() { return kSlantNotSupported; }

int32_t ORV_STDCALL rms_getheight() { return kSlantNotSupported; }

int32_t ORV_STDCALL rms_getinfo(void*) { return kSlantNotSupported; }

}  // extern "C"
