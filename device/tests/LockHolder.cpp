// A second process that holds the driver's API lock: it starts a scan (which
// keeps the lock, whatever its outcome), tells the test, and waits to be told
// to stop. Arguments: the names of the "held" and "release" events.
#include <windows.h>

#include <cstdio>

#include "KestrelLibrary.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    HANDLE held = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
    HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, argv[2]);
    if (!held || !release) return 3;
    kestreltest::KestrelLibrary kestrel;
    if (!kestrel.loaded() || !kestrel.InitializeDriver()) return 4;
    kestrel.StartScan();
    SetEvent(held);
    constexpr DWORD kMostWaitMs = 60000;  // never outlive a broken test
    WaitForSingleObject(release, kMostWaitMs);
    kestrel.StopScan();
    return 0;
}
