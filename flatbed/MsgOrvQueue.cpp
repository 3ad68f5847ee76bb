/*
 * Hands messages from one thread to another through a fixed ring. One semaphore counts queued
 * messages and the other free slots; a thread waits on its semaphore first and takes the lock only
 * to move a pointer. create_semaphores has to succeed before the first push, and must not run
 * while either side is using the queue.
 */
#include "MsgOrvQueue.h"

namespace glassbed {

CMsgOrvQueue::~CMsgOrvQueue() { delete_queued(); }

void CMsgOrvQueue::delete_queued() {
    mfc::CSingleLock lock(&m_lock, TRUE);
    for (; m_count > 0; --m_count) {
        delete m_messages[m_front];
        m_messages[m_front] = nullptr;
        m_front = (m_front + 1) % kCapacity;
    }
    m_front = 0;
}

bool CMsgOrvQueue::create_semaphores() {
    delete_queued();
    m_items.reset(new (std::nothrow) mfc::CSemaphore(0, kCapacity));
    m_free.reset(new (std::nothrow) mfc::CSemaphore(kCapacity, kCapacity));
    const bool made = m_items && m_items->m_hObject && m_free && m_free->m_hObject;
    if (!made) {
        m_items.reset();
        m_free.reset();
    }
    return made;
}

bool CMsgOrvQueue::push(COrvMsg* message) {
    if (!m_items || !m_free) return false;
    // Waited for outside the lock: a producer sleeping with the lock held would keep pop from ever
    // making room.
    m_free->Lock(INFINITE);
    {
        // The free slot taken guarantees room in the ring.
        mfc::CSingleLock lock(&m_lock, TRUE);
        // With m_front at 8 and 3 messages queued, the new one goes to slot (8 + 3) % 10 = 1.
        m_messages[(m_front + m_count) % kCapacity] = message;
        ++m_count;
    }
    // Raised only after the message is in the ring, so a woken consumer finds it there.
    m_items->Unlock(1, nullptr);
    return true;
}

COrvMsg* CMsgOrvQueue::pop() { return pop_within(INFINITE); }

COrvMsg* CMsgOrvQueue::pop_within(DWORD timeout) {
    if (!m_items || !m_free) return nullptr;
    if (!m_items->Lock(timeout)) return nullptr;
    COrvMsg* message = nullptr;
    {
        mfc::CSingleLock lock(&m_lock, TRUE);
        if (m_count > 0) {
            message = m_messages[m_front];
            m_messages[m_front] = nullptr;
            m_front = (m_front + 1) % kCapacity;
            --m_count;
        }
    }
    m_free->Unlock(1, nullptr);
    return message;
}

bool CMsgOrvQueue::empty() {
    mfc::CSingleLock lock(&m_lock, TRUE);
    return m_count == 0;
}

}  // namespace glassbed
