// orvbar's reader as Retouch.dll's barcode step calls it: both passes
// (upright bars, then lying ones) over the packed page, Code 39, Code 128,
// Interleaved 2 of 5 and EAN-13, at most four symbols a pass.
#pragma once

#include "DetectEntry.h"
#include "orv/OrvBarApi.h"

namespace benchtools {

// `found` gets each text read; the result blocks are released.
template <typename Found>
void DetectBothPasses(orv::IPImageDesc* image, Found&& found) {
    orv::bar::TypeEntry types[] = {{orv::bar::kTypeCode39, 0, 0}, {orv::bar::kTypeCode128, 0, 0},
                                   {orv::bar::kTypeInterleaved2of5, 0, 0}, {orv::bar::kTypeEan13, 0, 0}};
    for (int direction : {orv::bar::kDirectionUpright, orv::bar::kDirectionTurned}) {
        orv::bar::DetectParams params{};
        params.size = 48;
        params.image = image;
        params.flags = 1;
        params.maximum = 4;
        params.type_count = 4;
        params.types = types;
        params.direction = direction;
        orv::bar::DetectResult result{12, 0, nullptr};
        if (orvbar::DetectBarcodes(&params, &result) == 0)
            for (int i = 0; i < result.count; ++i) found(result.found[i].text);
        orvbar::ReleaseBarcodes(&result);
    }
}

}  // namespace benchtools
