/*
 * Checks the functions that turn an ISIS message number and its arguments into log text. TraceRows
 * and FindTraceRow supply the names, TraceInLine and TraceOutLine the lines around a call, and
 * TraceDetailLine a further line for messages that carry more than two plain numbers. Most
 * expected lines are compared whole, so one changed space or letter fails here. No test sets up
 * state for another.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "TraceTable.h"

using namespace orv::feeder;

namespace {

// Carries a plain number in a pointer argument, since the detail function takes numbers and
// addresses through the same two parameters. The step through uintptr_t widens with zeros where
// pointers are larger than 32 bits.
const void* Word(uint32_t v) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(v)); }

TEST(TraceTable, NinetyRowsForSeventySixIdsAndTheFirstRowWins) {
    size_t count = 0;
    const TraceRow* rows = TraceRows(&count);
    ASSERT_EQ(count, 90u);
    // The set drops repeats: 90 rows with 76 ids leave 14 rows that repeat an earlier id.
    std::set<uint16_t> ids;
    for (size_t i = 0; i < count; ++i) {
        ids.insert(rows[i].id);
        const TraceRow* first = FindTraceRow(rows[i].id);
        ASSERT_NE(first, nullptr);
        EXPECT_STREQ(first->name, rows[i].name) << "a repeated id keeps its name";
    }
    EXPECT_EQ(ids.size(), 76u);
    struct Case {
        uint32_t message;
        // 0xABCD0513 must find the row of 0x513, so the lookup goes by the low word and ignores
        // the high one.
        const char* name;
    } cases[] = {{0x322, "PIX_TAG_SET_RATIONAL"}, {0x1000, "PIX_DRV_SENDPERMANENT"}, {0x414, "PIX_CHOICE_GET_ASCII_LEN"},
                 {0x60A, "PIX_DRV_READDITHERFILE"}, {0xABCD0513, "PIX_DRV_NZONE"}, {0x649, "PIX_DRV_SETCARTRIDGE"}};
    for (const Case& c : cases) {
        const TraceRow* row = FindTraceRow(c.message);
        ASSERT_NE(row, nullptr) << std::hex << c.message;
        EXPECT_STREQ(row->name, c.name);
    }
    for (uint32_t unknown : {0x631u, 0x100u, 0x344u, 0xFFFFu}) EXPECT_EQ(FindTraceRow(unknown), nullptr) << unknown;
}

TEST(TraceTable, InAndOutLines) {
    EXPECT_EQ(TraceInLine(0x321, 0x20100, 640, 0x1234),
              "[Handle Message] in PIX_TAG_SET_LONG 0x20100 0x280 pix handle is 0x1234");
    EXPECT_EQ(TraceInLine(0x631, 1, 2, 3), "[Handle Message] in unknown message(0x631), 0x1, 0x2");
    EXPECT_EQ(TraceOutLine(0x600, 0, 0, 0), "[Handle Message] out PIX_DRV_NDATA 0x0 0x0 return 0 0");
    // The result is split into halves: 0xEE56 is 61014, and less 65536 that is -4522; the low word
    // gives 3.
    EXPECT_EQ(TraceOutLine(0x602, 0x2A2000, -1, static_cast<int32_t>(0xEE560003u)),
              "[Handle Message] out PIX_DRV_DATA 0x2a2000 0xffffffff return -4522 3");
    EXPECT_EQ(TraceOutLine(0x631, 0, 0, 0), "[Handle Message] out unknown message(0x631), 0x0, 0x0 return 0 0");
}

TEST(TraceTable, DetailLinesByteForByte) {
    int32_t value = -7;
    char text[] = "Letter";
    uint32_t handle[4] = {0x401000, 0x400000, 0x2A0010, 3};
    // Tag messages pack tag and index into the first argument: 0x30100 is tag 0x100 with index 3,
    // and 0xFFFF0100 shows that the index is unsigned. For 0x120 the second argument is itself a
    // set of bits, so 0x45 (0x40, 0x4 and 0x1) names three flags and 0x80 none.
    struct Case {
        uint32_t message;
        const void* first;
        const void* second;
        std::string line;
    } cases[] = {
        {0x310, Word(0x30100), &value, "[Handle Message] tag is 0x100, index is 3 value is -7"},
        {0x310, Word(0xFFFF0100), &value, "[Handle Message] tag is 0x100, index is 65535 value is -7"},
        {0x312, Word(0x50E), text, "[Handle Message] tag is 0x50e, index is 0 value is Letter"},
        {0x314, Word(0x50E), &value, "[Handle Message] tag is 0x50e, index is 0 value is 0xfffffff9"},
        {0x410, Word(0x11A), &value, "[Handle Message] tag is 0x11a, index is 0, Count=-7"},
        {0x512, Word(0), handle,
         "[Handle Message] lpCode is 0x401000, hModule is 0x400000, hData is 0x2a0010, hHelp is 0x3"},
        {0x110, handle, Word(0),
         "[Handle Message] lpCode is 0x401000, hModule is 0x400000, hData is 0x2a0010, hHelp is 0x3"},
        {0x110, Word(0), Word(0x55), "[Handle Message] lPram1 is 0x0, lParam2 is 0x55"},
        {0x604, Word(1), &value, "[Handle Message] Result is -7"},
        {0x120, Word(0), Word(0x45),
         "[Handle Message]  PIX_DRV_SET_DIALOG_BIN | PIX_DRV_SET_DIALOG_RETURN | PIX_DRV_SET_DIALOG_PALETTE | "},
        {0x120, Word(0), Word(0x80), "[Handle Message]  "},
        {0x321, Word(0x100), Word(5), ""},
        {0x631, Word(0x100), &value, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TraceDetailLine(c.message, c.first, c.second), c.line) << std::hex << c.message;

    // Five words in this order: dialog window, settings-only flag, option bits, OK call-back,
    // cancel call-back.
    uint32_t record[5] = {0x10AB, 1, 0x3, 0x401100, 0x401200};
    EXPECT_EQ(TraceDetailLine(0x125, Word(0), record),
              "[Handle Message]  PIX_DRV_SET_DIALOG_BIN | PIX_DRV_SET_DIALOG_AREA | , hWndDlg is 0x10ab, "
              "bSettingsOnly is TRUE, lpfnExtDlgOK is 0x401100, lpfnExtDlgCancel is 0x401200");
    record[1] = 0;
    EXPECT_NE(TraceDetailLine(0x125, Word(0), record).find("bSettingsOnly is FALSE"), std::string::npos);
}

// A null second argument is never read; an unterminated text is cut.
TEST(TraceTable, DetailLinesReadNothingBehindANullArgumentAndBoundTexts) {
    for (uint32_t message : {0x310u, 0x312u, 0x314u, 0x410u, 0x511u, 0x512u, 0x513u, 0x604u, 0x125u})
        EXPECT_EQ(TraceDetailLine(message, Word(0x100), nullptr), "") << std::hex << message;
    // The buffer is longer than the limit, so a cut that came too late would show as a longer
    // line.
    char unterminated[kTraceTextMax + 64];
    std::memset(unterminated, 'x', sizeof unterminated);
    const std::string line = TraceDetailLine(0x312, Word(0x100), unterminated);
    const std::string prefix = "[Handle Message] tag is 0x100, index is 0 value is ";
    ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0);
    EXPECT_EQ(line.size() - prefix.size(), kTraceTextMax);
}

}  // namespace
