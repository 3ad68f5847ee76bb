// Stand-in for the outside hole-removal library: the entry relays to the
// portable core (core/HoleRemoval.cpp).
#include <windows.h>

#include <type_traits>

#include "HoleRemoval.h"
#include "orv/TessitApi.h"

// The second argument is 0 in every call; the library ignores it.
extern "C" int32_t WINAPI ImgDeleteHole1(orv::tessit::HoleImageRecord* image, int32_t /*reserved*/,
                                         orv::tessit::DeleteHoleParams* params) {
    return tessit::DeleteHoles(image, params);
}

// The entry's type is the one the hole-removal step binds.
static_assert(std::is_same_v<decltype(&ImgDeleteHole1), orv::tessit::DeleteHoleFn>);
