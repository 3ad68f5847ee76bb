// The older search for the maker's shared libraries that the tools carry:
// registry value, Shared Files folder, the program files and common files
// folders as the registry names them, then the bare name.
#pragma once

#include <windows.h>

#include "OrvDll.h"

namespace orv {

// A path with a backslash is loaded as it is; a bare name is searched.
// Null (last error of the last try) when every step fails.
HMODULE LoadToolSharedLibrary(const char* name);

// A holder whose bare names go through that search.
class CToolDll2 : public COrvDll {
public:
    int32_t load();
};

}  // namespace orv
