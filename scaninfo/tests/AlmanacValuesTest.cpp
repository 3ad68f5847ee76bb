// get_value and get_string: the switches and parameters of the processing steps.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "AlmanacLibrary.h"
#include "FakeDriver.h"
#include "InfoLog.h"
#include "orv/IsisMessages.h"
#include "orv/KelvoCore.h"

using namespace orv;
using namespace orv::isis;
using namespace almanactest;

namespace {

// One tag to set on the driver double before Init. With the default window the value is tied to no
// particular window; a 1 or 2 there makes it that window's own, which the page-type tests use to
// tell window 1 from window 2.
struct TagValue {
    uint16_t tag;
    int32_t value;
    int32_t window = kAnyWindow;
};

// One almanac over one window, with feeder-side tags as given.
class Values : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, AlmanacLibrary::Instance().create_almanac);
        AlmanacLibrary::Instance().set_pfs();
    }
    void TearDown() override { Drop(); }

    // `tags` on the feeder's side, `driverTags` on the driver's.
    IOrvAlmanac* Make(const std::vector<TagValue>& tags, int windows = 1,
                      const std::vector<TagValue>& driverTags = {}) {
        // The previous almanac goes before its driver does: it keeps the adapter without a
        // reference, so replacing m_driver first would leave it pointing at a destroyed double.
        Drop();
        m_driver = std::make_unique<FakeDriver>();
        // 300 pixels at 300 dpi are 1200 units of 1/1200 inch, the width the log test looks for.
        // The data is 1-bit, one sample per pixel.
        std::vector<FakeDriver::Window> list(windows, FakeDriver::Window{300, 300, 0, 0, 300, 300, 1, 1});
        m_driver->set_windows(list);
        // Tags go in before Init because part of the values are taken from the driver there. A
        // test of a live value changes m_driver after Make has returned.
        for (const TagValue& t : tags) m_driver->set_long(Side::Feeder, t.tag, t.value, t.window);
        for (const TagValue& t : driverTags) m_driver->set_long(Side::Kit, t.tag, t.value, t.window);
        // EXPECT rather than ASSERT, since gtest's fatal assertions return without a value and
        // Make has to return the almanac. The fixture still owns the pointer; callers must not
        // release it.
        EXPECT_EQ(S_OK, AlmanacLibrary::Instance().create_almanac(&m_almanac));
        EXPECT_EQ(0, m_almanac->Init(static_cast<IOrvSDKDriverC*>(m_driver.get())));
        return m_almanac;
    }
    // Clearing the pointer lets Make, TearDown and a test body call this in turn without releasing
    // the same object twice.
    void Drop() {
        if (m_almanac) m_almanac->Release();
        m_almanac = nullptr;
    }

    IOrvAlmanac* m_almanac = nullptr;
    std::unique_ptr<FakeDriver> m_driver;
};

// KelvoCore.dll loaded into the process for one scope, with its parameters set.
class HostCoreLoaded {
public:
    // Without the setter the values are skipped silently, so a test has to check ok() before it
    // relies on them.
    explicit HostCoreLoaded(std::initializer_list<std::pair<int32_t, int32_t>> values) {
        m_module = LoadLibraryA(kelvo::kModuleName);
        m_set = reinterpret_cast<kelvo::KelvoParSetFn>(reinterpret_cast<void*>(GetProcAddress(m_module, kelvo::kParSetName)));
        for (auto [id, value] : values) set(id, value);
    }
    // The parameters return to 0 while the module is still loaded, because m_set points into it.
    // This keeps one test's values from reaching the next should the module stay in the process.
    ~HostCoreLoaded() {
        for (int32_t id : {kelvo::kParFeatureSwitch, kelvo::kParPageType, kelvo::kParBinaryMode}) set(id, 0);
        FreeLibrary(m_module);
    }
    // `result` is the status stored with the value: 0 makes the parameter readable, and the
    // parameter test passes 1 to make it unreadable.
    void set(int32_t id, int32_t value, int32_t result = 0) {
        if (m_set) m_set(id, value, result);
    }
    bool ok() const { return m_module && m_set; }

private:
    HMODULE m_module = nullptr;
    kelvo::KelvoParSetFn m_set = nullptr;
};

