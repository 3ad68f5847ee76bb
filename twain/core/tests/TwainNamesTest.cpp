// The trace's name tables: their sizes, the custom capability rows in their
// lookup order, and the hexadecimal form of values without a row.
#include <gtest/gtest.h>

#include <set>

#include "TwainNames.h"
#include "orv/Twain.h"

using namespace orv::twain;

namespace {

TEST(TwainNames, TablesHaveTheirRowCounts) {
    const struct {
        const char* table;
        NameTable rows;
        size_t count;
    } cases[] = {
        {"data types", DataTypeNames(), 34},       {"messages", MessageNames(), 39},
        {"return codes", ReturnCodeNames(), 11},   {"condition codes", ConditionCodeNames(), 25},
        {"item types", ItemTypeNames(), 15},       {"container types", ContainerTypeNames(), 4},
        {"languages", LanguageNames(), 115},       {"countries", CountryNames(), 239},
        {"extended image information", ExtImageInfoNames(), 63},
        {"capabilities", CapabilityNames(), 431},  {"window messages", WindowMessageNames(), 187},
    };
    // The counts are exact, so a row lost or doubled while a table is edited fails here under the
    // table's name. Adding a row on purpose means changing its count too.
    for (const auto& c : cases) EXPECT_EQ(c.count, c.rows.size()) << c.table;
}

TEST(TwainNames, StandardCapabilitiesComeFirstThenTheCustomOnesInLookupOrder) {
    NameTable caps = CapabilityNames();
    size_t firstCustom = 0;
    while (firstCustom < caps.size() && caps[firstCustom].value < 0x8000) ++firstCustom;
    // Of the 431 capability rows, 171 are standard and the remaining 260 are custom.
    EXPECT_EQ(171u, firstCustom);
    // The scan above stops at the first custom row. This loop shows that no standard row follows
    // it, so the table really has two parts.
    for (size_t i = firstCustom; i < caps.size(); ++i) EXPECT_GE(caps[i].value, 0x8000) << caps[i].name;

    // The head and the tail of the custom rows, in the order they are looked up.
    const NameRow head[] = {{0x8000, "CAP_CUSTOMBASE"}, {0x801D, "CAP_CAMERAENABLE"}, {0x8100, "CCAP_QUIETERRORS"},
                            {0x8001, "CCAP_ORV_BLANKSKIP"}, {0x8002, "CCAP_ORV_BLANKSKIPSLICE"}};
    // The custom rows are not sorted by value: 0x8100 comes before 0x8001. A binary search would
    // not work on them, and sorting the table would break this check.
    for (size_t i = 0; i < std::size(head); ++i) {
        EXPECT_EQ(head[i].value, caps[firstCustom + i].value);
        EXPECT_STREQ(head[i].name, caps[firstCustom + i].name);
    }
    EXPECT_EQ(0x8119, caps.back().value);
    EXPECT_STREQ("CCAP_ORV_REVERSE_IMAGE", caps.back().name);

    // Each custom id has one row.
    std::set<int32_t> seen;
    // insert() reports false for a value already in the set. With a lookup that takes the first
    // match, a second row for the same id could not be found.
    for (size_t i = firstCustom; i < caps.size(); ++i) EXPECT_TRUE(seen.insert(caps[i].value).second) << caps[i].name;
}

TEST(TwainNames, CodesWithinATableAreUnique) {
    // The countries are left out because several of them share a number, 33 for one. The custom
    // capabilities have their own check above.
    for (NameTable table : {DataTypeNames(), MessageNames(), ReturnCodeNames(), ConditionCodeNames(), ItemTypeNames(),
                            LanguageNames(), ExtImageInfoNames(), WindowMessageNames()}) {
        // A new set for each table, since the same number may stand for different things in
        // different tables.
        std::set<int32_t> seen;
        for (const NameRow& row : table) EXPECT_TRUE(seen.insert(row.value).second) << row.name;
    }
}

TEST(TwainNames, LooksUpByExactValueElseHexadecimal) {
    // Name16 pads an unnamed value to at least two digits, as in 0x0a and 0x902, and Name32 to
    // six, as in 0x000401. Flags are split into names, and bits left over are added as one number:
    // 0x1F | 0x40 gives five names and 0x000040. No flags at all give 00000000.
    const struct {
        std::string got;
        const char* want;
    } cases[] = {
        {Name16(CapabilityNames(), 0x80F9), "CCAP_ORV_ORIENTATION"},
        {Name16(CapabilityNames(), 0x8000), "CAP_CUSTOMBASE"},
        {Name16(CapabilityNames(), 0x1121), "ICAP_ROTATION"},
        {Name16(CapabilityNames(), 0x80D8), "0x80d8"},   // a gap in the custom range
        {Name16(DataTypeNames(), DAT_ENTRYPOINT), "DAT_ENTRYPOINT"},
        {Name16(DataTypeNames(), 0x8001), "0x8001"},
        {Name16(MessageNames(), 0x000C), "MSG_SETCONSTRAINT"},
        {Name16(MessageNames(), 0x0902), "0x902"},
        {Name16(ReturnCodeNames(), 1), "TWRC_FAILURE"},
        {Name16(ReturnCodeNames(), 10), "0x0a"},
        {Name16(ConditionCodeNames(), 7), "0x07"},
        {Name16(LanguageNames(), static_cast<uint32_t>(-1)), "TWLG_USERLOCALE"},
        {Name16(LanguageNames(), 13), "TWLG_ENGLISH_USA"},
        {Name16(CountryNames(), 33), "TWCY_ANDORRA"},   // the first of the countries sharing 33
        {Name16(CountryNames(), 81), "TWCY_JAPAN"},
        {Name32(WindowMessageNames(), 0x0111), "WM_COMMAND"},
        {Name32(WindowMessageNames(), 0x0401), "0x000401"},
        {GroupNames(DG_CONTROL), "DG_CONTROL"},
        {GroupNames(DG_CONTROL | DG_IMAGE), "DG_CONTROL | DG_IMAGE"},
        {GroupNames(DG_CONTROL | DG_IMAGE | DF_DS2), "DG_CONTROL | DG_IMAGE | 0x40000000"},
        {GroupNames(0), "00000000"},
        {QuerySupportNames(TWQC_GET | TWQC_SET | TWQC_GETCURRENT), "TWQC_GET | TWQC_SET | TWQC_GETCURRENT"},
        {QuerySupportNames(0x1F | 0x40), "TWQC_GET | TWQC_SET | TWQC_GETDEFAULT | TWQC_GETCURRENT | TWQC_RESET | 0x000040"},
    };
    // The actual text is a std::string, so the comparison is by content and not by pointer.
    for (const auto& c : cases) EXPECT_EQ(c.want, c.got);
}

TEST(TwainNames, ValueNamesFollowTheCapability) {
    // The same number 2 is TWPT_RGB here and TWSX_MEMORY on the next line, so a value can be named
    // only together with its capability.
    EXPECT_STREQ("TWPT_RGB", FindName(CapabilityValueNames(ICAP_PIXELTYPE), 2));
    EXPECT_STREQ("TWSX_MEMORY", FindName(CapabilityValueNames(ICAP_XFERMECH), 2));
    EXPECT_STREQ("TWCP_JPEG", FindName(CapabilityValueNames(ICAP_COMPRESSION), 6));
    EXPECT_STREQ("TWFF_JFIF", FindName(CapabilityValueNames(ICAP_IMAGEFILEFORMAT), 4));
    // The lookup takes a signed value. An INT16 of 0xFFFF has to be widened to -1 first, as 65535
    // would not match this row.
    EXPECT_STREQ("TWJQ_HIGH", FindName(CapabilityValueNames(ICAP_JPEGQUALITY), -1));
    // The values of this capability are capability ids themselves, so their names come from
    // capability names.
    EXPECT_STREQ("ICAP_AUTOSIZE", FindName(CapabilityValueNames(CAP_SUPPORTEDCAPS), ICAP_AUTOSIZE));
    // A resolution is a plain quantity. The empty table means no value has a name, and FindName is
    // not needed.
    EXPECT_TRUE(CapabilityValueNames(ICAP_XRESOLUTION).empty());
    EXPECT_STREQ("TWBT_QRCODE", FindName(ExtImageInfoValueNames(0x1203), 20));
    EXPECT_STREQ("TWDSK_FAIL", FindName(ExtImageInfoValueNames(0x122B), 2));
    EXPECT_TRUE(ExtImageInfoValueNames(0x1200).empty());
}

}  // namespace
