// Reading the windows and merging them into the area the device scans.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "AlmanacLibrary.h"
#include "AreaRules.h"
#include "FakeDriver.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

using namespace orv;
using namespace orv::isis;
using namespace almanactest;

namespace {

struct Area {
    int32_t left, top, width, length, xres, yres, bpp;
    bool operator==(const Area&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Area& a) {
    return os << "(left " << a.left << ", top " << a.top << ", width " << a.width << ", length " << a.length << ", "
              << a.xres << "x" << a.yres << " dpi, " << a.bpp << " bpp)";
}

class AlmanacInit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, AlmanacLibrary::Instance().create_almanac);
        AlmanacLibrary::Instance().set_pfs();
        ASSERT_EQ(S_OK, AlmanacLibrary::Instance().create_almanac(&m_almanac));
    }
    void TearDown() override {
        if (m_almanac) m_almanac->Release();
        AlmanacLibrary::Instance().set_pfs();
        EXPECT_EQ(1, m_driver.refs()) << "the adapter is kept without a reference";
    }
    int Init() { return m_almanac->Init(static_cast<IOrvSDKDriverC*>(&m_driver)); }

    Area AreaOf(int32_t side) {
        return {m_almanac->get_left(side, 1),  m_almanac->get_top(side, 1), m_almanac->get_width(side, 1),
                m_almanac->get_length(side, 1), m_almanac->get_xres(side),  m_almanac->get_yres(side),
                m_almanac->get_bpp(side)};
    }

    IOrvAlmanac* m_almanac = nullptr;
    FakeDriver m_driver;
};

TEST_F(AlmanacInit, TwoWindowsMergeIntoOneArea) {
    // (0, 0, 2400, 3000) at 200 dpi and (6000, 1200, 2400, 2400) at 300 dpi, in 1/1200 inch
    m_driver.set_windows({{200, 200, 0, 0, 400, 500, 1, 8}, {300, 300, 1500, 300, 600, 600, 3, 8}});
    EXPECT_EQ(0, Init());
    EXPECT_EQ((Area{0, 0, 8400, 3600, 300, 300, 24}), AreaOf(ALMANAC_SCANNER));
    EXPECT_EQ(2, m_almanac->get_value(ALMANAC_APP, AV_WINDOW_COUNT));
    EXPECT_EQ(1, m_almanac->get_value(ALMANAC_APP, AV_CURRENT_WINDOW)) << "Init leaves window 1 selected";
    EXPECT_EQ((Area{0, 0, 2400, 3000, 200, 200, 8}), AreaOf(ALMANAC_APP));
    EXPECT_EQ(400, m_almanac->get_width(ALMANAC_APP, 0));
    EXPECT_EQ(2100, m_almanac->get_width(ALMANAC_SCANNER, 0));  // pixels at 300 dpi

    m_almanac->select_window(2);
    EXPECT_EQ((Area{6000, 1200, 2400, 2400, 300, 300, 24}), AreaOf(ALMANAC_APP));
    EXPECT_EQ(2, m_driver.window(Side::Feeder));
    m_almanac->select_window(7);  // clamped to the last window
    EXPECT_EQ(2, m_almanac->get_value(ALMANAC_APP, AV_CURRENT_WINDOW));
    m_almanac->select_window(0);  // only tells the feeder
    EXPECT_EQ(2, m_almanac->get_value(ALMANAC_APP, AV_CURRENT_WINDOW));
    EXPECT_EQ(0, m_driver.window(Side::Feeder));
}