// Runs the same table without and then with the host core. Edge shows the packing: the level sits
// in the high word above a 1, so level 5 gives 0x50001, level 0 is raised to 1, and level 9 gives
// 3, as does edge switched off. Erase back limits instead: 12 becomes 7 and 0 becomes 1. Text
// enhancement clamps 300 to 0xFF in the low word and 0 to 1 in the high word.
TEST_F(Values, KeysWithAndWithoutTheHostCore) {
    struct Case {
        const char* what;
        int32_t key;
        std::vector<TagValue> tags;
        int32_t without;  // KelvoCore.dll not loaded
        int32_t with;     // loaded, feature on, page type 6, binary mode 11
    } cases[] = {
        {"edge off", AV_EDGE, {}, 0x30001, 0x30001},
        {"edge level 9", AV_EDGE, {{5141, 1}, {5142, 9}}, 0x30001, 0x30001},
        {"edge level 0", AV_EDGE, {{5141, 1}, {5142, 0}}, 0x10001, 0x10001},
        {"edge level 5", AV_EDGE, {{5141, 1}, {5142, 5}}, 0x50001, 0x50001},
        {"erase back off", AV_ERASE_BACK_PAGE, {{1919, 5}}, 0x10000, 0x10000},
        {"erase back 12", AV_ERASE_BACK_PAGE, {{1918, 1}, {1919, 12}}, 0x70001, 0x70001},
        {"erase back 0", AV_ERASE_BACK_PAGE, {{1918, 1}, {1919, 0}}, 0x10001, 0x10001},
        {"text enhance clamp", AV_TEXT_ENHANCE_PARAM, {{1850, 300}, {1902, 0}}, 0x000100FF, 0x000100FF},
        {"text enhance", AV_TEXT_ENHANCE_PARAM, {{1850, 40}, {1902, 50}}, 0x320028, 0x320028},
        {"barcode count 9", AV_BARCODE_COUNT, {{1695, 9}}, 4, 4},
        {"barcode count 0", AV_BARCODE_COUNT, {{1695, 0}}, 1, 1},
        {"barcode count 3", AV_BARCODE_COUNT, {{1695, 3}}, 3, 3},
        {"binary mode, nothing on", AV_PAGE_TYPE_BINARY_MODE, {{TAG_DITHER, 0}}, 0, 3},
        {"binary mode text", AV_PAGE_TYPE_BINARY_MODE, {{4880, 1, 2}, {1848, 3, 2}}, 2, 3},
        {"binary mode text in window 1 only", AV_PAGE_TYPE_BINARY_MODE, {{4880, 1, 1}, {1848, 3, 1}}, 0, 3},
        {"page type old", AV_DETECT_PAGE_TYPE, {{5792, 1}}, 1, 2},
        {"page type none", AV_DETECT_PAGE_TYPE, {}, 0, 2},
    };
    for (bool loaded : {false, true}) {
        // Declared inside the loop so that the module is unloaded when the pass ends.
        std::unique_ptr<HostCoreLoaded> host;
        if (loaded) {
            host = std::make_unique<HostCoreLoaded>(
                std::initializer_list<std::pair<int32_t, int32_t>>{{315, 1}, {326, 6}, {350, 11}});
            ASSERT_TRUE(host->ok());
        } else {
            // The first column holds just while the module is absent, so a copy left loaded by
            // something else stops the test here instead of producing puzzling values.
            ASSERT_EQ(nullptr, GetModuleHandleA(kelvo::kModuleName));
        }
        for (const Case& c : cases) {
            // Two windows, because the binary mode rows put their text tags in window 1 or window
            // 2 and expect window 2 alone to count.
            IOrvAlmanac* almanac = Make(c.tags, 2);
            EXPECT_EQ(loaded ? c.with : c.without, almanac->get_value(ALMANAC_APP, c.key))
                << c.what << (loaded ? " (host core loaded)" : "");
            // Reading window 2 moves the feeder's window tag; the almanac has to return it to 1,
            // or the next reader would get the wrong window's values.
            EXPECT_EQ(1, m_driver->window(Side::Feeder)) << c.what << ": the feeder's window is put back";
        }
    }
    // The last almanac is still alive here, so this also shows that it keeps no load count of its
    // own on the host core.
    EXPECT_EQ(nullptr, GetModuleHandleA(kelvo::kModuleName));
}

