// The unit's sense data as kestrel decodes it after a CHECK CONDITION.
//
// Input: 22 bytes of sense data, then bytes that replace every byte the
// decoder must not look at. Properties: the result depends on the sense key,
// the information field and ASC/ASCQ only; the end-of-page information is
// the big-endian field of bytes 3 to 6; and the simulated unit's own sense
// bytes for the same condition decode to the same result.
#include "FuzzInput.h"
#include "Sense.h"
#include "SenseDecoder.h"

namespace {

constexpr size_t kSenseBytes = 22;
constexpr int kReadBytes[] = {2, 3, 4, 5, 6, 12, 13};  // key, information, ASC, ASCQ

bool Read(size_t i) {
    for (int r : kReadBytes)
        if (size_t(r) == i) return true;
    return false;
}

bool Same(const kestrel::SenseResult& a, const kestrel::SenseResult& b) {
    return a.error == b.error && a.detail == b.detail && a.hasInformation == b.hasInformation &&
           a.information == b.information;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    std::vector<uint8_t> sense = in.Bytes(kSenseBytes);
    const kestrel::SenseResult result = kestrel::DecodeSenseData(sense.data());

    const uint32_t field = uint32_t(sense[3]) << 24 | uint32_t(sense[4]) << 16 | uint32_t(sense[5]) << 8 | sense[6];
    if (result.hasInformation) {
        FUZZ_CHECK(result.information == field);
        FUZZ_CHECK(sense[12] == 0x80 && sense[13] == 0x04);  // only the end of the page carries a count
    } else {
        FUZZ_CHECK(result.information == 0);
    }

    // Bytes the decoder does not read change nothing (the upper half of byte 2 included).
    std::vector<uint8_t> other = sense;
    for (size_t i = 0; i < kSenseBytes; ++i)
        if (!Read(i)) other[i] = in.U8();
    other[2] = uint8_t((other[2] & 0x0F) | (in.U8() & 0xF0));
    FUZZ_CHECK(Same(result, kestrel::DecodeSenseData(other.data())));

    // The simulated unit's bytes for this condition.
    plt470sim::Sense unit{uint8_t(sense[2] & 0x0F), sense[12], sense[13], field};
    const plt470sim::Bytes encoded = unit.encode();
    FUZZ_CHECK(encoded.size() == kSenseBytes);
    FUZZ_CHECK(Same(result, kestrel::DecodeSenseData(encoded.data())));
    return 0;
}
