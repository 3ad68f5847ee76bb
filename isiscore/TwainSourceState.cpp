/*
 * Asks a data source already loaded in this process for its TWAIN state through a function looked
 * up at run time. The modules are tried in array order, the first one with the export answers, and
 * 0 is the result when none has it.
 */
#include "TwainSourceState.h"

#include <windows.h>

#include "InfoLog.h"

namespace orv::core {

namespace {

using GetCurrentStateFn = int(WINAPI*)();

constexpr const char* kStateExport = "GetCurrentState";
constexpr const char* kSourceModules[] = {"PLT470.ds", "XB360.org"};

GetCurrentStateFn FindStateExport(const char* moduleName) {
    // This neither loads the module nor adds a reference, so there is nothing to free afterwards.
    HMODULE module = GetModuleHandleA(moduleName);
    if (module == nullptr) {
        LogTrace("GetModuleHandle(%s) error %lu", moduleName, GetLastError());
        return nullptr;
    }
    FARPROC entry = GetProcAddress(module, kStateExport);
    if (entry == nullptr) {
        LogTrace("GetProcAddress(%s, %s) error %lu", moduleName, kStateExport, GetLastError());
        return nullptr;
    }
    return reinterpret_cast<GetCurrentStateFn>(reinterpret_cast<void*>(entry));
}

}  // namespace

int GetTwainSourceState() {
    for (const char* name : kSourceModules) {
        if (GetCurrentStateFn state = FindStateExport(name)) return state();
    }
    return 0;
}

}  // namespace orv::core
