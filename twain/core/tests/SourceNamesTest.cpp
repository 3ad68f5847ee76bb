// The simulation name, the redirected names and GetTempPathA's answer, and the
// open presets' order.
#include <gtest/gtest.h>

#include <cstring>

#include "OpenPresetList.h"
#include "RedirectName.h"
#include "SimulationName.h"

using namespace orv::twain;

namespace {

TEST(SimulationName, HyphenatesByTheNamesStart) {
    const struct {
        const char* driver;
        const char* name;
    } cases[] = {
        {"KS3482V", "Norvi KS-3482V w/flatbed TWAIN"},
        {"KS-Scanner", "Norvi KS--Scanner w/flatbed TWAIN"},  // the default gets a second hyphen, as written
        {"KS", "Norvi KS- w/flatbed TWAIN"},
        {"P8100", "Norvi P-8100 w/flatbed TWAIN"},
        {"ks3482", "Norvi ks3482 w/flatbed TWAIN"},
        {"X50", "Norvi X50 w/flatbed TWAIN"},
        {"", "Norvi  w/flatbed TWAIN"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.name, SimulationName(c.driver)) << c.driver;
}

// Fault: a driver name of 127 characters made a name of 150 bytes in a
// 128-byte buffer. The name is cut to 127 characters.
TEST(SimulationName, LongDriverNamesAreCutToTheBuffer) {
    const std::string driver = "KS" + std::string(125, '7');
    const std::string name = SimulationName(driver);
    EXPECT_EQ(kSimulationNameBuffer - 1, name.size());
    EXPECT_EQ("Norvi KS-777", name.substr(0, 12));
    EXPECT_EQ(name, SimulationName(driver + std::string(300, '8')));  // the driver name itself is read up to 127
    const std::string fits = "Norvi KS-" + std::string(97, '1') + " w/flatbed TWAIN";  // 122 characters
    EXPECT_EQ(fits, SimulationName("KS" + std::string(97, '1')));
}

TEST(RedirectName, FilesUnderTheMakersFolderMoveToTheTemporaryFolder) {
    const struct {
        const char* name;
        Redirect result;
        const char* out;
    } cases[] = {
        {"C:\\Program Files\\Norvi Electronics\\OrvVS\\work\\scan001.tmp", Redirect::Redirected, "D:\\TmpScan\\scan001.tmp"},
        {"c:\\NORVI ELECTRONICS\\orvvs\\a.bmp", Redirect::Redirected, "D:\\TmpScan\\a.bmp"},
        {"Norvi Electronics\\OrvVS", Redirect::Redirected, "D:\\TmpScan\\OrvVS"},
        {"C:\\Program Files\\Norvi Electronics\\OrvVSX\\b.tmp", Redirect::Redirected, "D:\\TmpScan\\b.tmp"},
        {"C:\\Program Files\\Norvi Electronics\\Shared Files\\c.tmp", Redirect::Unchanged, ""},
        {"C:\\Temp\\OrvVS\\d.tmp", Redirect::Unchanged, ""},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(c.result, RedirectedName(c.name, "D:\\TmpScan", out)) << c.name;
        EXPECT_EQ(c.out, out) << c.name;
    }
    std::string out;
    EXPECT_EQ(Redirect::Unchanged, RedirectedName(nullptr, "D:\\TmpScan", out));
}

// Fault: the redirected name was cut at 260 bytes and a different file opened.
TEST(RedirectName, ANameOverMaxPathIsRefusedNotCut) {
    const std::string source = "C:\\Norvi Electronics\\OrvVS\\f.tmp";
    const std::string folder259 = std::string(253, 'T');  // + "\f.tmp" = 259 characters with room for the zero
    std::string out;
    EXPECT_EQ(Redirect::Redirected, RedirectedName(source.c_str(), folder259, out));
    EXPECT_EQ(259u, out.size());
    out = "unchanged";
    EXPECT_EQ(Redirect::TooLong, RedirectedName(source.c_str(), folder259 + "T", out));
    EXPECT_EQ("unchanged", out);
}

TEST(RedirectName, JoinPathKeepsOneBackslashAndRefusesLongPaths) {
    std::string out;
    ASSERT_TRUE(JoinPath("C:\\rt", "qd1.dll", out));
    EXPECT_EQ("C:\\rt\\qd1.dll", out);
    ASSERT_TRUE(JoinPath("C:\\rt\\", "qd1.dll", out));
    EXPECT_EQ("C:\\rt\\qd1.dll", out);
    ASSERT_TRUE(JoinPath(std::string(251, 'r'), "qd1.dll", out));  // 259 characters
    EXPECT_FALSE(JoinPath(std::string(252, 'r'), "qd1.dll", out));
}

// Fault: a size query (0 or no buffer) or a short buffer was written into.
// GetTempPathA's contract holds: the needed size comes back, nothing is written.
TEST(TempPathAnswer, KeepsGetTempPathsContract) {
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(12u, TempPathAnswer("D:\\TmpScan", 0, buffer));  // "D:\TmpScan\" and its zero
    EXPECT_EQ(12u, TempPathAnswer("D:\\TmpScan", 100, nullptr));
    EXPECT_EQ(12u, TempPathAnswer("D:\\TmpScan", 11, buffer));  // room for the text but not its zero
    EXPECT_EQ(std::string(32, '#'), std::string(buffer, 32));

    EXPECT_EQ(11u, TempPathAnswer("D:\\TmpScan", 12, buffer));
    EXPECT_STREQ("D:\\TmpScan\\", buffer);
    EXPECT_EQ('#', buffer[12]);

    EXPECT_EQ(1u, TempPathAnswer("", sizeof buffer, buffer));  // an empty setting: a lone backslash
    EXPECT_STREQ("\\", buffer);
}

TEST(OpenPresets, FilePresetsThenTheResolutionOnesInOrder) {
    const struct {
        uint16_t cap;
        uint16_t type;
        uint32_t raw;
    } want[] = {
        {ICAP_XFERMECH, TWTY_UINT16, 1},         {ICAP_PIXELTYPE, TWTY_UINT16, 2},
        {ICAP_COMPRESSION, TWTY_UINT16, 6},      {ICAP_IMAGEFILEFORMAT, TWTY_UINT16, 4},
        {ICAP_XRESOLUTION, TWTY_FIX32, 200},     {ICAP_YRESOLUTION, TWTY_FIX32, 200},  // whole 200, fraction 0
        {0x8000, TWTY_INT32, 1},
    };
    const std::vector<Preset> file = FilePresets();
    const std::vector<Preset> all = Resolution200Presets();
    ASSERT_EQ(4u, file.size());
    ASSERT_EQ(7u, all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(want[i].cap, all[i].cap) << i;
        EXPECT_EQ(want[i].type, all[i].value.itemType()) << i;
        EXPECT_EQ(want[i].raw, all[i].value.raw()) << i;
        if (i < file.size()) { EXPECT_EQ(want[i].cap, file[i].cap) << i; }
    }
}

}  // namespace
