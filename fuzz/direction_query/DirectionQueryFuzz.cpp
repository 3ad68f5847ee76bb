// morrel20's query record and the image it names.
//
// Input: bytes per line, width, length and resolution as 11-bit numbers
// (each may be made negative by a flag), a null-pixels flag, then the
// pixels. Properties: the query is taken exactly when its numbers, read
// here on their own, keep the rules (pixels named, width and length above
// 0, lines at least (width + 7) / 8 bytes, resolution 50 to 1200); a
// refused query leaves the direction untouched; a taken one writes 0, 90,
// 180 or 270 and reads only the sync x length bytes it was given, which
// AddressSanitizer watches. Numbers up to 2047 (past every bound the
// rules name) and images up to 4 KiB keep one input fast.
#include "DirectionQuery.h"
#include "FuzzInput.h"

namespace {

constexpr int32_t kUntouched = -12345;
constexpr size_t kMaxImage = 4 * 1024;  // bytes: room for a few text lines at low resolution

int32_t Number(orvfuzz::FuzzInput& in) {
    const int32_t v = in.U16() & 0x7FF;
    return in.Bit() ? -v : v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    const int32_t sync = Number(in), width = Number(in), length = Number(in), xres = Number(in);
    const bool nullPixels = in.Bit();
    const bool valid = !nullPixels && width > 0 && length > 0 && sync >= (width + 7) / 8 && xres >= 50 && xres <= 1200;
    const size_t bytes = valid ? size_t(sync) * size_t(length) : 0;
    if (bytes > kMaxImage) return 0;
    // Exactly the named bytes: the input's rest, then white.
    std::vector<uint8_t> pixels = in.Rest();
    pixels.resize(bytes ? bytes : 1, 0);
    orv::morrel::DirectionQuery query{nullPixels ? nullptr : pixels.data(), sync, width, length, xres};
    int32_t direction = kUntouched;
    const int32_t code = morrel::RecognizeDirection(&query, &direction);
    FUZZ_CHECK((code == orv::morrel::kOk) == valid);
    if (code != orv::morrel::kOk) {
        FUZZ_CHECK(code < 0);
        FUZZ_CHECK(direction == kUntouched);
    } else {
        FUZZ_CHECK(direction == 0 || direction == 90 || direction == 180 || direction == 270);
    }
    return 0;
}
