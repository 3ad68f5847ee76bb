// The messages the host driver passes to the mini driver, and the
// process-wide bounded queue (500) between the mini driver and the forwarding.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <string>

namespace orv::feeder {

class CFeederMsg {
public:
    CFeederMsg(uint32_t msg, int32_t first, int32_t second) : m_msg(msg & 0xFFFF), m_first(first), m_second(second) {}
    virtual ~CFeederMsg() = default;
    uint32_t m_msg;
    int32_t m_first;
    int32_t m_second;
};

class CFeederLongMsg : public CFeederMsg {
public:
    CFeederLongMsg(uint32_t msg, int32_t first, int32_t second) : CFeederMsg(msg, first, second), m_value(second) {}
    int32_t m_value;
};

class CFeederRationalMsg : public CFeederMsg {
public:
    CFeederRationalMsg(uint32_t msg, int32_t first, int32_t second);
    int32_t m_pair[2] = {0, 0};  // numerator, denominator
};

class CFeederAsciiMsg : public CFeederMsg {
public:
    CFeederAsciiMsg(uint32_t msg, int32_t first, int32_t second);
    std::string m_text;
};

constexpr LONG kQueueCapacity = 500;
// How long ScanForwardTags waits for the host's next message before it gives up.
constexpr DWORD kForwardWaitMs = 5000;

class CFeederMsgQueue {
public:
    CFeederMsgQueue();
    ~CFeederMsgQueue();
    CFeederMsgQueue(const CFeederMsgQueue&) = delete;
    CFeederMsgQueue& operator=(const CFeederMsgQueue&) = delete;

    // Creates the two semaphores unless they exist (each Init of a feeder
    // control asks; the queue is the process's one).
    void CreateSemaphores();
    // The thread that pops: a push on it never waits (it would wait for itself).
    void SetPopThread(DWORD thread) { InterlockedExchange(reinterpret_cast<volatile LONG*>(&m_popThread), thread); }
    // Queues the message (the queue owns it); false when it was not queued
    // (then the caller still owns it).
    bool Push(CFeederMsg* msg);
    // The first message, the caller's; null when none came within `wait`.
    CFeederMsg* Pop(DWORD wait = INFINITE);
    int GetCount();
    // True once after a message was dropped because the queue was full.
    bool TakeOverflow() { return InterlockedExchange(&m_overflow, 0) != 0; }

private:
    CRITICAL_SECTION m_cs;
    std::deque<CFeederMsg*> m_messages;
    HANDLE m_filled = nullptr;
    HANDLE m_free = nullptr;
    volatile DWORD m_popThread = 0;
    volatile LONG m_overflow = 0;
};

extern CFeederMsgQueue g_MsgQueue;

}  // namespace orv::feeder
