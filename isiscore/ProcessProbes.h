// What the core learns from the modules loaded in its process.
#pragma once

namespace orv::core {

bool IsModuleLoaded(const char* name);
bool IsTwainBridgeLoaded();      // twpix32.dll
bool IsHostCorePairLoaded();     // KelvoCore.dll and Quarnel.dll
bool IsEarlierUnitLoaded();      // xb360.pxn or xb360.ds
bool IsKs3482vDriverLoaded();    // KS3482V.pxn
// A 32-bit process on a 64-bit system (IsWow64Process looked up at run time).
bool RunsUnderWow64();
// Member of the built-in Administrators group; false when it cannot be tested.
bool IsAdministrator();

}  // namespace orv::core
