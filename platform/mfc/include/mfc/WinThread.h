// Worker threads of the class library: a thread object that runs one function
// with one argument, made through AfxBeginThread. A thread made suspended can
// have its automatic deletion turned off before it is resumed; its owner then
// waits on m_hThread and deletes the object.
#pragma once

#include <windows.h>

namespace mfc {

using AFX_THREADPROC = UINT(__cdecl*)(LPVOID);

class CWinThread {
public:
    CWinThread(AFX_THREADPROC proc, LPVOID param);
    // Closes the thread's handle; the thread itself is not stopped.
    virtual ~CWinThread();
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    // Starts the thread (CREATE_SUSPENDED keeps it waiting for ResumeThread).
    BOOL CreateThread(DWORD createFlags = 0, UINT stackSize = 0, LPSECURITY_ATTRIBUTES security = nullptr);
    DWORD ResumeThread();
    DWORD SuspendThread();
    BOOL SetThreadPriority(int priority);
    int GetThreadPriority();
    operator HANDLE() const { return m_hThread; }

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    // On: the object deletes itself when its function returns.
    BOOL m_bAutoDelete = TRUE;
    AFX_THREADPROC m_pfnThreadProc;
    LPVOID m_pThreadParams;

private:
    static DWORD WINAPI Entry(LPVOID self);
};

// A new worker thread running proc(param), or null when it cannot be made.
// Without CREATE_SUSPENDED it runs at once (and with automatic deletion on it
// may be gone before the caller looks at it).
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0, LPSECURITY_ATTRIBUTES security = nullptr);

}  // namespace mfc
