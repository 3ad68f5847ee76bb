// Synchronisation objects of the class library: a critical section, a counting
// semaphore, an unnamed mutex, and a scoped lock over any of them.
#pragma once

#include <windows.h>

namespace mfc {

class CSyncObject {
public:
    CSyncObject() = default;
    virtual ~CSyncObject();
    CSyncObject(const CSyncObject&) = delete;
    CSyncObject& operator=(const CSyncObject&) = delete;

    // TRUE when the object was taken within the time (milliseconds).
    virtual BOOL Lock(DWORD timeout = INFINITE);
    virtual BOOL Unlock() = 0;

    // The kernel object (null for a critical section, or when it could not be made).
    HANDLE m_hObject = nullptr;
};

// Made with a spin count of 0: a waiting thread sleeps at once instead of spinning.
class CCriticalSection : public CSyncObject {
public:
    CCriticalSection();
    ~CCriticalSection() override;

    // A critical section has no time limit: the time is not looked at.
    BOOL Lock(DWORD timeout = INFINITE) override;
    BOOL Unlock() override;

    CRITICAL_SECTION m_sect;
};

class CSemaphore : public CSyncObject {
public:
    CSemaphore(LONG initialCount = 1, LONG maxCount = 1);

    BOOL Unlock() override;
    // Adds count; the count before goes to *previous when given. FALSE when
    // the count would pass the maximum.
    BOOL Unlock(LONG count, LONG* previous = nullptr);
};

// Unnamed, not owned at creation. Lock(0) is the non-waiting try. A mutex
// whose owner ended without giving it back is abandoned; taking it then
// counts as taken.
class CMutex : public CSyncObject {
public:
    CMutex();

    BOOL Lock(DWORD timeout = INFINITE) override;
    BOOL Unlock() override;
};

// Holds one object for a scope and gives it back on every exit.
class CSingleLock {
public:
    explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE);
    ~CSingleLock();
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    BOOL Lock(DWORD timeout = INFINITE);
    BOOL Unlock();
    BOOL IsLocked() const { return m_locked; }

private:
    CSyncObject* m_object;
    BOOL m_locked = FALSE;
};

}  // namespace mfc
