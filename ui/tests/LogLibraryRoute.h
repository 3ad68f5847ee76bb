// The recording orvinfolog.dll beside the test program, reached per process:
// a module's import of LoadLibraryExA is pointed at a loader that answers any
// request for "orvinfolog.dll" (a bare name or a path) with the recording
// library and passes every other request on. The Shared Files entry, which
// every process of the prefix reads, stays untouched, so other programs'
// logs go where they always go while a UI test runs.
#pragma once

#include <windows.h>

namespace uitest {

// True once `module` (UI.dll, or the program itself for the log code linked
// into it) imports LoadLibraryExA through the routing loader; false when it
// does not import it at all.
bool RouteInfoLog(HMODULE module);

// The recording library's path, beside the program.
const char* RecordingLogPath();

}  // namespace uitest
