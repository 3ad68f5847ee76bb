#include "CriticalSectionLock.h"
#include "orv/IsisErrors.h"
#include "orv/IsisKitLayout.h"

namespace orv::kit {

namespace {
using Lock = orv::CriticalSectionLock;

uint32_t DataBytes(const SDKMsgC* msg) {
    return msg->Type() == kMsgData ? static_cast<const SDKMsgDataC*>(msg)->m_dwCount : 0;
}

// What is left of a wait of timeoutMs that started at start (INFINITE stays).
DWORD Remaining(DWORD timeoutMs, DWORD start) {
    if (timeoutMs == INFINITE) return INFINITE;
    const DWORD waited = GetTickCount() - start;
    return waited >= timeoutMs ? 0 : timeoutMs - waited;
}
}  // namespace

SDKMaxByteQueueC::SDKMaxByteQueueC(uint32_t maxBytes) : m_dwMaxBytes(maxBytes) {
    InitializeCriticalSection(&m_cs);
    // Readers and the writer wait on events of their own: with one event for
    // both, a writer waiting for room took the signal of its own put, and the
    // reader then slept through the message until a poll found it.
    m_hChanged = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    m_hTaken = CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

SDKMaxByteQueueC::~SDKMaxByteQueueC() {
    Clear();
    if (m_hChanged) CloseHandle(m_hChanged);
    if (m_hTaken) CloseHandle(m_hTaken);
    DeleteCriticalSection(&m_cs);
}

int SDKMaxByteQueueC::PutBuffer(SDKMsgC* msg) {
    if (!msg) return isis::kBadArgument;
    const uint32_t bytes = DataBytes(msg);
    for (;;) {
        {
            Lock lock(m_cs);
            if (m_lAbort) {
                SetEvent(m_hTaken);  // an abort wakes one waiter: it wakes the next
                msg->Destroy();
                return isis::kCancelled;
            }
            // A data message always fits into a queue without data, so one
            // piece larger than the limit cannot stall the scan.
            if (bytes == 0 || m_dwBytes == 0 || m_dwBytes + bytes <= m_dwMaxBytes) {
                msg->m_pNext = nullptr;
                if (m_pTail) m_pTail->m_pNext = msg;
                else m_pHead = msg;
                m_pTail = msg;
                ++m_dwCount;
                m_dwBytes += bytes;
                SetEvent(m_hChanged);
                return isis::kOk;
            }
        }
        WaitForSingleObject(m_hTaken, INFINITE);  // a get, a clear, an abort or a new limit
    }
}

SDKMsgC* SDKMaxByteQueueC::GetBuffer(DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        {
            Lock lock(m_cs);
            if (m_lAbort) {
                SetEvent(m_hChanged);  // an abort wakes one waiter: it wakes the next
                return nullptr;
            }
            if (m_pHead) {
                SDKMsgC* msg = m_pHead;
                m_pHead = msg->m_pNext;
                if (!m_pHead) m_pTail = nullptr;
                msg->m_pNext = nullptr;
                --m_dwCount;
                m_dwBytes -= DataBytes(msg);
                SetEvent(m_hTaken);
                return msg;
            }
        }
        const DWORD left = Remaining(timeoutMs, start);
        if (left == 0) return nullptr;
        WaitForSingleObject(m_hChanged, left);
    }
}

int SDKMaxByteQueueC::PeekType(DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        {
            Lock lock(m_cs);
            if (m_lAbort) {
                SetEvent(m_hChanged);  // an abort wakes one waiter: it wakes the next
                return -1;
            }
            if (m_pHead) return m_pHead->Type();
        }
        const DWORD left = Remaining(timeoutMs, start);
        if (left == 0) return -1;
        WaitForSingleObject(m_hChanged, left);
    }
}

BOOL SDKMaxByteQueueC::IsEmpty() {
    Lock lock(m_cs);
    return m_pHead == nullptr;
}

uint32_t SDKMaxByteQueueC::Count() {
    Lock lock(m_cs);
    return m_dwCount;
}

uint32_t SDKMaxByteQueueC::QueuedBytes() {
    Lock lock(m_cs);
    return m_dwBytes;
}

void SDKMaxByteQueueC::SetMaxBytes(uint32_t maxBytes) {
    Lock lock(m_cs);
    m_dwMaxBytes = maxBytes;
    SetEvent(m_hTaken);
}

void SDKMaxByteQueueC::Clear() {
    SDKMsgC* list;
    {
        Lock lock(m_cs);
        list = m_pHead;
        m_pHead = m_pTail = nullptr;
        m_dwCount = 0;
        m_dwBytes = 0;
        SetEvent(m_hChanged);
        SetEvent(m_hTaken);
    }
    while (list) {
        SDKMsgC* next = list->m_pNext;
        list->Destroy();
        list = next;
    }
}

void SDKMaxByteQueueC::Abort(bool on) {
    InterlockedExchange(&m_lAbort, on ? 1 : 0);
    SetEvent(m_hChanged);
    SetEvent(m_hTaken);
}

}  // namespace orv::kit