// Maps the host's numbers to the almanac's: page types 5 and 7 become 1 and 3, binary modes 2 and
// 15 become 1 and 2, and the unlisted 8 and 3 become 0.
TEST_F(Values, HostCoreParameterRules) {
    HostCoreLoaded host({});
    ASSERT_TRUE(host.ok());
    struct Case {
        int32_t feature, featureResult, pageType, binaryMode, expectedPageType, expectedBinary;
    } cases[] = {
        {1, 0, 5, 2, 1, 1}, {1, 0, 7, 15, 3, 2}, {1, 0, 8, 3, 0, 0},
        {0, 0, 5, 2, 0, 0},                  // feature switch off
        {1, 1, 5, 2, 0, 0},                  // feature switch unreadable
    };
    for (const Case& c : cases) {
        host.set(315, c.feature, c.featureResult);
        host.set(326, c.pageType);
        host.set(350, c.binaryMode);
        // Tag 5792 alone gives page type 1 when the core is absent. With it set here, the 0
        // expected in the rows with the feature off or unreadable shows that a loaded core is not
        // bypassed in favour of the tag.
        IOrvAlmanac* almanac = Make({{5792, 1}});
        EXPECT_EQ(c.expectedPageType, almanac->get_value(ALMANAC_APP, AV_DETECT_PAGE_TYPE)) << c.pageType;
        EXPECT_EQ(c.expectedBinary, almanac->get_value(ALMANAC_APP, AV_PAGE_TYPE_BINARY_MODE)) << c.binaryMode;
    }
}

TEST_F(Values, DitherComparesWithTheTranslatedNone) {
    struct Case {
        // `name` is the driver's dither name and `translation` its word for "None". The comparison
        // is with the translated word, so a plain "None" counts as a dither when the translation
        // is "Ohne". The two 1024-byte names fill the buffer: one has no terminator in it, the
        // other ends after four characters.
        std::string name, translation;
        int32_t expected;
    } cases[] = {
        {"None", "None", 0},
        {"Halftone", "None", 1},
        {"Ohne", "Ohne", 0},
        {"None", "Ohne", 1},
        {std::string(1024, 'x'), "None", 1},       // an answer that fills the whole buffer
        {"None" + std::string(1020, '\0'), "None", 0},
    };
    for (const Case& c : cases) {
        IOrvAlmanac* almanac = Make({});
        m_driver->set_ascii(c.name);
        m_driver->set_translation(c.translation);
        // The name is cut to ten characters to keep a 1024-byte value out of the failure message.
        EXPECT_EQ(c.expected, almanac->get_value(ALMANAC_APP, AV_DITHER)) << c.name.substr(0, 10) << "/" << c.translation;
    }
    IOrvAlmanac* almanac = Make({});
    m_driver->set_ascii("Halftone");
    // Refused after Make, because Init itself fails with -4433 without this interface. The answer
    // then is 0 even though the name is "Halftone".
    m_driver->set_query_result(IID_IOrvCommonInformation, E_NOINTERFACE);
    EXPECT_EQ(0, almanac->get_value(ALMANAC_APP, AV_DITHER));
    // Interface restored, name unreadable: the failure is keyed to the dither tag with the
    // 1024-byte buffer size, so the 1 below comes from the empty name and not from "Halftone".
    m_driver->fail(Side::Feeder, PIX_TAG_GET_ASCII, MakeTagArg(TAG_DITHER, 1024), -4502);
    m_driver->set_query_result(IID_IOrvCommonInformation, S_OK);
    EXPECT_EQ(1, almanac->get_value(ALMANAC_APP, AV_DITHER)) << "an unreadable name is empty, not \"None\"";
}

