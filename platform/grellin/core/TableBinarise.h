// Table binarisation of Grellin_Ex.dll in portable C++: gray lines into
// 1-bit lines (1 = white) against a threshold that follows the local
// background of the page.
#pragma once

#include <cstdint>

namespace grellin {

// The arguments of Table_Bina_Ex less its two reserved ones; answers the
// library's result codes (orv/GrellinApi.h). Every argument is checked before
// a byte is written.
int32_t TableBinarise(const uint8_t* source, int32_t sourceSync, int32_t sourceLength, int32_t width,
                      int32_t length, uint8_t* destination, int32_t destinationBytes, int32_t destinationSync,
                      int32_t level);

}  // namespace grellin
