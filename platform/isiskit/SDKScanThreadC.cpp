#include "SDKScanThreadC.h"

#include "SDKDriverBaseC.h"
#include "SDKMsg.h"
#include "orv/IsisErrors.h"
#include "orv/IsisTags.h"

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

// The driver's Window tag, when it has one.
SDKTagBaseC* SDKScanThreadC::WindowTag() { return m_driver->FindTag(isis::TAG_WINDOW); }

// A page may start in two ways: the driver says a page is loaded, or it
// cannot tell (a flatbed has no sensor, a router asks its devices only when
// the page starts) and its ScanPageStart succeeds; -4401 there means the
// batch has no further page. Answers 0 or the code, with *loaded and
// *started (ScanPageStart has run) set.
int SDKScanThreadC::AskNextPage(BOOL* loaded, bool* started) {
    SDKDriverBaseC* d = m_driver;
    *loaded = FALSE;
    *started = false;
    // The page's number in the batch selects the window its settings come from.
    if (SDKTagBaseC* window = WindowTag()) window->SetLong(0, ++m_page);
    if (d->m_bStopRequested) return Guard([&] { d->ScanStop(kNoFlags); });
    int rc = Guard([&] { *loaded = d->ScanPageLoaded(kNoFlags); });
    if (rc != kOk || *loaded) return rc;
    rc = Guard([&] { d->ScanPageStart(kNoFlags); });
    if (rc == kNoPage) return kOk;
    if (rc == kOk) *loaded = TRUE;
    *started = rc == kOk;
    return rc;
}

void SDKScanThreadC::Run() {
    SDKDriverBaseC* d = m_driver;
    // The batch's copy of Window gets its value back when the batch ends.
    SDKTagBaseC* window = WindowTag();
    const int32_t windowBefore = window ? window->GetLong(0) : 0;
    m_page = 0;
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
            bool started = false;
            const int rc = AskNextPage(&loaded, &started);
            m_result = rc != kOk ? rc : (loaded ? 1 : 0);
            SetEvent(m_reply);
            if (rc == kOk && loaded) ScanPage(started);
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
            if (window) window->SetLong(0, windowBefore);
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
void SDKScanThreadC::ScanPage(bool started) {
    SDKDriverBaseC* d = m_driver;
    int failure = Guard([&] {
        if (!started) d->ScanPageStart(kNoFlags);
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
