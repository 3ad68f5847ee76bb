// Glassbed.dll's entry points: the module start and end, and the factory of
// the flatbed control object.
#include <windows.h>

#include <new>

#include "GlassbedApp.h"
#include "InfoLog.h"
#include "OrvGlassbed.h"
#include "orv/EntryGuard.h"

namespace {

glassbed::CGlassbedApp theApp;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    return mfc::AfxDllMain(instance, reason, reserved);
}

/* CreateGlassbed: one flatbed control object per driver instance; nothing else happens until Init. */
extern "C" HRESULT ORV_STDCALL CreateGlassbed(orv::IOrvGlassbed** out) {
    return orv::Guarded<HRESULT>(E_OUTOFMEMORY, E_FAIL, [&]() {
        orv::LogTrace("CreateGlassbed start");
        if (out == nullptr) return E_INVALIDARG;
        *out = nullptr;
        glassbed::COrvGlassbed* object = new (std::nothrow) glassbed::COrvGlassbed();
        if (object == nullptr) return E_OUTOFMEMORY;
        *out = object;
        orv::LogTrace("CreateGlassbed end");
        return S_OK;
    });
}
