// The bridge on the TWAIN road: the installed twainscan through TWAINDSM.dll,
// PLT470.ds and PLT470.ds.org over the installed ISIS stack, against the
// simulated unit (run in this test process), with the flatbed chosen by
// 0x8062 = 1. One inch square at 200 dpi in colour keeps the runs short; it
// holds a corner of the test page's colour block, its black frame and
// paper, so that a page turned over or with red and blue exchanged would not
// pass for the right one (either scores about 13 dB against the raw page).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "RoadFiles.h"
#include "SimulatedUnitFixture.h"

namespace {

using orvtest::ReadTiff;
using orvtest::Tiff;

const std::string kWindow = "--cap 0x8062=1 --mode colour --resolution 200 --frame 1.4,1.15,2.4,2.15 --count 1 --xfer native ";
constexpr const char* kCallLog = "C:\\Program Files\\Norvi Electronics\\PLT470\\PLT470.calls.log";
const std::string kJpeg = "--cap 0x0100=6 ";  // ICAP_COMPRESSION TWCP_JPEG

class BridgeRoad : public plt470sim::SimulatedUnitTest {
protected:
    orvtest::ProgramRun Run(const std::string& arguments) { return m_twainscan.Run(arguments); }
    const orvtest::TwainScanRuns m_twainscan{orvtest::TempFolder("twainbridge-road")};
    const std::string& m_out = m_twainscan.folder();
};

// Peak signal to noise ratio of two equal-sized sample runs, in dB.
double Psnr(const uint8_t* a, const uint8_t* b, size_t n) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        sum += d * d;
    }
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(n)));
}

// A native transfer of a JPEG page: the DIB holds the page decoded, close
// to the same window scanned without compression (same size, resolution,
// orientation and colour order).
TEST_F(BridgeRoad, NativeTransferOfAJpegPageGivesItsPixelsDecoded) {
    std::vector<Tiff> pages;
    for (const std::string& compression : {std::string(), kJpeg}) {
        const std::string prefix = compression.empty() ? "raw-" : "jpeg-";
        SCOPED_TRACE(prefix);
        DeleteFileA((m_out + prefix + "0001.tif").c_str());
        DeleteFileA(kCallLog);
        const orvtest::ProgramRun run = Run(kWindow + compression + "--prefix " + prefix);
        ASSERT_EQ(run.exitCode, 0u) << orvtest::Describe(run);
        EXPECT_NE(run.output.find("page 1: native, 200 x 200, 24 bit -> "), std::string::npos) << run.output;
        pages.push_back(ReadTiff(m_out + prefix + "0001.tif"));
        const Tiff& t = pages.back();
        ASSERT_TRUE(t.ok) << run.output;
        EXPECT_EQ(t.Field(277), 3u);
        EXPECT_EQ(t.Rational(282), 200u);
        EXPECT_EQ(t.Rational(283), 200u);
        ASSERT_EQ(t.Field(279), 200u * 200u * 3u);
        // The bridge's call log: the JPEG run's page came as JPEG data and was decoded.
        const std::vector<uint8_t> calls = orvtest::ReadAll(kCallLog);
        const bool decoded = std::string(calls.begin(), calls.end()).find(" decoded -> rows") != std::string::npos;
        EXPECT_EQ(decoded, !compression.empty()) << std::string(calls.begin(), calls.end());
    }
    const size_t n = 200u * 200u * 3u;
    const auto levels = std::minmax_element(pages[0].Strip(), pages[0].Strip() + n);
    EXPECT_GT(*levels.second - *levels.first, 150) << "the window shows the block's frame on paper";
    EXPECT_GT(Psnr(pages[0].Strip(), pages[1].Strip(), n), 30.0);
}

}  // namespace
