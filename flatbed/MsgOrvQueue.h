// A bounded queue of pipeline messages between two stages: at most 10 wait;
// a producer waits for room and a consumer for a message, without time limit.
// Its room is fixed, so a push never allocates: a page's batch end cannot be
// lost for want of memory (the stage below would wait for it for ever).
#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "OrvMsg.h"
#include "mfc/SyncObjects.h"

namespace glassbed {

class CMsgOrvQueue {
public:
    static constexpr long kCapacity = 10;  // messages

    CMsgOrvQueue() = default;
    // Deletes the messages still queued, then the semaphores.
    virtual ~CMsgOrvQueue();
    CMsgOrvQueue(const CMsgOrvQueue&) = delete;
    CMsgOrvQueue& operator=(const CMsgOrvQueue&) = delete;

    // Makes both semaphores anew (items 0, free slots 10), before every page.
    // Messages left from an earlier page are deleted, so the counts hold.
    // False when either semaphore cannot be made.
    bool create_semaphores();

    // Waits for a free slot, then appends. False (message not taken) only without semaphores.
    bool push(COrvMsg* message);
    // Waits for a message and takes the front one; null without semaphores.
    COrvMsg* pop();
    // The same, waiting at most `timeout` ms; null when none came.
    COrvMsg* pop_within(DWORD timeout);

    bool empty();

private:
    void delete_queued();

    mfc::CCriticalSection m_lock;
    std::array<COrvMsg*, kCapacity> m_messages{};  // a ring: m_count from m_front
    size_t m_front = 0;
    size_t m_count = 0;
    std::unique_ptr<mfc::CSemaphore> m_items;
    std::unique_ptr<mfc::CSemaphore> m_free;
};

}  // namespace glassbed
