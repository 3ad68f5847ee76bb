#include "SDKScanThreadC.h"

#include "SDKDriverBaseC.h"
#include "SDKMsg.h"
#include "orv/IsisErrors.h"

namespace orv::kit {

using namespace isis;

namespace {
constexpr DWORD kNoFlags = 0;

// Runs one scan operation; its thrown ISIS code, or -4500 for anything else
// thrown (memory), as a value.
template <typename Op>
int Guard(Op op) {
    try {
        op();
        return kOk;
    } catch (int code) {
        return code;
    } catch (...) {
        return kOutOfMemory;
    }
}
}  // namespace

SDKScanThreadC::SDKScanThreadC(SDKDriverBaseC* driver) : m_driver(driver) {
    m_command = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    m_reply = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    InitializeCriticalSection(&m_cs);
}

SDKScanThreadC::~SDKScanThreadC() {
    if (m_thread) {
        if (!m_exited) Post(kFinish, false);
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
    }
    CloseHandle(m_command);
    CloseHandle(m_reply);
    DeleteCriticalSection(&m_cs);
}

int SDKScanThreadC::Start() {
    m_thread = CreateThread(nullptr, 0, Main, this, CREATE_SUSPENDED, &m_threadId);
    if (!m_thread) return kOutOfMemory;
    SetThreadPriority(m_thread, THREAD_PRIORITY_TIME_CRITICAL);
    ResumeThread(m_thread);
    WaitForSingleObject(m_reply, INFINITE);  // ScanBatchStart's result
    return m_result;
}

int SDKScanThreadC::Post(Command command, bool waitReply) {
    if (m_exited) return kCancelled;
    EnterCriticalSection(&m_cs);
    m_commands.push_back(command);
    LeaveCriticalSection(&m_cs);
    SetEvent(m_command);
    if (!waitReply) return kOk;
    HANDLE waits[2] = {m_reply, m_thread};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) return kCancelled;
    return m_result;
}

int SDKScanThreadC::NextPage(BOOL* loaded) {
    const int rc = Post(kNextPage, true);
    if (rc < 0) return rc;
    *loaded = rc == 1;
    return kOk;
}

void SDKScanThreadC::PageTaken() { Post(kPageTaken, false); }

void SDKScanThreadC::Finish(bool cancel) {
    if (!m_thread) return;
    if (!m_exited) Post(cancel ? kFinishCancel : kFinish, false);
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
    m_thread = nullptr;
}

SDKScanThreadC::Command SDKScanThreadC::Take() {
    for (;;) {
        EnterCriticalSection(&m_cs);
        if (!m_commands.empty()) {
            const Command command = m_commands.front();
            m_commands.pop_front();
            LeaveCriticalSection(&m_cs);
            return command;
        }
        LeaveCriticalSection(&m_cs);
        WaitForSingleObject(m_command, INFINITE);
    }
}

DWORD WINAPI SDKScanThreadC::Main(void* self) {
    static_cast<SDKScanThreadC*>(self)->Run();
    return 0;
}

void SDKScanThreadC::Run() {
    SDKDriverBaseC* d = m_driver;
    m_result = Guard([&] { d->ScanBatchStart(kNoFlags); });
    if (m_result != kOk) {
        m_exited = true;
        SetEvent(m_reply);
        return;
    }
    SetEvent(m_reply);
    for (;;) {
        const Command command = Take();
        switch (command) {
        case kNextPage: {
            BOOL loaded = FALSE;
            int rc = kOk;
            if (d->m_bStopRequested) {
                rc = Guard([&] { d->ScanStop(kNoFlags); });
            } else {
                rc = Guard([&] { loaded = d->ScanPageLoaded(kNoFlags); });
            }
            m_result = rc != kOk ? rc : (loaded ? 1 : 0);
            SetEvent(m_reply);
            if (rc == kOk && loaded) ScanPage();
            break;
        }
        case kPageTaken:
            Guard([&] { d->ScanPageToAppFinish(kNoFlags); });
            break;
        case kFinishCancel:
            Guard([&] { d->ScanCancel(kNoFlags); });
            [[fallthrough]];
        case kFinish:
            if (command == kFinish && d->m_bStopRequested) Guard([&] { d->ScanStop(kNoFlags); });
            Guard([&] { d->ScanBatchFinish(kNoFlags); });
            m_exited = true;
            return;
        default:
            break;
        }
    }
}

// One page into the queue: its tags, its data pieces, then the end-of-data
// (or error) marker, and after ScanPageFinish the end-of-page marker, so that
// tags the driver queues at the page end reach the application after the data.
void SDKScanThreadC::ScanPage() {
    SDKDriverBaseC* d = m_driver;
    int failure = Guard([&] {
        d->ScanPageStart(kNoFlags);
        d->ScanForwardTags(kNoFlags);
        for (;;) {
            // The page ends here; ScanCancel follows when the batch finishes.
            if (d->m_bCancelRequested) throw static_cast<int>(kCancelled);
            SDKMsgC* msg = nullptr;
            try {
                d->ScanReadData(&msg, kNoFlags);
            } catch (int code) {
                if (msg) msg->Destroy();
                if (code == kEndOfZone) return;
                throw;
            }
            if (msg) {
                const int rc = d->m_qScan.PutBuffer(msg);
                if (rc) throw rc;
            }
        }
    });
    d->m_qScan.PutBuffer(failure ? new SDKMsgSignalC(kMsgScanError, failure) : new SDKMsgSignalC(kMsgEndOfData));
    Guard([&] { d->ScanPageFinish(kNoFlags); });
    d->m_qScan.PutBuffer(new SDKMsgSignalC(kMsgEndOfPage));
}

}  // namespace orv::kit
