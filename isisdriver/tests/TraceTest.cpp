// The message trace lines, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "InfoLog.h"
#include "MessageTrace.h"
#include "orv/IsisTags.h"

using namespace orv;
using namespace orv::pxn;
using namespace orv::isis;

namespace {
// Message parameters are 32-bit numbers, so an address is narrowed to int32_t. It survives the
// trip back to a pointer only where addresses fit in 32 bits.
int32_t Ptr(const void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }

// Width 8 counts the "0x", so 300 gives "0x00012c". Zero gives "00000000", because printf adds no
// prefix to a zero value. The longest result, "0xffffffff", takes 10 characters and fits the
// buffer with its terminator.
std::string FormatHex(int32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%#08x", static_cast<unsigned>(v));
    return text;
}

std::string TagText(int32_t p1) {
    std::string s;
    LookupTagName(p1, &s);
    return s;
}
}  // namespace

TEST(MessageTrace, TagNamesWithTheirChoiceIndexNote) {
    // The low word is the tag and the high word its index: 0x0003011A is tag 0x011A (282) with
    // index 3. Index zero adds no note. When the tag has no name, the whole number is printed and
    // the index stays inside it, as in "0x051092".
    struct Case {
        uint32_t p1;
        const char* text;
    } cases[] = {
        {282, "TAG_XRESOLUTION"},
        {0x0003011A, "TAG_XRESOLUTION (HIWORD = 0x03)"},
        {0xFFFE011A, "TAG_XRESOLUTION (HIWORD = PIXCHOICE_HIGH)"},
        {0xFFFF011A, "TAG_XRESOLUTION (HIWORD = PIXCHOICE_LOW)"},
        {0xFFFD011B, "TAG_YRESOLUTION (HIWORD = PIXCHOICE_STEP)"},
        {1416, "TAG_ENHANCE"},
        {4242, "0x001092"},            // not a tag this system names: the number
        {0x00051092, "0x051092"},
    };
    // p1 is kept unsigned in the table because values such as 0xFFFE011A do not fit a positive
    // int32_t; the cast hands over the same bits.
    for (const Case& c : cases) EXPECT_EQ(TagText(static_cast<int32_t>(c.p1)), c.text) << std::hex << c.p1;
}

TEST(MessageTrace, MessageNamesAndKinds) {
    std::string name;
    EXPECT_EQ(LookupMessageName(0x310, &name), 3u);
    EXPECT_EQ(name, "PIX_TAG_GET_LONG");
    EXPECT_EQ(LookupMessageName(0xFFF, &name), 0u);
    EXPECT_EQ(name, "Message:0xfff");
    // A zero return does not mean that the name was missing: 0x649 returns 0 and still yields its
    // name, while 0xFFF returns 0 with the number as text.
    EXPECT_EQ(LookupMessageName(0x649, &name), 0u);
    EXPECT_EQ(name, "PIX_DRV_SETCARTRIDGE");
}

