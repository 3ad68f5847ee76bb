// The emulated commands as one table: each CDB with its data, the result and
// the exact sense bytes it leaves. Run natively on the emulation core and
// through xb360host.exe. A row with `page` has a SCAN before it, of a page of
// 4 lines of 10 bytes counting 0, 1, 2, ...
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "orv/WiaPipe.h"

namespace cdbcases {

namespace emu = orv::scsiemu;

using Sense = std::array<uint8_t, 14>;

// The sense expected after each row that ends in kGood or kRefused: key 0 and no additional code.
// Byte 7 counts the bytes after it, so the 8 bytes up to there plus 6 make the full 14.
inline Sense Initial() { return {0xF0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0}; }
// Sense key 5 goes to byte 2 and the reason to byte 12. Three reasons occur in the table: 0x24 for
// a bad CDB field, 0x26 for a bad parameter and 0x2C for a READ(10) with no page to read.
inline Sense Illegal(uint8_t code) { return {0xF0, 0, 0x05, 0, 0, 0, 0, 6, 0, 0, 0, 0, code, 0}; }
// Byte 2 carries the incorrect-length flag with sense key 0, and bytes 3 to 6 hold the missing
// byte count, high byte first. Asking for 50 bytes of the 40-byte page leaves a residue of 10, so
// bytes 3 to 6 are 0, 0, 0, 10.
inline Sense ShortRead(uint32_t residue) {
    return {0xF0, 0, 0x20, uint8_t(residue >> 24), uint8_t(residue >> 16), uint8_t(residue >> 8), uint8_t(residue),
            6, 0, 0, 0, 0, 0, 0};
}

// The transfer length has just 24 bits, in bytes 6 to 8 with the high byte first, so anything
// above 0xFFFFFF would be cut off silently. The data type sits in byte 2.
inline std::vector<uint8_t> Read10(uint32_t transfer, uint8_t type = 0) {
    return {0x28, 0, type, 0, 0, 0, uint8_t(transfer >> 16), uint8_t(transfer >> 8), uint8_t(transfer), 0};
}

// A SET WINDOW parameter list: header of eight bytes, then the descriptor.
inline std::vector<uint8_t> Window(uint16_t xres, uint16_t yres, int32_t x, int32_t y, int32_t width, int32_t length,
                            uint8_t composition = 2, uint8_t bpp = 8, size_t size = 48) {
    std::vector<uint8_t> w(size, 0);
    // A field that does not fit whole is left out, which lets a row ask for a truncated list
    // without writing past the vector.
    auto put16 = [&](size_t at, uint16_t v) {
        if (at + 1 < size) w[at] = uint8_t(v >> 8), w[at + 1] = uint8_t(v);
    };
    // Goes through uint32_t so that a negative value keeps its two's complement bits: -1 becomes
    // FF FF FF FF, high half first.
    auto put32 = [&](size_t at, int32_t v) {
        put16(at, uint16_t(uint32_t(v) >> 16));
        put16(at + 2, uint16_t(v));
    };
    // Offsets count from the start of the list, so 10 is byte 2 of the descriptor behind the
    // eight-byte header.
    put16(10, xres);
    put16(12, yres);
    put32(14, x);
    put32(18, y);
    put32(22, width);
    put32(26, length);
    // These four bytes are written together or not at all. With size 34 the last valid index is
    // 33, so bits per pixel has no place and bytes 31 to 33 stay zero too; the shortest list
    // accepted is 35 bytes.
    if (size > 34) {
        w[31] = 128;
        w[32] = 4;
        w[33] = composition;
        w[34] = bpp;
    }
    return w;
}

// The divisor lies at bytes 8 and 9, high byte first: 1200 is 0x04B0, stored as 04 B0. A list of 9
// bytes has room for just half of it, so it stays all zero.
inline std::vector<uint8_t> ModeData(uint16_t divisor, size_t size = 12) {
    std::vector<uint8_t> d(size, 0);
    if (size >= 10) d[8] = uint8_t(divisor >> 8), d[9] = uint8_t(divisor);
    return d;
}

// The direction is under test as well: an opcode paired with a direction it does not belong to is
// expected to be kRefused, with the sense untouched.
enum class Dir { None, Out, In };

struct Case {
    const char* name;
    bool page;  // a SCAN first (a page of 4 lines of 10 bytes)
    Dir dir;
    // May be as short as the opcode alone, so code that walks the table cannot count on a full 6
    // or 10 bytes here.
    std::vector<uint8_t> cdb;
    std::vector<uint8_t> data;  // Out: the parameters; In: only its size counts
    int result;
    Sense sense;
    // Whether a page is still held afterwards. A rejected READ(10) keeps it, and so does one that
    // ends exactly at its last byte; the read past the end drops it.
    bool page_after;
};

// The READ(10) rows also fix which check wins. Length 0 without a page is a sequence error, not a
// success, so the page is checked before the empty transfer. The scripted page has 4 x 10 = 40
// bytes, which makes 40 the last length that succeeds and 50 a short read.
inline const std::vector<Case>& Cases() {
    // The window rows sit on the limits: 0 + 10200 fits the width and 1 + 10200 does not. The
    // length rows hold for both glasses, as 14040 fits either and 1 + 16800 exceeds either. An
    // origin of 0x7FFFFFFF plus a width of 1 overflows a signed 32-bit sum, so the end has to be
    // computed in a wider type or compared without adding.
    static const std::vector<Case> cases = {
    {"TEST UNIT READY", false, Dir::None, {0x00}, {}, emu::kGood, Initial(), false},
    {"OBJECT POSITION", false, Dir::None, {0x31}, {}, emu::kGood, Initial(), false},
    {"an opcode without data that is not listed", false, Dir::None, {0x1B}, {}, emu::kRefused, Initial(), false},
    {"READ(10) sent as data to the device", true, Dir::Out, Read10(2), std::vector<uint8_t>(2), emu::kRefused,
     Initial(), true},
    {"INQUIRY sent as data to the device", false, Dir::Out, {0x12}, std::vector<uint8_t>(2), emu::kRefused,
     Initial(), false},
    {"SCAN asking for data from the device", false, Dir::In, {0x1B}, std::vector<uint8_t>(2), emu::kRefused,
     Initial(), false},
    {"READ(10) of data type 1 with a page held", true, Dir::In, Read10(2, 1), std::vector<uint8_t>(2),
     emu::kCheckCondition, Illegal(0x24), true},
    {"READ(10) of length 0 without a page", false, Dir::In, Read10(0), {}, emu::kCheckCondition, Illegal(0x2C),
     false},
    {"READ(10) of length 0 with a page", true, Dir::In, Read10(0), {}, emu::kGood, Initial(), true},
    {"READ(10) of an odd length", true, Dir::In, Read10(3), std::vector<uint8_t>(3), emu::kCheckCondition,
     Illegal(0x26), true},
    {"READ(10) longer than the buffer handed in", true, Dir::In, Read10(20), std::vector<uint8_t>(10),
     emu::kCheckCondition, Illegal(0x24), true},
    {"READ(10) exactly to the page's end", true, Dir::In, Read10(40), std::vector<uint8_t>(40), emu::kGood,
     Initial(), true},
    {"READ(10) past the page's end", true, Dir::In, Read10(50), std::vector<uint8_t>(50), emu::kCheckCondition,
     ShortRead(10), false},
    {"MODE SELECT with 1/1200 inch", false, Dir::Out, {0x15}, ModeData(1200), emu::kGood, Initial(), false},
    {"MODE SELECT with 1/600 inch", false, Dir::Out, {0x15}, ModeData(600), emu::kCheckCondition, Illegal(0x26),
     false},
    {"MODE SELECT with a list of 9 bytes", false, Dir::Out, {0x15}, ModeData(1200, 9), emu::kCheckCondition,
     Illegal(0x26), false},
    {"SET WINDOW at 250 dpi", false, Dir::Out, {0x24}, Window(250, 300, 0, 0, 1200, 1200), emu::kCheckCondition,
     Illegal(0x26), false},
    {"SET WINDOW with a negative width", false, Dir::Out, {0x24}, Window(300, 300, 0, 0, -1, 1200),
     emu::kCheckCondition, Illegal(0x26), false},
    {"SET WINDOW with a negative length", false, Dir::Out, {0x24}, Window(300, 300, 0, 0, 1, -1200),
     emu::kCheckCondition, Illegal(0x26), false},
    {"SET WINDOW at 240 dpi", false, Dir::Out, {0x24}, Window(240, 240, 100, 0, 1200, 1200), emu::kGood, Initial(),
     false},
    // The glass: 10200 wide and 14040 or 16800 long (the driver objects' answers).
    {"SET WINDOW left of the glass", false, Dir::Out, {0x24}, Window(240, 240, -100, 0, 1200, 1200),
     emu::kCheckCondition, Illegal(0x26), false},
    {"SET WINDOW above the glass", false, Dir::Out, {0x24}, Window(300, 300, 0, -1, 1200, 1200),
     emu::kCheckCondition, Illegal(0x26), false},
    {"SET WINDOW the glass's whole width", false, Dir::Out, {0x24}, Window(300, 300, 0, 0, 10200, 14040),
     emu::kGood, Initial(), false},
    {"SET WINDOW one unit past the glass's width", false, Dir::Out, {0x24}, Window(300, 300, 1, 0, 10200, 1200),
     emu::kCheckCondition, Illegal(0x26), false},
    {"SET WINDOW one unit past the glass's length", false, Dir::Out, {0x24}, Window(300, 300, 0, 1, 1200, 16800),
     emu::kCheckCondition, Illegal(0x26), false},
    {"SET WINDOW of the largest width", false, Dir::Out, {0x24}, Window(1200, 1200, 0, 0, 0x7FFFFFFF, 1200),
     emu::kCheckCondition, Illegal(0x26), false},
    {"SET WINDOW whose end wraps 32 bits", false, Dir::Out, {0x24}, Window(1200, 1200, 0x7FFFFFFF, 0, 1, 1200),
     emu::kCheckCondition, Illegal(0x26), false},
    {"SET WINDOW at 1200 by 100 dpi", false, Dir::Out, {0x24}, Window(1200, 100, 0, 0, 1200, 1200), emu::kGood,
     Initial(), false},
    {"SET WINDOW with a list of 34 bytes", false, Dir::Out, {0x24}, Window(300, 300, 0, 0, 1200, 1200, 2, 8, 34),
     emu::kCheckCondition, Illegal(0x26), false},
    {"0xD6 asking for 0x20 without bit 0x10", false, Dir::Out, {0xD6, 0, 0, 0, 0x20, 0, 0x00}, {},
     emu::kCheckCondition, Illegal(0x26), false},
    {"0xD6 asking for 0x20 with bit 0x10", false, Dir::Out, {0xD6, 0, 0, 0, 0x20, 0, 0x10}, {}, emu::kGood,
     Initial(), false},
    {"0xD6 asking for something else", false, Dir::Out, {0xD6, 0, 0, 0, 0x21, 0, 0}, {}, emu::kGood, Initial(),
     false},
    };
    return cases;
}

}  // namespace cdbcases
