// The temporary file of the JPEG tool: its layout as written, and what a
// reader refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ToolFile.h"

namespace {

using namespace orv::toolfile;

// The prefix is eight 32-bit values, 32 bytes in all. Width and sync have a different value in
// each byte they use, so a swapped byte order shows, and yres -1 shows that the sign is kept as
// four 0xFF bytes.
TEST(ToolFile, JpegPrefixIsQualityThenTheSevenHeaderFieldsLittleEndian) {
    Header header;
    header.width = 0x0102;
    header.length = 237;
    header.sync = 0x030201;
    header.xres = 300;
    header.yres = -1;
    header.bpp = 24;
    uint8_t bytes[kJpegPrefixBytes];
    WriteJpegPrefix(90, header, bytes);
    const std::vector<uint8_t> expected = {
        90,   0,    0,    0,     // quality
        0x02, 0x01, 0,    0,     // width
        237,  0,    0,    0,     // length
        0x01, 0x02, 0x03, 0,     // sync
        0x2C, 0x01, 0,    0,     // xres 300
        0xFF, 0xFF, 0xFF, 0xFF,  // yres -1
        24,   0,    0,    0,     // bits per pixel
        0,    0,    0,    0};    // always 0
    EXPECT_EQ(expected, std::vector<uint8_t>(bytes, bytes + kJpegPrefixBytes));
}

// Builds a file with quality 75 and lineBytes bytes of 0x5A after the prefix. lineBytes is not
// derived from the geometry, so a case can claim more lines than the file holds.
std::vector<uint8_t> File(int32_t width, int32_t length, int32_t sync, int32_t bpp, size_t lineBytes) {
    Header header;
    header.width = width;
    header.length = length;
    header.sync = sync;
    header.xres = header.yres = 300;
    header.bpp = bpp;
    std::vector<uint8_t> file(kJpegPrefixBytes + lineBytes, 0x5A);
    WriteJpegPrefix(75, header, file.data());
    return file;
}

// Each refused file is built around one defect. Three 24-bit pixels need 9 bytes, so sync 8 is too
// short, and 2 lines of 9 need 18 bytes, so 17 is truncated. 0x10000 x 0x10000 is 2^32, which 32
// bits cannot hold; that file has no line bytes either, so Size must be decided before Truncated.
TEST(ToolFile, ReaderRefusesWhatCannotBeAnImage) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        Refusal refusal;
    } cases[] = {
        {"3 x 2 colour, sync 9", File(3, 2, 9, 24, 18), Refusal::None},
        {"bytes after the lines are not looked at", File(3, 2, 9, 24, 30), Refusal::None},
        {"17 x 9 gray, padded sync", File(17, 9, 20, 8, 180), Refusal::None},
        {"9 x 1 one-bit", File(9, 1, 2, 1, 2), Refusal::None},
        {"header cut short", std::vector<uint8_t>(31, 0), Refusal::Short},
        {"4 bits per pixel", File(3, 2, 9, 4, 18), Refusal::Depth},
        {"no columns", File(0, 2, 9, 24, 18), Refusal::Geometry},
        {"no lines", File(3, 0, 9, 24, 0), Refusal::Geometry},
        {"sync shorter than a line", File(3, 2, 8, 24, 16), Refusal::Sync},
        {"sync x length beyond 31 bits", File(3, 0x10000, 0x10000, 8, 0), Refusal::Size},
        {"lines cut short", File(3, 2, 9, 24, 17), Refusal::Truncated},
    };
    for (const Case& c : cases) {
        int32_t quality = 0;
        Header header;
        size_t offset = 0;
        EXPECT_EQ(c.refusal, ReadJpegFile(c.file.data(), c.file.size(), &quality, &header, &offset)) << c.what;
        // Quality and offset are checked for accepted files alone; what a refusal leaves in the
        // outputs is not part of this test.
        if (c.refusal == Refusal::None) {
            EXPECT_EQ(75, quality) << c.what;
            EXPECT_EQ(32u, offset) << c.what;
        }
    }
}

// Both marker bytes, 0xFF and 0xD8, must lie within the given size. The last call passes a real
// JPEG start with size 0, so the size has to be tested before the bytes.
TEST(ToolFile, OnlyAStartOfImageMarkerLooksLikeJpeg) {
    const uint8_t jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0};
    const uint8_t bmp[] = {'B', 'M', 0, 0};
    const uint8_t half[] = {0xFF};
    EXPECT_TRUE(StartsLikeJpeg(jpeg, sizeof(jpeg)));
    EXPECT_FALSE(StartsLikeJpeg(bmp, sizeof(bmp)));
    EXPECT_FALSE(StartsLikeJpeg(half, sizeof(half)));
    EXPECT_FALSE(StartsLikeJpeg(jpeg, 0));
}

}  // namespace
