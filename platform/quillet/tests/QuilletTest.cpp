// The slant-removal stand-in as the deskew step and pipit find it: by bare
// name through the shared library search in the installed image. Skew left
// on a page is measured by the samples' exhaustive meter, not by the core.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "SharedLibrary.h"
#include "SkewMeter.h"
#include "TextPage.h"
#include "orv/QuilletApi.h"

namespace {

using namespace orv::quillet;

constexpr double kMostLeft = 0.06;  // degrees of skew a straightened page may keep
// Passed for 1-bit pages as well, where rm_slant neither checks nor uses it.
constexpr int32_t kSlice = 128;

// Loads the library once for the whole suite and shares the entry pointers through static members.
// The mode set in one test outlives it on the same thread, so each test that straightens a page
// sets the mode it needs first.
class Quillet : public testing::Test {
protected:
    static void SetUpTestSuite() {
        module_ = orv::LoadSharedLibrary(kLibraryName);
        ASSERT_NE(nullptr, module_);
        slant_ = reinterpret_cast<RmSlantFn>(Entry("rm_slant"));
        modeSet_ = reinterpret_cast<ModeSetFn>(Entry("rms_modeset"));
    }
    static void TearDownTestSuite() { FreeLibrary(module_); }

    static void* Entry(const char* name) { return reinterpret_cast<void*>(GetProcAddress(module_, name)); }

