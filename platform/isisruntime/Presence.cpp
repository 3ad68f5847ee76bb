// Libraries the system only loads or looks for: pixlocn.dll (loaded by the
// ISIS core at the end of NewDriver) and twpix32.dll (its presence in a
// process means the driver runs under the TWAIN bridge).
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
