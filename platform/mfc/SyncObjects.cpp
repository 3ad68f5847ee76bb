/*
 * Wraps Win32 synchronization objects behind a common Lock and Unlock, with CSingleLock as the
 * scoped holder. The semaphore and the mutex wait on the handle in m_hObject, which the base
 * destructor closes; the critical section works on its own structure instead. CSingleLock
 * remembers in m_locked whether it holds the object, so its destructor releases only what it took.
 */
#include "mfc/SyncObjects.h"

namespace mfc {

CSyncObject::~CSyncObject() {
    if (m_hObject) CloseHandle(m_hObject);
    m_hObject = nullptr;
}

BOOL CSyncObject::Lock(DWORD timeout) {
    if (m_hObject == nullptr) return FALSE;
    return WaitForSingleObject(m_hObject, timeout) == WAIT_OBJECT_0;
}

CCriticalSection::CCriticalSection() { InitializeCriticalSectionAndSpinCount(&m_sect, 0); }

CCriticalSection::~CCriticalSection() { DeleteCriticalSection(&m_sect); }

// The timeout is ignored: the call waits until the section is free.
BOOL CCriticalSection::Lock(DWORD) {
    EnterCriticalSection(&m_sect);
    return TRUE;
}

BOOL CCriticalSection::Unlock() {
    LeaveCriticalSection(&m_sect);
    return TRUE;
}

CSemaphore::CSemaphore(LONG initialCount, LONG maxCount) {
    m_hObject = CreateSemaphoreA(nullptr, initialCount, maxCount, nullptr);
}

BOOL CSemaphore::Unlock() { return Unlock(1, nullptr); }

BOOL CSemaphore::Unlock(LONG count, LONG* previous) {
    if (m_hObject == nullptr) return FALSE;
    return ReleaseSemaphore(m_hObject, count, previous);
}

CMutex::CMutex() { m_hObject = CreateMutexA(nullptr, FALSE, nullptr); }

BOOL CMutex::Lock(DWORD timeout) {
    if (m_hObject == nullptr) return FALSE;
    const DWORD result = WaitForSingleObject(m_hObject, timeout);
    // An abandoned mutex, whose owner thread ended without releasing it, still passes to the
    // caller and must be unlocked as usual.
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

BOOL CMutex::Unlock() {
    if (m_hObject == nullptr) return FALSE;
    return ReleaseMutex(m_hObject);
}

CSingleLock::CSingleLock(CSyncObject* object, BOOL initialLock) : m_object(object) {
    if (initialLock) Lock();
}

CSingleLock::~CSingleLock() { Unlock(); }

BOOL CSingleLock::Lock(DWORD timeout) {
    // A second Lock through the same holder does not lock the object again, so one Unlock is
    // enough.
    if (m_object == nullptr || m_locked) return m_locked;
    m_locked = m_object->Lock(timeout);
    return m_locked;
}

BOOL CSingleLock::Unlock() {
    if (m_object == nullptr || !m_locked) return TRUE;
    m_locked = !m_object->Unlock();
    return !m_locked;
}

}  // namespace mfc
