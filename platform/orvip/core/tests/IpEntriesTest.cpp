// orvip's portable entries against the argument table, and the checks of the
// two entries whose every failure answers 0.
#include <gtest/gtest.h>

#include <cstring>

#include "IpArgumentCases.h"
#include "IpEntries.h"

namespace {

using namespace iptest;

struct CoreEntries {
#define ORV_CORE_ENTRY(name) decltype(&orv::ipcore::name) name = &orv::ipcore::name;
    ORV_IP_ENTRY_LIST(ORV_CORE_ENTRY)
#undef ORV_CORE_ENTRY
};

TEST(OrvIpEntries, AnswerTheArgumentTable) { ExpectTable(CoreEntries{}); }

// DetectWidth and EraseDot answer 0 for any fault; their checks still name it.
TEST(OrvIpEntries, ChecksOfZeroFailureEntriesNameTheFault) {
    const std::vector<EntryShape> shapes = EntryShapes(CoreEntries{});
    int checked = 0;
    for (const Row& row : AllRows(shapes)) {
        if (!FailsWithZero(row.entry)) continue;
        const EntryShape* shape = FindShape(shapes, row.entry);
        Args a(shape->dest, shape->source);
        row.apply(a);
        const bool sound = row.expected == orv::ip::kErrNotSupported || row.expected > 0;
        const int32_t expected = sound ? orv::ip::kOk : row.expected;
        const int32_t got = row.entry == "DetectWidth"
                                ? orv::ipcore::CheckDetectWidth(a.Dest(), a.Rec(a.width))
                                : orv::ipcore::CheckEraseDot(a.Dest(), a.Source(), a.Rec(a.dot));
        EXPECT_EQ(expected, got) << row.entry << ": " << row.change;
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

// The holder binds the entries in the order of kEntryNames; the table knows
// them in the same order.
TEST(OrvIpEntries, EntryNamesInTheHoldersOrder) {
    const char* listed[] = {
#define ORV_ENTRY_NAME(name) #name,
        ORV_IP_ENTRY_LIST(ORV_ENTRY_NAME)
#undef ORV_ENTRY_NAME
    };
    ASSERT_EQ(sizeof(listed) / sizeof(listed[0]), static_cast<size_t>(orv::ip::kEntryCount));
    for (int i = 0; i < orv::ip::kEntryCount; ++i) EXPECT_STREQ(orv::ip::kEntryNames[i], listed[i]);
    EXPECT_STREQ("DetectSlantAndSizeEx", orv::ip::kEntryNames[orv::ip::kRequiredEntries - 1]);
    EXPECT_STREQ("RotateImage", orv::ip::kEntryNames[orv::ip::kRequiredEntries]);
}

}  // namespace
