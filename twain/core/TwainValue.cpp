/*
 * Turns raw TWAIN container items into owned, typed values and writes them back as one-value
 * blocks. Read checks the item type and the available bytes through ContainerItemStep, then builds
 * a number in m_raw or a zero-filled heap copy for frames and texts. The accessors hand out the
 * heap bytes only when the item type matches, and WriteOneValue picks its source by whether a heap
 * copy exists. Sizes follow two separate rules: ContainerItemStep for reading list items, ItemSize
 * for writing one-values.
 */
#include "TwainValue.h"

#include <cstring>

namespace orv::twain {

namespace {

// Bytes of a number of types 0 to 7 as it lies in an array or enumeration.
constexpr size_t kNumberBytes[] = {1, 2, 4, 1, 2, 4, 2, 4};

bool IsText(uint16_t itemType) { return itemType >= TWTY_STR32 && itemType <= TWTY_STR1024; }

// Widens a number to 32 bits; signed types are sign-extended, so a TWTY_INT16 of FFFE becomes
// FFFFFFFE. memcpy is used because items may lie at unaligned addresses. The caller has already
// checked that the type's bytes are there.
uint32_t ReadNumber(uint16_t itemType, const uint8_t* p) {
    switch (itemType) {
    case TWTY_INT8: return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(p[0])));
    case TWTY_UINT8: return p[0];
    case TWTY_INT16: {
        int16_t v;
        std::memcpy(&v, p, 2);
        return static_cast<uint32_t>(static_cast<int32_t>(v));
    }
    case TWTY_UINT16:
    case TWTY_BOOL: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

}  // namespace

size_t ContainerItemStep(uint16_t itemType) {
    switch (itemType) {
    case TWTY_FRAME: return kFrameBytes;
    case TWTY_STR32: return 34;
    case TWTY_STR64: return 66;
    case TWTY_STR128: return 130;
    case TWTY_STR255: return 256;
    case TWTY_STR1024: return 1026;
    case TWTY_UNI512: return kUni512Bytes;
    // The comparison also guards the table, which has entries for types 0 to 7 only.
    default: return itemType < TWTY_FRAME ? kNumberBytes[itemType] : 0;
    }
}

TwainValue::TwainValue(const TwainValue& other)
    : m_itemType(other.m_itemType), m_conType(other.m_conType), m_raw(other.m_raw), m_heapSize(other.m_heapSize) {
    if (other.m_heap) {
        m_heap = std::make_unique<uint8_t[]>(m_heapSize);
        std::memcpy(m_heap.get(), other.m_heap.get(), m_heapSize);
    }
}

TwainValue& TwainValue::operator=(const TwainValue& other) {
    if (this != &other) {
        // The copy is made first, so a failed allocation leaves this value as it was.
        TwainValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TwainValue TwainValue::Number(uint16_t itemType, uint32_t raw, uint16_t conType) {
    TwainValue v;
    v.m_itemType = itemType;
    v.m_conType = conType;
    v.m_raw = raw;
    return v;
}

TwainValue TwainValue::Fix32(TW_FIX32 value, uint16_t conType) {
    uint32_t raw;
    // The bits are kept, not converted: whole 200 with fraction 0 gives raw 200.
    std::memcpy(&raw, &value, 4);
    return Number(TWTY_FIX32, raw, conType);
}

TwainValue TwainValue::Frame(const TW_FRAME& frame, uint16_t conType) {
    TwainValue v;
    v.m_itemType = TWTY_FRAME;
    v.m_conType = conType;
    v.m_heapSize = kFrameBytes;
    v.m_heap = std::make_unique<uint8_t[]>(kFrameBytes);
    std::memcpy(v.m_heap.get(), &frame, kFrameBytes);
    return v;
}

TwainValue TwainValue::Text(uint16_t itemType, const char* text, uint16_t conType) {
    TwainValue v;
    v.m_itemType = IsText(itemType) ? itemType : TWTY_STR255;
    v.m_conType = conType;
    v.m_heapSize = kTextBytes;
    v.m_heap = std::make_unique<uint8_t[]>(kTextBytes);  // zero-filled
    // At most 1025 of the 1028 zeroed bytes are filled, so the copy always ends in a zero; null
    // gives an empty text.
    if (text) std::memcpy(v.m_heap.get(), text, strnlen(text, kMaxTextChars));
    return v;
}

bool TwainValue::Read(uint16_t itemType, const uint8_t* p, size_t avail, uint16_t conType, TwainValue& out) {
    const size_t step = ContainerItemStep(itemType);
    // The whole field must be present even for a short text: a TWTY_STR32 needs 34 bytes.
    if (step == 0 || !p || avail < step) return false;
    if (itemType < TWTY_FRAME) {
        out = Number(itemType, ReadNumber(itemType, p), conType);
        return true;
    }
    if (itemType == TWTY_FRAME) {
        TW_FRAME frame;
        std::memcpy(&frame, p, kFrameBytes);
        out = Frame(frame, conType);
        return true;
    }
    TwainValue v;
    v.m_itemType = itemType;
    v.m_conType = conType;
    if (itemType == TWTY_UNI512) {
        v.m_heapSize = kUni512Bytes;
        v.m_heap = std::make_unique<uint8_t[]>(kUni512Bytes);
        std::memcpy(v.m_heap.get(), p, kUni512Bytes);
    } else {
        // A text is taken up to its zero, never past its field.
        v.m_heapSize = kTextBytes;
        v.m_heap = std::make_unique<uint8_t[]>(kTextBytes);
        // Only TWTY_STR1024 is limited here, from 1026 to 1025. A TWTY_STR32 field without a zero
        // yields all 34 characters, ended by the heap copy's own zeros.
        const size_t field = step < kMaxTextChars ? step : kMaxTextChars;
        std::memcpy(v.m_heap.get(), p, strnlen(reinterpret_cast<const char*>(p), field));
    }
    out = std::move(v);
    return true;
}

bool TwainValue::SmallInteger(int32_t& value) const {
    switch (m_itemType) {
    case TWTY_INT8:
    case TWTY_UINT8:
    case TWTY_INT16:
    case TWTY_UINT16: value = static_cast<int32_t>(m_raw); return true;
    default: return false;
    }
}

const TW_FRAME* TwainValue::frame() const {
    return m_itemType == TWTY_FRAME && m_heap ? reinterpret_cast<const TW_FRAME*>(m_heap.get()) : nullptr;
}

const char* TwainValue::text() const {
    return IsText(m_itemType) && m_heap ? reinterpret_cast<const char*>(m_heap.get()) : nullptr;
}

// Read copies the 512 units as they are, so a zero at the end is not guaranteed and readers must
// stop at 512.
const uint16_t* TwainValue::wideText() const {
    return m_itemType == TWTY_UNI512 && m_heap ? reinterpret_cast<const uint16_t*>(m_heap.get()) : nullptr;
}

// Differs from ContainerItemStep: a TWTY_STR64 read from a 66-byte list item is written as 1026
// bytes, and a one-byte number as 4.
size_t TwainValue::ItemSize() const {
    switch (m_itemType) {
    case TWTY_FRAME: return kFrameBytes;
    case TWTY_STR32: return 34;
    case TWTY_STR64:
    case TWTY_STR128:
    case TWTY_STR255:
    case TWTY_STR1024: return 1026;
    case TWTY_UNI512: return kUni512Bytes;
    default: return 4;
    }
}

bool TwainValue::WriteOneValue(uint8_t* block, size_t size) const {
    if (!block || size < kTwOneValueItem + ItemSize()) return false;
    std::memcpy(block, &m_itemType, 2);
    uint8_t* item = block + kTwOneValueItem;
    const size_t itemSize = ItemSize();
    std::memset(item, 0, itemSize);
    if (m_heap) {
        // A text's heap copy (1028) is longer than its item (34 or 1026); it
        // ends in zeros, so the cut keeps the text and its zero.
        std::memcpy(item, m_heap.get(), itemSize < m_heapSize ? itemSize : m_heapSize);
        // A 40-character TWTY_STR32 made by Text fills all 34 bytes, so the last one is zeroed and
        // 33 characters remain.
        if (text()) item[itemSize - 1] = 0;
    } else {
        std::memcpy(item, &m_raw, 4);
    }
    return true;
}

}  // namespace orv::twain