// Tag values are translated, not passed through: moire 3 becomes 1 while 2 stays 2, and drop-out 4
// becomes 0. Some tags depend on another: 1991 gives deskew 2 with 4176 on but 0 alone, and 1840
// overrides the orientation in 276. The page type rows keep the low byte of each tag, so 0x112 and
// 0x03 pack into 0x12030000.
TEST_F(Values, OptionsReadAtInit) {
    struct Case {
        const char* what;
        int32_t key;
        // Four of the "unread" rows set a neighbouring tag instead of none, such as 5144 for notch
        // erase, which reads 5145. A mixed-up tag number would then return that value instead of
        // the default 0.
        std::vector<TagValue> tags;
        // Signed like get_value's result, which is why 0xAB070000, with its top bit set, needs a
        // cast in the table.
        int32_t expected;
    } cases[] = {
        {"moire 2", AV_REDUCE_MOIRE, {{4189, 2}}, 2},
        {"moire 3", AV_REDUCE_MOIRE, {{4189, 3}}, 1},
        {"moire 1", AV_REDUCE_MOIRE, {{4189, 1}}, 0},
        {"orientation auto", AV_ORIENTATION, {{1840, 1}, {276, 2}}, 4},
        {"orientation 276=2", AV_ORIENTATION, {{276, 2}}, 3},
        {"orientation 276=4", AV_ORIENTATION, {{276, 4}}, 1},
        {"deskew off", AV_DESKEW, {{1991, 1}}, 0},
        {"deskew", AV_DESKEW, {{4176, 1}}, 1},
        {"deskew second", AV_DESKEW, {{4176, 1}, {1991, 1}}, 2},
        {"auto size", AV_AUTO_SIZE, {{1403, 5}}, 1},
        {"remove border", AV_REMOVE_BORDER, {{1821, 1}}, 1},
        {"delete hole", AV_DELETE_HOLE, {{1891, 1}}, 1},
        {"drop out 3", AV_DROP_OUT, {{1410, 3}}, 3},
        {"drop out 4", AV_DROP_OUT, {{1410, 4}}, 0},
        {"enhance colour", AV_ENHANCE_COLOR, {{1823, 2}}, 2},
        {"jpeg", AV_COMPRESSION_JPEG, {{259, 6}}, 1},
        {"jpeg quality default", AV_JPEG_QUALITY, {}, 75},
        {"jpeg quality", AV_JPEG_QUALITY, {{4992, 40}}, 40},
        {"text enhanced 1848=1", AV_TEXT_ENHANCED, {{4880, 1}, {1848, 1}}, 2},
        {"text enhanced 1848=4", AV_TEXT_ENHANCED, {{4880, 1}, {1848, 4}}, 1},
        {"text enhanced 1848=2", AV_TEXT_ENHANCED, {{4880, 1}, {1848, 2}}, 0},
        {"text enhanced off", AV_TEXT_ENHANCED, {{1848, 1}}, 0},
        {"barcode off without types", AV_BARCODE, {{1691, 1}}, 0},
        {"page type parameters", AV_PAGE_TYPE_PARAM, {{1922, 0x112}, {1921, 0x03}}, 0x12030000},
        {"second page type parameters", AV_PAGE_TYPE_PARAM2, {{1968, 0x1AB}, {1967, 0x7}}, static_cast<int32_t>(0xAB070000u)},
        {"barcode check 2", AV_BARCODE_OPTION_28, {{5366, 2}}, 131},
        {"barcode check 5", AV_BARCODE_OPTION_29, {{5366, 5}}, 3},
        {"barcode 31", AV_BARCODE_OPTION_31, {{5343, 1}, {5344, 1}}, 12},
        {"barcode 32 mode 0", AV_BARCODE_OPTION_32, {{5352, 1}, {5354, 0}}, 0x40004},
        {"barcode 32 mode 1", AV_BARCODE_OPTION_32, {{5355, 1}, {5354, 1}}, 0x70010},
        {"barcode 32 mode 2", AV_BARCODE_OPTION_32, {{5353, 1}, {5354, 2}}, 8},
        {"barcode 33", AV_BARCODE_OPTION_33, {{5349, 1}, {5365, 2}}, 32 | 131},
        {"barcode 35", AV_BARCODE_OPTION_35, {{5346, 1}, {5365, 0}}, 8},
        {"unused key 27", 27, {{5343, 1}}, 0},
        // One tag each, read live, with their defaults.
        {"background smoothing", AV_BACKGROUND_SMOOTHING, {{1981, 6}}, 6},
        {"background smoothing unread", AV_BACKGROUND_SMOOTHING, {}, 0},
        {"notch erase", AV_NOTCH_ERASE, {{5145, 1}}, 1},
        {"notch erase unread", AV_NOTCH_ERASE, {{5144, 1}}, 0},
        {"dot erase", AV_DOT_ERASE, {{5144, 2}}, 2},
        {"dot erase unread", AV_DOT_ERASE, {{5145, 2}}, 0},
        {"binary filter level", AV_BINARY_FILTER_LEVEL, {{1982, 3}}, 3},
        {"binary filter level unread", AV_BINARY_FILTER_LEVEL, {{1981, 3}}, 0},
        {"automatic resolution", AV_AUTO_RESOLUTION, {{1964, 1}}, 1},
        {"automatic resolution unread", AV_AUTO_RESOLUTION, {{1982, 1}}, 0},
    };
    for (const Case& c : cases) {
        IOrvAlmanac* almanac = Make(c.tags);
        EXPECT_EQ(c.expected, almanac->get_value(ALMANAC_APP, c.key)) << c.what;
    }
}

