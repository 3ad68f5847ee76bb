// The image information pre-read on the road: the installed twainscan in
// memory transfer with ICAP_AUTOSIZE on, through TWAINDSM.dll, PLT470.ds and
// the bridge to the installed ISIS stack and the simulated unit.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "ProgramRun.h"
#include "RoadFiles.h"
#include "SimulatedUnitFixture.h"

namespace {

class PreReadRoad : public plt470sim::SimulatedUnitTest {};

// The wrapper reads ICAP_AUTOSIZE in state 6, while the driver scans and
// refuses reads (-4502): the bridge answers with the value it kept at
// MSG_ENABLEDS, so the pre-read condition holds.
TEST_F(PreReadRoad, AnAutoSizedMemoryPageIsReadAheadAndServedWhole) {
    const orvtest::TwainScanRuns twainscan{orvtest::TempFolder("twain-preread-road")};
    const std::string& out = twainscan.folder();
    DeleteFileA((out + "m-0001.tif").c_str());
    const orvtest::ProgramRun run = twainscan.Run(
        "--cap 0x8062=1 --mode colour --resolution 100 --frame 0,0,1,1 --count 1 --xfer memory --autosize"
        " --prefix m-");
    ASSERT_EQ(run.exitCode, 0u) << orvtest::Describe(run);
    EXPECT_NE(run.output.find("1 page(s)"), std::string::npos) << run.output;
    const orvtest::Tiff t = orvtest::ReadTiff(out + "m-0001.tif");
    ASSERT_TRUE(t.ok) << run.output;
    EXPECT_GT(t.Field(257), 0u);
    EXPECT_EQ(t.Field(279), t.Field(256) * t.Field(257) * 3u) << "the reported length is the rows the strips held";

    const std::string log = orvtest::ProgramLogText(run, "twainscan");
    EXPECT_NE(log.find("Scan start OnGetImageInfo()"), std::string::npos) << "the page was read ahead";
    EXPECT_NE(log.find("OnGetImageInfo_Scan()"), std::string::npos);
    EXPECT_EQ(log.find("m_listMemRet.size() == 0"), std::string::npos) << "no strip was asked for beyond the page";
}

}  // namespace
