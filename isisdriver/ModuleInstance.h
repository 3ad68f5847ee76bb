// The driver module's instance handle, stored by DllMain.
#pragma once

#include <windows.h>

namespace orv::pxn {

HINSTANCE ModuleInstance();
void SetModuleInstance(HINSTANCE instance);

}  // namespace orv::pxn
