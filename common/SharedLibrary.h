// Finding and loading one of the maker's shared libraries by file name.
#pragma once

#include <windows.h>

namespace orv {

// A name with a backslash is loaded as it is. A bare name is searched: the
// registry value named like the library, the Shared Files folder, the maker's
// folders below the program files and common files folders, then the system's
// own search order. Null when every step fails (last error of the last load).
HMODULE LoadSharedLibrary(const char* name);
HMODULE LoadSharedLibrary(const char* name, HANDLE reserved, DWORD flags);

}  // namespace orv