// The cover-open scan (1958) is read on the driver's side, where the
// application and the settings dialog set it (the core copies the feeder's
// value there once, at its start, and passes no change on to the feeder).
TEST_F(Values, RemoveLampIsTheDriversCoverOpenScan) {
    struct Case {
        const char* what;
        // The first and last rows give the two sides opposite values, so reading the feeder's side
        // would fail both. The middle row also shows that the answer is reduced to 0 or 1.
        int32_t kit, feeder, expected;
    } cases[] = {{"set on the driver's side", 1, 0, 1},
                 {"2 counts as on", 2, 0, 1},
                 {"cleared there after the feeder's copy", 0, 1, 0}};
    for (const Case& c : cases) {
        IOrvAlmanac* almanac = Make({{1958, c.feeder}}, 1, {{1958, c.kit}});
        EXPECT_EQ(c.expected, almanac->get_value(ALMANAC_APP, AV_REMOVE_LAMP)) << c.what;
    }
}

// Values read live: a change after Init is seen by the next question.
TEST_F(Values, LiveValuesFollowTheDriver) {
    IOrvAlmanac* almanac = Make({{1981, 6}});
    EXPECT_EQ(6, almanac->get_value(ALMANAC_APP, AV_BACKGROUND_SMOOTHING));
    // Same almanac and no second Init: a value cached at Init would still answer 6.
    m_driver->set_long(Side::Feeder, 1981, 9);
    EXPECT_EQ(9, almanac->get_value(ALMANAC_APP, AV_BACKGROUND_SMOOTHING));
}

// Key 6: the low bit says the limit of tag 1921 is 3 or less; an unreadable limit counts as 7.
TEST_F(Values, PageTypeParametersCarryTheSmallLimitBit) {
    // The low word 0x0781 is 1921, the tag whose limit is asked for. The cast is needed because
    // the value does not fit a signed LONG.
    constexpr LONG kLimitOf1921 = static_cast<LONG>(0xFFFE0781u);
    struct Case {
        // When this is false the limit of 0 is not used. The expected low bit is clear, although a
        // real limit of 0 would set it.
        bool limitReadable;
        int32_t limit;
        int32_t expected;
    } cases[] = {
        {true, 2, 0x12030001}, {true, 3, 0x12030001}, {true, 4, 0x12030000}, {true, 7, 0x12030000},
        {false, 0, 0x12030000},
    };
    for (const Case& c : cases) {
        IOrvAlmanac* almanac = Make({{1922, 0x12}, {1921, 0x03}});
        // Set after Make, so the limit has to be read when the key is asked for. Make builds a new
        // driver for each row, so the unreadable row inherits no limit from the one before.
        if (c.limitReadable) m_driver->set_limit(Side::Feeder, kLimitOf1921, c.limit);
        EXPECT_EQ(c.expected, almanac->get_value(ALMANAC_APP, AV_PAGE_TYPE_PARAM))
            << (c.limitReadable ? "limit " + std::to_string(c.limit) : std::string("no limit"));
    }
}

