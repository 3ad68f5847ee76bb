// The colour matrix between the caller's record and the unit's 18 bytes.
//
// Input: the unit's 18 bytes, then a caller's record (count and nine
// coefficients). Properties: every word the unit sends decodes to a value
// that encodes back to the same 13 bits (a negative zero to zero); a record
// is encoded only when its count is 3 and every coefficient lies below 40000
// in magnitude, each word then decoding to within 1/1024 of it, never
// touching the sign bit's neighbours; otherwise nothing is written.
#include <cstdlib>
#include <cstring>

#include "ColorMatrix.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    const std::vector<uint8_t> wire = in.Bytes(kestrel::kColorMatrixBytes);
    const kestrel::ColorMatrixRecord decoded = kestrel::DecodeColorMatrix(wire.data());
    FUZZ_CHECK(decoded.Count == 3);
    for (int i = 0; i < 9; ++i) {
        const uint16_t sent = uint16_t((wire[2 * i] << 8 | wire[2 * i + 1]) & 0x1FFF);
        uint16_t again = 0;
        FUZZ_CHECK(kestrel::EncodeMatrixWord(decoded.Coefficient[i], again));
        FUZZ_CHECK(again == sent || (sent == 0x1000 && again == 0));
    }

    kestrel::ColorMatrixRecord record{};
    record.Count = in.U8() < 16 ? uint16_t(in.U16()) : 3;
    bool fits = record.Count == 3;
    for (int i = 0; i < 9; ++i) {
        record.Coefficient[i] = int32_t(in.U8() & 1 ? in.U32() : in.U32() % 80000 - 40000);
        fits = fits && std::llabs(int64_t(record.Coefficient[i])) < 40000;
    }
    uint8_t out[kestrel::kColorMatrixBytes];
    std::memset(out, 0xA5, sizeof out);
    FUZZ_CHECK(kestrel::EncodeColorMatrix(record, out) == fits);
    if (!fits) {
        for (uint8_t b : out) FUZZ_CHECK(b == 0xA5);
        return 0;
    }
    for (int i = 0; i < 9; ++i) {
        const uint16_t word = uint16_t(out[2 * i] << 8 | out[2 * i + 1]);
        FUZZ_CHECK((word & 0xE000) == 0);
        const int64_t back = kestrel::DecodeMatrixWord(word);
        FUZZ_CHECK(std::llabs(back - record.Coefficient[i]) < 10);
    }
    return 0;
}
