// PLT470.ds.org: the ISIS runtime's TWAIN bridge as this system needs it, a
// TWAIN 2 source (DF_DS2) for the ISIS driver named by its own base name.
#include <windows.h>

#include <memory>
#include <new>
#include <string>

#include "BridgeSource.h"
#include "CallLog.h"

namespace {
HMODULE g_module = nullptr;
std::unique_ptr<orv::twainbridge::BridgeSource> g_source;

// "PLT470" for ...\PLT470.ds.org.
std::string OwnBaseName() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(g_module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return std::string();
    std::string name(path);
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    return name.substr(0, name.find('.'));
}
}  // namespace

extern "C" TW_UINT16 WINAPI DS_Entry(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    if (!g_source) {
        try {
            g_source = std::make_unique<orv::twainbridge::BridgeSource>(OwnBaseName());
        } catch (const std::bad_alloc&) {
            return TWRC_FAILURE;  // no source to keep a condition code in
        }
    }
    return g_source->Entry(origin, group, dat, msg, data);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        DisableThreadLibraryCalls(instance);
        orv::twainbridge::OpenCallLog(instance);
    } else if (reason == DLL_PROCESS_DETACH && !reserved && g_source) {
        // Freed without MSG_CLOSEDS: the driver's threads may still run, and
        // ending them under the loader lock would hang. The session and its
        // modules are left loaded instead.
        if (g_source->SessionOpen()) {
            orv::twainbridge::CallLogLine("freed while open: the driver session is left loaded");
            g_source.release();
        } else {
            g_source.reset();
        }
    }
    return TRUE;
}
