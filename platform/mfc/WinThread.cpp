/*
 * Starts a worker thread around a plain function and keeps its handle and ID in a CWinThread
 * object. AfxBeginThread makes the object, creates the thread suspended, sets the priority and
 * then resumes it unless the caller asked for a suspended start. Entry runs the function on the
 * new thread.
 */
#include "mfc/WinThread.h"

#include <new>

namespace mfc {

CWinThread::CWinThread(AFX_THREADPROC proc, LPVOID param) : m_pfnThreadProc(proc), m_pThreadParams(param) {}

CWinThread::~CWinThread() {
    if (m_hThread) CloseHandle(m_hThread);
    m_hThread = nullptr;
}

DWORD WINAPI CWinThread::Entry(LPVOID self) {
    auto* thread = static_cast<CWinThread*>(self);
    const UINT result = thread->m_pfnThreadProc(thread->m_pThreadParams);
    // The result is already in a local, because the object is gone after this. Its destructor
    // closes the thread's handle, which does not stop the thread.
    if (thread->m_bAutoDelete) delete thread;
    return result;
}

BOOL CWinThread::CreateThread(DWORD createFlags, UINT stackSize, LPSECURITY_ATTRIBUTES security) {
    // Always made suspended, so that the handle and id are set before the thread runs.
    m_hThread = ::CreateThread(security, stackSize, Entry, this, CREATE_SUSPENDED, &m_nThreadID);
    if (m_hThread == nullptr) return FALSE;
    if ((createFlags & CREATE_SUSPENDED) == 0) ::ResumeThread(m_hThread);
    return TRUE;
}

DWORD CWinThread::ResumeThread() { return ::ResumeThread(m_hThread); }
DWORD CWinThread::SuspendThread() { return ::SuspendThread(m_hThread); }
BOOL CWinThread::SetThreadPriority(int priority) { return ::SetThreadPriority(m_hThread, priority); }
int CWinThread::GetThreadPriority() { return ::GetThreadPriority(m_hThread); }

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize, DWORD createFlags,
                           LPSECURITY_ATTRIBUTES security) {
    auto* thread = new (std::nothrow) CWinThread(proc, param);
    if (thread == nullptr) return nullptr;
    if (!thread->CreateThread(createFlags | CREATE_SUSPENDED, stackSize, security)) {
        delete thread;
        return nullptr;
    }
    thread->SetThreadPriority(priority);
    // This tests the caller's own flags, not the value passed to CreateThread above, where
    // CREATE_SUSPENDED was added so that the priority is set before the thread runs.
    if ((createFlags & CREATE_SUSPENDED) == 0) thread->ResumeThread();
    return thread;
}

}  // namespace mfc
