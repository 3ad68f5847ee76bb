// The second family's calibration, flash and firmware records, each against
// bytes worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CalibrationBlocks.h"
#include "ColorMatrix.h"
#include "FirmwareFile.h"
#include "FlashRecords.h"
#include "PrnuFile.h"
#include "TestBytes.h"

using namespace kestrel;
using kestreltest::Hex;
using kestreltest::ToHex;

// Coefficients are in units of 1/10000. The word holds a sign in bit 12, the integer part in bits
// 10 and 11 and the fraction in 1024ths below. For -12500 the integer is 1 (0x400), the rest 2500
// x 1024 / 10000 = 256 (0x100), and the sign adds 0x1000: 0x1500.
TEST(ColorMatrix, WordsOfSignIntegerAndFraction) {
    struct Case {
        int32_t value;
        bool fits;
        uint16_t word;
    } cases[] = {
        {-12500, true, 0x1500},  // sign, integer 1, 256/1024
        {10000, true, 0x0400},
        {0, true, 0x0000},
        {39999, true, 0x0FFF},   // 9999/10000 of 1024 is 1023.9: truncated
        {-1, true, 0x1000},      // less than 1/1024: only the sign is left
        {40000, false, 0},       // integer 4 would land on the sign bit
        {-40000, false, 0},
        {INT32_MIN, false, 0},
    };
    for (const Case& c : cases) {
        uint16_t word = 0xFFFF;
        ASSERT_EQ(c.fits, EncodeMatrixWord(c.value, word)) << c.value;
        if (c.fits) {
            EXPECT_EQ(c.word, word) << c.value;
        }
    }
    EXPECT_EQ(-12500, DecodeMatrixWord(0x1500));
    EXPECT_EQ(-10, DecodeMatrixWord(0x1001));    // 10000/1024 rounded up
    // 0xE400 with its top three bits dropped is 0x0400, integer 1 and no fraction.
    EXPECT_EQ(10000, DecodeMatrixWord(0xE400));  // bits 13-15 are not the coefficient's
}

// Nine words make the 18 bytes, high byte first. Count does not travel: the decoder has to set it
// to 3 itself, and memcmp over the whole record would show any field it left out.
TEST(ColorMatrix, RecordToTheUnitAndBack) {
    ColorMatrixRecord r = UnityColorMatrix();
    // This value survives the round trip because its fraction is a whole 256/1024. One that is
    // truncated on the way out, such as 39999, would not compare equal afterwards.
    r.Coefficient[1] = -12500;
    uint8_t wire[kColorMatrixBytes];
    std::memset(wire, 0xAA, sizeof wire);
    ASSERT_TRUE(EncodeColorMatrix(r, wire));
    EXPECT_EQ("04 00 15 00 00 00 00 00 04 00 00 00 00 00 00 00 04 00", ToHex(wire, sizeof wire));
    const ColorMatrixRecord back = DecodeColorMatrix(wire);
    EXPECT_EQ(3, back.Count);
    EXPECT_EQ(0, std::memcmp(&back, &r, sizeof r));

    // A wrong count or one coefficient out of range writes nothing.
    std::memset(wire, 0xAA, sizeof wire);
    r.Count = 2;
    EXPECT_FALSE(EncodeColorMatrix(r, wire));
    r.Count = 3;
    // The bad value sits in the last coefficient on purpose: an encoder that checked as it wrote
    // would already have stored the eight words before it. The range check must therefore finish
    // before the first byte goes out.
    r.Coefficient[8] = 40000;
    EXPECT_FALSE(EncodeColorMatrix(r, wire));
    for (uint8_t b : wire) EXPECT_EQ(0xAA, b);
}

// Two's complement turns into a sign bit with a seven-bit magnitude: 0xF6 is -10, so 0x80 | 0x0A =
// 0x8A. A magnitude of 128 does not fit in seven bits, so -128 leaves the sign bit alone. The
// block takes the five values last to first, then the extra byte unchanged.
TEST(CalibrationBlocks, ConvolutionAsSignAndMagnitudeInReverseOrder) {
    EXPECT_EQ(0x7F, ConvolutionByte(127));
    EXPECT_EQ(0x81, ConvolutionByte(0xFF));  // -1
    EXPECT_EQ(0x80, ConvolutionByte(0x80));  // -128
    EXPECT_EQ(0x00, ConvolutionByte(0));
    EXPECT_EQ(0x8A, ConvolutionByte(0xF6));  // -10
    const uint8_t c[5] = {1, 2, 0xFE, 4, 5};
    uint8_t block[kConvolutionBytes];
    BuildConvolutionBlock(c, 0x33, block);
    EXPECT_EQ("05 04 82 02 01 33", ToHex(block, sizeof block));
}

