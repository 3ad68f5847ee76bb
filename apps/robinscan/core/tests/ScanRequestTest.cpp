// robinscan's command line and the area it asks the driver for.
#include <gtest/gtest.h>

#include "ScanRequest.h"

using namespace robinscan;

namespace {

// Each case checks the width sent and the pixels worked out from it again, so a width rounded the
// wrong way shows up as a lost pixel. At 600 dpi a width of 1201 is 600 pixels, already a multiple
// of 8, and is sent as 1200.
TEST(ScanRequest, AreaShrinksToLinesOfWholeBytes) {
    struct Case {
        uint16_t resolution, width;
        uint16_t sentWidth;
        uint32_t pixels;
    } cases[] = {
        {300, kA4Width, 9920, 2480},
        {200, kA4Width, 9888, 1648},  // 1653 pixels would not fill whole bytes
        {150, 4800, 4800, 600},
        {600, 1201, 1200, 600},
        {75, 100, 0, 0},              // not one byte of pixels: the tool refuses it
    };
    for (const Case& c : cases) {
        ScanRequest request;
        request.resolution = c.resolution;
        request.width = c.width;
        const orv::ScanParameter p = BuildScanParameter(request);
        EXPECT_EQ(c.sentWidth, p.Width) << c.resolution;
        EXPECT_EQ(c.pixels, LineFormatOf(p).pixels) << c.resolution;
        EXPECT_EQ(0u, LineFormatOf(p).pixels % 8);
    }
    ScanRequest a4;
    // 14032 x 300 / 1200 = 3508 lines; the length is not trimmed as the width is.
    EXPECT_EQ(3508u, LineFormatOf(BuildScanParameter(a4)).lines);
    EXPECT_EQ(2480u * 3, LineFormatOf(BuildScanParameter(a4)).bytesPerLine);
}

TEST(ScanRequest, ArgumentsAndTheirErrors) {
    ScanRequest r;
    std::string error;
    ASSERT_TRUE(ParseArguments({"--resolution", "200", "--mode", "gray", "--area", "10,20,300,400", "--output",
                                "x.tif", "--quiet"},
                               r, error))
        << error;
    EXPECT_EQ(200, r.resolution);
    EXPECT_EQ(Mode::Gray, r.mode);
    EXPECT_EQ(10, r.left);
    EXPECT_EQ(20, r.top);
    EXPECT_EQ(300, r.width);
    EXPECT_EQ(400, r.length);
    EXPECT_EQ("x.tif", r.output);
    EXPECT_TRUE(r.quiet);
    // The gray entry of FormatOf, reached through the parsed mode.
    EXPECT_EQ(2, BuildScanParameter(r).ScanMode);

    // Below the lowest resolution, letters after the number, an unknown mode, too few and too many
    // area fields, a zero width, a missing value and an unknown option.
    const std::vector<std::vector<std::string>> wrong = {
        {"--resolution", "20"}, {"--resolution", "300dpi"}, {"--mode", "sepia"}, {"--area", "1,2,3"},
        {"--area", "1,2,3,4,5"}, {"--area", "0,0,0,100"}, {"--output"}, {"--colour"},
    };
    for (const auto& args : wrong) {
        ScanRequest request;
        // Cleared so that a message left by the previous case cannot pass for this one's.
        error.clear();
        EXPECT_FALSE(ParseArguments(args, request, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
