// Holds the test session's desktop for as long as the session's wineserver
// runs (it ends with `wineserver -k`).
//
// Wine's desktop process (explorer.exe /desktop) ends soon after the last
// process that uses the desktop is gone, and the next program that wants a
// window starts it again. Under emulation every such start costs seconds of
// CPU, and a test run has gaps between its programs: a run of the suite
// started the desktop thirteen times. Started once at the session's start by
// this program, it stays up for the whole run.
#include <windows.h>

int main() {
    if (!GetDesktopWindow()) return 1;
    Sleep(INFINITE);
    return 0;
}
