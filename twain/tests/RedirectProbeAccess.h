// The probe module's view of its kernel32 imports, found by name (the
// wrapper finds them by address).
#pragma once

#include <windows.h>

#include <string>

namespace dstest {

struct Probe {
    HMODULE module = nullptr;
    DWORD(WINAPI* getTempPath)(DWORD, char*) = nullptr;
    HANDLE(WINAPI* createFile)(const char*) = nullptr;
};

// Loads the probe beside the test program.
Probe LoadProbe();
// The import address table entry of kernel32!function in the module; null when none.
void** ImportSlot(HMODULE module, const char* function);
void* KernelFunction(const char* function);
DWORD Protection(const void* address);

}  // namespace dstest