    static HMODULE module_;
    static RmSlantFn slant_;
    static ModeSetFn modeSet_;
};
HMODULE Quillet::module_ = nullptr;
RmSlantFn Quillet::slant_ = nullptr;
ModeSetFn Quillet::modeSet_ = nullptr;

// 3.0 by 2.4 inches at 200 dpi is 600 by 480 pixels, which keeps the exhaustive skew search
// affordable.
skew::samples::GrayPage SmallPage(double degrees) {
    skew::samples::TextPageShape shape;
    shape.widthInches = 3.0;
    shape.lengthInches = 2.4;
    shape.dpi = 200;
    return skew::samples::TextPage(shape, degrees);
}

// Lines as the pipeline hands them over: 1 bit with 1 = white, 8 or 24 bits.
struct Lines {
    int32_t width, length, sync, bpp;
    std::vector<uint8_t> bytes;
};

// The sync is computed for the depth and then used to build the bytes, so whoever indexes them
// must step by lines.sync, not by the width. Any depth other than 1 or 24 is built as 8-bit.
Lines LinesOf(const skew::samples::GrayPage& page, int32_t bpp) {
    Lines lines{page.width, page.length, skew::samples::AlignedSync(page.width, bpp), bpp, {}};
    if (bpp == 1)
        lines.bytes = skew::samples::ToOneBit(page, lines.sync, false);
    else if (bpp == 24)
        lines.bytes = skew::samples::ToColour(page, lines.sync);
    else
        lines.bytes = skew::samples::ToEightBit(page, lines.sync);
    return lines;
}

// The geometry comes from `lines` and the pixels from `bytes`, because a straightened destination
// has the same layout as its source. The search covers 0.3 degrees either way, five times what
// kMostLeft allows.
double SkewLeft(const Lines& lines, const std::vector<uint8_t>& bytes) {
    const auto ink = skew::samples::InkOf(bytes.data(), lines.width, lines.length, lines.sync, lines.bpp, false);
    return skew::samples::MeasureSkew(ink, -0.3, 0.3);
}

TEST_F(Quillet, StraightensPagesTurnedByKnownAngles) {
    struct Case {
        double degrees;
        int32_t bpp;
    };
    // The cases turn the page both ways and use each of the three depths.
    for (const Case c : {Case{-7.0, 8}, Case{-2.5, 1}, Case{1.5, 24}, Case{7.0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees, " << c.bpp << " bits");
        Lines lines = LinesOf(SmallPage(c.degrees), c.bpp);
        // The filler makes sure that a destination left unwritten is not mistaken for a page.
        std::vector<uint8_t> destination(lines.bytes.size(), 0x5A);
        // The mode has to match the depth, or rm_slant answers kSlantBadMode with a plain copy.
        ASSERT_EQ(0, modeSet_(c.bpp == 1 ? kModeBinary : kModeOther));
        ASSERT_EQ(kSlantDone, slant_(lines.bytes.data(), destination.data(), lines.sync, lines.width, lines.length,
                                     c.bpp, kSlice));
        EXPECT_LT(std::fabs(SkewLeft(lines, destination)), kMostLeft);
    }
}

// 1-bit lines come with 1 = white and leave so: the ink (clear bits) is what
// gets straightened, and the corners the turn uncovers are set bits.
TEST_F(Quillet, OneBitLinesKeepOneAsWhite) {
    Lines lines = LinesOf(SmallPage(4.0), 1);
    // Starts as all ink, so the white corners checked below can only have been written by the
    // call.
    std::vector<uint8_t> destination(lines.bytes.size(), 0x00);
    ASSERT_EQ(0, modeSet_(kModeBinary));
    ASSERT_EQ(kSlantDone,
              slant_(lines.bytes.data(), destination.data(), lines.sync, lines.width, lines.length, 1, kSlice));
    EXPECT_EQ(0x80, destination[0] & 0x80);  // top-left pixel: uncovered, white
    const int32_t last = lines.width - 1;
    // The bottom-right pixel: with a width of 600, last is 599, which is mask 0x01 of byte 74 in
    // the last line.
    EXPECT_NE(0, destination[size_t(lines.length - 1) * size_t(lines.sync) + size_t(last / 8)] & (0x80 >> (last % 8)));
    EXPECT_LT(std::fabs(SkewLeft(lines, destination)), kMostLeft);
    // Ink is a minority of the straightened page, as of the source: 1 was not taken for black.
    size_t clear = 0;
    // Walks pixels rather than bytes, so the padding bits between width and sync are not counted.
    for (int32_t y = 0; y < lines.length; ++y)
        for (int32_t x = 0; x < lines.width; ++x)
            clear += ((destination[size_t(y) * size_t(lines.sync) + size_t(x / 8)] >> (7 - x % 8)) & 1) == 0;
    // Had the polarity been swapped, the clear bits would be the majority; the check after it
    // rules out a page with no ink at all.
    EXPECT_LT(clear, size_t(lines.width) * size_t(lines.length) / 4);
    EXPECT_GT(clear, 0u);
}

TEST_F(Quillet, BlankPageAnswersPositiveWithACopy) {
    for (const int32_t bpp : {1, 8, 24}) {
        SCOPED_TRACE(bpp);
        // A width of 301 is no multiple of 8, so a 1-bit line ends 5 bits into its 38th byte. The
        // comparison below covers whole buffers, padding included.
        const int32_t width = 301, length = 200, sync = skew::samples::AlignedSync(width, bpp);
        std::vector<uint8_t> source(size_t(sync) * length, 0xFF);  // white, whichever depth
        std::vector<uint8_t> destination(source.size(), 0x00);
        ASSERT_EQ(0, modeSet_(bpp == 1 ? kModeBinary : kModeOther));
        EXPECT_EQ(kSlantNothingToMeasure, slant_(source.data(), destination.data(), sync, width, length, bpp, kSlice));
        EXPECT_EQ(source, destination);
    }
}

TEST_F(Quillet, BadArgumentsAnswerNegativeWithACopyWhereOneMakesSense) {
    struct Case {
        const char* name;
        int32_t mode, sync, width, length, bpp, slice;
        bool nullSource, nullDestination;
        int32_t answer;
        bool copied;
    };
    // Each row breaks one rule only, because rm_slant stops at its first failed check: buffers,
    // depth, geometry, slice, then mode. The valid rows' lines fit the 64-byte sync, such as 21
    // pixels of 24 bits in 63 bytes. A width of 0 or one beyond the sync still expects a full
    // copy, while a length of 0 or a negative sync expects none.
    const Case cases[] = {
        {"null source", kModeOther, 64, 64, 16, 8, kSlice, true, false, kSlantBadBuffer, false},
        {"null destination", kModeOther, 64, 64, 16, 8, kSlice, false, true, kSlantBadBuffer, false},
        {"16 bits", kModeOther, 64, 32, 16, 16, kSlice, false, false, kSlantBadDepth, true},
        {"width 0", kModeOther, 64, 0, 16, 8, kSlice, false, false, kSlantBadGeometry, true},
        {"sync short of the width", kModeOther, 64, 65, 16, 8, kSlice, false, false, kSlantBadGeometry, true},
        {"length 0", kModeOther, 64, 64, 0, 8, kSlice, false, false, kSlantBadGeometry, false},
        {"negative sync", kModeOther, -64, 64, 16, 8, kSlice, false, false, kSlantBadGeometry, false},
        {"slice 256", kModeOther, 64, 64, 16, 8, 256, false, false, kSlantBadSlice, true},
        {"slice -1", kModeOther, 64, 21, 16, 24, -1, false, false, kSlantBadSlice, true},
        {"1 bit in mode 5", kModeOther, 64, 512, 16, 1, kSlice, false, false, kSlantBadMode, true},
        {"8 bits in mode 4", kModeBinary, 64, 64, 16, 8, kSlice, false, false, kSlantBadMode, true},
        {"24 bits in mode 4", kModeBinary, 64, 21, 16, 24, kSlice, false, false, kSlantBadMode, true},
    };
    std::vector<uint8_t> source(64 * 16);
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for every row, since the mode of the row before is still in force on this
        // thread.
        ASSERT_EQ(0, modeSet_(c.mode));
        std::vector<uint8_t> destination(source.size(), 0x5A);
        EXPECT_EQ(c.answer, slant_(c.nullSource ? nullptr : source.data(),
                                   c.nullDestination ? nullptr : destination.data(), c.sync, c.width, c.length, c.bpp,
                                   c.slice));
        if (c.copied) {
            EXPECT_EQ(source, destination);
        } else if (!c.nullDestination) {
            // Filler still in place everywhere shows that the refusal wrote nothing.
            EXPECT_EQ(std::vector<uint8_t>(source.size(), 0x5A), destination);
        }
    }
}

// The mode belongs to the thread that set it.
TEST_F(Quillet, ModeIsKeptPerThread) {
    const Lines page = LinesOf(SmallPage(2.0), 1);
    // Every call works on its own copies: rm_slant takes a non-const source, and `page` is shared
    // by all the threads here.
    const auto straighten = [&page]() {
        std::vector<uint8_t> source = page.bytes, destination(page.bytes.size());
        return slant_(source.data(), destination.data(), page.sync, page.width, page.length, 1, kSlice);
    };
    ASSERT_EQ(0, modeSet_(kModeBinary));
    int32_t otherSet = 0, otherAnswer = 0, freshAnswer = 0;
    std::thread other([&] {
        otherSet = modeSet_(kModeOther);
        otherAnswer = straighten();
    });
    // Joining before the next thread starts also makes the captured answers readable here without
    // a lock.
    other.join();
    // This thread sets no mode, so its own is still 0, which fits no depth.
    std::thread fresh([&] { freshAnswer = straighten(); });
    fresh.join();
    EXPECT_EQ(0, otherSet);
    EXPECT_EQ(kSlantBadMode, otherAnswer);  // mode 5 there
    EXPECT_EQ(kSlantBadMode, freshAnswer);  // no mode set there
    EXPECT_EQ(kSlantDone, straighten());    // still mode 4 here
    // A value other than 4 and 5 is refused and leaves the mode as it was.
    for (const int32_t mode : {0, 3, 6, -4}) EXPECT_EQ(kSlantBadMode, modeSet_(mode)) << mode;
    // Had one of the refused values been stored, this 1-bit call would answer kSlantBadMode.
    EXPECT_EQ(kSlantDone, straighten());
}

TEST_F(Quillet, EntriesNeverCalledAnswerNotSupported) {
    // A missing name ends the test here, before the calls below go through its pointer.
    for (const char* name : kEntryNames) ASSERT_NE(nullptr, Entry(name)) << name;
    // An arbitrary value that must survive the call, showing that get_slant leaves its output
    // alone.
    int32_t slant = 12345;
    const uint8_t lines[16] = {};
    EXPECT_EQ(kSlantNotSupported, reinterpret_cast<GetSlantFn>(Entry("get_slant"))(lines, 4, 32, 4, 1, &slant));
    EXPECT_EQ(12345, slant);
    EXPECT_EQ(kSlantNotSupported, reinterpret_cast<GetWidthFn>(Entry("rms_getwidth"))());
    EXPECT_EQ(kSlantNotSupported, reinterpret_cast<GetHeightFn>(Entry("rms_getheight"))());
    uint8_t info[64] = {};
    EXPECT_EQ(kSlantNotSupported, reinterpret_cast<GetInfoFn>(Entry("rms_getinfo"))(info));
    EXPECT_EQ(std::vector<uint8_t>(64, 0), std::vector<uint8_t>(info, info + 64));
}

}  // namespace
