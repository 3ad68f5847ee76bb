// Small temporary files of tumbler with their turned bytes written out by
// hand; shared by the core's tests and those of the program under Wine.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace turnfixtures {

using Bytes = std::vector<uint8_t>;

inline void Put(Bytes& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// angle, width, length, sync, xres, yres (the caller writes xres twice), bpp, 0, then the lines.
inline Bytes File(int32_t angle, int32_t width, int32_t length, int32_t sync, int32_t bpp, const Bytes& lines) {
    Bytes out;
    for (int32_t v : {angle, width, length, sync, 200, 200, bpp, 0}) Put(out, v);
    out.insert(out.end(), lines.begin(), lines.end());
    return out;
}

// 3 x 2 gray, lines padded to 4 bytes with 0xEE.
inline const Bytes kGray = {1, 2, 3, 0xEE, 4, 5, 6, 0xEE};

// 2 x 3 colour, pixels A..F as 3-byte groups, lines padded to 8 bytes.
inline const Bytes kColour = {0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0xEE, 0xEE,   // A B
                              0x31, 0x32, 0x33, 0x41, 0x42, 0x43, 0xEE, 0xEE,   // C D
                              0x51, 0x52, 0x53, 0x61, 0x62, 0x63, 0xEE, 0xEE};  // E F

// Clockwise: the top-left pixel 1 goes to the top-right; lines of 2 pixels,
// packed, then zeros up to the file's 4 x 2 bytes.
inline const Bytes kGray90 = {4, 1, 5, 2, 6, 3, 0, 0};
// Counter-clockwise: 1 goes to the bottom-left.
inline const Bytes kGray270 = {3, 6, 2, 5, 1, 4, 0, 0};
// 2 x 3 colour becomes 3 x 2: rows E C A and F D B; 18 bytes then 6 of padding.
inline const Bytes kColour90 = {0x51, 0x52, 0x53, 0x31, 0x32, 0x33, 0x11, 0x12, 0x13, 0x61, 0x62, 0x63,
                                0x41, 0x42, 0x43, 0x21, 0x22, 0x23, 0,    0,    0,    0,    0,    0};
// Rows B D F and A C E.
inline const Bytes kColour270 = {0x21, 0x22, 0x23, 0x41, 0x42, 0x43, 0x61, 0x62, 0x63, 0x11, 0x12, 0x13,
                                 0x31, 0x32, 0x33, 0x51, 0x52, 0x53, 0,    0,    0,    0,    0,    0};

struct TurnCase {
    const char* what;
    Bytes file;
    Bytes expected;
};

// Both angles at both depths, each with padded lines.
inline const TurnCase kTurnCases[] = {
    {"gray 90", File(90, 3, 2, 4, 8, kGray), kGray90},
    {"gray 270", File(270, 3, 2, 4, 8, kGray), kGray270},
    {"colour 90", File(90, 2, 3, 8, 24, kColour), kColour90},
    {"colour 270", File(270, 2, 3, 8, 24, kColour), kColour270},
};

}  // namespace turnfixtures
