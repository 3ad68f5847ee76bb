// Retouch.dll: module start and end, the factory of the image processing
// object, and the out-of-process form of its work.
#include <windows.h>

#include <new>

#include "InfoLog.h"
#include "OrvRetouch.h"
#include "OutprocessClient.h"
#include "orv/EntryGuard.h"

// Makes the image processing object and hands it over in *out. A null out is refused before
// anything is allocated; from then on *out is null unless the call succeeds.
extern "C" HRESULT WINAPI CreateRetouch(orv::IOrvRetouch** out) {
    return orv::Guarded<HRESULT>(E_OUTOFMEMORY, E_FAIL, [&]() {
        orv::LogTrace("CreateRetouch start");
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        // The nothrow form gives null when the object's own memory is short, which the next line
        // turns into a code.
        orv::COrvRetouch* retouch = new (std::nothrow) orv::COrvRetouch;
        if (!retouch) return E_OUTOFMEMORY;
        orv::LogInfo("IMAGE CLASS is created.");
        *out = retouch;
        orv::LogTrace("CreateRetouch end");
        return S_OK;
    });
}

// The page in the image-processing host sparrow.exe beside this library.
extern "C" int WINAPI OutprocessExecute(orv::IOrvEnumImage** source, orv::IOrvEnumImage** result,
                                        orv::IOrvAlmanac* info, orv::IOrvInformationStore* store) {
    return orv::Guarded<int>(E_OUTOFMEMORY, E_FAIL, [&]() {
        orv::LogTrace("OutprocessExecute start");
        // The work's own code goes back to the caller unchanged.
        const int r = orv::OutprocessExecuteWork(source, result, info, store);
        orv::LogTrace("OutprocessExecute end");
        return r;
    });
}

// Opens the log when the library is loaded and closes it on unload. Windows holds the loader lock
// during these calls, so no lengthy work, waiting for threads or loading of libraries belongs
// here.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    return orv::Guarded(FALSE, FALSE, [&]() -> BOOL {
        switch (reason) {
        case DLL_PROCESS_ATTACH:
            // The log has to be open before the first trace; on detach the last trace comes before
            // the close for the same reason.
            orv::OpenInfoLog(instance);
            orv::LogTrace("DLL_PROCESS_ATTACH");
            break;
        case DLL_PROCESS_DETACH:
            orv::LogTrace("DLL_PROCESS_DETACH");
            orv::CloseInfoLog();
            break;
        default: break;
        }
        return TRUE;
    });
}
