/*
 * Hands messages from pushing threads to a popping one through a deque under a critical section
 * and two semaphores, m_free counting empty places and m_filled counting queued messages. Push
 * takes a place, appends, then signals; Pop waits for a message, removes it, then gives the place
 * back. Both refuse until CreateSemaphores has made the pair, and messages still queued at
 * destruction are deleted.
 */
#include "FeederMsgQueue.h"

#include <cstring>

#include "CriticalSectionLock.h"
#include "FeederLog.h"
#include "TraceTable.h"

namespace orv::feeder {

CFeederMsgQueue g_MsgQueue;

CFeederRationalMsg::CFeederRationalMsg(uint32_t msg, int32_t first, int32_t second) : CFeederMsg(msg, first, second) {
    // The second argument carries the address of two 32-bit values, copied here so that the queued
    // message does not depend on the sender's memory. Zero leaves the pair at 0, 0.
    if (second) std::memcpy(m_pair, reinterpret_cast<const void*>(static_cast<intptr_t>(second)), sizeof m_pair);
}

CFeederAsciiMsg::CFeederAsciiMsg(uint32_t msg, int32_t first, int32_t second) : CFeederMsg(msg, first, second) {
    if (second) m_text = reinterpret_cast<const char*>(static_cast<intptr_t>(second));
}

CFeederMsgQueue::CFeederMsgQueue() { InitializeCriticalSection(&m_cs); }

CFeederMsgQueue::~CFeederMsgQueue() {
    for (CFeederMsg* m : m_messages) delete m;
    if (m_filled) CloseHandle(m_filled);
    if (m_free) CloseHandle(m_free);
    DeleteCriticalSection(&m_cs);
}

void CFeederMsgQueue::CreateSemaphores() {
    CriticalSectionLock lock(m_cs);
    if (!m_filled) m_filled = CreateSemaphoreA(nullptr, 0, kQueueCapacity, nullptr);
    if (m_filled && !m_free) m_free = CreateSemaphoreA(nullptr, kQueueCapacity, kQueueCapacity, nullptr);
}

bool CFeederMsgQueue::Push(CFeederMsg* msg) {
    if (!m_free || !m_filled) return false;
    const bool popper = GetCurrentThreadId() == m_popThread;
    // With 500 messages queued this count is 0: another thread blocks until a Pop, while the
    // popping thread times out at once.
    if (WaitForSingleObject(m_free, popper ? 0 : INFINITE) != WAIT_OBJECT_0) {
        if (popper) {
            LogError("g_MsgQueue is full: message 0x%x dropped %s %d", static_cast<unsigned>(msg->m_msg), FEEDER_FILE,
                     __LINE__);
            InterlockedExchange(&m_overflow, 1);
        }
        return false;
    }
    {
        CriticalSectionLock lock(m_cs);
        m_messages.push_back(msg);
    }
    // Signalled after the append, so a woken Pop finds the message in the deque.
    ReleaseSemaphore(m_filled, 1, nullptr);
    return true;
}

CFeederMsg* CFeederMsgQueue::Pop(DWORD wait) {
    if (!m_filled || !m_free) return nullptr;
    if (WaitForSingleObject(m_filled, wait) != WAIT_OBJECT_0) return nullptr;
    CFeederMsg* msg = nullptr;
    {
        CriticalSectionLock lock(m_cs);
        if (!m_messages.empty()) {
            msg = m_messages.front();
            m_messages.pop_front();
        }
    }
    ReleaseSemaphore(m_free, 1, nullptr);
    return msg;
}

int CFeederMsgQueue::GetCount() {
    CriticalSectionLock lock(m_cs);
    return static_cast<int>(m_messages.size());
}

}  // namespace orv::feeder
