// The unit's 96-byte INQUIRY data as kestrel reads its abilities from it.
//
// Input: the 96 bytes, then the transport's interface type and the model's
// flags before the call. Properties: nothing is read beyond the 96 bytes
// (they lie in a buffer of exactly that size); the texts are the INQUIRY
// fields without trailing blanks, terminated inside their record fields; the
// limits and the verdict follow the big-endian words 81 and 83; the model
// flags keep every bit the INQUIRY data do not decide.
#include <memory>
#include <string>

#include "AbilityParser.h"
#include "FuzzInput.h"

namespace {

constexpr size_t kInquiryBytes = 96;

uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// The field's text as a C string: trailing blanks and NULs cut, then up to the first NUL.
std::string FieldText(const uint8_t* field, size_t length) {
    std::string s(reinterpret_cast<const char*>(field), length);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s.substr(0, s.find('\0'));
}

template <size_t N>
bool Terminated(const char (&field)[N]) {
    return std::memchr(field, '\0', N) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    const std::vector<uint8_t> bytes = in.Bytes(kInquiryBytes);
    const int interfaceType = in.U8() % 8;
    const uint32_t current = in.U32();
    auto q = std::make_unique<uint8_t[]>(kInquiryBytes);
    std::memcpy(q.get(), bytes.data(), kInquiryBytes);

    kestrel::PrepareInquiry(q.get());
    for (size_t i = 0; i < kInquiryBytes; ++i) FUZZ_CHECK(q[i] == ((i == 15 || i == 31) ? 0 : bytes[i]));

    orv::LldScannerAbility a;
    const bool usable = kestrel::FillScannerAbility(q.get(), interfaceType, a);
    const uint16_t limit1 = Be16(&q[81]), limit2 = Be16(&q[83]);
    FUZZ_CHECK(a.Limit1 == limit1 && a.Limit2 == limit2);
    FUZZ_CHECK(usable == (limit1 > 1900 && limit2 > 2550));
    FUZZ_CHECK(Terminated(a.Vendor) && Terminated(a.Product) && Terminated(a.Revision));
    FUZZ_CHECK(Terminated(a.InterfaceName) && Terminated(a.SecondInterfaceName));
    FUZZ_CHECK(FieldText(&q[8], 7) == a.Vendor);
    FUZZ_CHECK(FieldText(&q[16], 15) == a.Product);
    FUZZ_CHECK(FieldText(&q[32], 4) == a.Revision);
    FUZZ_CHECK(a.WhiteTarget == Be16(&q[75]) && a.ButtonCount == q[92] && a.HalftonePatternCount == q[63]);

    orv::LldScannerAbilityOld old;
    const bool oldUsable = kestrel::FillScannerAbilityOld(q.get(), old);
    FUZZ_CHECK(oldUsable == usable);
    FUZZ_CHECK(old.Limit1 == limit1 && old.Limit2 == limit2 && old.PatternSum == uint8_t(q[63] + q[64]));

    // Bits the INQUIRY data decide; every other bit stays as it was.
    constexpr uint32_t kDerived = 0x1 | 0x2 | 0x8 | 0x20 | 0x40 | 0x80 | 0x100 | 0x400 | 0x1000 | 0x1000000 | 0x2000000;
    const uint32_t basic = kestrel::ModelFlagsFromInquiry(q.get(), current, false);
    FUZZ_CHECK((basic & ~kDerived) == (current & ~kDerived));
    const uint32_t extended = kestrel::ModelFlagsFromInquiry(q.get(), current, true);
    FUZZ_CHECK((extended & ~(kDerived | kestrel::kModelSubtype)) == (current & ~(kDerived | kestrel::kModelSubtype)));
    FUZZ_CHECK(bool(extended & kestrel::kModelSubtype) == ((q[36] & 0x07) == 1));
    return 0;
}
