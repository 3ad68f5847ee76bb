/*
 * Makes, copies and frees the messages that carry tag values, signals and page data. Tag and
 * signal messages come from new, and running out of memory yields null instead of an exception, so
 * callers have to check. Page data lives in malloc blocks and needs its own Destroy; its clones
 * hang on one counted buffer that the last Destroy frees.
 */
#include "SDKMsg.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace orv::kit {

SDKMsgC* SDKMsgTagLongC::Clone() const { return new (std::nothrow) SDKMsgTagLongC(m_wTag, m_lValue); }

SDKMsgC* SDKMsgTagRatC::Clone() const {
    return new (std::nothrow) SDKMsgTagRatC(m_wTag, m_lNumerator, m_lDenominator);
}

SDKMsgC* SDKMsgTagAsciiC::Clone() const {
    // The nothrow form would cover only the object itself; copying the text can still throw, so
    // both are caught here.
    try {
        return new SDKMsgTagAsciiC(m_wTag, m_text.c_str());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

SDKMsgC* SDKMsgSignalC::Clone() const { return new (std::nothrow) SDKMsgSignalC(m_kind, m_code); }

SDKMsgC* MakeTagMessage(uint16_t tag, int kind, const void* value) {
    switch (kind) {
    case kMsgTagLong:
        // The pointer's bits are the number itself, so null is a valid value here and means 0.
        return new (std::nothrow) SDKMsgTagLongC(tag, static_cast<int32_t>(reinterpret_cast<intptr_t>(value)));
    case kMsgTagRational: {
        if (!value) return nullptr;
        auto* pair = static_cast<const int32_t*>(value);
        return new (std::nothrow) SDKMsgTagRatC(tag, pair[0], pair[1]);
    }
    case kMsgTagAscii:
        try {
            // A null text becomes an empty string in the constructor.
            return new SDKMsgTagAsciiC(tag, static_cast<const char*>(value));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    default:
        return nullptr;
    }
}

// Page data: fields and bytes in one allocation, so that queuing a piece of
// data costs one allocation and one copy.
SDKMsgDataC* SDKMsgDataC::Create(const void* data, uint32_t length) {
    void* block = std::malloc(sizeof(SDKMsgDataC) + (length ? length : 1));
    if (!block) return nullptr;
    auto* msg = new (block) SDKMsgDataC();
    msg->m_dwCount = length;
    if (length && data) std::memcpy(reinterpret_cast<uint8_t*>(block) + sizeof(SDKMsgDataC), data, length);
    return msg;
}

void SDKMsgDataC::Destroy() {
    // After one clone the count is 2: the first Destroy leaves the buffer alone, the second frees
    // it.
    if (m_pShared && InterlockedDecrement(&m_pShared->count) == 0) {
        if (m_pShared->data) std::free(m_pShared->data);
        std::free(m_pShared);
    }
    // The object was placed into a malloc block, so delete would not match: destructor first, then
    // free.
    this->~SDKMsgDataC();
    std::free(this);
}

// A clone shares the bytes: a message made by Create moves its bytes into a
// shared buffer on its first clone, so later clones cost no copy.
SDKMsgC* SDKMsgDataC::Clone() const {
    auto* self = const_cast<SDKMsgDataC*>(this);
    if (!self->m_pShared) {
        auto* shared = static_cast<SDKSharedBufferC*>(std::malloc(sizeof(SDKSharedBufferC)));
        uint8_t* bytes = static_cast<uint8_t*>(std::malloc(m_dwCount ? m_dwCount : 1));
        if (!shared || !bytes) {
            std::free(shared);
            std::free(bytes);
            return nullptr;
        }
        std::memcpy(bytes, Bytes(), m_dwCount);
        // This reference is the message's own; each copy adds one below.
        shared->count = 1;
        shared->data = bytes;
        shared->size = m_dwCount;
        self->m_pShared = shared;
        self->m_dwOffset = 0;
    }
    void* block = std::malloc(sizeof(SDKMsgDataC));
    // On failure the message keeps its new shared buffer, which its own Destroy releases.
    if (!block) return nullptr;
    auto* copy = new (block) SDKMsgDataC();
    copy->m_dwCount = m_dwCount;
    copy->m_dwOffset = m_dwOffset;
    copy->m_pShared = m_pShared;
    InterlockedIncrement(&m_pShared->count);
    return copy;
}

}  // namespace orv::kit
