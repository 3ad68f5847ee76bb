// The library's one entry, portable: checks the query record and answers
// the text direction of the image it names.
#pragma once

#include <cstdint>

#include "orv/MorrelApi.h"

namespace morrel {

// orv::morrel::kOk with the direction written, or one of the named negative
// codes of MorrelApi.h with the direction untouched.
int32_t CheckDirectionQuery(const orv::morrel::DirectionQuery* query, const int32_t* direction);
int32_t RecognizeDirection(const orv::morrel::DirectionQuery* query, int32_t* direction);

}  // namespace morrel
