// The second family's NVM images as the tests expect them, written out from
// the family's description (not from the driver's code).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace kestreltest {

// An InitializeNVM record: the size, 24 bytes of text, then bytes the driver must not need.
inline std::vector<uint8_t> NvmRecord(uint32_t size, const char* text) {
    std::vector<uint8_t> record(48, 0xCC);
    std::memcpy(record.data(), &size, 4);
    std::memset(record.data() + 4, 0, 24);
    std::memcpy(record.data() + 4, text, std::strlen(text));
    return record;
}

// Zeros, 0x0F at 71, 0xFF from 1792 to 2043, DE AD BE EF at 2044.
inline std::vector<uint8_t> FreshFamilyImage() {
    std::vector<uint8_t> image(2048, 0);
    image[71] = 0x0F;
    for (int i = 1792; i < 2044; ++i) image[i] = 0xFF;
    const uint8_t signature[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    std::memcpy(&image[2044], signature, 4);
    return image;
}

// The 72 fax values' defaults, in image order.
constexpr int32_t kFaxDefaults[72] = {
    0,     -9,   0,    0,     0,     59,    -43,  -4,   -2,    0,     0,     -1,   15,   1000, 1500,
    250,   400,  34,   66,    0,     850,   1,    2,    65280, 0,     0,     512,  0,    0,    2242,
    61052, 2242, 51060, 29950, 2242, 4484,  2242, 52559, 25749, 32450, 207,  2176, 1408, 1,    3,
    40,    62,   40,   62,    4,     18,    32,   40,   32,    0,     5,     0,    0,    0,    3,
    0,     1,    1,    1,     1,     0,     1,    1,    1,     1,     0,     0};

// Model 12's fax image with every value at its default, the date and text given.
inline std::vector<uint8_t> DefaultFaxImage(uint16_t month, uint16_t day, uint16_t year, const uint8_t* text) {
    std::vector<uint8_t> image = FreshFamilyImage();
    const uint16_t date[3] = {month, day, year};
    for (int i = 0; i < 3; ++i) {
        image[28 + 2 * i] = uint8_t(date[i]);
        image[29 + 2 * i] = uint8_t(date[i] >> 8);
    }
    std::memcpy(&image[46], text, 24);
    for (int i = 512; i < 616; ++i) image[i] = i == 604 ? 0 : 0xFF;
    auto put = [&](int offset, int32_t value) {
        for (int b = 0; b < 4; ++b) image[offset + b] = uint8_t(uint32_t(value) >> (8 * b));
    };
    put(1200, kFaxDefaults[0]);
    for (int i = 1; i <= 69; ++i) put(1280 + 4 * (i - 1), kFaxDefaults[i]);
    put(1784, kFaxDefaults[70]);
    put(1788, kFaxDefaults[71]);
    return image;
}

}  // namespace kestreltest