TEST_F(AlmanacInit, AreaRoundingByChangeAreaMode) {
    struct Case {
        int mode, maxWidth, left, width, expectedLeft, expectedWidth;
    } cases[] = {
        {470, 10224, 100, 1000, 0, 1152},     // 192-unit blocks that still cover the area
        {470, 10224, 9600, 1000, 0, 10176},   // over the maximum: the whole width in whole blocks
        {470, 10224, 0, 10200, 0, 10176},     // a letter page: 2544 pixels at 300 dpi, not 2556
        {470, 10176, 0, 10176, 0, 10176},     // a glass of whole blocks: all of it
        {470, 100, 0, 1000, 0, 100},          // a glass narrower than a block: as it is
        {0, 10224, 9600, 1000, 9216, 1008},   // width to 48 units, shifted inside
        {0, 10224, 0, 8400, 0, 8400},
        {0, 960, 0, 1000, 0, 1008},           // wider than the glass: left stays at 0
        {380, 10224, 101, 1001, 101, 1001},   // unchanged
        {5, 10224, 10, 1, 10, 48},            // any other mode as 0
        // Widths near the 32-bit limit: rounded in 64 bits, clamped once.
        {470, 10224, 0, 0x7FFFFF80, 0, 10176},        // past the glass: the whole width in whole blocks
        {0, 10224, 0, 0x7FFFFFF0, 0, 0x7FFFFFFF},     // 48-unit rounding clamps; left stays 0
    };
    for (const Case& c : cases) {
        AlmanacLibrary::Instance().set_pfs({{"change_area_mode", c.mode}, {"FLATBED_MAX_WIDTH_1200MUD", c.maxWidth}});
        m_driver.set_windows({{1200, 1200, c.left, 0, c.width, 600, 1, 8}});
        ASSERT_EQ(0, Init());
        EXPECT_EQ(c.expectedLeft, m_almanac->get_left(ALMANAC_SCANNER, 1)) << c.mode << "/" << c.left;
        EXPECT_EQ(c.expectedWidth, m_almanac->get_width(ALMANAC_SCANNER, 1)) << c.mode << "/" << c.left;
        EXPECT_EQ(c.width, m_almanac->get_width(ALMANAC_APP, 1)) << "the window itself is not rounded";
    }
}

// The unit refuses a window past its glass: the merged area ends at the
// glass's end ("FLATBED_MAX_LENGTH_1200MUD"); the application's window stays.
TEST_F(AlmanacInit, TheAreaEndsAtTheGlasssEnd) {
    struct Case {
        int maxLength, top, length, expectedLength;
    } cases[] = {
        {14032, 0, 16800, 14032},    // a legal page on an A4 glass
        {14032, 1200, 14000, 12832}, // from an inch down
        {14032, 0, 14032, 14032},    // the whole glass
        {14032, 600, 4800, 4800},    // inside: as it is
        {16800, 0, 16800, 16800},
    };
    for (const Case& c : cases) {
        AlmanacLibrary::Instance().set_pfs({{"FLATBED_MAX_LENGTH_1200MUD", c.maxLength}});
        m_driver.set_windows({{1200, 1200, 0, c.top, 2400, c.length, 1, 8}});
        ASSERT_EQ(0, Init());
        EXPECT_EQ(c.top, m_almanac->get_top(ALMANAC_SCANNER, 1)) << c.maxLength << "/" << c.top << "/" << c.length;
        EXPECT_EQ(c.expectedLength, m_almanac->get_length(ALMANAC_SCANNER, 1)) << c.maxLength << "/" << c.top << "/" << c.length;
        EXPECT_EQ(c.length, m_almanac->get_length(ALMANAC_APP, 1)) << "the window itself is not cut";
    }
}

TEST_F(AlmanacInit, ScanDepthFollowsTheWindows) {
    m_driver.set_windows({{300, 300, 0, 0, 300, 300, 1, 1}});
    ASSERT_EQ(0, Init());
    EXPECT_EQ(8, m_almanac->get_bpp(ALMANAC_SCANNER)) << "black-and-white windows are scanned gray";
    EXPECT_EQ(1, m_almanac->get_spp(ALMANAC_SCANNER));
    EXPECT_EQ(1, m_almanac->get_bpp(ALMANAC_APP));

    // Switches that need colour from any window make the scan colour.
    for (uint16_t tag : {uint16_t(TAG_DROPOUT), uint16_t(TAG_COLOR_ENHANCE)}) {
        FakeDriver driver;
        driver.set_windows({{300, 300, 0, 0, 300, 300, 1, 1}, {300, 300, 0, 0, 300, 300, 1, 1}});
        driver.set_long(Side::Feeder, tag, 2, 2);
        IOrvAlmanac* almanac = nullptr;
        ASSERT_EQ(S_OK, AlmanacLibrary::Instance().create_almanac(&almanac));
        ASSERT_EQ(0, almanac->Init(static_cast<IOrvSDKDriverC*>(&driver)));
        EXPECT_EQ(24, almanac->get_bpp(ALMANAC_SCANNER)) << tag;
        EXPECT_EQ(1, almanac->get_bpp(ALMANAC_APP)) << tag;
        almanac->Release();
    }
}

