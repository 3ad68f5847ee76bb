// The outside table-binarisation library Grellin_Ex.dll: one entry (standard
// call, plain name) that the table binariser binds.
#pragma once

#include <cstdint>

#include "orv/Abi.h"

namespace orv::grellin {

constexpr const char* kLibraryName = "Grellin_Ex.dll";
constexpr const char* kTableBinaName = "Table_Bina_Ex";

// Gray source lines into 1-bit destination lines (1 = white): source lines,
// source sync, source length, 0, 0, width, length, destination lines,
// destination bytes (sync x length), destination sync, level. 1 on success.
using TableBinaExFn = int32_t(ORV_STDCALL*)(const uint8_t* source, int32_t sourceSync, int32_t sourceLength,
                                            int32_t reserved1, int32_t reserved2, int32_t width, int32_t length,
                                            uint8_t* destination, int32_t destinationBytes,
                                            int32_t destinationSync, int32_t level);

}  // namespace orv::grellin
