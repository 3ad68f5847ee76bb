// The temporary file's checks and turns on small files whose expected bytes
// are written out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "TurnFile.h"
#include "TurnFixtures.h"

namespace {

using namespace turnfixtures;

// The comparison covers the length too: 3 x 2 gray at 4 bytes per line must give 8 bytes, the 6
// turned pixels and then 2 zeros. The 0xEE padding of the input must not show up anywhere.
TEST(TurnFile, TurnsPackedAndPaddedToTheFileSync) {
    const TurnCase unpadded[] = {
        // Lines without padding: nothing left over.
        {"one line of 3, sync exact", File(90, 3, 1, 3, 8, {7, 8, 9}), {7, 8, 9}},
        {"one column of 3", File(270, 1, 3, 1, 8, {7, 8, 9}), {7, 8, 9}},
    };
    // The fixtures' cases come first and the two unpadded ones are added to a copy, because the
    // shared table is constant.
    std::vector<TurnCase> all(std::begin(kTurnCases), std::end(kTurnCases));
    all.insert(all.end(), std::begin(unpadded), std::end(unpadded));
    for (const TurnCase& c : all) {
        Bytes result;
        EXPECT_EQ(tumbler::kOk, tumbler::TurnFileBytes(c.file, result)) << c.what;
        EXPECT_EQ(c.expected, result) << c.what;
    }
}

// The order of the checks matters here. The 16-bit case also has 4 bytes per line where 3 x 2 = 6
// are needed, yet expects the depth's code, so depth is judged before sync. The two short-sync
// cases carry exactly sync x length bytes (2 x 2 and 5 x 3), so that the file size gives no other
// reason to refuse.
TEST(TurnFile, EachCheckRefusesWithItsCode) {
    const Bytes eight(8, 0x5A);
    struct Case {
        const char* what;
        Bytes file;
        int32_t expected;
    } cases[] = {
        {"angle 180", File(180, 3, 2, 4, 8, kGray), tumbler::kErrAngle},
        {"angle 0", File(0, 3, 2, 4, 8, kGray), tumbler::kErrAngle},
        {"angle -90", File(-90, 3, 2, 4, 8, kGray), tumbler::kErrAngle},
        {"1 bit", File(90, 3, 2, 4, 1, kGray), tumbler::kErrDepth},
        {"16 bits", File(90, 3, 2, 4, 16, kGray), tumbler::kErrDepth},
        {"32 bits", File(90, 1, 2, 4, 32, kGray), tumbler::kErrDepth},
        {"width 0", File(90, 0, 2, 4, 8, kGray), tumbler::kErrSize},
        {"negative length", File(90, 3, -2, 4, 8, kGray), tumbler::kErrSize},
        {"sync below the width", File(90, 3, 2, 2, 8, Bytes(4, 0)), tumbler::kErrSync},
        {"colour sync below 3 x width", File(90, 2, 3, 5, 24, Bytes(15, 0)), tumbler::kErrSync},
        {"negative sync", File(90, 3, 2, -4, 8, kGray), tumbler::kErrSync},
        {"one byte short", File(90, 3, 2, 4, 8, Bytes(7, 0)), tumbler::kErrFileSize},
        {"one byte over", File(90, 3, 2, 4, 8, Bytes(9, 0)), tumbler::kErrFileSize},
        {"header only", File(90, 3, 2, 4, 8, {}), tumbler::kErrFileSize},
        // 2^31 - 1 squared must not wrap round to the small file's size.
        {"huge sizes", File(90, 1, 0x7FFFFFFF, 0x7FFFFFFF, 8, eight), tumbler::kErrFileSize},
        {"31 bytes", Bytes(31, 0), tumbler::kErrShortHeader},
        {"empty", Bytes(), tumbler::kErrShortHeader},
    };
    for (const Case& c : cases) {
        // A marker byte in the result shows whether a refused file clears or overwrites it; an
        // empty vector could not tell.
        Bytes result = {0xAB};
        EXPECT_EQ(c.expected, tumbler::TurnFileBytes(c.file, result)) << c.what;
        EXPECT_EQ(Bytes{0xAB}, result) << c.what;
    }
}

// Blanks between name and path are skipped, however many, while blanks inside the path stay. A
// missing path, an unclosed quote and a null command line come out as an empty string.
TEST(TurnFile, PathIsEverythingAfterTheProgramName) {
    struct Case {
        const char* commandLine;
        const char* path;
    } cases[] = {
        {"\"C:\\Program Files\\Norvi\\tumbler.exe\" C:\\temp\\rt1A.tmp", "C:\\temp\\rt1A.tmp"},
        {"\"C:\\Program Files\\Norvi\\tumbler.exe\" C:\\My Temp\\rt 2.tmp", "C:\\My Temp\\rt 2.tmp"},
        {"tumbler.exe   D:\\t\\rt3.tmp", "D:\\t\\rt3.tmp"},
        {"\"C:\\x\\tumbler.exe\"", ""},
        {"tumbler.exe", ""},
        {"\"unclosed quote", ""},
        {nullptr, ""},
    };
    // The result is a std::string, so the characters are compared and not the pointers.
    for (const Case& c : cases)
        EXPECT_EQ(c.path, tumbler::PathFromCommandLine(c.commandLine)) << (c.commandLine ? c.commandLine : "null");
}

}  // namespace
