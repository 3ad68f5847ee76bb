// The outside hole-removal library Tessit.dll: one entry (standard call,
// plain name) that the hole-removal step binds.
#pragma once

#include <cstdint>

#include "orv/Abi.h"

namespace orv::tessit {

constexpr const char* kLibraryName = "Tessit.dll";
constexpr const char* kDeleteHoleName = "ImgDeleteHole1";

// The 32-byte image record and the 12-byte parameter record are laid out by
// the hole-removal step.
struct HoleImageRecord;
struct DeleteHoleParams;

// Works on the record's lines in place; a negative answer is an error.
using DeleteHoleFn = int32_t(ORV_STDCALL*)(HoleImageRecord* image, int32_t reserved, DeleteHoleParams* params);

}  // namespace orv::tessit
