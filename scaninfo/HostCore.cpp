/*
 * Looks up an already loaded module by name on each call and asks its exported getter for one
 * parameter, keeping no handle or function pointer between calls.
 */
#include "HostCore.h"

#include <windows.h>

#include "orv/KelvoCore.h"

namespace orv::hostcore {

bool Loaded() { return GetModuleHandleA(kelvo::kModuleName) != nullptr; }

bool ParGet(int32_t id, int32_t* value) {
    HMODULE module = GetModuleHandleA(kelvo::kModuleName);
    if (!module) return false;
    auto get = reinterpret_cast<kelvo::KelvoParGetFn>(reinterpret_cast<void*>(GetProcAddress(module, kelvo::kParGetName)));
    if (!get) return false;
    int32_t read = 0;
    // Any non-zero result is a failure, and *value then keeps what the caller put there.
    if (get(id, &read) != 0) return false;
    *value = read;
    return true;
}

}  // namespace orv::hostcore