TEST_F(AlmanacInit, ResolutionsAreRaisedToTheDeviceSteps) {
    struct Case {
        int resMode, requested, scanned;
    } cases[] = {{0, 100, 200}, {0, 76, 200}, {0, 75, 75},   {0, 240, 300}, {0, 601, 1200},
                 {1, 76, 100},  {1, 240, 240}, {2, 150, 300}, {2, 400, 600}};
    for (const Case& c : cases) {
        AlmanacLibrary::Instance().set_pfs({{"change_res_mode", c.resMode}});
        m_driver.set_windows({{c.requested, c.requested, 0, 0, 100, 100, 1, 8}});
        ASSERT_EQ(0, Init());
        EXPECT_EQ(c.scanned, m_almanac->get_xres(ALMANAC_SCANNER)) << c.resMode << "/" << c.requested;
        EXPECT_EQ(c.scanned, m_almanac->get_yres(ALMANAC_SCANNER)) << c.resMode << "/" << c.requested;
        EXPECT_EQ(c.requested, m_almanac->get_xres(ALMANAC_APP));
    }
    // Steps that need detail raise the resolution before the step.
    m_driver.set_windows({{150, 150, 0, 0, 100, 100, 1, 8}});
    m_driver.set_long(Side::Feeder, TAG_FILTER_MOIRE, 3);  // reduce moire 1: at least 600
    ASSERT_EQ(0, Init());
    EXPECT_EQ(600, m_almanac->get_xres(ALMANAC_SCANNER));
}

// Switches of any window that need detail or colour: the merged side scans at
// least 300 (or 600) dpi, or in colour. The windows ask for 150 dpi of 1-bit
// data, which the resolution step keeps at 150 and the depth rule makes gray,
// so a missing floor or colour rule shows.
TEST_F(AlmanacInit, SwitchesRaiseTheResolutionOrMakeTheScanColour) {
    struct Setting {
        uint16_t tag;
        int32_t value;
        uint16_t index = 0;
    };
    struct Case {
        const char* what;
        std::vector<Setting> window2;
        int32_t xres, bpp;
    } cases[] = {
        {"nothing on", {}, 150, 8},
        {"barcode", {{1691, 1}, {1692, 1}}, 300, 8},
        {"barcode without a type is off", {{1691, 1}}, 150, 8},
        {"automatic orientation", {{1840, 1}}, 300, 8},
        {"a fixed orientation", {{276, 4}}, 150, 8},
        {"automatic resolution (tag 1964)", {{1964, 1}}, 300, 8},
        {"reduce moire 2", {{TAG_FILTER_MOIRE, 2}}, 300, 8},
        {"reduce moire 1", {{TAG_FILTER_MOIRE, 3}}, 600, 8},
        {"erase back page", {{1918, 1}, {1919, 4}}, 150, 24},
        {"erase back page level alone", {{1919, 4}}, 150, 8},
        {"page type detection", {{5792, 1}}, 150, 24},
    };
    for (const Case& c : cases) {
        FakeDriver driver;
        driver.set_windows({{150, 150, 0, 0, 150, 150, 1, 1}, {150, 150, 0, 0, 150, 150, 1, 1}});
        driver.set_length(1692, 1);
        for (const Setting& s : c.window2) driver.set_long(Side::Feeder, s.tag, s.value, 2, s.index);
        IOrvAlmanac* almanac = nullptr;
        ASSERT_EQ(S_OK, AlmanacLibrary::Instance().create_almanac(&almanac));
        ASSERT_EQ(0, almanac->Init(static_cast<IOrvSDKDriverC*>(&driver)));
        EXPECT_EQ(c.xres, almanac->get_xres(ALMANAC_SCANNER)) << c.what;
        EXPECT_EQ(c.xres, almanac->get_yres(ALMANAC_SCANNER)) << c.what;
        EXPECT_EQ(c.bpp, almanac->get_bpp(ALMANAC_SCANNER)) << c.what;
        EXPECT_EQ(150, almanac->get_xres(ALMANAC_APP)) << c.what << ": the window keeps what it asked for";
        almanac->Release();
    }
}

