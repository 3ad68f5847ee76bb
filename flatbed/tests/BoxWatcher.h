// Answers every dialog box this process shows (message boxes and file
// dialogs) with Cancel, and keeps their titles, so that no test waits on a box.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace glassbedtest {

class BoxWatcher {
public:
    BoxWatcher();
    ~BoxWatcher();
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    // The titles of the boxes answered so far.
    std::vector<std::string> titles();

private:
    static DWORD WINAPI Run(void* self);
    static BOOL CALLBACK Visit(HWND window, LPARAM self);

    HANDLE m_thread = nullptr;
    volatile LONG m_stop = 0;
    CRITICAL_SECTION m_lock;
    std::vector<std::string> m_titles;
    std::vector<HWND> m_answered;
};

}  // namespace glassbedtest
