// thread_start_delay.dll: holds the next thread that starts in a given module
// for a while before it runs, so that a test can make a call beat that thread.
// New threads pass every loaded library's thread-attach first, this one's too.
#include <windows.h>

namespace {

constexpr ULONG kThreadStartAddressClass = 9;  // ThreadQuerySetWin32StartAddress

volatile LONG g_delayMs = 0;
volatile LONG_PTR g_moduleStart = 0;
volatile LONG_PTR g_moduleEnd = 0;

using QueryThreadFn = LONG(WINAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);

bool StartsInModule() {
    static const auto query = reinterpret_cast<QueryThreadFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationThread")));
    if (!query) return false;
    LONG_PTR start = 0;
    if (query(GetCurrentThread(), kThreadStartAddressClass, &start, sizeof(start), nullptr) != 0) return false;
    return start >= g_moduleStart && start < g_moduleEnd;
}

}  // namespace

// The next thread whose start routine lies in `module` sleeps `ms` before it runs.
extern "C" void __stdcall DelayThreadsStartingIn(HMODULE module, DWORD ms) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const BYTE*>(module) + dos->e_lfanew);
    g_moduleStart = reinterpret_cast<LONG_PTR>(module);
    g_moduleEnd = g_moduleStart + nt->OptionalHeader.SizeOfImage;
    InterlockedExchange(&g_delayMs, static_cast<LONG>(ms));
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_THREAD_ATTACH && g_delayMs && StartsInModule()) {
        const LONG ms = InterlockedExchange(&g_delayMs, 0);
        if (ms) Sleep(static_cast<DWORD>(ms));
    }
    return TRUE;
}
