/*
 * Turns a raw container block into TwainValue items, checking each offset against the block size
 * before reading there. ReadContainerValues picks the layout by container type and leaves lists to
 * ReadList; ReadCurrentValue runs it first and then selects one item. Results are moved out after
 * the last check that can fail.
 */
#include "TwainContainer.h"

#include <cstring>

namespace orv::twain {

namespace {

// Copied bytewise because a field in a packed block need not be aligned.
uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Every item of an array or enumeration; the count is believed only as far as
// the block reaches.
uint16_t ReadList(uint16_t conType, uint16_t itemType, const uint8_t* block, size_t size, size_t countOffset,
                  size_t itemsOffset, std::vector<TwainValue>& values) {
    if (size < itemsOffset) return TWRC_FAILURE;
    const size_t step = ContainerItemStep(itemType);
    if (step == 0) return TWRC_FAILURE;
    const uint32_t count = ReadU32(block + countOffset);
    // Dividing the room avoids the overflow that count * step could have: with 10 bytes of items
    // and a step of 2, a count of 6 is refused. It also bounds the reserve below.
    if (count > (size - itemsOffset) / step) return TWRC_FAILURE;
    std::vector<TwainValue> read;
    read.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = itemsOffset + static_cast<size_t>(i) * step;
        TwainValue v;
        if (!TwainValue::Read(itemType, block + at, size - at, conType, v)) return TWRC_FAILURE;
        read.push_back(std::move(v));
    }
    // A failure at a later item returns before this, so no partial list gets out.
    values = std::move(read);
    return TWRC_SUCCESS;
}

}  // namespace

uint16_t ReadContainerValues(uint16_t conType, const uint8_t* block, size_t size, std::vector<TwainValue>& values) {
    values.clear();
    if (!block || size < 2) return TWRC_FAILURE;
    uint16_t itemType;
    std::memcpy(&itemType, block, 2);
    // Tested before the item type, so an unknown container succeeds with no values even when its
    // item type is above the limit.
    if (conType != TWON_ONEVALUE && conType != TWON_RANGE && conType != TWON_ARRAY && conType != TWON_ENUMERATION)
        return TWRC_SUCCESS;
    if (itemType > kMaxItemType) return TWRC_FAILURE;

    switch (conType) {
    case TWON_ONEVALUE:
    case TWON_RANGE: {
        const size_t at = conType == TWON_ONEVALUE ? kTwOneValueItem : kTwRangeCurrent;
        if (size < at) return TWRC_FAILURE;
        TwainValue v;
        if (!TwainValue::Read(itemType, block + at, size - at, conType, v)) return TWRC_FAILURE;
        values.push_back(std::move(v));
        return TWRC_SUCCESS;
    }
    case TWON_ARRAY:
        return ReadList(conType, itemType, block, size, kTwArrayNumItems, kTwArrayItems, values);
    default:
        return ReadList(conType, itemType, block, size, kTwEnumNumItems, kTwEnumItems, values);
    }
}

uint16_t ReadCurrentValue(uint16_t conType, const uint8_t* block, size_t size, TwainValue& value) {
    if (conType != TWON_ONEVALUE && conType != TWON_RANGE && conType != TWON_ENUMERATION) return TWRC_FAILURE;
    std::vector<TwainValue> values;
    if (ReadContainerValues(conType, block, size, values) != TWRC_SUCCESS) return TWRC_FAILURE;
    // A list that was read holds its header, so the index lies within the block.
    const uint32_t index = conType == TWON_ENUMERATION ? ReadU32(block + kTwEnumCurrentIndex) : 0;
    // Also refuses an enumeration without items, where index 0 is already past the end.
    if (index >= values.size()) return TWRC_FAILURE;
    value = std::move(values[index]);
    return TWRC_SUCCESS;
}

}  // namespace orv::twain
