// The second model family's NVM image and records: what InitializeNVM and
// SetMemberOfStructure write, decoded from the caller's records with every
// size checked before anything is planned.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Model7NvmMap.h"

namespace kestrel {

using NvmImage = std::array<uint8_t, nvm7::kBytes>;

struct NvmDate {
    uint16_t month;
    uint16_t day;
    uint16_t year;
};

// The caller's InitializeNVM record: a 32-bit size (40 or 41), 24 bytes of text
// at 4 and, in the 41-byte form, a selector at 44 that changes nothing.
constexpr uint32_t kNvmRecordHeaderBytes = 4 + nvm7::kTextBytes;
struct NvmInitRecord {
    uint8_t text[nvm7::kTextBytes];
};
// False for a size other than 40 or 41. Reads only the size and the text.
bool ParseNvmInitRecord(const uint8_t* record, NvmInitRecord& parsed);

// A fresh image: zeros, 0x0F at 71, 0xFF from 1792, DE AD BE EF at 2044.
NvmImage FreshNvmImage();
// month, day, year as three 16-bit values.
void StoreNvmDate(uint8_t* out, const NvmDate& date, bool bigEndian);

// One NVM write of SetMemberOfStructure.
struct NvmWrite {
    uint16_t address;
    std::vector<uint8_t> data;
};
enum class StructureVerdict { Ok, BadAddress, Overlap };
// The writes of a SetMemberOfStructure record, from a copy of it (the caller's
// record is left as it is); `noTables` tells whether the record carried none.
// n is the low four bits of header byte 1; the record holds 4 + 4n bytes.
StructureVerdict PlanMemberOfStructure(const uint8_t* record, std::vector<NvmWrite>& writes, bool& noTables);

}  // namespace kestrel
