// Values that are called as functions although they arrive as numbers (a
// host driver's call-back slot, tag 2176): only an address inside the code of
// a loaded module is ever called.
#pragma once

#include <cstdint>

namespace orv {

// True when `address` lies in an executable page of a module's image.
bool IsModuleCodeAddress(uintptr_t address);

}  // namespace orv
