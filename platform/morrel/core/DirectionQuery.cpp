/*
 * Puts a gate before the recognition: the record is checked in full before a pixel is read, and
 * the direction is written only once the checks have passed.
 */
#include "DirectionQuery.h"

#include "TextDirection.h"

namespace morrel {

namespace m = orv::morrel;

int32_t CheckDirectionQuery(const m::DirectionQuery* query, const int32_t* direction) {
    if (!query) return m::kErrNullQuery;
    if (!direction) return m::kErrNullDirection;
    if (!query->pixels) return m::kErrNullPixels;
    if (query->width <= 0 || query->length <= 0) return m::kErrBadSize;
    // Widened to 64 bits because adding 7 to a width near INT32_MAX would overflow; width 65 needs
    // 9 bytes.
    if (query->sync < 0 || query->sync < (int64_t(query->width) + 7) / 8) return m::kErrBadSync;
    if (query->xres < m::kMinResolution || query->xres > m::kMaxResolution) return m::kErrBadResolution;
    // 2 bytes by 2^30 lines makes 2^31, one too many.
    if (int64_t(query->sync) * query->length > INT32_MAX) return m::kErrTooLarge;
    return m::kOk;
}

int32_t RecognizeDirection(const m::DirectionQuery* query, int32_t* direction) {
    const int32_t check = CheckDirectionQuery(query, direction);
    if (check != m::kOk) return check;
    *direction = RecognizeTextDirection({query->pixels, query->sync, query->width, query->length, query->xres});
    return m::kOk;
}

}  // namespace morrel
