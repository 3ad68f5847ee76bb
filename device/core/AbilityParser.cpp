/*
 * Turns the unit's INQUIRY bytes into flag words and ability records. The functions keep no state
 * and read up to byte 95, so the caller must supply the whole 96-byte copy. Both Fill functions
 * clear the record, copy texts and big-endian words into it, and test the two size limits last,
 * while ModelFlagsFromInquiry merges its bits into a word the caller keeps.
 */
#include "AbilityParser.h"

#include <cstring>

#include "ByteOrder.h"

namespace kestrel {

namespace {

// Bit 0 is the lowest: Bit(q, 39, 7) tests mask 0x80 of byte 39.
bool Bit(const uint8_t* inq, int byte, int bit) { return (inq[byte] >> bit) & 1; }
uint32_t If(bool condition, uint32_t flags) { return condition ? flags : 0; }

const char* InterfaceName(int type) {
    switch (type) {
        case kIfUsb: return "USB";
        case kIf1394: return "1394";
        case kIfAspi: return "ASPI";
        case kIfScsi: return "SCSI";
        case kIfNetwork: return "Network";
        default: return "";
    }
}

uint32_t CapabilityFlags(const uint8_t* q) {
    const bool noExtended = !Bit(q, 39, 7);
    // These two bits are set for every unit. With all the bytes read here at 0 the result is
    // 0x6D0005: these, 0x1 and 0x4 for the clear bit 7 of byte 39, and the three flags for the
    // clear bit 3 of byte 50.
    uint32_t flags = 0x10000 | 0x200000;
    flags |= If(noExtended || Bit(q, 51, 3), 0x1);
    flags |= If(Bit(q, 51, 7), 0x2);
    flags |= If(noExtended, 0x4);
    flags |= If(Bit(q, 51, 3), 0x8);
    flags |= If(Bit(q, 52, 7), 0x10);
    flags |= If(Bit(q, 52, 2), 0x20);
    flags |= If(Bit(q, 52, 6) || Bit(q, 52, 5), 0x80);
    flags |= If(Bit(q, 51, 5), 0x100);
    flags |= If(Bit(q, 51, 6), 0x200);
    flags |= If(q[87] == 0xFF && q[88] == 0xFF, 0x400);
    flags |= If(Bit(q, 52, 4), 0x1000);
    flags |= If(Bit(q, 52, 3), 0x2000);
    flags |= If(Bit(q, 52, 1), 0x4000);
    flags |= If(Bit(q, 94, 0), 0x8000);
    // Inverted: a clear bit sets all three flags.
    flags |= If(!Bit(q, 50, 3), 0x40000 | 0x80000 | 0x400000);
    flags |= If(Bit(q, 39, 6), 0x100000);
    flags |= If(Bit(q, 50, 6), 0x800000);
    flags |= If(Bit(q, 50, 2), 0x1000000);
    flags |= If(Bit(q, 50, 1), 0x2000000);
    flags |= If(Bit(q, 50, 0), 0x4000000);
    flags |= If(Bit(q, 50, 7), 0x10000000);
    flags |= If(Bit(q, 51, 4), 0x20000000);
    flags |= If(Bit(q, 94, 3), 0x40000000);
    return flags;
}

uint32_t FeatureFlags(const uint8_t* q) {
    uint32_t flags = kFeatureFlagsBase;
    flags |= If(!Bit(q, 39, 7), 0x1000000);
    flags |= If(Bit(q, 50, 7), 0x300000);
    flags |= If(Bit(q, 50, 6), 0x7C000000);
    flags |= If(Bit(q, 50, 4), 0x2000);
    flags |= If(Bit(q, 52, 1), 0x80000000);
    // Any one of bits 2, 4, 5 and 6 is enough: 0x10 sets the flag, 0x03 does not.
    flags |= If(q[62] & 0x74, 0x8);
    return flags;
}

// INQUIRY 40-47 when byte 39 bit 5 says they are valid, else byte 38 x 100.
uint16_t Inquiry40Word(const uint8_t* q, int index) {
    // Index 2 reads bytes 44 and 45. In the other case all four words are equal: byte 38 = 6 gives
    // 600, and the largest, 255, gives 25500, which still fits 16 bits.
    return Bit(q, 39, 5) ? LoadBe16(q + 40 + 2 * index) : static_cast<uint16_t>(q[38] * 100);
}

}  // namespace

void PrepareInquiry(uint8_t* inquiry) {
    inquiry[15] = 0;
    inquiry[31] = 0;
}

// Only the end is trimmed; blanks inside the text stay. No terminator is added, so a text that
// fills `length` needs a zero after it in the target, which the Fill functions provide for by
// clearing the record first.
void CopyTrimmed(char* out, const uint8_t* in, int length) {
    std::memcpy(out, in, length);
    for (int i = length - 1; i >= 0 && (out[i] == ' ' || out[i] == '\0'); --i) out[i] = '\0';
}

uint32_t ModelFlagsFromInquiry(const uint8_t* q, uint32_t current, bool extended) {
    const uint32_t derived = If(Bit(q, 51, 2), 0x1) | If(Bit(q, 50, 4), 0x2) | If(Bit(q, 51, 0), 0x8) |
                             If(Bit(q, 93, 7), kModelAccessoryDetection) | If(Bit(q, 52, 1), 0x40) |
                             If(Bit(q, 52, 0), 0x80) | If(Bit(q, 93, 5), 0x100) | If(Bit(q, 93, 6), 0x400) |
                             If(Bit(q, 93, 0), 0x1000) | If(Bit(q, 94, 6), 0x1000000) |
                             If(Bit(q, 94, 4), kModelInterleavedDuplex);
    // Must name every bit that `derived` can set; a bit left out would stay on from an earlier
    // call after the unit stopped reporting it.
    const uint32_t derivedMask = 0x1 | 0x2 | 0x8 | 0x20 | 0x40 | 0x80 | 0x100 | 0x400 | 0x1000 | 0x1000000 |
                                 kModelInterleavedDuplex;
    // Bits outside the mask survive: 0x201 with no derived bit set becomes 0x200, which keeps
    // kModelOptionFromParameter.
    uint32_t flags = (current & ~derivedMask) | derived;
    // Without `extended`, kModelSubtype keeps the value it had in `current`.
    if (extended) flags = (flags & ~kModelSubtype) | If((q[36] & 0x07) == 1, kModelSubtype);
    return flags;
}

bool FillScannerAbility(const uint8_t* q, int interfaceType, orv::LldScannerAbility& a) {
    std::memset(&a, 0, sizeof(a));
    CopyTrimmed(a.Vendor, q + 8, 7);
    CopyTrimmed(a.Product, q + 16, 15);
    CopyTrimmed(a.Revision, q + 32, 4);
    std::strcpy(a.InterfaceName, InterfaceName(interfaceType));
    if (interfaceType == kIfUsb || interfaceType == kIfNetwork) std::strcpy(a.SecondInterfaceName, "None");
    std::memcpy(a.Inquiry65, q + 65, sizeof(a.Inquiry65));
    a.CapabilityFlags = CapabilityFlags(q);
    a.FeatureFlags = FeatureFlags(q);
    a.Limit1 = LoadBe16(q + 81);
    a.Limit2 = LoadBe16(q + 83);
    a.LineWidth300 = LoadBe16(q + 85);
    a.Inquiry87 = LoadBe16(q + 87);
    a.Inquiry89 = LoadBe16(q + 89);
    for (int i = 0; i < 4; ++i) a.Inquiry40[i] = Inquiry40Word(q, i);
    // Bits 4 to 6 of byte 36, not the low three that ModelFlagsFromInquiry tests. Byte 36 = 0x25
    // gives 2 here, and so 0xA0 in Word98.
    const int subtype = (q[36] >> 4) & 0x07;
    a.Word98 = static_cast<uint16_t>(0x80 | If(subtype == 1, 0x40) | If(subtype == 2 || subtype == 5, 0x20));
    a.AdfBits = static_cast<uint16_t>(q[62] | If(Bit(q, 94, 5), 0x4));
    a.Inquiry60 = q[60];
    a.Inquiry61 = q[61];
    a.HalftonePatternCount = q[63];
    a.Inquiry64 = q[64];
    a.PixelStepLineart = q[57];
    a.PixelStepGray = q[55];
    a.PixelStepColor = q[54];
    a.Inquiry58 = q[58];
    a.Inquiry59 = q[59];
    a.Inquiry56 = q[56];
    a.ExtraFlags1 = If(Bit(q, 93, 5), 0x10000) | If(Bit(q, 95, 5), 0x20000) | If(Bit(q, 95, 2), 0x40000) |
                    If(Bit(q, 95, 0), orv::kExtra1BatchAbility);
    a.ExtraFlags2 = If(Bit(q, 52, 4), 0x1) | If(Bit(q, 52, 0), 0x4) | If(Bit(q, 93, 7), 0x8) |
                    If(Bit(q, 93, 4), 0xB0) | If(Bit(q, 93, 3), 0x40) | If(Bit(q, 94, 0), 0x8000);
    // When bit 7 is set, both words keep the 0 from the memset.
    if (!Bit(q, 39, 7)) {
        a.Inquiry77 = LoadBe16(q + 77);
        a.Inquiry79 = LoadBe16(q + 79);
    }
    a.WhiteTarget = LoadBe16(q + 75);
    a.ButtonCount = q[92];
    // Both limits must be exceeded: 1900 fails, 1901 with 2551 passes.
    return a.Limit1 > kMinLimit1 && a.Limit2 > kMinLimit2;
}

bool FillScannerAbilityOld(const uint8_t* q, orv::LldScannerAbilityOld& a) {
    std::memset(&a, 0, sizeof(a));
    CopyTrimmed(a.Product, q + 16, 8);
    std::memcpy(a.Revision, q + 32, 4);
    a.Inquiry89 = LoadBe16(q + 89);
    a.Inquiry44 = Inquiry40Word(q, 2);
    a.Inquiry46 = Inquiry40Word(q, 3);
    a.Byte18 = 0x89;
    a.Byte19 = 1;
    a.Byte20 = 0xA0;
    a.Inquiry62 = q[62];
    a.Limit1 = LoadBe16(q + 81);
    a.Limit2 = LoadBe16(q + 83);
    a.LineWidth300 = LoadBe16(q + 85);
    a.Inquiry87 = LoadBe16(q + 87);
    // The sum is kept to 8 bits: 200 and 100 give 44.
    a.PatternSum = static_cast<uint8_t>(q[63] + q[64]);
    // Inverted: a clear bit 3 gives 1 in both bytes.
    a.Byte32 = a.Byte33 = Bit(q, 50, 3) ? 0 : 1;
    a.Inquiry77 = LoadBe16(q + 77);
    a.Inquiry79 = LoadBe16(q + 79);
    return a.Limit1 > kMinLimit1 && a.Limit2 > kMinLimit2;
}

}  // namespace kestrel
