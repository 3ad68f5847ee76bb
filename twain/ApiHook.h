// The temporary-file redirection of SMP396: the ISIS runtime's modules come
// from a configured folder, and after the first open every other module's
// GetTempPathA and CreateFileA (of its kernel32 imports) are redirected to a
// configured temporary folder.
#pragma once

#include <windows.h>

#include <string>

namespace orv::ds {

// SMP396 of PFS.ini, read once per load of the data source.
bool Smp396();

// At process attach: the runtime's modules from smp396system32, in load order.
void PreloadRuntime();
// After a successful MSG_OPENDS: patch every other module (once per load).
void InstallRedirection();
// At process detach: patch back, free the preloaded modules.
void UnloadRuntime();

// The runtime modules loaded from smp396system32, in this order.
extern const char* const kPreloadNames[13];

DWORD WINAPI Hook_GetTempPath(DWORD size, LPSTR buffer);
HANDLE WINAPI Hook_CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                               DWORD disposition, DWORD flags, HANDLE templateFile);

}  // namespace orv::ds
