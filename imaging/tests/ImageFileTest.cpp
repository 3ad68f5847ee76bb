// Debug dumps: images written as BMP files into the temporary folder.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "BmpFile.h"
#include "ImageFactory.h"
#include "ImageFile.h"
#include "PfsConfig.h"

using namespace orv;

namespace {

uint32_t U32(const std::vector<uint8_t>& f, size_t at) { return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | f[at + 3] << 24; }

std::vector<uint8_t> Dump(CImg* image, const char* name) {
    EXPECT_EQ(S_OK, write_bmp_to_temp(image, name));
    char path[MAX_PATH] = {};
    EXPECT_NE(0u, OrvGetTempPath(path));
    std::string full = std::string(path) + name;
    std::ifstream in(full, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    DeleteFileA(full.c_str());
    return bytes;
}

TEST(WriteBmpToTemp, GrayRowsBottomUpWithGrayPalette) {
    CImg* gray = create_image({nullptr, 3, 2, 4, 300, 200, 8, 0});
    ASSERT_NE(nullptr, gray);
    const uint8_t pixels[8] = {1, 2, 3, 0xEE, 4, 5, 6, 0xEE};
    memcpy(gray->get_data(), pixels, 8);
    std::vector<uint8_t> f = Dump(gray, "orvtest_gray.bmp");
    gray->Release();
    ASSERT_EQ(1078u + 2 * 4, f.size());
    EXPECT_EQ('B', f[0]);
    EXPECT_EQ('M', f[1]);
    EXPECT_EQ(1078u, U32(f, 10));
    EXPECT_EQ(40u, U32(f, 14));
    EXPECT_EQ(3u, U32(f, 18));
    EXPECT_EQ(2u, U32(f, 22));
    EXPECT_EQ(8, f[28]);
    EXPECT_EQ(11812u, U32(f, 38));  // (300 x 10000 + 253) / 254 pixels per metre
    EXPECT_EQ(7875u, U32(f, 42));   // 200 dpi
    EXPECT_EQ(0x00050505u, U32(f, 54 + 4 * 5));
    const uint8_t rows[8] = {4, 5, 6, 0, 1, 2, 3, 0};  // last line first, padding zeroed
    EXPECT_EQ(0, memcmp(rows, f.data() + 1078, 8));
}

TEST(WriteBmpToTemp, ColourIsStoredBlueFirstAndOneBitWhiteIsZero) {
    CImg* color = create_image({nullptr, 1, 1, 0, 100, 100, 24, 0});
    ASSERT_NE(nullptr, color);
    color->set_pixel(0, 0, 0x332211);  // bytes 11 22 33 as the image stores them
    std::vector<uint8_t> f = Dump(color, "orvtest_color.bmp");
    color->Release();
    ASSERT_EQ(54u + 4, f.size());
    EXPECT_EQ(24, f[28]);
    const uint8_t row[4] = {0x33, 0x22, 0x11, 0};
    EXPECT_EQ(0, memcmp(row, f.data() + 54, 4));

    CImg* bits = create_image({nullptr, 9, 1, 0, 100, 100, 1, 0});
    ASSERT_NE(nullptr, bits);
    bits->get_data()[0] = 0x81;
    bits->get_data()[1] = 0x80;
    f = Dump(bits, "orvtest_bits.bmp");
    bits->Release();
    ASSERT_EQ(62u + 4, f.size());
    EXPECT_EQ(0x00FFFFFFu, U32(f, 54));
    EXPECT_EQ(0u, U32(f, 58));
    EXPECT_EQ(0x81, f[62]);
    EXPECT_EQ(0x80, f[63]);
}

TEST(WriteBmpFile, RefusesWhatItCannotWrite) {
    uint8_t pixels[4] = {};
    BmpFileInfo info;
    info.width = 1;
    info.length = 1;
    info.sync = 4;
    info.data = pixels;
    info.bpp = 16;
    EXPECT_EQ(E_INVALIDARG, write_bmp_file("C:\\orvtest_never.bmp", &info));
    EXPECT_EQ(E_INVALIDARG, write_bmp_file("C:\\orvtest_never.bmp", nullptr));
    info.bpp = 8;
    EXPECT_EQ(E_INVALIDARG, write_bmp_file(nullptr, &info));
    EXPECT_EQ(static_cast<HRESULT>(0x80070003), write_bmp_file("C:\\orvtest_no_such_folder\\x.bmp", &info));
    EXPECT_EQ(E_INVALIDARG, write_bmp_to_temp(nullptr, "x.bmp"));
}

}  // namespace