TEST(MessageTrace, EntryAndExitLines) {
    int32_t value = 300;
    int level = 0;
    // 0x1310 is message 0x310 plus the 0x1000 bit, which is traced as a second word after the
    // name. On the way in p2 is printed as a number and must not be followed: 0x1234 is no real
    // address.
    EXPECT_EQ(FormatTraceIn(0x1310, TAG_XRESOLUTION, 0x1234),
              "[HandleMessage]in  ----------:         , PIX_TAG_GET_LONG | PIX_DRV_NODUP, TAG_XRESOLUTION, "
              "pointer 0x001234");
    // After a zero result the answer is read through p2 and shown in decimal and hex: 300 is
    // 0x12c.
    EXPECT_EQ(FormatTraceOut(0x310, TAG_XRESOLUTION, Ptr(&value), 0, &level),
              "[HandleMessage]out         : 00000000, PIX_TAG_GET_LONG, TAG_XRESOLUTION, 300 (0x00012c)");
    EXPECT_EQ(level, kLogTrace);
    // The private side-change message: its low 12 bits, and its 0x1000 bit like any other.
    EXPECT_EQ(FormatTraceIn(0xFFFF, 0, 0),
              "[HandleMessage]in  ----------:         , Message:0xfff | PIX_DRV_NODUP, 00000000, 00000000");

    const int32_t rational[2] = {3, 2};
    // A set message carries its input in p2, so the pair is read already on the way in and printed
    // as 3/2.
    EXPECT_EQ(FormatTraceIn(0x322, 0xFFFE011A, Ptr(rational)),
              "[HandleMessage]in  ----------:         , PIX_TAG_SET_RATIONAL, TAG_XRESOLUTION (HIWORD = "
              "PIXCHOICE_HIGH), 3/2");
    // A null pair must be caught before either half is read, and it prints as NULL/NULL.
    EXPECT_EQ(FormatTraceIn(0x311, TAG_XRESOLUTION, 0),
              "[HandleMessage]in  ----------:         , PIX_TAG_GET_RATIONAL, TAG_XRESOLUTION, NULL/NULL");
    // For a set of a long, p2 is the value itself and not an address: -5 appears signed and as its
    // 32-bit pattern.
    EXPECT_EQ(FormatTraceIn(0x321, TAG_BRIGHTNESS, -5),
              "[HandleMessage]in  ----------:         , PIX_TAG_SET_LONG, TAG_BRIGHTNESS, -5 (0xfffffffb)");
    // The answer is a 16-bit variable, so reading 32 bits through its address would take in
    // neighbouring bytes.
    const uint16_t type = 4;
    EXPECT_EQ(FormatTraceOut(0x342, TAG_BRIGHTNESS, Ptr(&type), 0, nullptr),
              "[HandleMessage]out         : 00000000, PIX_TAG_GET_TYPE, TAG_BRIGHTNESS, 4 (0x04)");
    // The answer to this message is itself a tag, so it is printed by name and not as a number.
    const uint16_t affect = TAG_YRESOLUTION;
    EXPECT_EQ(FormatTraceOut(0x363, TAG_XRESOLUTION, Ptr(&affect), 0, nullptr),
              "[HandleMessage]out         : 00000000, PIX_TAG_GET_AFFECT, TAG_XRESOLUTION, TAG_YRESOLUTION");
    // Here p1 is the text's address and p2 a plain number, the reverse of the tag text messages.
    EXPECT_EQ(FormatTraceIn(0x520, Ptr("APP"), 7),
              "[HandleMessage]in  ----------:         , PIX_DRV_SDRIVER, \"APP\", 0x000007");
    EXPECT_EQ(FormatTraceIn(0x220, -128, 0),
              "[HandleMessage]in  ----------:         , PIX_DRV_GET_STRING, 0xffffff80, NULL");
}

// An answer buffer holds nothing on the way in (and maybe nothing after a
// failure): its text is traced on the way out only, after success.
TEST(MessageTrace, AnswerTextsAreReadOnlyOnceFilled) {
    char unfilled[8];
    // Treating this buffer as a string would run past its end, so a trace that reads it too early
    // cannot match the expected line.
    std::memset(unfilled, 'x', sizeof unfilled);  // no terminator anywhere
    // The address differs from run to run, so the expected text is built from it with the same
    // number format as the trace.
    const std::string pointer = "pointer " + FormatHex(Ptr(unfilled));
    struct Case {
        uint16_t msg;
        int32_t p1;
        const char* name;
        const char* first;
    } cases[] = {
        {0x220, -128, "PIX_DRV_GET_STRING", "0xffffff80"},
        {0x312, TAG_SCANNERID, "PIX_TAG_GET_ASCII", "TAG_SCANNERID"},
        {0x332, TAG_SCANNERID, "PIX_TAG_GET_ASCII_DEF", "TAG_SCANNERID"},
        {0x413, TAG_SCANNERID, "PIX_CHOICE_GET_ASCII", "TAG_SCANNERID"},
    };
    for (const Case& c : cases) {
        const std::string texts = std::string(c.name) + ", " + c.first + ", ";
        EXPECT_EQ(FormatTraceIn(c.msg, c.p1, Ptr(unfilled)), "[HandleMessage]in  ----------:         , " + texts + pointer);
        // The same untouched buffer goes out with a failure: -4433 is 0xffffeeaf, and the line
        // must show the address as it did on the way in.
        EXPECT_EQ(FormatTraceOut(c.msg, c.p1, Ptr(unfilled), -4433, nullptr),
                  "[HandleMessage]out         : 0xffffeeaf, " + texts + pointer);
        char filled[8] = "front";
        EXPECT_EQ(FormatTraceOut(c.msg, c.p1, Ptr(filled), 0, nullptr),
                  "[HandleMessage]out         : 00000000, " + texts + "\"front\"");
    }
    // A text the application gives is traced on the way in.
    EXPECT_EQ(FormatTraceIn(0x320, TAG_SCANNERID, Ptr("back")),
              "[HandleMessage]in  ----------:         , PIX_TAG_SET_ASCII, TAG_SCANNERID, \"back\"");
}

// Names that the system does not give are traced by number.
TEST(MessageTrace, TagsWithoutAGivenNameAreNumbers) {
    // The expected text is the whole number in hex, for example 2177 as "0x000881".
    for (int32_t tag : {2177, 1985, 1964, 2140, 5980, 266}) {
        std::string text;
        LookupTagName(tag, &text);
        char number[16];
        std::snprintf(number, sizeof number, "%#08x", static_cast<unsigned>(tag));
        EXPECT_EQ(text, number) << tag;
    }
    // A tag that does have a name is looked up too, so a lookup that answered numbers for
    // everything would not pass.
    std::string text;
    LookupTagName(TAG_SCANNERID, &text);
    EXPECT_EQ(text, "TAG_SCANNERID");
}

