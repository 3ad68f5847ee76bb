// The capability that the TWAIN data source is setting, parked through
// magpie.dll's SetCurrentCapability around the capabilities it sets.
#pragma once

#include <windows.h>

namespace orv::core {

inline constexpr LONG_PTR kCapFeederEnabled = 0x1002;  // CAP_FEEDERENABLED
inline constexpr LONG_PTR kCapDuplexEnabled = 0x1013;  // CAP_DUPLEXENABLED

LONG_PTR CurrentCapability();
void StoreCurrentCapability(LONG_PTR value);

}  // namespace orv::core
