/*
 * Turns host-order records into the bytes of a device's non-volatile memory: a checked text
 * record, a blank image, a six-byte date and a list of address-and-bytes writes. Nothing here
 * touches the device; results go back through return values and out parameters, and the functions
 * share no state.
 */
#include "Model7Nvm.h"

#include <cstring>

#include "ByteOrder.h"

namespace kestrel {

bool ParseNvmInitRecord(const uint8_t* record, NvmInitRecord& parsed) {
    if (!record) return false;
    uint32_t size;
    std::memcpy(&size, record, sizeof(size));  // the API's records are in host order
    // The record's leading size field must match one of two lengths; on any other, `parsed` stays
    // untouched.
    if (size != 40 && size != 41) return false;
    std::memcpy(parsed.text, record + 4, nvm7::kTextBytes);
    return true;
}

NvmImage FreshNvmImage() {
    NvmImage image{};
    image[nvm7::kImageMarker] = nvm7::kImageMarkerValue;
    // Fills up to, but not including, the signature, so kErasedFrom must not lie above kSignature;
    // bytes not set here stay zero.
    std::memset(&image[nvm7::kErasedFrom], 0xFF, nvm7::kSignature - nvm7::kErasedFrom);
    std::memcpy(&image[nvm7::kSignature], nvm7::kSignatureBytes, 4);
    return image;
}

// Writes six bytes: month, day, year. Year 2024 (0x07E8) becomes 07 E8 big-endian, E8 07
// otherwise.
void StoreNvmDate(uint8_t* out, const NvmDate& date, bool bigEndian) {
    const uint16_t values[3] = {date.month, date.day, date.year};
    for (int i = 0; i < 3; ++i) {
        if (bigEndian) {
            StoreBe16(out + 2 * i, values[i]);
        } else {
            out[2 * i] = uint8_t(values[i]);
            out[2 * i + 1] = uint8_t(values[i] >> 8);
        }
    }
}

// `record` must hold 4 + 4n bytes, n being the low four bits of byte 1. Any verdict but Ok leaves
// `writes` empty.
StructureVerdict PlanMemberOfStructure(const uint8_t* record, std::vector<NvmWrite>& writes, bool& noTables) {
    writes.clear();
    noTables = false;
    const uint32_t n = record[1] & 0x0F;
    if (n == 0) {
        noTables = true;
        writes.push_back({nvm7::kStructureHeader, {std::begin(nvm7::kNoTablesHeader), std::end(nvm7::kNoTablesHeader)}});
        return StructureVerdict::Ok;
    }
    uint16_t first = nvm7::kFirstTableDefault;
    if (record[0] & 0x20) {
        // Bits 3 and 4 pick the address: 0x30 gives entry 2. A zero entry marks a choice that is
        // refused.
        first = nvm7::kFirstTableChoices[(record[0] >> 3) & 3];
        if (first == 0) return StructureVerdict::BadAddress;
    }
    // The first table must end before the second begins.
    if (first + 2 * n > nvm7::kSecondTable) return StructureVerdict::Overlap;
    std::vector<uint8_t> tables[2];
    for (int t = 0; t < 2; ++t) {
        // With n = 3 the tables start at record bytes 4 and 10.
        const uint8_t* source = record + 4 + t * 2 * n;
        for (uint32_t i = 0; i < n; ++i) {
            uint16_t value;
            std::memcpy(&value, source + 2 * i, 2);
            // High byte first, whatever the host's order.
            tables[t].push_back(uint8_t(value >> 8));
            tables[t].push_back(uint8_t(value));
        }
    }
    writes.push_back({first, std::move(tables[0])});
    writes.push_back({nvm7::kSecondTable, std::move(tables[1])});
    writes.push_back({nvm7::kTableCount, {uint8_t(n), 1}});
    return StructureVerdict::Ok;
}

}  // namespace kestrel