// Of 300 characters 200 remain, and the closing quote follows directly. Unlike a data dump, a cut
// text carries no "..." mark.
TEST(MessageTrace, TextsFromTheApplicationAreCutAt200) {
    const std::string longText(300, 'a');
    const std::string line = FormatTraceIn(0x320, TAG_SCANNERID, Ptr(longText.c_str()));
    EXPECT_EQ(line, "[HandleMessage]in  ----------:         , PIX_TAG_SET_ASCII, TAG_SCANNERID, \"" +
                        std::string(200, 'a') + "\"");
}

TEST(MessageTrace, ExitLevels) {
    // The sign alone does not decide the level. 0xEE6A0003 is negative as an int32_t and still
    // counts as trace, while -4502 and -4433 are errors; a positive result such as 5 is no error
    // either.
    struct Case {
        uint32_t result;
        int level;
    } cases[] = {
        {0, kLogTrace},
        {5, kLogTrace},
        {0xEE6A0003u, kLogTrace},  // the core's coded unknown tag, driver 3
        {static_cast<uint32_t>(-4502), kLogError},
        {static_cast<uint32_t>(-4433), kLogError},
    };
    for (const Case& c : cases) {
        int level = 0;
        // p2 is the plain value 1 of a set message, so no result in the table leads to a read
        // through it.
        FormatTraceOut(0x321, TAG_BRIGHTNESS, 1, static_cast<int32_t>(c.result), &level);
        EXPECT_EQ(level, c.level) << std::hex << c.result;
    }
}

TEST(MessageTrace, DataDumps) {
    uint8_t data[100];
    // The cast wraps the sum to a byte: index 95 gives FF and index 96 gives 00.
    for (int i = 0; i < 100; ++i) data[i] = static_cast<uint8_t>(i + 0xA0);
    const std::string dump = FormatDataDump(data, 100);
    EXPECT_EQ(dump.substr(0, 9), "A0 A1 A2 ");
    // 64 bytes take three characters each, two digits and a space, and the mark "..." adds three:
    // 195 in all. The last byte shown is index 63, 0xA0 + 63 = 0xDF.
    EXPECT_EQ(dump.size(), 64u * 3 + 3);
    EXPECT_EQ(dump.substr(dump.size() - 6), "DF ...");
    EXPECT_EQ(FormatDataDump(data, 2), "A0 A1 ");
    // The failure line gives the byte count in hex, 100 as 0x000064, and a zero p2 as 00000000.
    EXPECT_EQ(FormatTraceDataFailure(0x602, 100, 0, static_cast<int32_t>(0xEE660000u)),
              "[HandleMessage]in-out         : 0xee660000, PIX_DRV_DATA, 0x000064, 00000000");
}

// The dump's text at every length that matters: nothing, one byte, just under,
// at and just over the 64-byte cut, every hex digit in both places.
TEST(MessageTrace, DataDumpTexts) {
    uint8_t data[65];
    // Steps of 37 wrap at 256, so byte 7 is 264 - 256 = 08. As 37 is odd, no value repeats within
    // the 65 bytes, and a skipped or doubled byte changes the text.
    for (int i = 0; i < 65; ++i) data[i] = static_cast<uint8_t>(i * 37 + 5);
    const std::string first64 =
        "05 2A 4F 74 99 BE E3 08 2D 52 77 9C C1 E6 0B 30 55 7A 9F C4 E9 0E 33 58 7D A2 C7 EC 11 36 5B 80 "
        "A5 CA EF 14 39 5E 83 A8 CD F2 17 3C 61 86 AB D0 F5 1A 3F 64 89 AE D3 F8 1D 42 67 8C B1 D6 FB 20 ";
    // These bytes check that a leading zero digit is kept and that high values are not
    // sign-extended.
    const uint8_t edges[] = {0x00, 0xFF, 0x0F, 0xF0, 0x9A};
    struct Case {
        const void* data;
        uint32_t count;
        std::string text;
    };
    // Exactly 64 bytes get no mark; the 65th brings it. The count 0xFFFF is far larger than the
    // array, so the dump must stop reading at the cut. A null pointer gives an empty text even
    // with a count of 64.
    const Case cases[] = {
        {data, 0, ""},
        {data, 1, "05 "},
        {edges, 5, "00 FF 0F F0 9A "},
        {data, 63, first64.substr(0, 63 * 3)},
        {data, 64, first64},
        {data, 65, first64 + "..."},
        {data, 0xFFFF, first64 + "..."},
        {nullptr, 0, ""},
        {nullptr, 64, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDataDump(c.data, c.count), c.text) << c.count;
}