// Key 13 with page-type detection on needs IOrvSDKDriverC2 to select window 2;
// without it the value is mid brightness and contrast.
TEST_F(Values, TextEnhanceParametersWithoutTheSecondDriverInterface) {
    IOrvAlmanac* almanac = Make({{5792, 1}, {1850, 40}, {1902, 50}});
    // Refused after Init, which needs the interface itself. The expected 0x800080 is 128 in both
    // halves, in place of the 40 and 50 set above.
    m_driver->set_query_result(IID_IOrvSDKDriverC2, E_NOINTERFACE);
    EXPECT_EQ(0x800080, almanac->get_value(ALMANAC_APP, AV_TEXT_ENHANCE_PARAM));
    // Without page-type detection the reads themselves fail: both take their lower bound.
    almanac = Make({{1850, 40}, {1902, 50}});
    // Make has built a new driver, so the refusal has to be repeated. The result is 1 in both
    // halves.
    m_driver->set_query_result(IID_IOrvSDKDriverC2, E_NOINTERFACE);
    EXPECT_EQ(0x10001, almanac->get_value(ALMANAC_APP, AV_TEXT_ENHANCE_PARAM));
}

// Key 41 without the host core: in window 2 a dither wins over text enhancement.
TEST_F(Values, BinaryModeOfPageTypeTakesTheDitherFirst) {
    struct Case {
        const char* dither;
        std::vector<TagValue> tags;
        int32_t expected;
    } cases[] = {
        {"Halftone", {}, 1},
        {"Halftone", {{4880, 1, 2}, {1848, 3, 2}}, 1},
        {"None", {{4880, 1, 2}, {1848, 3, 2}}, 2},
        {"None", {}, 0},
    };
    // The same text tags give 1 under "Halftone" and 2 under "None", which proves the order of the
    // two checks.
    for (const Case& c : cases) {
        IOrvAlmanac* almanac = Make(c.tags, 2);
        m_driver->set_ascii(c.dither);
        EXPECT_EQ(c.expected, almanac->get_value(ALMANAC_APP, AV_PAGE_TYPE_BINARY_MODE)) << c.dither;
        EXPECT_EQ(1, m_driver->window(Side::Feeder)) << "the feeder's window is put back";
    }
}

