/*
 * Tests by base name for two DLLs without taking a reference on either.
 */
#include "LoadedModules.h"

#include <windows.h>

namespace orv::ui {

bool IsHostCoreLoaded() { return GetModuleHandleA("KelvoCore.dll") != nullptr; }
bool IsTwainBridgeLoaded() { return GetModuleHandleA("twpix32.dll") != nullptr; }

}  // namespace orv::ui
