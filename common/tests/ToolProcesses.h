// The tools' processes (sparrow, pipit, siskin, tumbler) as a test sees them
// from outside: a child found by its program name, frozen (every thread
// suspended, as a hung tool is) or watched to its end.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <thread>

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

// Watches, on a thread of its own, for a process of that program name that
// this process starts, and freezes it as soon as it appears (no sleep between
// looks: under load a sleep may outlast a tool's whole page), then calls
// `onFrozen` with its id (an application's cancel, say). Stops at its end.
class FreezeWatch {
public:
    explicit FreezeWatch(const char* exeName, std::function<void(DWORD)> onFrozen = nullptr);
    ~FreezeWatch();
    FreezeWatch(const FreezeWatch&) = delete;
    FreezeWatch& operator=(const FreezeWatch&) = delete;

    // The frozen process's id, 0 until then.
    DWORD frozen() const { return m_frozen; }
    // Waits up to `ms` for the freeze; its id, or 0.
    DWORD WaitForFrozen(DWORD ms) const;

private:
    const char* m_exeName;
    std::function<void(DWORD)> m_onFrozen;
    std::atomic<DWORD> m_frozen{0};
    std::atomic<bool> m_stop{false};
    std::thread m_watch;
};

}  // namespace orvtest
