// Layouts of the QuickDriver kit that code outside the kit also reads: the
// scan queue message family (SDKMsgC) and the scan queue (SDKMaxByteQueueC).
// The ISIS core walks a driver's scan queue read-only; the driver module
// derives its data message from SDKMsgDataC.
#pragma once

#include <windows.h>

#include <cstdint>

#include "orv/Abi.h"

namespace orv::kit {

// Message kinds (slot 1 of a message). The tag kinds match PutBuffer's kinds
// 0 to 2; 3 is the page data message whose bytes count against the queue's
// byte limit.
enum MsgKind : int {
    kMsgTagLong = 0,
    kMsgTagRational = 1,
    kMsgTagAscii = 2,
    kMsgData = 3,
    kMsgEndorserDataStart = 4,
    kMsgEndorserDataReady = 5,
    kMsgBardataReady = 6,
    kMsgEndOfData = 7,   // the page's data ended (ScanReadData answered end of zone)
    kMsgEndOfPage = 8,   // the page is finished (after ScanPageFinish)
    kMsgScanError = 9,   // the scan thread failed or was cancelled; carries the ISIS code
    kMsgEndOfBatch = 10, // no further page in this batch
};

// A message of the scan queue. Slot order: the deleting destructor (a named
// method, since the object crosses modules), the kind, clone. The queue links
// messages through m_pNext.
class SDKMsgC {
public:
    virtual void Destroy() = 0;                // slot 0: deletes the message
    virtual int Type() const = 0;              // slot 1: the message kind (MsgKind)
    virtual SDKMsgC* Clone() const = 0;        // slot 2: a copy, null when out of memory

    SDKMsgC* m_pNext = nullptr;

protected:
    SDKMsgC() = default;
    ~SDKMsgC() = default;
};

// Shared storage of page data referred to by several data messages.
#pragma pack(push, 4)
struct SDKSharedBufferC {
    volatile LONG count;   // references
    uint8_t* data;         // null: the bytes follow this record in its allocation
    uint32_t size;
};
#pragma pack(pop)
ORV_CHECK_SIZE(SDKSharedBufferC, 12);

// The kit's page data message (kind 3). Without a shared buffer the bytes
// follow the message's fields in the same allocation; a class derived from it
// adds no fields. Create/Clone/Destroy are the kit's.
class SDKMsgDataC : public SDKMsgC {
public:
    static SDKMsgDataC* Create(const void* data, uint32_t length);  // null when out of memory
    void Destroy() override;
    int Type() const override { return kMsgData; }
    SDKMsgC* Clone() const override;

    const uint8_t* Bytes() const {
        if (!m_pShared) return reinterpret_cast<const uint8_t*>(this) + sizeof(SDKMsgDataC) + m_dwOffset;
        const uint8_t* base = m_pShared->data ? m_pShared->data
                                              : reinterpret_cast<const uint8_t*>(m_pShared) + sizeof(SDKSharedBufferC);
        return base + m_dwOffset;
    }

    uint32_t m_dwCount = 0;              // bytes of page data
    uint32_t m_dwZero = 0;               // always 0
    SDKSharedBufferC* m_pShared = nullptr;
    uint32_t m_dwOffset = 0;             // offset of the bytes inside the shared buffer

protected:
    SDKMsgDataC() = default;
    ~SDKMsgDataC() = default;
};

// The scan queue: a first-in first-out list of messages that the queue owns.
// PutBuffer blocks while the page data bytes queued would pass the byte limit
// (a data message alone in the queue always fits). A reader in another module
// may walk m_pHead .. m_pNext read-only while it holds m_cs.
class SDKMaxByteQueueC {
public:
    static constexpr uint32_t kDefaultMaxBytes = 1024 * 1024;  // bytes of page data queued ahead of the application

    explicit SDKMaxByteQueueC(uint32_t maxBytes = kDefaultMaxBytes);
    ~SDKMaxByteQueueC();
    SDKMaxByteQueueC(const SDKMaxByteQueueC&) = delete;
    SDKMaxByteQueueC& operator=(const SDKMaxByteQueueC&) = delete;

    // Takes ownership. 0, or -4526 when the queue was aborted while waiting
    // for room (the message is then destroyed).
    int PutBuffer(SDKMsgC* msg);
    // The first message, removed; null after timeoutMs or while aborted.
    SDKMsgC* GetBuffer(DWORD timeoutMs);
    // Kind of the first message, -1 after timeoutMs without one.
    int PeekType(DWORD timeoutMs);
    BOOL IsEmpty();
    uint32_t Count();
    uint32_t QueuedBytes();
    void SetMaxBytes(uint32_t maxBytes);
    // Destroys every message.
    void Clear();
    // While aborted PutBuffer and the waits return at once.
    void Abort(bool on);

    CRITICAL_SECTION m_cs;
    SDKMsgC* m_pHead = nullptr;
    SDKMsgC* m_pTail = nullptr;
    uint32_t m_dwCount = 0;
    uint32_t m_dwBytes = 0;      // bytes of the queued kind-3 messages
    uint32_t m_dwMaxBytes;
    HANDLE m_hChanged = nullptr; // auto-reset: signalled on every put, clear and abort; readers wait on it
    volatile LONG m_lAbort = 0;
    HANDLE m_hTaken = nullptr;   // auto-reset: signalled on every get, clear, abort and limit change; the writer waits on it
};

}  // namespace orv::kit
