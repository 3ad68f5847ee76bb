// The sensor's raw data of the later models: geometry checks, the Prnu.dat
// header and path, the per-sample averages and their extremes.
#include <gtest/gtest.h>

#include <vector>

#include "PrnuFile.h"
#include "TestBytes.h"

using namespace kestrel;
using kestreltest::Hex;
using kestreltest::ToHex;

namespace {
PrnuGeometry Geometry(uint32_t w, uint32_t c, uint32_t l, uint32_t s) {
    PrnuGeometry g;
    g.width = w;
    g.channels = c;
    g.lines = l;
    g.start = s;
    return g;
}
uint16_t Field(const std::array<uint8_t, kPrnuRecordBytes>& r, size_t offset) {
    return uint16_t(r[offset] | (r[offset + 1] << 8));
}
}  // namespace

TEST(PrnuFile, RequestAndGeometryFromTheUnitsReplies) {
    EXPECT_EQ("02 58 01 01 01 00 00 00 04 00 01 00 00 00 00 00", ToHex(PrnuRequest()));
    uint8_t format[kPrnuFormatBytes] = {0x0A, 0x20, 0x02, 0x09};
    const uint8_t status[kPrnuStatusBytes] = {0x01, 0x01, 0x2C, 0xFF};
    const PrnuGeometry g = PrnuGeometryFrom(format, status);
    EXPECT_EQ(2592u, g.width);
    EXPECT_EQ(2u, g.channels);
    EXPECT_EQ(9u, g.lines);
    EXPECT_EQ(300u, g.start);
    EXPECT_EQ(2592u * 2 * 9, PrnuDataBytes(g));
}

TEST(PrnuFile, SizesAreCheckedBeforeAnythingIsRead) {
    const struct {
        PrnuGeometry g;
        PrnuCheck check;
    } cases[] = {
        {Geometry(2592, 2, 9, 0), PrnuCheck::Ok},
        {Geometry(2592, 1, 3, 0), PrnuCheck::Ok},
        {Geometry(2592, 1, 2, 0), PrnuCheck::TooFewLines},  // L / 3 would divide by 0
        {Geometry(2592, 1, 0, 0), PrnuCheck::TooFewLines},
        {Geometry(0, 1, 9, 0), PrnuCheck::NoData},
        {Geometry(100, 0, 9, 0), PrnuCheck::NoData},
        {Geometry(21845, 1, 3, 0), PrnuCheck::Ok},           // W x C x 3 = 65535
        {Geometry(21846, 1, 3, 0), PrnuCheck::TooLarge},     // no longer fits its header field
        {Geometry(65535, 255, 255, 0), PrnuCheck::TooLarge}, // 4 GB, wraps 32 bits times 3
        {Geometry(21845, 1, 255, 0), PrnuCheck::Ok},         // the most the header holds: 5.6 MB, one READ
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.g.width << " x " << c.g.channels << " x " << c.g.lines);
        EXPECT_EQ(c.check, CheckPrnuGeometry(c.g));
    }
}

TEST(PrnuFile, HeaderIsLittleEndianBehindIlac) {
    // 2592 pixels, two channels, nine lines: kind 12, 3 line groups, 15552 per group, 46656 bytes.
    EXPECT_EQ("49 4C 41 43 03 00 0C 00 03 00 20 0A C0 3C 20 0A 40 B6 00 00 01 00 00 00"
              " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
              ToHex(PrnuHeader(Geometry(2592, 2, 9, 0))));
    // One channel: kind 8.
    EXPECT_EQ("49 4C 41 43 03 00 08 00 02 00 40 00 C0 00 40 00 80 01 00 00 01 00 00 00"
              " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
              ToHex(PrnuHeader(Geometry(64, 1, 6, 4))));
}

TEST(PrnuFile, PathJoinsTheFolderWithOneBackslash) {
    const struct {
        const char* folder;
        const char* expected;
    } cases[] = {
        {"D:\\calib", "D:\\calib\\Prnu.dat"},
        {"D:\\calib\\", "D:\\calib\\Prnu.dat"},
        {"D:\\calib\\\\", "D:\\calib\\Prnu.dat"},
        {"D:\\calib/", "D:\\calib\\Prnu.dat"},
        {"", "C:\\windows\\Prnu.dat"},  // no SAVEPATH: the Windows folder
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, PrnuFilePath(c.folder, "C:\\windows")) << c.folder;
}

// Four pixels of one channel over six lines (two groups of 3W bytes): the
// per-position average times 4, extremes from the start pixel on.
TEST(PrnuFile, ExtremesOfEachColourFromTheStartPixel) {
    const PrnuGeometry g = Geometry(4, 1, 6, 1);
    // Group layout: pixel 0 (r g b), pixel 1, pixel 2, pixel 3.
    const std::vector<uint8_t> first = {255, 0, 255, /**/ 100, 50, 20, /**/ 101, 49, 200, /**/ 99, 60, 20};
    const std::vector<uint8_t> second = {255, 0, 255, /**/ 101, 50, 22, /**/ 102, 49, 200, /**/ 97, 60, 20};
    std::vector<uint8_t> raw(first);
    raw.insert(raw.end(), second.begin(), second.end());
    const auto r = AnalysePrnuData(raw.data(), g);
    EXPECT_EQ(3, Field(r, 0));
    // Sums divided by the 2 groups, then times 4 (203 gives 404, not 406);
    // pixel 0 lies before the start and is not looked at.
    // red: 400 404 392; green: 200 196 240; blue: 84 800 80.
    const uint16_t expected[][2] = {
        {4, 404}, {6, 240}, {8, 800},   // the largest of red, green, blue
        {10, 392}, {12, 196}, {14, 80}, // the smallest
        {22, 2}, {24, 3}, {26, 2},      // the pixels of the largest
        {28, 3}, {30, 2}, {32, 3},      // and of the smallest
    };
    for (const auto& e : expected) EXPECT_EQ(e[1], Field(r, e[0])) << "field at " << e[0];
    for (size_t offset : {2, 16, 18, 20, 34, 36, 38}) EXPECT_EQ(0, Field(r, offset)) << offset;
}

