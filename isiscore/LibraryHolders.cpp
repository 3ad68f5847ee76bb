/*
 * Places each library holder's file in the core's folder and binds its one factory function;
 * resolve returns 0 or the last error as an HRESULT.
 */
#include "LibraryHolders.h"

#include <cstdio>

#include "CoreConfig.h"
#include "CorePaths.h"

namespace orv::core {

// buffer must have room for MAX_PATH characters; a longer path is cut.
const char* COwnFolderDll::dll_path(char* buffer) {
    std::string path = JoinPath(CoreFolder(), m_fileName);
    snprintf(buffer, MAX_PATH, "%s", path.c_str());
    return buffer;
}

int32_t CGlassbedDll::resolve() { return bind(m_create, "CreateGlassbed") ? 0 : LastErrorAsHresult(); }

int32_t CHopperDll::resolve() { return bind(m_create, "CreateHopper") ? 0 : LastErrorAsHresult(); }

CUICtrlDll::CUICtrlDll() : COwnFolderDll(CoreConfig().GetString(kUIModuleName)) {}

int32_t CUICtrlDll::resolve() { return bind(m_create, "CreateUICtrl") ? 0 : LastErrorAsHresult(); }

}  // namespace orv::core
