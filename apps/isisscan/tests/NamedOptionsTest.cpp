// isisscan's named settings and the tags they stand for; --help and --quiet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Options.h"

namespace {

// Joins the named settings in their stored order, as in "282=600 283=600", so that a comparison
// checks order as well as values. No settings give an empty string.
std::string Tags(const isisscan::Options& o) {
    std::string text;
    for (const isisscan::TagSetting& t : o.named) text += (text.empty() ? "" : " ") + std::to_string(t.tag) + "=" + t.value;
    return text;
}

}  // namespace

// One setting may stand for several tags: a resolution sets both axes, a mode sets samples per
// pixel and bits, and an area "left,top,width,height" becomes 286, 287, 256 and 257. Combined
// settings keep the order of the command line.
TEST(IsisScanNamedOptions, EachNamedSettingBecomesItsTags) {
    struct Case {
        std::vector<std::string> args;
        const char* tags;
    } cases[] = {
        {{"--resolution", "600"}, "282=600 283=600"},
        {{"--mode", "colour"}, "277=3 258=8"},
        {{"--mode", "gray"}, "277=1 258=8"},
        {{"--mode", "lineart"}, "277=1 258=1"},
        {{"--area", "0,10,2480,3508"}, "286=0 287=10 256=2480 257=3508"},
        {{"--jpeg", "80"}, "259=6 4992=80"},
        {{"--deskew"}, "4176=1"},
        {{"--resolution", "300", "--mode", "gray", "--deskew"}, "282=300 283=300 277=1 258=8 4176=1"},
    };
    for (const Case& c : cases) {
        // The driver is put in front of every row because the parser refuses a scan without one.
        std::vector<std::string> args = {"--driver", "PLT470"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        isisscan::Options o;
        std::string error;
        // Stops at the first refused row, since its tags would say nothing.
        ASSERT_TRUE(isisscan::ParseOptions(args, &o, &error)) << c.tags << ": " << error;
        EXPECT_EQ(c.tags, Tags(o));
        // Named settings are kept apart from those given with --tag, which go into o.tags.
        EXPECT_TRUE(o.tags.empty());
    }
}

// The rows cover malformed numbers, values just outside a range (JPEG quality runs from 1 to 100),
// an area with too few or too many parts or no width, a missing value, and deskew together with an
// area. That conflict must be found in either order and in either spelling; "4176=2/1" counts as
// deskew switched on because its value is not zero.
TEST(IsisScanNamedOptions, BadValuesAreRefusedWithAReason) {
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--resolution", "ten"}, {"--resolution", "0"}, {"--mode", "sepia"}, {"--area", "0,0,100"},
             {"--area", "0,0,0,100"}, {"--area", "0,0,100,100,5"}, {"--jpeg", "0"}, {"--jpeg", "101"}, {"--jpeg"},
             // A straightened page is the largest page: an area with it would be dropped unsaid.
             {"--area", "0,0,2480,3508", "--deskew"}, {"--deskew", "--area", "0,0,2480,3508"},
             // Deskew as a tag, or the area as tags: the same page, dropped the same way.
             {"--area", "0,0,2480,3508", "--tag", "4176=1"}, {"--tag", "4176=1", "--tag", "286=10"},
             {"--deskew", "--tag", "257=1000"}, {"--tag", "4176=2/1", "--area", "0,0,100,100"}}) {
        std::vector<std::string> args = {"--driver", "PLT470"};
        args.insert(args.end(), bad.begin(), bad.end());
        isisscan::Options o;
        std::string error;
        std::string row;
        for (const std::string& a : bad) row += a + " ";
        EXPECT_FALSE(isisscan::ParseOptions(args, &o, &error)) << row;
        // A refusal without a text would leave the user guessing, so the reason is checked along
        // with the result.
        EXPECT_FALSE(error.empty()) << row;
    }
}

// Deskew switched off again by its tag leaves the area alone.
TEST(IsisScanNamedOptions, AnAreaGoesWithDeskewSwitchedOff) {
    // The last setting of tag 4176 decides, even over --deskew. In the third row the area and
    // 4176=1 clash until 4176=0 follows, so the conflict can be judged only after all arguments
    // are read.
    for (const std::vector<std::string>& good : std::vector<std::vector<std::string>>{
             {"--deskew", "--tag", "4176=0", "--area", "0,0,2480,3508"},
             {"--tag", "4176=0", "--tag", "286=10"},
             {"--area", "0,0,2480,3508", "--tag", "4176=1", "--tag", "4176=0"}}) {
        std::vector<std::string> args = {"--driver", "PLT470"};
        args.insert(args.end(), good.begin(), good.end());
        isisscan::Options o;
        std::string error;
        // Printing the first two arguments needs rows of at least two strings, which these are.
        EXPECT_TRUE(isisscan::ParseOptions(args, &o, &error)) << good[0] << " " << good[1] << ": " << error;
    }
}

TEST(IsisScanNamedOptions, HelpNeedsNoDriverAndQuietIsKept) {
    isisscan::Options o;
    std::string error;
    // With --help the otherwise required --driver may be left out.
    ASSERT_TRUE(isisscan::ParseOptions({"--help"}, &o, &error)) << error;
    EXPECT_TRUE(o.help);
    const std::string usage = isisscan::Usage();
    for (const char* name : {"--resolution", "--mode", "--area", "--jpeg", "--deskew", "--quiet", "--help"})
        EXPECT_NE(std::string::npos, usage.find(name)) << name;
    // A fresh object, so that nothing from the help run carries over into the check of --quiet.
    isisscan::Options quiet;
    ASSERT_TRUE(isisscan::ParseOptions({"--driver", "x", "--quiet"}, &quiet, &error));
    EXPECT_TRUE(quiet.quiet);
}

// Page tags keep the order given, 1448 before 256, and are not sorted. Valid numbers fit 16 bits
// and are not 0; 65536 is the first one too large and would wrap to 0 if it were simply cut down.
TEST(IsisScanNamedOptions, PageTagsAreKeptInOrderAndBadNumbersRefused) {
    isisscan::Options o;
    std::string error;
    ASSERT_TRUE(isisscan::ParseOptions({"--driver", "x", "--page-tag", "1448", "--page-tag", "256"}, &o, &error)) << error;
    EXPECT_EQ((std::vector<uint16_t>{1448, 256}), o.pageTags);
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--page-tag", "0"}, {"--page-tag", "65536"}, {"--page-tag", "x"}, {"--page-tag"}}) {
        std::vector<std::string> args = {"--driver", "x"};
        args.insert(args.end(), bad.begin(), bad.end());
        isisscan::Options refused;
        EXPECT_FALSE(isisscan::ParseOptions(args, &refused, &error)) << bad.back();
    }
}

// --then-scan scans after the dialog, and only goes with one.
TEST(IsisScanNamedOptions, ThenScanGoesWithADialog) {
    isisscan::Options o;
    std::string error;
    ASSERT_TRUE(isisscan::ParseOptions({"--driver", "x", "--dialog", "settings", "--then-scan"}, &o, &error)) << error;
    EXPECT_TRUE(o.thenScan);
    EXPECT_EQ("settings", o.dialog);
    isisscan::Options alone;
    // Without a dialog there is nothing to scan after, so the option is refused and the message
    // has to name the missing --dialog.
    EXPECT_FALSE(isisscan::ParseOptions({"--driver", "x", "--then-scan"}, &alone, &error));
    EXPECT_NE(std::string::npos, error.find("--dialog"));
    EXPECT_NE(std::string::npos, std::string(isisscan::Usage()).find("--then-scan"));
}
