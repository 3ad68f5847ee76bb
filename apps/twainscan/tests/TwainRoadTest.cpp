// The TWAIN road: the installed twainscan through TWAINDSM.dll, PLT470.ds,
// PLT470.ds.org and the installed ISIS stack against the simulated unit (run
// in this test process), with the flatbed chosen by 0x8062 = 1. Small
// windows keep the runs short under emulation.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "ProgramRun.h"
#include "RoadFiles.h"
#include "SimulatedUnitFixture.h"

namespace {

using orvtest::ReadTiff;
using orvtest::Tiff;

constexpr const char* kTwainScan = "C:\\NorviTools\\twainscan.exe";
constexpr DWORD kRunTimeoutMs = 15 * 60 * 1000;
// One inch square at 100 dpi, colour, from the glass corner.
const std::string kWindow = "--cap 0x8062=1 --mode colour --resolution 100 --frame 0,0,1,1 --count 1 ";

class TwainRoad : public plt470sim::SimulatedUnitTest {
protected:
    void SetUp() override {
        SimulatedUnitTest::SetUp();
        if (HasFatalFailure()) return;
        m_out = orvtest::TempFolder("twainscan-road");
    }
    orvtest::ProgramRun Run(const std::string& arguments) {
        return orvtest::RunProgram(std::string("\"") + kTwainScan + "\" --out \"" + m_out.substr(0, m_out.size() - 1) +
                                       "\" " + arguments,
                                   m_out + "run.txt", kRunTimeoutMs);
    }
    std::string m_out;
};

TEST_F(TwainRoad, TheListShowsTheCoresNameWithTheFlatbed) {
    const orvtest::ProgramRun run = Run("--list");
    ASSERT_EQ(run.exitCode, 0u) << orvtest::Describe(run);
    EXPECT_NE(run.output.find("Norvi KS-3482V w/flatbed TWAIN | "), std::string::npos) << run.output;
}

// Native, TIFF file and memory transfer of the same window: equal pixels.
TEST_F(TwainRoad, NativeFileAndMemoryTransfersGiveEqualPixels) {
    std::vector<uint8_t> first;
    for (const char* way : {"--xfer native", "--xfer file --format tiff", "--xfer memory --memory handle"}) {
        SCOPED_TRACE(way);
        const std::string prefix = std::string("w") + way[7] + "-";
        DeleteFileA((m_out + prefix + "0001.tif").c_str());
        const orvtest::ProgramRun run = Run(kWindow + way + " --prefix " + prefix);
        ASSERT_EQ(run.exitCode, 0u) << orvtest::Describe(run);
        EXPECT_NE(run.output.find("1 page(s)"), std::string::npos) << run.output;
        const Tiff t = ReadTiff(m_out + prefix + "0001.tif");
        ASSERT_TRUE(t.ok) << run.output;
        EXPECT_EQ(t.Field(256), 100u);
        EXPECT_EQ(t.Field(257), 100u);
        EXPECT_EQ(t.Field(277), 3u);
        EXPECT_EQ(t.Rational(282), 100u);
        const std::vector<uint8_t> pixels(t.Strip(), t.Strip() + t.Field(279));
        ASSERT_EQ(pixels.size(), 100u * 100u * 3u);
        if (first.empty()) first = pixels;
        else EXPECT_TRUE(pixels == first) << "pixels differ from the native page's";
    }
}

}  // namespace
