/*
 * Runs the skew core on a source and destination of equal geometry and turns its outcome into the
 * library's return codes.
 */
#include "RotatePixels.h"

#include "Straighten.h"

namespace orv::ipcore {

int32_t StraightenInto(const IPImageDesc& source, IPImageDesc& dest) {
    // One layout describes both buffers to the core, so they must agree in these three.
    if (dest.width != source.width || dest.length != source.length || dest.sync != source.sync)
        return ip::kErrNotSupported;
    // The last field is bits per pixel: 8 x 3 gives 24.
    const skew::PageLayout layout{source.width, source.length, source.sync, source.bps * source.spp};
    skew::InkRule rule;
    rule.oneIsInk = true;
    const skew::Result result = skew::Straighten(source.data, dest.data, layout, rule);
    switch (result.outcome) {
    case skew::Outcome::Straightened: return ip::kOk;
    case skew::Outcome::NothingToMeasure: return kRotateNothingToMeasure;
    case skew::Outcome::BadDepth: return ip::kErrPixelFormat;
    case skew::Outcome::BadGeometry: return ip::kErrGeometry;
    case skew::Outcome::BadBuffer: return ip::kErrNullArgument;
    // Shares its code with a geometry mismatch, so the caller cannot tell them apart.
    case skew::Outcome::NoMemory: return ip::kErrNotSupported;
    }
    return ip::kErrNotSupported;
}

}  // namespace orv::ipcore
