/*
 * Checks the tag table directly, with no driver loaded: its defaults, values seeded from settings
 * text, typed sets and gets, the tag list, and a table rebuilt from another's lines. Text goes
 * through ParseKey, which yields tag and index, and then Seed; the Get calls read the outcome back
 * together with a result code. Tests that need a table build their own, so none depends on another
 * having run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "HostTagTable.h"

using namespace hostdriver;

namespace {

TEST(HostTagTable, AnswersTheHostDefaultsAndRefusesUnknownTags) {
    const HostTagTable table;
    struct Case {
        uint16_t tag;
        int32_t expected;
    } longs[] = {{277, 1}, {258, 1}, {259, 1}, {4176, 0}, {4992, 75}, {1690, 1}, {2176, 0}, {282, 300}};
    for (const Case& c : longs) {
        // No expected value is -1, so a read that reports success without writing fails here.
        int32_t v = -1;
        EXPECT_EQ(kHostOk, table.GetLong(c.tag, 0, &v)) << c.tag;
        EXPECT_EQ(c.expected, v) << c.tag;
    }
    // Both refused reads below share this value; it must still be 12345 afterwards, as a refused
    // read leaves the caller's variable alone.
    int32_t v = 12345;
    EXPECT_EQ(kHostNoSuchTag, table.GetLong(1708, 0, &v)) << "the kit's tag, not the host's";
    EXPECT_EQ(kHostNoSuchTag, table.GetLong(6000, 0, &v));
    EXPECT_EQ(12345, v);
    char text[16] = "x";
    EXPECT_EQ(kHostOk, table.GetText(1280, text, sizeof text));
    EXPECT_STREQ("None", text);
    EXPECT_EQ(kHostNoSuchTag, table.GetText(6000, text, sizeof text));
}

TEST(HostTagTable, SettingsFileValuesBecomeTheHostsValues) {
    HostTagTable table;
    struct Case {
        const char* key;
        const char* value;
        bool taken;
    } cases[] = {
        {"277", "3", true},          {" 259 ", " 6 ", true},        {"4992", "40", true},
        {"282", "600/2", true},      {"1387[5]", "200", true},      {"1280", "Halftone 1", true},
        {"277", "3/2", false},       {"277", "three", false},       {"277", "", false},
        {"282", "300/0", false},     {"1708", "2", false},          {"12x", "1", false},
        {"1387[", "1", false},       {"0", "1", false},             {"70000", "1", false},
    };
    // The cases share one table and their order counts: 277 takes 3 first, then meets 3/2, three
    // and an empty text, so the 3 read back later shows that a refusal wrote nothing.
    for (const Case& c : cases) {
        uint16_t tag = 0, index = 0;
        // Either step may refuse, and Seed runs only on a key that parsed. 70000 does not fit a
        // 16-bit tag; cut to 16 bits it would become tag 4464.
        const bool taken = HostTagTable::ParseKey(c.key, &tag, &index) && table.Seed(tag, index, c.value);
        EXPECT_EQ(c.taken, taken) << c.key << "=" << c.value;
    }
    int32_t v = 0, n = 0, d = 0;
    EXPECT_EQ(kHostOk, table.GetLong(277, 0, &v));
    EXPECT_EQ(3, v) << "refused values leave the value taken before";
    EXPECT_EQ(kHostOk, table.GetLong(259, 0, &v));
    EXPECT_EQ(6, v);
    EXPECT_EQ(kHostOk, table.GetLong(4992, 0, &v));
    EXPECT_EQ(40, v);
    // The pair comes back as it was written, 600 over 2, not reduced to 300 over 1; only the read
    // as a number divides it.
    EXPECT_EQ(kHostOk, table.GetRational(282, 0, &n, &d));
    EXPECT_EQ(600, n);
    EXPECT_EQ(2, d);
    EXPECT_EQ(kHostOk, table.GetLong(282, 0, &v));
    EXPECT_EQ(300, v) << "a rational read as a number is its quotient";
    EXPECT_EQ(kHostOk, table.GetLong(1387, 5, &v));
    EXPECT_EQ(200, v);
    EXPECT_EQ(kHostOk, table.GetLong(1387, 4, &v));
    EXPECT_EQ(0, v) << "an index never set has the tag's first value";
    char text[32] = "";
    EXPECT_EQ(kHostOk, table.GetText(1280, text, sizeof text));
    EXPECT_STREQ("Halftone 1", text);
}

TEST(HostTagTable, SetsKeepTheirKindAndTextsStayBounded) {
    HostTagTable table;
    int32_t v = 0, n = 0, d = 0;
    EXPECT_EQ(kHostOk, table.SetLong(1690, 0, 2));
    EXPECT_EQ(kHostOk, table.GetLong(1690, 0, &v));
    EXPECT_EQ(2, v);
    // The tag's own kind decides what is stored: 7/2 set on a number tag is cut to 3 and reads
    // back as 3/1, while a number set on the rational tag 283 becomes 200/1.
    EXPECT_EQ(kHostOk, table.SetRational(277, 0, 7, 2));
    EXPECT_EQ(kHostOk, table.GetRational(277, 0, &n, &d));
    EXPECT_EQ(3, n) << "a number tag keeps the quotient";
    EXPECT_EQ(1, d);
    EXPECT_EQ(kHostOk, table.SetLong(283, 0, 200));
    EXPECT_EQ(kHostOk, table.GetRational(283, 0, &n, &d));
    EXPECT_EQ(200, n);
    EXPECT_EQ(1, d);
    // A known tag used as the wrong kind answers kHostBadArgument, as does a null result pointer;
    // kHostNoSuchTag is kept for tags the table does not have.
    EXPECT_EQ(kHostBadArgument, table.SetLong(1280, 0, 1));
    EXPECT_EQ(kHostBadArgument, table.GetLong(1280, 0, &v));
    EXPECT_EQ(kHostBadArgument, table.SetText(277, "1"));
    EXPECT_EQ(kHostBadArgument, table.GetLong(277, 0, nullptr));
    EXPECT_EQ(kHostNoSuchTag, table.SetLong(6000, 0, 1));

    // kHostTextMax counts the terminator, so the longest text has one character less. One more is
    // refused outright, not shortened.
    const std::string longest(kHostTextMax - 1, 'a');
    EXPECT_EQ(kHostOk, table.SetText(5927, longest.c_str()));
    EXPECT_EQ(kHostBadArgument, table.SetText(5927, (longest + "a").c_str()));
    char small[8];
    // The fill makes a write past the given size visible: with size 4, three letters and the
    // terminator take bytes 0 to 3, and byte 4 must still be x.
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(kHostOk, table.GetText(5927, small, 4));
    EXPECT_STREQ("aaa", small) << "at most the size given, terminated";
    EXPECT_EQ('x', small[4]);
}

}  // namespace

namespace {

// Tag 0 of the host driver: the number of its tags and each tag by index.
TEST(HostTagTable, ListsItsTagsOnceEachWithTheirTypes) {
    HostTagTable table;
    ASSERT_TRUE(table.Seed(1387, 5, "200"));  // a second index adds no tag
    const size_t count = table.TagCount();
    ASSERT_GT(count, 0u);
    // Starting from 0 with a strict comparison also shows that tag 0 is not itself in the list.
    uint16_t previous = 0;
    for (size_t i = 0; i < count; ++i) {
        uint16_t tag = 0;
        ASSERT_TRUE(table.TagAt(i, &tag)) << i;
        EXPECT_GT(tag, previous) << "ascending, no repeats";
        EXPECT_TRUE(table.Knows(tag));
        previous = tag;
    }
    uint16_t tag = 0;
    // Valid indexes run from 0 to count - 1, so count is the first one refused.
    EXPECT_FALSE(table.TagAt(count, &tag));
    uint16_t type = 0;
    // One tag of each kind: 282 is held as a rational, 1280 as text and 277 as a number, and each
    // has its own type code.
    EXPECT_TRUE(table.TypeOf(282, &type));
    EXPECT_EQ(5, type);
    EXPECT_TRUE(table.TypeOf(1280, &type));
    EXPECT_EQ(2, type);
    EXPECT_TRUE(table.TypeOf(277, &type));
    EXPECT_EQ(4, type);
    EXPECT_FALSE(table.TypeOf(6000, &type));
}

}  // namespace

// A saved settings section brings every value back, also when the page size
// and the resolution (which set other tags) differ from the area that was
// saved beside them.
TEST(HostTagTable, ItsLinesSeedAnEqualTable) {
    HostTagTable changed;
    ASSERT_EQ(kHostOk, changed.SetText(1294, "Letter"));
    ASSERT_EQ(kHostOk, changed.SetRational(282, 0, 200, 1));
    // Differs from the 200 set on 282, so that a 283 merely copied from 282 would show up in the
    // seeded table.
    ASSERT_EQ(kHostOk, changed.SetRational(283, 0, 150, 1));
    // Set after the size and the resolutions so that it stands here. A Letter page at 200 dpi is
    // 1700 wide, so 777 in the seeded table can only come from the saved line.
    ASSERT_EQ(kHostOk, changed.SetLong(256, 0, 777));
    ASSERT_EQ(kHostOk, changed.SetLong(1384, 5, 42));
    ASSERT_EQ(kHostOk, changed.SetText(1280, "Pattern"));

    HostTagTable seeded;
    // Seeded in the order Lines() gives them, without sorting: that order has to leave 777
    // standing once the page size and resolution are in.
    for (const auto& [key, text] : changed.Lines()) {
        uint16_t tag = 0, index = 0;
        ASSERT_TRUE(HostTagTable::ParseKey(key, &tag, &index)) << key;
        EXPECT_TRUE(seeded.Seed(tag, index, text)) << key << "=" << text;
    }
    struct Case {
        uint16_t tag, index;
        int32_t expected;
    } longs[] = {{256, 0, 777}, {282, 0, 200}, {283, 0, 150}, {1384, 5, 42}, {1384, 0, 0}};
    for (const Case& c : longs) {
        // The list ends with index 0 of 1384, which must still be 0: seeding index 5 may not spill
        // into its neighbours.
        int32_t v = -1;
        EXPECT_EQ(kHostOk, seeded.GetLong(c.tag, c.index, &v)) << c.tag;
        EXPECT_EQ(c.expected, v) << c.tag << "[" << c.index << "]";
    }
    char text[16] = {};
    EXPECT_EQ(kHostOk, seeded.GetText(1294, text, sizeof text));
    EXPECT_STREQ("Letter", text);
    EXPECT_EQ(kHostOk, seeded.GetText(1280, text, sizeof text));
    EXPECT_STREQ("Pattern", text);
}

// The host settings' "Tags" text: lines split at ';' and line ends, each
// "tag=value" or "tag[index]=value"; a text value keeps its inner spaces.
TEST(HostTagTable, SettingsTextSplitsIntoLinesOfKeyAndValue) {
    // Blanks around a line are trimmed, and the empty pieces left by "\r\n" after a semicolon or
    // by ";;" are dropped, so four lines remain.
    EXPECT_EQ((std::vector<std::string>{"277=3", "258=8", "1280=Halftone 1", "1387[5]=200"}),
              HostTagTable::SettingLines(" 277=3;258=8 ;\r\n1280=Halftone 1\n;;1387[5]=200;"));
    EXPECT_TRUE(HostTagTable::SettingLines("").empty());
    EXPECT_TRUE(HostTagTable::SettingLines(" ; \n").empty());

    struct Case {
        const char* line;
        bool parsed;
        uint16_t tag, index;
        const char* value;
    } cases[] = {
        {"277=3", true, 277, 0, "3"},
        {"1387[5]=200", true, 1387, 5, "200"},
        {"1280=Halftone 1", true, 1280, 0, "Halftone 1"},
        {"1941=", true, 1941, 0, ""},
        {"282=300/1", true, 282, 0, "300/1"},
        {"1280=a=b", true, 1280, 0, "a=b"},
        {"277", false, 0, 0, ""},
        {"=3", false, 0, 0, ""},
        {"x=3", false, 0, 0, ""},
        {"1387[x]=1", false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        uint16_t tag = 0, index = 0;
        std::string value;
        // The first '=' ends the key, so "1280=a=b" has the value "a=b". An empty value parses
        // too, as only the form of the line is judged here; whether a tag takes the value is for
        // Seed.
        ASSERT_EQ(c.parsed, HostTagTable::ParseLine(c.line, &tag, &index, &value)) << c.line;
        if (!c.parsed) continue;
        EXPECT_EQ(c.tag, tag) << c.line;
        EXPECT_EQ(c.index, index) << c.line;
        EXPECT_EQ(c.value, value) << c.line;
    }
}
