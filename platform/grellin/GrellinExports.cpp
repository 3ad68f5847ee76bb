// Stand-in for the outside table-binarisation library: the entry relays to
// the portable core (core/TableBinarise.cpp).
#include <windows.h>

#include <type_traits>

#include "TableBinarise.h"
#include "orv/GrellinApi.h"

// The two reserved arguments are 0 in every call; the library ignores them.
extern "C" int32_t WINAPI Table_Bina_Ex(const uint8_t* source, int32_t sourceSync, int32_t sourceLength,
                                        int32_t /*reserved1*/, int32_t /*reserved2*/, int32_t width, int32_t length,
                                        uint8_t* destination, int32_t destinationBytes, int32_t destinationSync,
                                        int32_t level) {
    return grellin::TableBinarise(source, sourceSync, sourceLength, width, length, destination, destinationBytes,
                                  destinationSync, level);
}

// The entry's type is the one the binariser binds.
static_assert(std::is_same_v<decltype(&Table_Bina_Ex), orv::grellin::TableBinaExFn>);