TEST_F(AlmanacInit, TagWindowIsPutBackOnBothSides) {
    m_driver.set_windows({{300, 300, 0, 0, 100, 100, 1, 8}, {300, 300, 0, 0, 100, 100, 1, 8},
                          {300, 300, 0, 0, 100, 100, 1, 8}});
    m_driver.set_window(Side::Kit, 3);
    m_driver.set_window(Side::Feeder, 2);
    ASSERT_EQ(0, Init());
    EXPECT_EQ(3, m_driver.window(Side::Kit));
    // The feeder's value is saved after Init has selected window 1 there; the
    // scan controller keeps the feeder's own value around the batch.
    EXPECT_EQ(1, m_driver.window(Side::Feeder));

    // Every window was selected on both sides before it was read, and the
    // last two calls put the saved values back: feeder first, then flatbed.
    std::vector<Call> sets;
    for (const Call& c : m_driver.calls())
        if (c.msg == PIX_TAG_SET_LONG && c.p1 == TAG_WINDOW) sets.push_back(c);
    ASSERT_GE(sets.size(), 2u);
    EXPECT_EQ('F', sets[sets.size() - 2].channel);
    EXPECT_EQ('B', sets.back().channel);
    EXPECT_EQ(3, sets.back().p2);
    for (int window = 1; window <= 3; ++window) {
        EXPECT_TRUE(std::any_of(sets.begin(), sets.end(), [&](const Call& c) { return c.channel == 'B' && c.p2 == window; }));
        EXPECT_TRUE(std::any_of(sets.begin(), sets.end(), [&](const Call& c) { return c.channel == 'F' && c.p2 == window; }));
    }
}

TEST_F(AlmanacInit, FeederSideFailureIsInitsResultAfterAllWindows) {
    m_driver.set_windows({{200, 200, 0, 0, 100, 100, 1, 8}, {300, 300, 0, 0, 100, 100, 1, 8}});
    m_driver.fail(Side::Feeder, PIX_TAG_SET_LONG, TAG_WINDOW, -4804);
    m_driver.set_window(Side::Kit, 2);
    EXPECT_EQ(-4804, Init());
    m_almanac->select_window(2);
    EXPECT_EQ(300, m_almanac->get_xres(ALMANAC_APP)) << "the second window was still read";
    EXPECT_EQ(2, m_driver.window(Side::Kit));
}

TEST_F(AlmanacInit, MissingDriverOrInterfaces) {
    EXPECT_EQ(-4433, m_almanac->Init(nullptr));

    FakeDriver noInfo;
    noInfo.set_query_result(IID_IOrvCommonInformation, E_NOINTERFACE);
    EXPECT_EQ(-4433, m_almanac->Init(static_cast<IOrvSDKDriverC*>(&noInfo)));

    struct Case {
        uint32_t hr;
        int expected;
    } cases[] = {{0x80004002u, -4523}, {0x8007000Eu, -4500}, {0x80070002u, -4514}};
    for (const Case& c : cases) {
        FakeDriver noDriver2;
        noDriver2.set_windows({{300, 300, 0, 0, 100, 100, 1, 8}});
        noDriver2.set_query_result(IID_IOrvSDKDriverC2, static_cast<HRESULT>(c.hr));
        IOrvAlmanac* almanac = nullptr;
        ASSERT_EQ(S_OK, AlmanacLibrary::Instance().create_almanac(&almanac));
        EXPECT_EQ(c.expected, almanac->Init(static_cast<IOrvSDKDriverC*>(&noDriver2))) << std::hex << c.hr;
        almanac->Release();
    }
}

