// The host scanner driver's core, when something else has loaded it.
#pragma once

#include <cstdint>

namespace orv::hostcore {

// True when KelvoCore.dll is loaded in this process (never loads it).
bool Loaded();
// KelvoParGet of the loaded library; false when it is not loaded, has no such
// entry, or the call fails.
bool ParGet(int32_t id, int32_t* value);

}  // namespace orv::hostcore
