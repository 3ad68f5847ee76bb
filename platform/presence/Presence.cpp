// A library whose only meaning is that it is loaded: the host scanner's
// driver loads it, and the core changes behaviour while it is present.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
