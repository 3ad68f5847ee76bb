// Hopper.dll (interim): CreateHopper hands out the feeder stand-in, seeded from
// HopperStandIn.ini beside this library.
#include <windows.h>

#include <new>

#include "FeederStandIn.h"
#include "InfoLog.h"
#include "ModuleFolder.h"

namespace {
HINSTANCE g_module = nullptr;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

namespace feederstandin {
// The object's life holds the module's log.
class CLoggedFeederStandIn : public CFeederStandIn {
public:
    explicit CLoggedFeederStandIn(const char* settingsFile) : CFeederStandIn(settingsFile) {}
    ~CLoggedFeederStandIn() override { orv::ReleaseInfoLog(); }
};
}  // namespace feederstandin

extern "C" HRESULT WINAPI CreateHopper(orv::IOrvHopper** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    orv::AcquireInfoLog(g_module);
    const std::string settings = orv::FileBesideModule(g_module, feederstandin::kSettingsFileName);
    auto* object = new (std::nothrow) feederstandin::CLoggedFeederStandIn(settings.c_str());
    if (!object) {
        orv::ReleaseInfoLog();
        return E_OUTOFMEMORY;
    }
    *out = object;
    return S_OK;
}
