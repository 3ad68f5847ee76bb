// What the steps that call orvip.dll share: scaling to a resolution, the
// 1-bit destination of a binariser or filter, and cutting an image to the
// lines a library produced.
#pragma once

#include <cstdint>

#include "ImageLibraries.h"
#include "Img.h"

namespace orv {

// value x numerator / denominator in 64 bits; 0 for a denominator of 0.
int32_t Scaled(int64_t value, int64_t numerator, int64_t denominator);

// A new 1-bit image of the image's width, length and resolutions (sync
// computed); null without memory.
CImg* NewBinaryImageLike(IOrvImage* image);

// Lines a library says it produced, as an image length: within 0 and the
// lines the image was made with.
int32_t ClampLines(int32_t reported, int32_t allocated);

// The image keeps its first `lines` lines (at most its length; lines packed
// at the kind's own width, which images made with a computed sync have).
void KeepFirstLines(CImg* image, int32_t lines);

}  // namespace orv
