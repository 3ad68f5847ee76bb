/*
 * Keeps the module's instance handle, which is null until SetModuleInstance is called.
 */
#include "ModuleInstance.h"

namespace orv::pxn {

namespace {
HINSTANCE g_instance = nullptr;
}

HINSTANCE ModuleInstance() { return g_instance; }
void SetModuleInstance(HINSTANCE instance) { g_instance = instance; }

}  // namespace orv::pxn