TEST_F(Values, BarcodeTypesAndOptions) {
    IOrvAlmanac* almanac = Make({{1691, 1}});
    ASSERT_EQ(0, almanac->get_value(ALMANAC_APP, AV_BARCODE_TYPE));

    // Built by hand from here on, since Make cannot set the index or the length of a multi-valued
    // tag. Drop comes first for the same reason as in Make.
    Drop();
    m_driver = std::make_unique<FakeDriver>();
    m_driver->set_windows({{300, 300, 0, 0, 300, 300, 1, 8}});
    m_driver->set_long(Side::Feeder, 1691, 1);
    const int32_t symbologies[] = {1, 3, 40, 23, 2};
    // The length tells the almanac how many indexes to read; the loop below then fills indexes 0
    // to 4.
    m_driver->set_length(1692, 5);
    for (int i = 0; i < 5; ++i) m_driver->set_long(Side::Feeder, 1692, symbologies[i], kAnyWindow, static_cast<uint16_t>(i));
    m_driver->set_long(Side::Feeder, 5357, 1);
    ASSERT_EQ(S_OK, AlmanacLibrary::Instance().create_almanac(&m_almanac));
    ASSERT_EQ(0, m_almanac->Init(static_cast<IOrvSDKDriverC*>(m_driver.get())));
    EXPECT_EQ(1, m_almanac->get_value(ALMANAC_APP, AV_BARCODE));
    EXPECT_EQ(-1, m_almanac->get_value(ALMANAC_APP, AV_BARCODE_TYPE)) << "23 sets every bit";
    EXPECT_EQ(4 | 64, m_almanac->get_value(ALMANAC_APP, AV_BARCODE_OPTION_30));
    // Barcode reading needs at least 300 dpi, which this window already has, so the step leaves it
    // unchanged.
    EXPECT_EQ(300, m_almanac->get_xres(ALMANAC_SCANNER));

    // Orientation and search area are set after Init and still show up in the answers, so neither
    // is fixed at Init.
    m_driver->set_length(1746, 4);
    const int32_t directions[] = {1, 4, 2, 0};
    for (int i = 0; i < 4; ++i) m_driver->set_long(Side::Feeder, 1746, directions[i], kAnyWindow, static_cast<uint16_t>(i));
    EXPECT_EQ(3, m_almanac->get_value(ALMANAC_APP, AV_BARCODE_ORIENTATION));

    // Four different numbers, so that swapped coordinates would show.
    m_driver->set_long(Side::Feeder, 1752, 10);
    m_driver->set_long(Side::Feeder, 1753, 20);
    m_driver->set_long(Side::Feeder, 5339, 30);
    m_driver->set_long(Side::Feeder, 5340, 40);
    m_driver->set_long(Side::Feeder, 5338, 1);
    EXPECT_EQ(1, m_almanac->get_value(ALMANAC_APP, AV_BARCODE_AREA_ON));
    // get_string hands out bytes for its other keys; for this key they are a BarcodeSearchArea,
    // hence the cast.
    const auto* area = reinterpret_cast<const BarcodeSearchArea*>(m_almanac->get_string(ALMANAC_APP, AS_BARCODE_AREA));
    ASSERT_NE(nullptr, area);
    EXPECT_EQ(10, area->x);
    EXPECT_EQ(20, area->y);
    EXPECT_EQ(30, area->x_end);
    EXPECT_EQ(40, area->y_end);
}

TEST_F(Values, CustomGammaFillsTheTables) {
    IOrvAlmanac* almanac = Make({});
    // In the order of the string keys, which start at AS_GAMMA_1387; the other three tables follow
    // by index, not by a sorted tag number.
    const uint16_t tags[4] = {1387, 1384, 1385, 1386};
    // Every third entry is set, and each table is shifted by its number: entry 3 holds 3, 4, 5 and
    // 6 in turn, which tells the tables apart. Entry 4 is left out on purpose, to be read as 0
    // below.
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 256; i += 3) m_driver->set_long(Side::Feeder, tags[t], (i + t) & 0xFF, kAnyWindow, static_cast<uint16_t>(i));
    EXPECT_EQ(0, almanac->get_value(ALMANAC_APP, AV_CUSTOM_GAMMA));
    EXPECT_EQ(0, almanac->get_string(ALMANAC_APP, AS_GAMMA_1387)[3]) << "tables stay zero until gamma is on";

    // Switched on after Init, so the tables must be filled without another one.
    m_driver->set_long(Side::Feeder, TAG_GAMMA, 1);
    EXPECT_EQ(1, almanac->get_value(ALMANAC_APP, AV_CUSTOM_GAMMA));
    for (int t = 0; t < 4; ++t) {
        const uint8_t* table = almanac->get_string(ALMANAC_SCANNER, AS_GAMMA_1387 + t);  // the side is not used
        ASSERT_NE(nullptr, table);
        EXPECT_EQ((3 + t) & 0xFF, table[3]) << t;
        EXPECT_EQ(0, table[4]) << "a value that cannot be read is 0";
    }
    EXPECT_EQ(nullptr, almanac->get_string(ALMANAC_APP, 6));
    EXPECT_EQ(nullptr, almanac->get_string(ALMANAC_APP, 0));
}

