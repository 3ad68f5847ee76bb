// A capability's container block as the wrapper reads it after its own
// MSG_GETCURRENT (GetCapabilityValues), with any container type and bytes.
//
// Input: the container type (16 bits), then the block. Properties: a refused
// block leaves no value; an accepted one-value or range gives exactly one
// value, an accepted array or enumeration exactly its NumItems values, all of
// whose items lie inside the block; other container types give no value and
// success; every value records the container type and the block's item type.
#include <cstring>

#include "FuzzInput.h"
#include "TwainContainer.h"

using namespace orv::twain;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    const uint16_t conType = in.U16();
    const std::vector<uint8_t> block = in.Rest();
    std::vector<TwainValue> values;
    const uint16_t rc = ReadContainerValues(conType, block.data(), block.size(), values);
    FUZZ_CHECK(rc == TWRC_SUCCESS || rc == TWRC_FAILURE);
    if (rc != TWRC_SUCCESS) {
        FUZZ_CHECK(values.empty());
        return 0;
    }
    const bool known = conType == TWON_ONEVALUE || conType == TWON_RANGE || conType == TWON_ARRAY ||
                       conType == TWON_ENUMERATION;
    if (!known) {
        FUZZ_CHECK(values.empty());
        return 0;
    }
    uint16_t itemType;
    std::memcpy(&itemType, block.data(), 2);
    FUZZ_CHECK(itemType <= TWTY_UNI512);
    if (conType == TWON_ONEVALUE || conType == TWON_RANGE) {
        FUZZ_CHECK(values.size() == 1);
    } else {
        uint32_t count;
        std::memcpy(&count, block.data() + 2, 4);
        const size_t header = conType == TWON_ARRAY ? kTwArrayItems : kTwEnumItems;
        FUZZ_CHECK(values.size() == count);
        FUZZ_CHECK(header + values.size() * ContainerItemStep(itemType) <= block.size());
    }
    for (const TwainValue& v : values) {
        FUZZ_CHECK(v.conType() == conType);
        FUZZ_CHECK(v.itemType() == itemType);
        if (v.text()) FUZZ_CHECK(std::strlen(v.text()) <= kMaxTextChars);
    }
    return 0;
}
