// The tools' processes (sparrow, pipit, siskin, tumbler) as a test sees them
// from outside: a child found by its program name, frozen (every thread
// suspended, as a hung tool is) or watched to its end.
#pragma once

#include <windows.h>

namespace orvtest {

// The id of a running process of that program name started by `parent` (0: none).
DWORD ChildProcess(DWORD parent, const char* exeName);
// Suspends every thread of the process; false when it has none to suspend.
bool FreezeProcess(DWORD id);
// Whether the process has ended (or never was) within `ms`.
bool Ended(DWORD id, DWORD ms);
// Ends a process the test left behind.
void EndProcess(DWORD id);
// Waits (up to boundMs) for the sparrow that `client` started to have its
// command pipe taken (the client connected: the page is under way), then
// freezes it at once; its id, or 0.
DWORD FreezeSparrowMidPage(DWORD client, DWORD boundMs);

}  // namespace orvtest
