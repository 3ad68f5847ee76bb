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

// The level: -50 (fewest black pixels) to 50 (most).
constexpr int32_t kLevelMin = -50;
constexpr int32_t kLevelMax = 50;

// Results of Table_Bina_Ex.
constexpr int32_t kOk = 1;
constexpr int32_t kErrNullArgument = -1;         // source or destination lines null
constexpr int32_t kErrGeometry = -2;             // width or length not above 0, length past the source's
constexpr int32_t kErrSourceSync = -3;           // source bytes per line hold no line of the width
constexpr int32_t kErrLevel = -4;                // level outside -50..50
constexpr int32_t kErrDestinationSync = -5;      // destination sync below (width + 7) / 8
constexpr int32_t kErrDestinationTooSmall = -6;  // destination bytes below sync x length
constexpr int32_t kErrNoMemory = -7;

}  // namespace orv::grellin
