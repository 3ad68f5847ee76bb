// A module of the application's process that takes GetTempPathA and
// CreateFileA from kernel32's imports, as the ISIS runtime's modules do.
#include <windows.h>

extern "C" DWORD WINAPI ProbeGetTempPath(DWORD size, char* buffer) { return GetTempPathA(size, buffer); }

extern "C" HANDLE WINAPI ProbeCreateFile(const char* name) {
    return CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}
