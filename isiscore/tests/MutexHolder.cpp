// A second process that holds the exclusion mutex: it creates the mutex,
// signals the event named by its first argument and keeps the mutex until
// the event named by its second argument is signalled.
#include <windows.h>

#include "orv/IsisCore.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    HANDLE mutex = CreateMutexA(nullptr, FALSE, orv::kExclusionMutexName);
    if (mutex == nullptr) return 3;
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
    HANDLE done = OpenEventA(SYNCHRONIZE, FALSE, argv[2]);
    if (ready == nullptr || done == nullptr) return 4;
    SetEvent(ready);
    WaitForSingleObject(done, 60000);
    CloseHandle(mutex);
    return 0;
}
