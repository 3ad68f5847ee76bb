// A recording orvinfolog.dll for UI.dll's tests, loaded in place of the
// installed one in the test's process (LogLibraryRoute.h): it counts the log handles
// made and released and keeps every line written, "<level>|<text>" (the
// library's levels: 1 trace, 2 information, 3 error).
#include <windows.h>

#include <string>

#include "orv/InfoLogApi.h"

namespace {

CRITICAL_SECTION g_cs;
std::string g_lines;
LONG g_created = 0;
LONG g_released = 0;
uintptr_t g_next = 0x100;

struct Lock {
    Lock() { EnterCriticalSection(&g_cs); }
    ~Lock() { LeaveCriticalSection(&g_cs); }
};

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) InitializeCriticalSection(&g_cs);
    return TRUE;
}

uintptr_t WINAPI OrvInfoCreateInfoHandle(void*) {
    Lock l;
    ++g_created;
    return g_next++;
}
void WINAPI OrvInfoReleaseInfoHandle(uintptr_t) {
    Lock l;
    ++g_released;
}
int WINAPI OrvInfoRemoveThreadName(uintptr_t, DWORD) { return 0; }
int WINAPI OrvInfoShowDialog(void*, HWND, WORD, DWORD) { return 0; }
int WINAPI OrvInfoWriteLogA(uintptr_t, const char* text, int level) {
    if (!text) return 1;  // every level is on
    Lock l;
    g_lines += std::to_string(level & 0xFFFF) + "|" + text + "\n";
    return 1;
}
int WINAPI OrvInfoGetLogPathA(uintptr_t, char* buffer, int size) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
}
int WINAPI OrvInfoSetThreadNameA(uintptr_t, const char*, DWORD) { return 0; }
int WINAPI OrvInfoGetThreadNameA(uintptr_t, char* buffer, int size, DWORD) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
}
int WINAPI OrvInfoRegisterModuleA(const void*) { return 0; }

// For the tests: the lines so far (the text stays valid until the next call).
const char* WINAPI InfoLogDoubleLines() {
    static std::string copy;
    Lock l;
    copy = g_lines;
    return copy.c_str();
}
void WINAPI InfoLogDoubleClear() {
    Lock l;
    g_lines.clear();
}
void WINAPI InfoLogDoubleHandles(LONG* created, LONG* released) {
    Lock l;
    *created = g_created;
    *released = g_released;
}

}  // extern "C"
