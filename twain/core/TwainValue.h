// One TWAIN item as the data source wrapper handles it: its item type, the
// container type it came from, and the value (small items in place, frames,
// texts and wide texts as heap copies).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "orv/Twain.h"

namespace orv::twain {

constexpr uint16_t kMaxItemType = TWTY_UNI512;  // item types above this have no layout
constexpr size_t kFrameBytes = 16;
constexpr size_t kTextBytes = 1028;      // heap copy of a text item
constexpr size_t kMaxTextChars = 1025;   // characters a text item keeps
constexpr size_t kUni512Bytes = 1024;

// Bytes one item of the type takes in an array or an enumeration (34, 66, 130,
// 256 and 1026 for the texts, 16 for a frame, 1024 for TWTY_UNI512, the size of
// the number otherwise); 0 for an item type above 14.
size_t ContainerItemStep(uint16_t itemType);

class TwainValue {
public:
    TwainValue() = default;
    TwainValue(const TwainValue& other);
    TwainValue& operator=(const TwainValue& other);
    TwainValue(TwainValue&&) noexcept = default;
    TwainValue& operator=(TwainValue&&) noexcept = default;
    ~TwainValue() = default;

    // A number of types 0 to 7, as the 32 bits a one-value holds.
    static TwainValue Number(uint16_t itemType, uint32_t raw, uint16_t conType = TWON_ONEVALUE);
    static TwainValue Fix32(TW_FIX32 value, uint16_t conType = TWON_ONEVALUE);
    static TwainValue Frame(const TW_FRAME& frame, uint16_t conType = TWON_ONEVALUE);
    // A text of types 9 to 13, kept up to kMaxTextChars characters.
    static TwainValue Text(uint16_t itemType, const char* text, uint16_t conType = TWON_ONEVALUE);

    // Reads one item of the type from at most `avail` bytes at p (a text stops
    // at its field's end). False, with out untouched, when the type is above 14
    // or the item does not fit.
    static bool Read(uint16_t itemType, const uint8_t* p, size_t avail, uint16_t conType, TwainValue& out);

    uint16_t itemType() const { return m_itemType; }
    uint16_t conType() const { return m_conType; }
    // Types 0 to 7: the value, signed types sign-extended.
    uint32_t raw() const { return m_raw; }
    // Types TWTY_INT8, TWTY_UINT8, TWTY_INT16 and TWTY_UINT16 only.
    bool SmallInteger(int32_t& value) const;
    const TW_FRAME* frame() const;     // type 8, else null
    const char* text() const;          // types 9 to 13, else null
    const uint16_t* wideText() const;  // type 14, else null

    // The item's size when it is written into a container: 16 for a frame, 34
    // for TWTY_STR32, 1026 for the other texts, 1024 for TWTY_UNI512, else 4.
    size_t ItemSize() const;
    // Bytes of the TW_ONEVALUE block that SetCapabilityOneValue allocates.
    size_t OneValueBlockSize() const { return ItemSize() + 6; }
    // Writes the item type and the item as a TW_ONEVALUE (2 + ItemSize() bytes);
    // false when the block is smaller.
    bool WriteOneValue(uint8_t* block, size_t size) const;

private:
    uint16_t m_itemType = TWTY_INT32;
    uint16_t m_conType = TWON_ONEVALUE;
    uint32_t m_raw = 0;
    size_t m_heapSize = 0;
    std::unique_ptr<uint8_t[]> m_heap;  // frame, text or wide text
};

}  // namespace orv::twain
