// A second process on the scan's named events, as a scan in another process
// is: it opens (or makes, auto-reset as the driver makes them) "ReadScan"
// and "ReadImage2Mem", and on each name runs threads that either wait on it
// over and over, taking every wake-up they get ("wait"), or signal it over
// and over ("signal"), until told to stop. Arguments: the names of the
// "ready" and "stop" events, the number of threads per name, and "wait" or
// "signal".
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD kMostLifeMs = 600000;  // never outlive a broken test

struct Waiter {
    HANDLE event;
    HANDLE stop;
};

constexpr DWORD kSignalEveryMs = 1;

DWORD WINAPI Wait(void* arg) {
    const Waiter* w = static_cast<const Waiter*>(arg);
    HANDLE handles[2] = {w->stop, w->event};
    while (WaitForMultipleObjects(2, handles, FALSE, kMostLifeMs) == WAIT_OBJECT_0 + 1) {
    }
    return 0;
}

DWORD WINAPI Signal(void* arg) {
    const Waiter* w = static_cast<const Waiter*>(arg);
    const DWORD end = GetTickCount() + kMostLifeMs;
    while (WaitForSingleObject(w->stop, kSignalEveryMs) == WAIT_TIMEOUT && static_cast<LONG>(end - GetTickCount()) > 0)
        SetEvent(w->event);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
    HANDLE stop = OpenEventA(SYNCHRONIZE, FALSE, argv[2]);
    const int perName = std::atoi(argv[3]);
    const bool signal = std::strcmp(argv[4], "signal") == 0;
    if (!ready || !stop || perName <= 0 || (!signal && std::strcmp(argv[4], "wait") != 0)) return 3;
    std::vector<Waiter> waiters;
    for (const char* name : {"ReadScan", "ReadImage2Mem"}) {
        HANDLE event = CreateEventA(nullptr, FALSE, FALSE, name);
        if (!event) return 4;
        for (int i = 0; i < perName; ++i) waiters.push_back({event, stop});
    }
    std::vector<HANDLE> threads;
    for (Waiter& w : waiters) {
        HANDLE thread = CreateThread(nullptr, 0, signal ? Signal : Wait, &w, 0, nullptr);
        if (!thread) return 5;
        threads.push_back(thread);
    }
    SetEvent(ready);
    for (HANDLE thread : threads) WaitForSingleObject(thread, INFINITE);
    return 0;
}
