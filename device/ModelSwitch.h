// The model switch of InitializeDriver: which scanner object a model index makes.
#pragma once

#include <cstdint>

#include "GenericScanner.h"

namespace kestrel {

constexpr int kModelIndexFirst = 1;
constexpr int kModelIndexLast = 22;

// Creates the scanner object of `modelIndex` into `scanner` and returns 0, or
// returns the error number (129 when no device matches or the index names a
// model this driver does not carry) and leaves `scanner` null.
int32_t CreateScannerObject(int modelIndex, CGenericScanner*& scanner);

}  // namespace kestrel