TEST_F(AlmanacInit, BadCountsAndResolutionsDoNotBreakTheArea) {
    // A window count of 0 or below reads one window; a resolution of 0 is taken as 300.
    for (int32_t count : {0, -3}) {
        FakeDriver driver;
        driver.set_windows({{0, 300, 300, 0, 600, 600, 1, 8}});
        driver.set_long(Side::Kit, TAG_WINDOW_COUNT_FRONT, count);
        IOrvAlmanac* almanac = nullptr;
        ASSERT_EQ(S_OK, AlmanacLibrary::Instance().create_almanac(&almanac));
        EXPECT_EQ(0, almanac->Init(static_cast<IOrvSDKDriverC*>(&driver)));
        EXPECT_EQ(1, almanac->get_value(ALMANAC_APP, AV_WINDOW_COUNT));
        EXPECT_EQ(2400, almanac->get_width(ALMANAC_APP, 1));
        EXPECT_EQ(1200, almanac->get_left(ALMANAC_APP, 1));
        almanac->Release();
    }
    // Past the window maximum (256) the count is refused, not allocated for.
    for (int32_t count : {257, 0x7FFFFFFF}) {
        FakeDriver driver;
        driver.set_windows({{0, 300, 300, 0, 600, 600, 1, 8}});
        driver.set_long(Side::Kit, TAG_WINDOW_COUNT_FRONT, count);
        IOrvAlmanac* almanac = nullptr;
        ASSERT_EQ(S_OK, AlmanacLibrary::Instance().create_almanac(&almanac));
        EXPECT_EQ(kBadArgument, almanac->Init(static_cast<IOrvSDKDriverC*>(&driver))) << count;
        almanac->Release();
    }
    // Nothing readable at all: the defaults of one 64 x 64 pixel window at 300 dpi.
    FakeDriver empty;
    EXPECT_EQ(0, m_almanac->Init(static_cast<IOrvSDKDriverC*>(&empty)));
    EXPECT_EQ((Area{0, 0, 256, 256, 300, 300, 1}), AreaOf(ALMANAC_APP));
}

TEST_F(AlmanacInit, AutoSizeTakesTheWholeGlass) {
    m_driver.set_windows({{300, 300, 100, 100, 300, 300, 1, 8}});
    m_driver.set_long(Side::Feeder, TAG_DETECTPAGESIZE, 1);
    ASSERT_EQ(0, Init());
    EXPECT_EQ((Area{0, 0, 10224, 16800, 300, 300, 8}), AreaOf(ALMANAC_APP));

    struct Case {
        bool lengthReadable;
        int32_t numerator, denominator, lamp, expectedLength;
    } cases[] = {
        {false, 0, 0, 1, 14028},   // 1200 x 3507 / 300 beside the lamp-removal strip
        {false, 0, 0, 0, 16800},   // 1200 x 4200 / 300
        {true, 0, 300, 1, 14028},  // a length below 1 counts as unknown
        {true, 2550, 300, 0, 10200},
        {true, 2550, 0, 0, 16800}, // a zero denominator is no length
        {true, 2550, -300, 0, 16800},  // nor is a negative one (no negative length)
    };
    for (const Case& c : cases) {
        AlmanacLibrary::Instance().set_pfs({{"SupportAutosizeArea", 1}});
        FakeDriver driver;
        driver.set_windows({{300, 300, 100, 100, 300, 300, 1, 8}});
        driver.set_long(Side::Feeder, TAG_DETECTPAGESIZE, 1);
        driver.set_long(Side::Kit, TAG_COVER_OPENED_SCAN, c.lamp);
        if (c.lengthReadable) driver.set_rational(1961, c.numerator, c.denominator);
        IOrvAlmanac* almanac = nullptr;
        ASSERT_EQ(S_OK, AlmanacLibrary::Instance().create_almanac(&almanac));
        ASSERT_EQ(0, almanac->Init(static_cast<IOrvSDKDriverC*>(&driver)));
        EXPECT_EQ(c.expectedLength, almanac->get_length(ALMANAC_APP, 1)) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(0, almanac->get_top(ALMANAC_APP, 1));
        almanac->Release();
    }
}

