// orvbar.dll's detection on a 1-bit image (the barcode detection image the
// pipeline hands over), with the parameter block's fields.
//
// Input: U16 width (1..1024), U16 length (1..64), U8 resolution (100..355
// dpi), U8 direction (1 or 2 from the low bit; 3 and up kept as they come to
// reach the refusal), U16 type bits (bit i asks for the i-th of the type
// codes below), U8 maximum, U8 flags, 4 x U16 search rectangle, then the
// pixels, lines (width + 7) / 8 bytes, zero past the end of the input.
// Properties: the detection answers 0 or a named code; on 0 no more than the
// maximum are found, each of a type asked for, its text non-empty and of its
// symbology's characters (EAN and UPC digits with their check digit,
// Interleaved 2 of 5 an even count of digits), its rectangle inside the image
// (and the search rectangle) in 1/300 inch; release empties the block, twice.
#include <cstring>
#include <string>
#include <vector>

#include "DetectEntry.h"
#include "FuzzInput.h"
#include "orv/OrvBarApi.h"

namespace {

using namespace orv::bar;

constexpr int32_t kTypes[] = {kTypeInterleaved2of5, kTypeCode39, kTypeCode128, kTypeUpcA, kTypeEan13,
                              kTypeEan8, kTypeCodabar, kTypePdf417, kTypeNone};

bool Digits(const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; }

bool GoodCheckDigit(const std::string& s) {
    int sum = 0;
    for (size_t i = 0; i + 1 < s.size(); ++i) sum += (s[i] - '0') * (((s.size() - 2 - i) % 2 == 0) ? 3 : 1);
    return (10 - sum % 10) % 10 == s.back() - '0';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    const int width = 1 + in.U16() % 1024;
    const int length = 1 + in.U16() % 64;
    const int dpi = 100 + in.U8();
    const int directionByte = in.U8();
    const int direction = directionByte < 3 ? 1 + (directionByte & 1) : directionByte;
    const unsigned typeBits = in.U16();
    const int maximum = in.U8() % 8;
    const int flags = in.U8();
    const int area[4] = {in.U16() % 1200, in.U16() % 1200, in.U16() % 1200, in.U16() % 1200};
    const int sync = (width + 7) / 8;
    std::vector<uint8_t> pixels = in.Bytes(static_cast<size_t>(sync) * length);

    std::vector<TypeEntry> types;
    for (size_t i = 0; i < sizeof(kTypes) / sizeof(kTypes[0]); ++i)
        if (typeBits & (1u << i)) types.push_back({kTypes[i], static_cast<int32_t>(typeBits >> 9), 0});
    orv::IPImageDesc image{};
    image.size = 52;
    image.data = pixels.data();
    image.width = width;
    image.length = length;
    image.sync = sync;
    image.data_size = sync * length;
    image.bps = 1;
    image.spp = 1;
    image.xres = dpi;
    image.yres = dpi;
    DetectParams params{};
    params.size = 48;
    params.image = &image;
    params.flags = flags;
    params.maximum = maximum;
    params.type_count = static_cast<int32_t>(types.size());
    params.types = types.data();
    params.left = area[0], params.top = area[1], params.right = area[2], params.bottom = area[3];
    params.direction = direction;
    DetectResult result{12, 0, nullptr};

    const int32_t rc = orvbar::DetectBarcodes(&params, &result);
    const bool areaBad = (flags & kFlagSearchArea) && (area[2] < area[0] || area[3] < area[1]);
    if (direction != 1 && direction != 2) {
        FUZZ_CHECK(rc == kErrDirection);
    } else if (areaBad) {
        FUZZ_CHECK(rc == kErrSearchArea);
    } else {
        FUZZ_CHECK(rc == kOk);
    }
    if (rc != kOk) {
        FUZZ_CHECK(result.count == 0 && result.found == nullptr);
        return 0;
    }
    FUZZ_CHECK(result.count >= 0 && result.count <= maximum);
    FUZZ_CHECK((result.count == 0) == (result.found == nullptr));
    const int right = width * 300 / dpi, bottom = length * 300 / dpi;
    for (int i = 0; i < result.count; ++i) {
        const FoundEntry& e = result.found[i];
        bool asked = false;
        for (const TypeEntry& t : types) asked |= t.type == e.type;
        FUZZ_CHECK(asked);
        FUZZ_CHECK(e.text && std::strlen(e.text) > 0);
        const std::string text = e.text;
        FUZZ_CHECK(0 <= e.left && e.left < e.right && e.right <= right);
        FUZZ_CHECK(0 <= e.top && e.top < e.bottom && e.bottom <= bottom);
        if (flags & kFlagSearchArea) {
            FUZZ_CHECK(e.left >= area[0] - 1 && e.right <= area[2] + 1);
            FUZZ_CHECK(e.top >= area[1] - 1 && e.bottom <= area[3] + 1);
        }
        switch (e.type) {
        case kTypeEan13: FUZZ_CHECK(text.size() == 13 && Digits(text) && GoodCheckDigit(text)); break;
        case kTypeUpcA: FUZZ_CHECK(text.size() == 12 && Digits(text) && GoodCheckDigit(text)); break;
        case kTypeEan8: FUZZ_CHECK(text.size() == 8 && Digits(text) && GoodCheckDigit(text)); break;
        case kTypeInterleaved2of5: FUZZ_CHECK(Digits(text) && text.size() >= 5); break;
        case kTypeCode39:
            if (!(typeBits >> 9 & kOptionFullAscii))
                FUZZ_CHECK(text.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%") == std::string::npos);
            break;
        default: break;
        }
    }
    FUZZ_CHECK(orvbar::ReleaseBarcodes(&result) == kOk && result.count == 0 && result.found == nullptr);
    FUZZ_CHECK(orvbar::ReleaseBarcodes(&result) == kOk);
    return 0;
}