TEST(PrnuFile, NoExtremesForMoreThanOneChannelOrAStartPastTheLine) {
    std::vector<uint8_t> raw(4 * 2 * 6, 77);
    for (const PrnuGeometry& g : {Geometry(4, 2, 6, 0), Geometry(4, 1, 6, 4), Geometry(4, 1, 6, 60000)}) {
        const auto r = AnalysePrnuData(raw.data(), g);
        EXPECT_EQ(3, Field(r, 0));
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(0, Field(r, 4 + 2 * c));
            EXPECT_EQ(1023, Field(r, 10 + 2 * c));
        }
    }
}

// The same rules as the second family reads them, worked by hand.
TEST(PrnuFile, HeaderOfPrnuDat) {
    PrnuGeometry g;
    g.width = 4;
    g.channels = 1;
    g.lines = 6;
    auto h = PrnuHeader(g);
    EXPECT_EQ("49 4C 41 43 03 00 08 00 02 00 04 00 0C 00 04 00 18 00 00 00 01 00 00 00", ToHex(h.data(), 24));
    for (uint32_t i = 24; i < kPrnuHeaderBytes; ++i) EXPECT_EQ(0, h[i]);
    g.channels = 2;
    h = PrnuHeader(g);
    EXPECT_EQ(12, h[6]);
    EXPECT_EQ(24, h[12]);  // W x C x 3
}

TEST(PrnuFile, SizesTheUnitGivesAreCheckedFirst) {
    struct Case {
        uint32_t width, channels, lines;
        bool fits;
        uint32_t bytes;
    } cases[] = {
        {10, 1, 3, true, 30},
        {10, 1, 2, false, 0},                // averages divide by L / 3
        {0x1000, 0x10, 0xFF, false, 0},      // fits a READ, but W x C x 3 not the header's 16 bits
        {0x1550, 0x03, 0xFF, true, 0x3FB010},  // W x C x 3 = 0xBFD0
        {65535, 255, 255, false, 0},         // past 32 bits, not only 24
        {0x10000 / 2, 0xFF, 0xFF, false, 0},
    };
    for (const Case& c : cases) {
        PrnuGeometry g;
        g.width = c.width;
        g.channels = c.channels;
        g.lines = c.lines;
        EXPECT_EQ(c.fits, CheckPrnuGeometry(g) == PrnuCheck::Ok) << c.width << " " << c.channels << " " << c.lines;
        if (c.fits) {
            EXPECT_EQ(c.bytes, PrnuDataBytes(g));
        }
    }
    auto format = Hex("00 02 01 06 00 00 00 00");
    format.resize(kPrnuFormatBytes, 0);
    const auto status = Hex("00 00 01 00 00 00 00 00");
    const PrnuGeometry g = PrnuGeometryFrom(format.data(), status.data());
    EXPECT_EQ(2u, g.width);
    EXPECT_EQ(1u, g.start);
}

TEST(PrnuFile, ExtremesOfTheAveragedColours) {
    // Two pixels of three colours, L = 6: two groups of 3W bytes, divided by 2, times 4.
    const auto raw = Hex("0A 14 1E 28 32 3C   1E 14 0A 28 46 3C");
    // Sums 40 40 40 80 120 120 -> levels 80 80 80 160 240 240.
    PrnuGeometry g;
    g.width = 2;
    g.channels = 1;
    g.lines = 6;
    uint16_t r[kPrnuRecordBytes / 2];
    auto analyse = [&](const uint8_t* data) {
        const auto record = AnalysePrnuData(data, g);
        for (size_t i = 0; i < kPrnuRecordBytes / 2; ++i) r[i] = uint16_t(record[2 * i] | (record[2 * i + 1] << 8));
    };
    analyse(raw.data());
    EXPECT_EQ(3, r[0]);
    EXPECT_EQ(160, r[2]);
    EXPECT_EQ(240, r[3]);
    EXPECT_EQ(240, r[4]);
    EXPECT_EQ(80, r[5]);
    EXPECT_EQ(80, r[7]);
    EXPECT_EQ(1, r[11]);
    EXPECT_EQ(1, r[13]);
    EXPECT_EQ(0, r[14]);
    EXPECT_EQ(0, r[16]);
    for (int i : {1, 8, 9, 10, 17, 18, 19}) EXPECT_EQ(0, r[i]) << i;

    g.start = 1;  // from the second pixel on only
    analyse(raw.data());
    EXPECT_EQ(160, r[5]);
    EXPECT_EQ(1, r[14]);

    g.start = 0;
    g.channels = 3;  // three channels: averages only, no extremes
    g.lines = 2;
    analyse(raw.data());
    EXPECT_EQ(1, r[0]);  // L / 3 is 0: nothing can be averaged
    g.lines = 3;
    std::vector<uint8_t> threeChannels(18, 0x40);
    analyse(threeChannels.data());
    EXPECT_EQ(3, r[0]);
    EXPECT_EQ(0, r[2]);
    EXPECT_EQ(kPrnuLevelTop, r[5]);
}