TEST(CalibrationBlocks, RawControlAndThePositionDelta) {
    uint8_t record[kRawControlRecordBytes] = {};
    // Each byte is its own offset plus 0x10, so the expected block shows where its bytes came
    // from: 0x20 is the record's byte 16, and the position's bytes from offset 8 are not in it.
    for (uint32_t i = 0; i < kRawControlRecordBytes; ++i) record[i] = uint8_t(0x10 + i);
    // First value 0x1110 in host order; position 0x1B1A1918 at 8.
    uint8_t block[kRawControlBlockBytes];
    BuildRawControlBlock(record, 0x77, block);
    EXPECT_EQ("11 10 12 13 14 15 16 17 20 77 00 00 00 00 00 00", ToHex(block, sizeof block));
    EXPECT_EQ(0x1B1A1918, RawControlPosition(record));

    uint8_t delta[kPositionDeltaBytes];
    // -600 becomes the sign 0x80 and the magnitude 0x000258, packed high byte first into the three
    // bytes at offset 4. That leaves 23 bits for the magnitude.
    ASSERT_TRUE(BuildPositionDelta(400 - 1000, delta));
    EXPECT_EQ("00 00 00 00 80 02 58 00 00 00", ToHex(delta, sizeof delta));
    ASSERT_TRUE(BuildPositionDelta(0x7FFFFF, delta));
    EXPECT_EQ("00 00 00 00 7F FF FF 00 00 00", ToHex(delta, sizeof delta));
    // One more and the magnitude's top bit would be read as the sign.
    EXPECT_FALSE(BuildPositionDelta(0x800000, delta));
    // The difference of two 32-bit positions needs 64 bits: this one is -4294967295, which cut to
    // 32 bits would be 1 and pass as a tiny move.
    EXPECT_FALSE(BuildPositionDelta(int64_t(INT32_MIN) - INT32_MAX, delta));
}

TEST(CalibrationBlocks, AsicRegistersFirmwareStatusAndThePrnuSetup) {
    uint8_t block[kAsicRegisterBytes];
    BuildAsicRegisterBlock(0x1234, 0x56, block);
    EXPECT_EQ("12 34 56", ToHex(block, sizeof block));
    // Read10Ex puts its qualifier low byte first: 0x3412 reaches the unit as 12 34.
    EXPECT_EQ(0x3412, AsicRegisterQualifier(0x1234));

    auto status = Hex("01 02 03 04 05 06 07 08");
    // Works in place: the first three bytes are reversed and the other five stay. The download
    // question below is asked of the converted record.
    FirmwareStatusToHost(status.data());
    EXPECT_EQ("03 02 01 04 05 06 07 08", ToHex(status));
    EXPECT_TRUE(FirmwareDownloadPossible(status.data()));

    const auto setup = PrnuRequest();
    static_assert(kPrnuRequestBytes == kRawControlBlockBytes, "the PRNU request is a raw-data control block");
    EXPECT_EQ("02 58 01 01 01 00 00 00 04 00 01 00 00 00 00 00", ToHex(setup.data(), setup.size()));
}

TEST(FlashRecords, SizesTurnToHostOrderAndTheDebugLogFitsOneRead) {
    auto record = Hex("00 08 00 00 00 10 00 00 00 50 00 00 09 00 00 00 20 00"
                      " 00 00 00 05 00 00 00 06 00 00 00 07 00 00 00 08 00 00 00 00 00 00");
    ASSERT_EQ(kFlashInfoRecordBytes, record.size());
    // Parsing has to come before the conversion, as it reads the sizes high byte first. Afterwards
    // the PRNU bytes at 10 are 00 09 00 00 and would read as 0x90000 instead of 0x900.
    const FlashSizes s = ParseFlashSizes(record.data());
    FlashInfoToHost(record.data());
    EXPECT_EQ(0x08, s.flags);
    EXPECT_EQ(0x900u, s.prnu);
    EXPECT_EQ(0x2000u, s.debug);
    // The record now holds the sizes in host order.
    EXPECT_EQ("00 08 10 00 00 00 50 00 00 00 00 09 00 00 00 20 00 00", ToHex(record.data(), 18));
    EXPECT_EQ("05 00 00 00", ToHex(record.data() + 18, 4));

    FlashSizes log{};
    uint32_t total = 0;
    log.debug = 0xFFFFFF;
    EXPECT_TRUE(DebugLogBytes(log, total));
    EXPECT_EQ(0xFFFFFFu, total);
    log.debug = 0x1000000;  // one READ cannot carry it
    EXPECT_FALSE(DebugLogBytes(log, total));
}

TEST(FlashRecords, TheCalibrationFormatCorrectsThePrnuSize) {
    auto record = std::vector<uint8_t>(kFlashInfoRecordBytes, 0);
    const uint32_t stale = 100;
    // Offset 10 is the PRNU size, here in host order as FlashInfoToHost leaves it. It is not
    // aligned for a 32-bit access, hence memcpy.
    std::memcpy(record.data() + 10, &stale, 4);
    const CalibrationFormat f = ParseCalibrationFormat(Hex("01 00 03 09 00 00 00 00").data());
    EXPECT_EQ(256u, f.width);
    EXPECT_EQ(3u, f.channels);
    EXPECT_EQ(9u, f.lines);
    ApplyCalibrationFormat(record.data(), f);
    uint32_t size;
    std::memcpy(&size, record.data() + 10, 4);
    EXPECT_EQ(3u * 3 * 256, size);
    EXPECT_EQ(kFlashInfoDriverFlag, record[1]);

    // Pieces hold 0x8000 bytes: 70000 = 32768 + 32768 + 4464, the last starting at 65536. An exact
    // multiple gets no empty piece at the end, and size 0 gets none at all.
    EXPECT_EQ(3u, FlashPieceCount(70000));
    EXPECT_EQ(4464u, FlashPieceAt(70000, 2).bytes);
    EXPECT_EQ(65536u, FlashPieceAt(70000, 2).offset);
    EXPECT_EQ(0u, FlashPieceCount(0));
    EXPECT_EQ(1u, FlashPieceCount(0x8000));
}

