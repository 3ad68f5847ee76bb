// The unit's 128-byte NVM record as kestrel turns it into the host's record
// and back, and the edge data it plans to write into it.
//
// Input: the record as the unit sends it, then an edge data kind. Properties:
// after the swap every number of orv::NvmData reads as the big-endian number
// at its offset in the unit's bytes, and every text and byte field is as
// read; swapping again gives the unit's bytes back; edge data exist for kinds
// 0, 1 and 5 only.
#include <cstddef>
#include <memory>

#include "FuzzInput.h"
#include "NvmCodec.h"
#include "orv/LldRecords.h"

namespace {

uint32_t Be(const std::vector<uint8_t>& wire, size_t offset, size_t bytes) {
    uint32_t v = 0;
    for (size_t i = 0; i < bytes; ++i) v = v << 8 | wire[offset + i];
    return v;
}

template <typename T>
T Field(const uint8_t* record, size_t offset) {
    T v;
    std::memcpy(&v, record + offset, sizeof v);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    const std::vector<uint8_t> wire = in.Bytes(kestrel::kNvmBytes);
    const uint32_t kind = in.U8();
    std::vector<uint8_t> record = wire;
    kestrel::SwapNvmFields(record.data());
    const uint8_t* r = record.data();

    using orv::NvmData;
    for (size_t offset : {offsetof(NvmData, Value0), offsetof(NvmData, Value4), offsetof(NvmData, Value8),
                          offsetof(NvmData, TotalCounter), offsetof(NvmData, Value97)})
        FUZZ_CHECK(Field<uint32_t>(r, offset) == Be(wire, offset, 4));
    for (size_t offset = offsetof(NvmData, EdgeKind0); offset < offsetof(NvmData, Byte44); offset += 2)
        FUZZ_CHECK(Field<uint16_t>(r, offset) == Be(wire, offset, 2));
    for (size_t offset : {offsetof(NvmData, Word70), offsetof(NvmData, PowerOffTime)})
        FUZZ_CHECK(Field<uint16_t>(r, offset) == Be(wire, offset, 2));
    for (size_t offset = offsetof(NvmData, OddWords85); offset < offsetof(NvmData, Value97); offset += 2)
        FUZZ_CHECK(Field<uint16_t>(r, offset) == Be(wire, offset, 2));
    auto same = [&](size_t from, size_t to) { return std::memcmp(r + from, wire.data() + from, to - from) == 0; };
    FUZZ_CHECK(same(offsetof(NvmData, Byte44), offsetof(NvmData, Word70)));
    FUZZ_CHECK(same(offsetof(NvmData, Bytes74), offsetof(NvmData, OddWords85)));
    FUZZ_CHECK(same(offsetof(NvmData, Bytes101), sizeof(NvmData)));

    std::vector<uint8_t> back = record;
    kestrel::SwapNvmFields(back.data());
    FUZZ_CHECK(back == wire);

    // The edge words in host order, as the driver hands them over: six words
    // in a buffer of their own, so that a read past them is seen.
    auto words = std::make_unique<uint16_t[]>(6);
    for (int i = 0; i < 6; ++i) words[i] = uint16_t(Be(wire, 2 * i, 2));
    kestrel::EdgeDataPlan plan{};
    FUZZ_CHECK(kestrel::PlanEdgeData(words.get(), kind, plan) == (kind == 0 || kind == 1 || kind == 5));
    return 0;
}
