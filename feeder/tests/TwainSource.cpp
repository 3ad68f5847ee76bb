// A TWAIN data source double (built as PLT470.ds and as XB360.org):
// GetCurrentState answers the state a test sets.
#include <windows.h>

namespace {
volatile LONG g_state = 0;
}

extern "C" int WINAPI GetCurrentState() { return g_state; }
extern "C" void WINAPI SetTestState(int state) { InterlockedExchange(&g_state, state); }

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
