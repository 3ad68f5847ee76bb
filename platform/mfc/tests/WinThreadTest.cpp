// Worker threads: made suspended they wait for ResumeThread; with automatic
// deletion off the owner joins and deletes them; with it on they delete
// themselves; the priority asked for is the one they run at.
#include <gtest/gtest.h>
#include <windows.h>

#include "mfc/WinThread.h"

namespace {

constexpr DWORD kJoinMs = 10000;

struct Probe {
    volatile LONG runs = 0;
    DWORD threadId = 0;
    int priority = 0;
};

UINT __cdecl Record(LPVOID parameter) {
    auto* probe = static_cast<Probe*>(parameter);
    probe->threadId = GetCurrentThreadId();
    probe->priority = GetThreadPriority(GetCurrentThread());
    InterlockedIncrement(&probe->runs);
    return 7;
}

TEST(WorkerThread, MadeSuspendedItRunsOnlyWhenResumedAndTheOwnerJoinsIt) {
    Probe probe;
    mfc::CWinThread* thread = mfc::AfxBeginThread(Record, &probe, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(nullptr, thread);
    thread->m_bAutoDelete = FALSE;
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(thread->m_hThread, 200)) << "runs before ResumeThread";
    EXPECT_EQ(0, probe.runs);
    EXPECT_EQ(1u, thread->ResumeThread()) << "the suspend count before resuming";
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread->m_hThread, kJoinMs));
    DWORD exitCode = 0;
    ASSERT_TRUE(GetExitCodeThread(thread->m_hThread, &exitCode));
    EXPECT_EQ(7u, exitCode);
    EXPECT_EQ(1, probe.runs);
    EXPECT_EQ(thread->m_nThreadID, probe.threadId);
    EXPECT_EQ(THREAD_PRIORITY_NORMAL, probe.priority);
    delete thread;
}

TEST(WorkerThread, RunsAtThePriorityAskedForAndDeletesItselfWhenAutomatic) {
    Probe probe;
    mfc::CWinThread* thread = mfc::AfxBeginThread(Record, &probe, THREAD_PRIORITY_BELOW_NORMAL);
    ASSERT_NE(nullptr, thread);
    // The object may already be gone: only the probe is looked at.
    for (int i = 0; i < 1000 && probe.runs == 0; ++i) Sleep(10);
    EXPECT_EQ(1, probe.runs);
    EXPECT_EQ(THREAD_PRIORITY_BELOW_NORMAL, probe.priority);
}

}  // namespace
