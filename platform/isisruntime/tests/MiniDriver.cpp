// A bare driver module for the runtime's tests: PixMain answers the life-cycle
// messages, counts them, and passes everything else to the runtime's default
// handler like a driver that knows nothing else.
#include <windows.h>

#include "orv/IsisMessages.h"

using namespace orv::isis;

namespace {
volatile LONG g_started = 0;
volatile LONG g_ended = 0;
}  // namespace

extern "C" int32_t ORV_STDCALL PixMain(uint32_t data, uint32_t message, int32_t p1, int32_t p2) {
    switch (message & 0xFFFF) {
    case PIX_DRV_NDRIVER: return 0;
    case PIX_DRV_SDRIVER: InterlockedIncrement(&g_started); return 0;
    case PIX_DRV_EDRIVER: InterlockedIncrement(&g_ended); return 0;
    default: break;
    }
    static auto handler = reinterpret_cast<PixEntryFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA(runtime::kDefaultLibrary), MAKEINTRESOURCEA(runtime::kOrdDefaultHandler))));
    return handler ? handler(data, message, p1, p2) : -4523;
}

extern "C" LONG __stdcall MiniDriverStarts() { return g_started; }

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