TEST_F(Values, ObjectKeysAndSides) {
    // Created directly because Make would run Init, and the first check needs an object that has
    // not been through it. This one belongs to the test and is released here; the one from Make
    // further down belongs to the fixture.
    IOrvAlmanac* almanac = nullptr;
    ASSERT_EQ(S_OK, AlmanacLibrary::Instance().create_almanac(&almanac));
    EXPECT_EQ(1, almanac->get_value(ALMANAC_APP, AV_WINDOWS_NOT_READ)) << "before Init";
    almanac->Release();

    almanac = Make({{5141, 1}}, 3);
    EXPECT_EQ(0, almanac->get_value(ALMANAC_APP, AV_WINDOWS_NOT_READ));
    EXPECT_EQ(3, almanac->get_value(ALMANAC_APP, AV_WINDOW_COUNT));
    almanac->select_window(2);
    EXPECT_EQ(2, almanac->get_value(ALMANAC_APP, AV_CURRENT_WINDOW));
    // Edge is on and three windows are read, yet these keys answer 0 on the scanner's side: they
    // belong to the application's side.
    for (int32_t key : {0, 2, 20, 22, 49}) EXPECT_EQ(0, almanac->get_value(ALMANAC_SCANNER, key)) << key;
    for (int32_t key : {50, 51, -1, 1000}) EXPECT_EQ(0, almanac->get_value(ALMANAC_APP, key)) << key;
    // Uninit resets the flag but does not free the object; the fixture's Release still follows.
    EXPECT_EQ(0, almanac->Uninit());
    EXPECT_EQ(1, almanac->get_value(ALMANAC_APP, AV_WINDOWS_NOT_READ)) << "after Uninit";
    EXPECT_EQ(300, almanac->get_xres(ALMANAC_APP)) << "the settings stay available";
}

TEST_F(Values, TextEnhanceParametersComeFromWindowTwoWhenPageTypeIsOn) {
    // Four distinct numbers show both the window and the half a value came from.
    IOrvAlmanac* almanac = Make({{5792, 1}, {1850, 10, 1}, {1902, 20, 1}, {1850, 30, 2}, {1902, 40, 2}}, 2);
    almanac->select_window(1);
    // Window 1 is selected, yet window 2 supplies the values: 1902's 40 in the high word and
    // 1850's 30 in the low word, or 0x28001E. Without tag 5792 the same key below gives window 1's
    // 20 and 10.
    EXPECT_EQ(40 << 16 | 30, almanac->get_value(ALMANAC_APP, AV_TEXT_ENHANCE_PARAM));
    EXPECT_EQ(1, m_driver->window(Side::Feeder));

    almanac = Make({{1850, 10, 1}, {1902, 20, 1}, {1850, 30, 2}, {1902, 40, 2}}, 2);
    EXPECT_EQ(20 << 16 | 10, almanac->get_value(ALMANAC_APP, AV_TEXT_ENHANCE_PARAM));
}

TEST_F(Values, ModuleAndDumpLinesReachTheLog) {
    OpenInfoLog(GetModuleHandleA(nullptr));
    char path[MAX_PATH] = {};
    CInfoLogDll& dll = CInfoLogger::Instance().dll();
    ASSERT_NE(nullptr, dll.OrvInfoGetLogPathA);
    // The path has to be asked for while the log is open, since it is taken from the logger's
    // handle.
    dll.OrvInfoGetLogPathA(CInfoLogger::Instance().handle(), path, MAX_PATH);
    Make({}, 1);
    // Closed before the file is read, so that the lines are looked for in a finished log.
    CloseInfoLog();
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const std::string log = text.str();
    // SetUp has the module loaded before the log is opened here, so the search covers the whole
    // file and not just the part after OpenInfoLog. The width of 1200 comes from the 300 pixel
    // window in Make.
    for (const char* line : {"Almanac Dll start", "DLL_PROCESS_ATTACH", "CreateAlmanac end", "window_count is 1",
                             "to Scanner(mud)", "to App(mud)", "width_mud = 1200", "CAlmanac::Init() end"})
        EXPECT_NE(std::string::npos, log.find(line)) << line;
}

}  // namespace
