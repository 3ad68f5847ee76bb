/*
 * A background thread walks the top-level windows about every 50 ms and answers this process's
 * visible dialogs with Cancel. Visit, called by EnumWindows for each window, files a title under
 * the lock, and titles copies the list under the same lock, so a test may ask while the thread
 * runs.
 */
#include "BoxWatcher.h"

#include <algorithm>

namespace glassbedtest {

namespace {
constexpr DWORD kPollMs = 50;
}

BoxWatcher::BoxWatcher() {
    InitializeCriticalSection(&m_lock);
    m_thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

BoxWatcher::~BoxWatcher() {
    // The flag is set before the wait, and the lock is deleted after it, because Visit may hold
    // the lock until the thread has ended.
    InterlockedExchange(&m_stop, 1);
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
    DeleteCriticalSection(&m_lock);
}

std::vector<std::string> BoxWatcher::titles() {
    EnterCriticalSection(&m_lock);
    std::vector<std::string> copy = m_titles;
    LeaveCriticalSection(&m_lock);
    return copy;
}

BOOL CALLBACK BoxWatcher::Visit(HWND window, LPARAM self) {
    auto* me = reinterpret_cast<BoxWatcher*>(self);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char className[64] = {};
    GetClassNameA(window, className, sizeof(className));
    if (process != GetCurrentProcessId() || std::string(className) != "#32770" || !IsWindowVisible(window))
        return TRUE;
    char title[512] = {};
    GetWindowTextA(window, title, sizeof(title));
    EnterCriticalSection(&me->m_lock);
    // A box still open at the next poll gets Cancel again, but its title is kept once.
    if (std::find(me->m_answered.begin(), me->m_answered.end(), window) == me->m_answered.end()) {
        me->m_answered.push_back(window);
        me->m_titles.push_back(title);
    }
    LeaveCriticalSection(&me->m_lock);
    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

DWORD WINAPI BoxWatcher::Run(void* self) {
    auto* me = static_cast<BoxWatcher*>(self);
    while (!me->m_stop) {
        EnumWindows(Visit, reinterpret_cast<LPARAM>(me));
        Sleep(kPollMs);
    }
    return 0;
}

}  // namespace glassbedtest