// Multi-valued tags are read by 16-bit index: a longer list is not read at
// all (index 65536 would wrap around to the first value).
TEST_F(AlmanacInit, ValueListsPastTheIndexRangeAreNotRead) {
    struct Case {
        int32_t count, barcode;
    } cases[] = {{1, 1}, {65536, 1}, {65537, 0}, {0x7FFFFFFF, 0}};
    for (const Case& c : cases) {
        FakeDriver driver;
        driver.set_windows({{300, 300, 0, 0, 300, 300, 1, 8}});
        driver.set_long(Side::Feeder, 1691, 1);        // barcode on
        driver.set_long(Side::Feeder, 1692, 13, kAnyWindow, 0);  // its first type
        driver.set_length(1692, c.count);
        IOrvAlmanac* almanac = nullptr;
        ASSERT_EQ(S_OK, AlmanacLibrary::Instance().create_almanac(&almanac));
        ASSERT_EQ(0, almanac->Init(static_cast<IOrvSDKDriverC*>(&driver)));
        EXPECT_EQ(c.barcode, almanac->get_value(ALMANAC_APP, AV_BARCODE)) << c.count;
        almanac->Release();
    }
}

TEST_F(AlmanacInit, AreaFollowsTheOrientation) {
    // The largest area: the current edge (400, 800) plus the widest 2550 and
    // longest 3300 pixels at 300 dpi: 10600 x 14000.
    m_driver.set_limit(Side::Kit, static_cast<LONG>(0xFFFE0000u | TAG_IMAGEWIDTH), 2550);
    m_driver.set_limit(Side::Kit, static_cast<LONG>(0xFFFE0000u | TAG_IMAGELENGTH), 3300);
    m_driver.set_windows({{300, 300, 100, 200, 300, 600, 1, 8}});  // 400, 800, 1200 x 2400 mud
    struct Case {
        int rotateType, dataOrientation, left, top;
    } cases[] = {
        {0, 4, 14000 - 1200 - 400, 10600 - 2400 - 800},  // 90 degrees: edges against the other maximum
        {0, 3, 400, 800},                                // 180 degrees: unchanged
        {1, 3, 10600 - 1200 - 400, 14000 - 2400 - 800},  // rotate_type 1 mirrors all but 90 and 270
        {1, 4, 400, 800},
        {2, 4, 400, 800},
    };
    for (const Case& c : cases) {
        AlmanacLibrary::Instance().set_pfs({{"rotate_type", c.rotateType}});
        m_driver.set_long(Side::Feeder, TAG_DATAORIENTATION, c.dataOrientation);
        ASSERT_EQ(0, Init());
        EXPECT_EQ(c.left, m_almanac->get_left(ALMANAC_APP, 1)) << c.rotateType << "/" << c.dataOrientation;
        EXPECT_EQ(c.top, m_almanac->get_top(ALMANAC_APP, 1)) << c.rotateType << "/" << c.dataOrientation;
    }
}

TEST(ResolutionStep, TableRows) {
    struct Case {
        int mode, dpi, expected;
    } cases[] = {
        {0, 1, 75},     {0, 75, 75},    {0, 76, 200},   {0, 100, 200},  {0, 150, 150},  {0, 200, 200},
        {0, 201, 300},  {0, 300, 300},  {0, 400, 400},  {0, 600, 600},  {0, 601, 1200}, {9, 100, 200},
        {1, 75, 100},   {1, 240, 240},  {1, 241, 300},  {2, 150, 300},  {2, 240, 300},  {2, 400, 600},
        {2, 1200, 1200},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, area::ResolutionStep(c.mode, c.dpi)) << c.mode << "/" << c.dpi;
}

}  // namespace
