// The synchronisation objects: spin count, counts and limits, the mutex's
// non-waiting try, and the scoped lock.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "mfc/SyncObjects.h"

namespace {

constexpr DWORD kThreadWaitMs = 10000;

// Carries the function to the thread and its answer back; the function is only pointed to, not
// copied.
struct ThreadCall {
    const std::function<BOOL()>* body;
    BOOL result;
};

// CreateThread takes a plain function with one pointer, so the call is unpacked here.
DWORD WINAPI RunCall(void* parameter) {
    auto* call = static_cast<ThreadCall*>(parameter);
    call->result = (*call->body)();
    return 0;
}

// Runs `body` on a thread of its own and returns its answer.
BOOL OnOtherThread(const std::function<BOOL()>& body) {
    ThreadCall call{&body, FALSE};
    HANDLE thread = CreateThread(nullptr, 0, RunCall, &call, 0, nullptr);
    EXPECT_NE(nullptr, thread);
    if (!thread) return FALSE;
    // The handle is signalled when RunCall has ended, and by then the answer is stored.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, kThreadWaitMs));
    CloseHandle(thread);
    return call.result;
}

TEST(CriticalSection, HasNoSpinCountAndTheScopedLockHoldsItForTheScope) {
    mfc::CCriticalSection section;
    EXPECT_EQ(0u, section.m_sect.SpinCount);
    auto tryFromOtherThread = [&] {
        // The try has to come from another thread: the owner of a critical section may enter it
        // again, so a try on this one would succeed.
        return OnOtherThread([&] {
            if (!TryEnterCriticalSection(&section.m_sect)) return FALSE;
            LeaveCriticalSection(&section.m_sect);
            return TRUE;
        });
    };
    {
        // TRUE locks at construction; the end of the block gives the section back.
        mfc::CSingleLock lock(&section, TRUE);
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_FALSE(tryFromOtherThread());
    }
    EXPECT_TRUE(tryFromOtherThread());
}

TEST(Semaphore, CountsBetweenZeroAndItsMaximum) {
    mfc::CSemaphore semaphore(0, 10);
    ASSERT_NE(nullptr, semaphore.m_hObject);
    EXPECT_FALSE(semaphore.Lock(0));
    LONG previous = -1;
    // The previous count is reported as 0, and the semaphore now stands at its maximum of 10.
    EXPECT_TRUE(semaphore.Unlock(10, &previous));
    EXPECT_EQ(0, previous);
    EXPECT_FALSE(semaphore.Unlock(1, nullptr)) << "an eleventh count passes the maximum";
    // Ten locks take the ten counts, so the one after the loop finds none. Unlock without
    // arguments gives back one.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(semaphore.Lock(0)) << i;
    EXPECT_FALSE(semaphore.Lock(0));
    EXPECT_TRUE(semaphore.Unlock());
    EXPECT_TRUE(semaphore.Lock(0));
}

TEST(Mutex, TheTryNeverWaitsAndFailsWhileAnotherThreadHoldsIt) {
    mfc::CMutex mutex;
    ASSERT_NE(nullptr, mutex.m_hObject);
    ASSERT_TRUE(mutex.Lock(0));
    const DWORD start = GetTickCount();
    EXPECT_FALSE(OnOtherThread([&] { return mutex.Lock(0); }));
    // Far below kThreadWaitMs, with room for starting the thread. The unsigned difference stays
    // right when the tick count wraps.
    EXPECT_LT(GetTickCount() - start, 5000u);
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_TRUE(OnOtherThread([&] {
        // A mutex can be released only by the thread that owns it, so the taker unlocks before it
        // ends; otherwise it would be left abandoned.
        const BOOL taken = mutex.Lock(0);
        if (taken) mutex.Unlock();
        return taken;
    }));
}

TEST(Mutex, AnAbandonedMutexCountsAsTaken) {
    mfc::CMutex mutex;
    // The other thread ends while it still owns the mutex.
    ASSERT_TRUE(OnOtherThread([&] { return mutex.Lock(0); }));
    // The system reports an abandoned mutex with a wait result of its own, yet passes on the
    // ownership, so Lock has to answer TRUE.
    EXPECT_TRUE(mutex.Lock(0));
    EXPECT_FALSE(OnOtherThread([&] { return mutex.Lock(0); })) << "the taker now owns it";
    EXPECT_TRUE(mutex.Unlock());
}

TEST(SingleLock, GivesTheMutexBackAtTheEndOfTheScope) {
    mfc::CMutex mutex;
    {
        // Without the second argument the lock starts unlocked and takes the mutex only when Lock
        // is called.
        mfc::CSingleLock lock(&mutex);
        EXPECT_FALSE(lock.IsLocked());
        EXPECT_TRUE(lock.Lock(0));
        EXPECT_FALSE(OnOtherThread([&] { return mutex.Lock(0); }));
    }
    // Nothing here unlocks by hand, so success shows that the lock's destructor did.
    EXPECT_TRUE(OnOtherThread([&] {
        const BOOL taken = mutex.Lock(0);
        if (taken) mutex.Unlock();
        return taken;
    }));
}

}  // namespace