namespace {
// Product at 16, padded with blanks to 16 characters, and revision at 32, both without a
// terminator. The revision must supply four characters, since four are copied whatever its length.
std::vector<uint8_t> Inquiry(const char* product, const char* revision) {
    std::vector<uint8_t> q(96, 0);
    std::memset(q.data() + 16, ' ', 16);
    std::memcpy(q.data() + 16, product, std::strlen(product));
    std::memcpy(q.data() + 32, revision, 4);
    return q;
}
}  // namespace

// Refused are an empty product, two dots in a row, slash, backslash, colon and bytes outside
// printable ASCII; a single inner blank is fine.
TEST(FirmwareFile, TheNameComesFromAnIdentityThatNamesNoOtherPlace) {
    struct Case {
        const char* product;
        bool usable;
        const char* id;
    } cases[] = {
        {"PLT-712", true, "PLT-712"},
        {"PLT 7", true, "PLT 7"},     // inner blanks stay
        {"", false, ""},
        {"..", false, ""},
        {"A..B", false, ""},
        {"..\\boot", false, ""},
        {"x/y", false, ""},
        {"c:fw", false, ""},
        {"PLT\x01", false, ""},
        {"PLT\xE9", false, ""},
    };
    for (const Case& c : cases) {
        std::string id;
        EXPECT_EQ(c.usable, FirmwareIdFromInquiry(Inquiry(c.product, "1.00").data(), id)) << c.product;
        if (c.usable) {
            EXPECT_EQ(c.id, id);
        }
    }
    // Trailing zeros are cut like blanks; a zero inside is not printable.
    auto q = Inquiry("PLT", "1.00");
    // Offsets 19 and 20 directly follow "PLT", with blanks after them, so trimming must pass over
    // a mix of both. The X set at 21 later turns these zeros into inner bytes.
    q[19] = 0;
    q[20] = 0;
    std::string id;
    ASSERT_TRUE(FirmwareIdFromInquiry(q.data(), id));
    EXPECT_EQ("PLT", id);
    q[21] = 'X';
    EXPECT_FALSE(FirmwareIdFromInquiry(q.data(), id));
}

// Digit, point and two digits are read as one number, "1.23" as 123. Zero is the answer for text
// of another form, for an identity not found and for a file too short.
TEST(FirmwareFile, VersionsOfTheFileAndTheUnit) {
    const auto v = [](const char* t) { return FirmwareVersionNumber(reinterpret_cast<const uint8_t*>(t)); };
    EXPECT_EQ(123u, v("1.23"));
    EXPECT_EQ(0u, v("1,23"));
    EXPECT_EQ(0u, v("1.2x"));
    EXPECT_EQ(999u, v("9.99"));
    EXPECT_EQ(105u, DeviceFirmwareVersion(Inquiry("PLT-712", "1.05").data()));

    // The identity at 2, its version at 18 to 21.
    const std::string file = std::string("xxplt-71Y") + "zzzzzzzzz" + "1.30" + "zz";
    const auto* f = reinterpret_cast<const uint8_t*>(file.data());
    // Found without regard to case over all but the last character; the version 16 bytes on.
    EXPECT_EQ(130u, FileFirmwareVersion(f, file.size(), "PLT-712"));
    EXPECT_EQ(0u, FileFirmwareVersion(f, file.size(), "PLT-812"));  // not found
    // The version text must lie inside the file.
    EXPECT_EQ(0u, FileFirmwareVersion(f, 21, "PLT-712"));
    // 22 bytes is the shortest length that works: the version takes 18 to 21, and one byte less
    // cuts off its last digit.
    EXPECT_EQ(130u, FileFirmwareVersion(f, 22, "PLT-712"));
}

// Bytes are added as unsigned values, 1 + 2 + 255 = 0x102, and the sum follows the file as four
// bytes.
TEST(FirmwareFile, TheImageCarriesTheSumBigEndian) {
    const auto file = Hex("01 02 FF");
    EXPECT_EQ(0x102u, FirmwareSum(file.data(), file.size()));
    EXPECT_EQ("01 02 FF 00 00 01 02", ToHex(FirmwareImage(file.data(), file.size())));
    // A file of the greatest size filled with 0xFF gives the largest sum that can occur.
    std::vector<uint8_t> big(kFirmwareMaxBytes, 0xFF);
    EXPECT_EQ(uint32_t(kFirmwareMaxBytes) * 0xFF, FirmwareSum(big.data(), big.size()));
}
