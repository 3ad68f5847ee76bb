#include "CriticalSectionLock.h"
#include "orv/IsisErrors.h"
#include "orv/IsisKitLayout.h"

namespace orv::kit {

namespace {
using Lock = orv::CriticalSectionLock;

uint32_t DataBytes(const SDKMsgC* msg) {
    return msg->Type() == kMsgData ? static_cast<const SDKMsgDataC*>(msg)->m_dwCount : 0;
}
}  // namespace

SDKMaxByteQueueC::SDKMaxByteQueueC(uint32_t maxBytes) : m_dwMaxBytes(maxBytes) {
    InitializeCriticalSection(&m_cs);
    m_hChanged = CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

SDKMaxByteQueueC::~SDKMaxByteQueueC() {
    Clear();
    if (m_hChanged) CloseHandle(m_hChanged);
    DeleteCriticalSection(&m_cs);
}

int SDKMaxByteQueueC::PutBuffer(SDKMsgC* msg) {
    if (!msg) return isis::kBadArgument;
    const uint32_t bytes = DataBytes(msg);
    for (;;) {
        {
            Lock lock(m_cs);
            if (m_lAbort) {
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
        // Woken by every get; the pulse may be meant for a reader, so pass it on.
        WaitForSingleObject(m_hChanged, 50);
    }
}

SDKMsgC* SDKMaxByteQueueC::GetBuffer(DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        {
            Lock lock(m_cs);
            if (m_lAbort) return nullptr;
            if (m_pHead) {
                SDKMsgC* msg = m_pHead;
                m_pHead = msg->m_pNext;
                if (!m_pHead) m_pTail = nullptr;
                msg->m_pNext = nullptr;
                --m_dwCount;
                m_dwBytes -= DataBytes(msg);
                SetEvent(m_hChanged);
                return msg;
            }
        }
        const DWORD waited = GetTickCount() - start;
        if (timeoutMs != INFINITE && waited >= timeoutMs) return nullptr;
        const DWORD slice = timeoutMs == INFINITE ? 50 : (timeoutMs - waited < 50 ? timeoutMs - waited : 50);
        WaitForSingleObject(m_hChanged, slice);
    }
}

int SDKMaxByteQueueC::PeekType(DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        {
            Lock lock(m_cs);
            if (m_lAbort) return -1;
            if (m_pHead) return m_pHead->Type();
        }
        const DWORD waited = GetTickCount() - start;
        if (timeoutMs != INFINITE && waited >= timeoutMs) return -1;
        const DWORD slice = timeoutMs == INFINITE ? 50 : (timeoutMs - waited < 50 ? timeoutMs - waited : 50);
        WaitForSingleObject(m_hChanged, slice);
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
    SetEvent(m_hChanged);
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
}

}  // namespace orv::kit
