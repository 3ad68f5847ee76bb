// save_JPEG's portable core: the shared cases, and the library's fatal errors
// turned into codes.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "JpegCases.h"
#include "JpegWriter.h"
#include "orv/OrvJpegApi.h"

namespace {

using namespace jpegtest;
using orv::jpegcore::SaveJpeg;

constexpr const char* kPrefix = "jpegcore_";

class Encodes : public testing::TestWithParam<EncodeCase> {};

TEST_P(Encodes, FrameHeaderDensityAndPixels) { ExpectEncodes(SaveJpeg, kPrefix, GetParam()); }

// Named after the case ("A4 300 dpi colour" as A4_300_dpi_colour), so that a
// filter can pick them.
std::string CaseName(const testing::TestParamInfo<EncodeCase>& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        else if (!name.empty() && name.back() != '_') name += '_';
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

INSTANTIATE_TEST_SUITE_P(JpegWriter, Encodes, testing::ValuesIn(EncodeCases()), CaseName);

TEST(JpegWriter, RedPageStaysRedAfterTheCallersSwap) { ExpectRedPageStaysRed(SaveJpeg, kPrefix); }

TEST(JpegWriter, QualityIsClamped) { ExpectQualityClamped(SaveJpeg, kPrefix); }

TEST(JpegWriter, BadArgumentsLeaveAnEmptyFile) { ExpectBadArgumentsLeaveEmptyFile(SaveJpeg, kPrefix); }

// A width beyond the format's limit passes no check of ours and reaches the
// library, whose fatal error would end the process: it comes back as a code,
// the stream stays empty, and the next page encodes as usual.
TEST(JpegWriter, FatalErrorOfTheLibraryBecomesACode) {
    std::vector<uint8_t> line(16 * 3, 0x40);
    const orv::jpegcore::JpegLines tooWide{line.data(), 70000, 1, 70000 * 3, orv::jpeg::kColourBgr};
    orv::jpegcore::JpegStream stream;
    EXPECT_EQ(orv::jpeg::kErrEncoder, orv::jpegcore::EncodeLines(tooWide, 300, 75, stream));
    EXPECT_EQ(0u, stream.size());
    EXPECT_EQ(nullptr, stream.data());

    const orv::jpegcore::JpegLines sound{line.data(), 16, 1, 48, orv::jpeg::kColourBgr};
    ASSERT_EQ(orv::jpeg::kOk, orv::jpegcore::EncodeLines(sound, 300, 75, stream));
    const std::vector<uint8_t> bytes(stream.data(), stream.data() + stream.size());
    const Decoded d = Decode(bytes);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(16, d.width);
    EXPECT_EQ(1, d.length);
}

}  // namespace
