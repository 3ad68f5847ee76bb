#include "MsgOrvQueue.h"

#include <new>

namespace glassbed {

CMsgOrvQueue::~CMsgOrvQueue() { delete_queued(); }

void CMsgOrvQueue::delete_queued() {
    mfc::CSingleLock lock(&m_lock, TRUE);
    for (COrvMsg* message : m_messages) delete message;
    m_messages.clear();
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
    m_free->Lock(INFINITE);
    {
        mfc::CSingleLock lock(&m_lock, TRUE);
        try {
            m_messages.push_back(message);
        } catch (const std::bad_alloc&) {
            // Not queued: the slot goes back and the caller keeps the message.
            lock.Unlock();
            m_free->Unlock(1, nullptr);
            return false;
        }
    }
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
        if (!m_messages.empty()) {
            message = m_messages.front();
            m_messages.pop_front();
        }
    }
    m_free->Unlock(1, nullptr);
    return message;
}

bool CMsgOrvQueue::empty() {
    mfc::CSingleLock lock(&m_lock, TRUE);
    return m_messages.empty();
}

}  // namespace glassbed
