// The maker's folders as the driver module finds them: from the registry,
// else below the program files folder.
#pragma once

#include <windows.h>

namespace orv::pxn {

// kind 0 the install folder, 1 its Shared Files folder, 2 its Help folder;
// always with a trailing backslash. 0, or a Win32 error code (87 for another kind).
int GetInstallFolder(char* buffer, DWORD size, int kind);

}  // namespace orv::pxn
