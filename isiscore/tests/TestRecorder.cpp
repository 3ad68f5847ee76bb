/*
 * Keeps the events and settings that the test program and its fixture DLLs share, and can stop one
 * thread of a double at a named point. The DLLs come in through the three C exports, the tests
 * through the orvtest functions, and one mutex guards the state of both. For a hold the order is
 * ArmHold, then WaitHeld once the double is at work, then ReleaseHold, which also waits for the
 * held thread to end. Waiting is done outside the mutex, so other threads can go on recording.
 */
#include "TestRecorder.h"

#include <windows.h>

#include <map>
#include <mutex>

namespace {
std::mutex g_lock;
std::vector<std::string> g_events;
std::map<std::string, int> g_values;

// One armed hold point: the first thread of a double that reaches it waits
// there until the test lets it go.
struct HoldPoint {
    std::string point;
    HANDLE entered = nullptr;  // manual-reset: a thread is held
    HANDLE release = nullptr;  // manual-reset: it may go on
    HANDLE thread = nullptr;   // the held thread
};
HoldPoint g_hold;
}  // namespace

extern "C" __declspec(dllexport) int OrvTestHold(const char* point) {
    HANDLE release = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // Goes on at once when no hold was ever armed, a thread is already held, or another point
        // was armed.
        if (g_hold.release == nullptr || g_hold.thread != nullptr || g_hold.point != (point ? point : "")) return 0;
        // GetCurrentThread gives a pseudo handle that means the calling thread wherever it is
        // used. The duplicate is a real handle on which the test's thread can wait.
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &g_hold.thread, SYNCHRONIZE,
                        FALSE, 0);
        release = g_hold.release;
        SetEvent(g_hold.entered);
    }
    // The lock is free by now; with it held, ReleaseHold could not get in to set the event.
    WaitForSingleObject(release, INFINITE);
    return 1;
}

extern "C" __declspec(dllexport) void OrvTestRecord(const char* event) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_events.emplace_back(event ? event : "");
}

extern "C" __declspec(dllexport) int OrvTestValue(const char* key, int fallback) {
    std::lock_guard<std::mutex> hold(g_lock);
    auto found = g_values.find(key ? key : "");
    return found == g_values.end() ? fallback : found->second;
}

namespace orvtest {

// Returns a copy, so the caller can walk it while other threads record.
std::vector<std::string> Events() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_events;
}

void ClearEvents() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_events.clear();
}

void SetValue(const std::string& key, int value) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_values[key] = value;
}

void ClearValues() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_values.clear();
}

std::vector<std::string> EventsStartingWith(const std::string& prefix) {
    std::vector<std::string> out;
    // Events() takes the lock itself, and std::mutex must not be locked twice by one thread, so
    // none is taken here.
    for (const std::string& e : Events()) {
        if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    }
    return out;
}

void ArmHold(const std::string& point) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_hold.point = point;
    // The two events are created at the first arming and used again later. Being manual-reset they
    // stay set after a hold, hence the resets below.
    if (g_hold.entered == nullptr) g_hold.entered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (g_hold.release == nullptr) g_hold.release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(g_hold.entered);
    ResetEvent(g_hold.release);
    // A thread handle is still here when an earlier hold was never released.
    if (g_hold.thread) CloseHandle(g_hold.thread);
    g_hold.thread = nullptr;
}

bool WaitHeld(DWORD timeoutMs) {
    HANDLE entered = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        entered = g_hold.entered;
    }
    return entered != nullptr && WaitForSingleObject(entered, timeoutMs) == WAIT_OBJECT_0;
}

bool ReleaseHold(DWORD timeoutMs) {
    HANDLE thread = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_hold.release) SetEvent(g_hold.release);
        thread = g_hold.thread;
        // This call now owns the handle. With the point cleared as well, later threads pass the
        // old point freely.
        g_hold.thread = nullptr;
        g_hold.point.clear();
    }
    if (thread == nullptr) return true;
    // Waits without the lock, because the thread may still record events before it ends. After a
    // timeout the answer is false and the handle is closed all the same.
    const bool ended = WaitForSingleObject(thread, timeoutMs) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return ended;
}

int IndexOf(const std::string& text) {
    std::vector<std::string> events = Events();
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i] == text) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace orvtest
