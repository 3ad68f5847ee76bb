// What the second model family reads from outside: the NVM initialisation
// record, the SetMemberOfStructure record, the flash information record's
// sizes, model 12's panel key table and the fax defaults file's value texts.
//
// Input: a selector byte, then the bytes of that record. Properties:
// - an NVM record is taken exactly for sizes 40 and 41, and its text is bytes 4-27;
// - a structure record's writes stay inside the NVM map: the first table
//   ends at or before 144, the second at 144 + 2n, the count at 78; a
//   record without tables writes only the 8-byte header at 72; the record
//   is never changed;
// - a panel area is usable only when it holds the three parameters and its
//   whole size fits 24 bits (computed without wrapping);
// - the panel table keeps words 0 and 17-19 and turns words 1-16;
// - a fax value text gives the value strtol would, or none without digits,
//   and the fax image keeps the fresh image's marker and signature.
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include "FaxNvramImage.h"
#include "FuzzInput.h"
#include "Model7Nvm.h"
#include "Model7Panel.h"

using namespace kestrel;

namespace {

void NvmRecord(orvfuzz::FuzzInput& in) {
    const std::vector<uint8_t> bytes = in.Bytes(in.U8() % 48);
    // Exactly the bytes given: a read past them is seen by the sanitizer
    // whenever the record is long enough for its size field.
    if (bytes.size() < 4 + 24) return;
    auto record = std::make_unique<uint8_t[]>(bytes.size());
    std::memcpy(record.get(), bytes.data(), bytes.size());
    uint32_t size;
    std::memcpy(&size, record.get(), 4);
    NvmInitRecord parsed{};
    FUZZ_CHECK(ParseNvmInitRecord(record.get(), parsed) == (size == 40 || size == 41));
    if (size == 40 || size == 41) FUZZ_CHECK(std::memcmp(parsed.text, record.get() + 4, 24) == 0);
}

void StructureRecord(orvfuzz::FuzzInput& in) {
    const uint8_t header0 = in.U8(), header1 = in.U8();
    const uint32_t n = header1 & 0x0F;
    const size_t length = 4 + 4 * n;
    auto record = std::make_unique<uint8_t[]>(length);
    record[0] = header0;
    record[1] = header1;
    const std::vector<uint8_t> rest = in.Bytes(length - 2);
    std::memcpy(record.get() + 2, rest.data(), length - 2);
    const std::vector<uint8_t> before(record.get(), record.get() + length);
    std::vector<NvmWrite> writes;
    bool noTables = false;
    const StructureVerdict verdict = PlanMemberOfStructure(record.get(), writes, noTables);
    FUZZ_CHECK(std::equal(before.begin(), before.end(), record.get()));
    if (verdict != StructureVerdict::Ok) {
        FUZZ_CHECK(writes.empty());
        return;
    }
    FUZZ_CHECK(noTables == (n == 0));
    if (n == 0) {
        FUZZ_CHECK(writes.size() == 1 && writes[0].address == 72 && writes[0].data.size() == 8);
        return;
    }
    FUZZ_CHECK(writes.size() == 3);
    FUZZ_CHECK(writes[0].data.size() == 2 * n && writes[0].address + 2 * n <= 144);
    FUZZ_CHECK(writes[1].address == 144 && writes[1].data.size() == 2 * n);
    FUZZ_CHECK(writes[2].address == 78 && writes[2].data.size() == 2 && writes[2].data[0] == n);
    FUZZ_CHECK(writes[0].data[0] == record[5] && writes[0].data[1] == record[4]);
}

void FlashSizesRecord(orvfuzz::FuzzInput& in) {
    const std::vector<uint8_t> info = in.Bytes(kFlashInfoBytes);
    const FlashSizes sizes = ParseFlashSizes(info.data());
    const uint64_t whole = uint64_t(sizes.panel) + sizes.lcd;
    FUZZ_CHECK(PanelAreaUsable(sizes) == (sizes.panel >= 3 && whole <= 0xFFFFFF));
}

void PanelTable(orvfuzz::FuzzInput& in) {
    const std::vector<uint8_t> raw = in.Bytes(kPanelTableBytes);
    auto table = std::make_unique<uint8_t[]>(kPanelTableBytes);
    DecodePanelTable(raw.data(), table.get());
    for (unsigned word = 0; word < 20; ++word) {
        const uint16_t asRead = uint16_t(raw[2 * word] | raw[2 * word + 1] << 8);
        const uint16_t turned = uint16_t(raw[2 * word] << 8 | raw[2 * word + 1]);
        FUZZ_CHECK(PanelTableWord(table.get(), word) == (word >= 1 && word <= 16 ? turned : asRead));
    }
}

void FaxValue(orvfuzz::FuzzInput& in) {
    const std::vector<uint8_t> bytes = in.Bytes(in.U8() % 80);
    // Not terminated: the length bounds the read.
    auto text = std::make_unique<char[]>(bytes.size() + 1);
    if (!bytes.empty()) std::memcpy(text.get(), bytes.data(), bytes.size());
    text[bytes.size()] = 'Z';
    int32_t value = 0;
    const bool taken = ParseFaxSetting(text.get(), uint32_t(bytes.size()), value);
    const std::string bounded(text.get(), strnlen(text.get(), bytes.size()));
    char* end = nullptr;
    const long long reference = std::strtoll(bounded.c_str(), &end, 10);
    FUZZ_CHECK(taken == (end != bounded.c_str()));
    if (taken) {
        const long long clamped = reference > INT32_MAX ? INT32_MAX : reference < INT32_MIN ? INT32_MIN : reference;
        FUZZ_CHECK(value == clamped);
    }
    FaxSettings settings;
    settings.values[in.U8() % kFaxValueCount] = value;
    settings.use = in.U8();
    const uint8_t name[24] = {};
    const NvmImage image = BuildFaxNvramImage(settings, {in.U16(), in.U16(), in.U16()}, name);
    FUZZ_CHECK(image[71] == 0x0F && image[2044] == 0xDE && image[2047] == 0xEF && image[604] == settings.use);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    switch (in.U8() % 5) {
        case 0: NvmRecord(in); break;
        case 1: StructureRecord(in); break;
        case 2: FlashSizesRecord(in); break;
        case 3: PanelTable(in); break;
        case 4: FaxValue(in); break;
    }
    return 0;
}
