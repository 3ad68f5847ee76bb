// KS3482V.pxn (and its copy KS7356V.pxn) through the ISIS runtime: the sheet
// feeder's pages held against the test page's design (the page check) and
// against the unit renderer's own rendering of the window through the camera,
// duplex, the faults, the job separator and bar data, the manual-feed wait,
// the settings read per batch, the host dialog and the message log.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "PageCheck.h"
#include "PageRenderer.h"
#include "RuntimeApplicationTest.h"
#include "SheetPlan.h"
#include "StiClassKeys.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"

using namespace orv;
using namespace orv::isis;
using orvtest::Ptr;

namespace {
const char* const kSettingsKey = "Software\\ISIS Simulated Host\\KS3482V";

void ClearSettings(const char* key = kSettingsKey) { RegDeleteKeyA(HKEY_CURRENT_USER, key); }

void SetDword(const char* name, DWORD value, const char* key = kSettingsKey) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr), 0);
    RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(k);
}

void SetText(const char* name, const char* value) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr), 0);
    RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(std::strlen(value) + 1));
    RegCloseKey(k);
}

// -1 when the value is absent.
long GetDword(const char* name) {
    DWORD value = 0, size = sizeof value, type = 0;
    if (RegGetValueA(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_DWORD, &type, &value, &size) != ERROR_SUCCESS)
        return -1;
    return static_cast<long>(value);
}

// What the host passes on to the next driver.
struct Received {
    uint16_t msg;
    int32_t p1;
    int32_t p2;
};
std::vector<Received> g_received;

int32_t ORV_STDCALL RecorderEntry(uint32_t, uint32_t message, int32_t p1, int32_t p2) {
    const uint16_t msg = static_cast<uint16_t>(message);
    if (msg == PIX_DRV_NDRIVER || msg == PIX_DRV_SDRIVER || msg == PIX_DRV_EDRIVER) return kOk;
    g_received.push_back({msg, p1, p2});
    return kOk;
}

int Count(uint16_t msg) {
    int n = 0;
    for (const Received& r : g_received) n += r.msg == msg;
    return n;
}

// The window every page test scans: 100 dpi, 2 x 1.5 inch at (0.3, 0.1) inch.
constexpr int32_t kDpi = 100, kLeft = 30, kTop = 10, kWidth = 200, kLength = 150;

// The same window written out for the unit's renderer (1/1200 inch).
plt470sim::ScanWindow ExpectedWindow(plt470sim::Composition composition, unsigned bitsPerPixel) {
    plt470sim::ScanWindow w;
    w.xResolution = w.yResolution = kDpi;
    w.left = kLeft * 12;
    w.top = kTop * 12;
    w.width = kWidth * 12;
    w.length = kLength * 12;
    w.composition = composition;
    w.bitDepth = composition == plt470sim::Composition::Lineart ? 1 : 8;
    w.feeder = true;
    w.bytesPerLine = (kWidth * bitsPerPixel + 7) / 8;
    w.lineCount = kLength;
    return w;
}

std::vector<uint8_t> Expected(int sheet, plt470sim::Side side, plt470sim::Composition composition, unsigned bits) {
    const hostdriver::SheetMarkedPage page(sheet);
    plt470sim::Tone camera;
    camera.calibrated = true;
    return plt470sim::renderLines(page, ExpectedWindow(composition, bits), side, 0, kLength, &camera);
}

int g_queries = 0;
std::atomic<DWORD> g_queryThread{0};
int CancelAfterThree() {
    g_queryThread = GetCurrentThreadId();
    return ++g_queries >= 3 ? 1 : 0;
}

class HostDriverTest : public orvtest::RuntimeApplicationTest {
protected:
    void SetUp() override {
        ClearSettings();
        g_received.clear();
        OpenRuntime();
        Open("KS3482V");
    }
    void TearDown() override {
        UnlinkRecorder();
        if (m_driver.entry) {
            EXPECT_EQ(m_unload(&m_driver), 0);
        }
        m_driver = {};
        CloseRuntime();
        ClearSettings();
    }
    void Open(const char* name) {
        ASSERT_EQ(m_load(nullptr, name, &m_driver, kLoadByName), 0);
        ASSERT_EQ(m_init(&m_driver, nullptr, 0), 0);
        const std::string file = std::string(name) + ".pxn";
        HMODULE module = GetModuleHandleA(file.c_str());
        ASSERT_NE(module, nullptr);
        m_log = reinterpret_cast<const char*(__stdcall*)()>(reinterpret_cast<void*>(GetProcAddress(module, "HostDriverLog")));
        ASSERT_NE(m_log, nullptr);
    }
    void SetLong(uint16_t tag, int32_t value) { ASSERT_EQ(Send(PIX_TAG_SET_LONG, tag, value), 0) << tag; }
    int32_t GetLong(uint16_t tag) {
        int32_t value = -12345;
        EXPECT_EQ(Send(PIX_TAG_GET_LONG, tag, Ptr(&value)), 0) << tag;
        return value;
    }
    void SetResolution(int32_t dpi) {
        int32_t pair[2] = {dpi, 1};
        ASSERT_EQ(Send(PIX_TAG_SET_RATIONAL, TAG_XRESOLUTION, Ptr(pair)), 0);
        ASSERT_EQ(Send(PIX_TAG_SET_RATIONAL, TAG_YRESOLUTION, Ptr(pair)), 0);
    }
    // The test window, in the composition samples x bits.
    void SetWindow(int32_t samples, int32_t bits) {
        SetResolution(kDpi);
        SetLong(TAG_XPOSITION, kLeft);
        SetLong(TAG_YPOSITION, kTop);
        SetLong(TAG_IMAGEWIDTH, kWidth);
        SetLong(TAG_IMAGELENGTH, kLength);
        SetLong(TAG_SAMPLESPERPIXEL, samples);
        SetLong(TAG_BITSPERSAMPLE, bits);
    }
    // Pages until "no page": their bytes and end codes.
    struct Page {
        std::vector<uint8_t> bytes;
        int end;
    };
    std::vector<Page> ScanBatch(int limit = 10) {
        std::vector<Page> pages;
        for (int i = 0; i < limit && PageLoaded() == kStackPageLoaded; ++i) {
            Page p{};
            p.bytes = ReadPage(&p.end);
            pages.push_back(std::move(p));
        }
        Send(PIX_DRV_SCANAHEADCLEAR, 0, 0);
        return pages;
    }
    std::string Log() { return m_log(); }

    const char*(__stdcall* m_log)() = nullptr;
};

TEST_F(HostDriverTest, DefaultsAreTheInterimFeederValues) {
    // The values the flatbed side reads from the feeder (a black-and-white A4
    // page at 300 dpi from the corner, no options, an empty hopper).
    struct Case {
        uint16_t tag;
        int32_t value;
    };
    const Case cases[] = {{256, 2480}, {257, 3508}, {258, 1}, {259, 1}, {277, 1}, {286, 0}, {287, 0},
                          {1281, 128}, {1282, 128}, {4176, 0}, {4992, 75}, {4193, 0}, {1818, 0}, {2176, 0}};
    for (const Case& c : cases) EXPECT_EQ(GetLong(c.tag), c.value) << c.tag;
    int32_t pair[2] = {};
    ASSERT_EQ(Send(PIX_TAG_GET_RATIONAL, TAG_XRESOLUTION, Ptr(pair)), 0);
    EXPECT_EQ(pair[0] / pair[1], 300);
    char text[64] = {};
    ASSERT_EQ(Send(PIX_TAG_GET_ASCII, (sizeof text << 16) | TAG_PAGESIZE, Ptr(text)), 0);
    EXPECT_STREQ(text, "A4");
    EXPECT_EQ(PageLoaded(), kStackNoPage);
    // The largest page: 8.5 x 14 inch at the current resolution.
    int32_t high = 0;
    ASSERT_EQ(Send(PIX_CHOICE_GET_LONG, (0xFFFE << 16) | TAG_IMAGELENGTH, Ptr(&high)), 0);
    EXPECT_EQ(high, 4200);
    // Brightness and contrast, plain and under text enhancement, are ranges
    // whose ends the settings dialog's sliders read.
    for (uint16_t tone : {1281, 1282, 1850, 1902}) {
        int32_t ends[2] = {-1, -1};
        ASSERT_EQ(Send(PIX_CHOICE_GET_LONG, (0xFFFF << 16) | tone, Ptr(&ends[0])), 0) << tone;
        ASSERT_EQ(Send(PIX_CHOICE_GET_LONG, (0xFFFE << 16) | tone, Ptr(&ends[1])), 0) << tone;
        EXPECT_EQ(ends[0], 0) << tone;
        EXPECT_EQ(ends[1], 255) << tone;
    }
    // The tag list names the tags the core reads.
    int32_t count = 0;
    ASSERT_EQ(Send(PIX_TAG_GET_LENGTH, 0, Ptr(&count)), 0);
    std::vector<int32_t> tags;
    for (int32_t i = 0; i < count; ++i) {
        int32_t tag = 0;
        ASSERT_EQ(Send(PIX_TAG_GET_LONG, i << 16, Ptr(&tag)), 0);
        tags.push_back(tag);
    }
    for (int32_t wanted : {256, 257, 258, 276, 277, 282, 283, 286, 287, 296, 1293, 1300, 1447, 1448, 1690, 1707, 1708,
                           1818, 1847, 1934, 1941, 1964, 1966, 2176, 4176, 4193, 5316, 5363, 5792, 5927})
        EXPECT_NE(std::find(tags.begin(), tags.end(), wanted), tags.end()) << wanted;
}

// The window tags as the feeder control's workarounds use them: count limits
// read with 0x411, and values per window that leave the others alone.
TEST_F(HostDriverTest, WindowTagsKeepValuesPerWindow) {
    for (uint16_t countTag : {TAG_WINDOW_COUNT_FRONT, TAG_WINDOW_COUNT_BACK}) {
        int32_t high = 0;
        ASSERT_EQ(Send(PIX_CHOICE_GET_LONG, (0xFFFE << 16) | countTag, Ptr(&high)), 0);
        EXPECT_EQ(high, 2) << countTag;
        EXPECT_EQ(GetLong(countTag), 1) << countTag;
    }
    const auto xres = [this](int32_t window) {
        SetLong(TAG_WINDOW, window);
        int32_t pair[2] = {};
        EXPECT_EQ(Send(PIX_TAG_GET_RATIONAL, TAG_XRESOLUTION, Ptr(pair)), 0);
        return pair[1] ? pair[0] / pair[1] : -1;
    };
    SetLong(TAG_WINDOW, 2);
    int32_t pair[2] = {200, 1};
    ASSERT_EQ(Send(PIX_TAG_SET_RATIONAL, TAG_XRESOLUTION, Ptr(pair)), 0);
    SetLong(TAG_WINDOW, -2);
    SetLong(5792, 1);
    EXPECT_EQ(xres(2), 200);
    EXPECT_EQ(xres(1), 300);
    EXPECT_EQ(xres(0), 300);
    EXPECT_EQ(xres(-2), 300);
    EXPECT_EQ(GetLong(5792), 1);  // window -2
    SetLong(TAG_WINDOW, 1);
    EXPECT_EQ(GetLong(5792), 0);
    SetLong(TAG_WINDOW, 0);
    EXPECT_EQ(GetLong(TAG_WINDOW), 0);
}

// Each sheet's page is the test page as designed under a calibrated camera
// (paper near white, ink near black), marked with its sheet, and the host
// says what its levels mean (262: 1-bit 0, ink is 1; gray 1; RGB 2): the
// page check holds it right, in each composition.
TEST_F(HostDriverTest, FeederPagesAreTheTestPageMarkedWithTheirSheet) {
    struct Case {
        int32_t samples, bits;
        pagecheck::Mode mode;
        int32_t photometric;
    };
    const Case cases[] = {{1, 1, pagecheck::Mode::BlackWhite, 0},
                          {1, 8, pagecheck::Mode::Gray, 1},
                          {3, 8, pagecheck::Mode::Colour, 2}};
    Link(RecorderEntry);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits * c.samples);
        g_received.clear();
        SetDword("Sheets", 2);
        SetWindow(c.samples, c.bits);
        const std::vector<Page> pages = ScanBatch();
        ASSERT_EQ(pages.size(), 2u);
        std::vector<int32_t> photometric;
        for (const Received& r : g_received)
            if (r.msg == PIX_TAG_SET_LONG && r.p1 == TAG_PHOTOMETRICINTERPRETATION) photometric.push_back(r.p2);
        EXPECT_EQ(std::vector<int32_t>(2, c.photometric), photometric) << "each page says what its levels mean";
        for (int sheet = 1; sheet <= 2; ++sheet) {
            SCOPED_TRACE(sheet);
            EXPECT_EQ(pages[sheet - 1].end, kEndOfZone);
            pagecheck::Page page;
            page.width = kWidth;
            page.length = kLength;
            page.samples = c.samples;
            page.bits = c.bits;
            page.photometric = photometric.size() == 2 ? photometric[sheet - 1] : -1;
            page.xResolution = page.yResolution = kDpi;
            page.pixels = pages[sheet - 1].bytes;
            pagecheck::Request request;
            request.left = kLeft * 1200 / kDpi;
            request.top = kTop * 1200 / kDpi;
            request.xResolution = request.yResolution = kDpi;
            request.width = kWidth;
            request.length = kLength;
            request.mode = c.mode;
            request.sheet = sheet;
            const pagecheck::Verdict verdict = pagecheck::checkPage(page, request);
            EXPECT_TRUE(verdict.right) << verdict.summary();
        }
        EXPECT_FALSE(pages[0].bytes == pages[1].bytes);  // the sheet mark differs
        EXPECT_EQ(GetDword("Sheets"), 0);                // the hopper is empty now
    }
}

TEST_F(HostDriverTest, DuplexGivesFrontThenRearOfEachSheet) {
    SetDword("Sheets", 2);
    SetWindow(1, 8);
    SetLong(TAG_SCANTYPE, 4);
    const std::vector<Page> pages = ScanBatch();
    ASSERT_EQ(pages.size(), 4u);
    const auto gray = plt470sim::Composition::Gray;
    EXPECT_TRUE(pages[0].bytes == Expected(1, plt470sim::Side::Front, gray, 8));
    EXPECT_TRUE(pages[1].bytes == Expected(1, plt470sim::Side::Rear, gray, 8));
    EXPECT_TRUE(pages[2].bytes == Expected(2, plt470sim::Side::Front, gray, 8));
    EXPECT_TRUE(pages[3].bytes == Expected(2, plt470sim::Side::Rear, gray, 8));
    EXPECT_FALSE(pages[0].bytes == pages[1].bytes);
}

TEST_F(HostDriverTest, BackWindowKeepsItsOwnSettings) {
    Link(RecorderEntry);
    SetDword("Sheets", 1);
    SetWindow(1, 8);
    SetLong(TAG_SCANTYPE, 4);
    SetLong(TAG_WINDOW, -1);
    SetLong(TAG_BITSPERSAMPLE, 1);
    SetLong(TAG_WINDOW, 0);
    const std::vector<Page> pages = ScanBatch();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(pages[0].bytes == Expected(1, plt470sim::Side::Front, plt470sim::Composition::Gray, 8));
    EXPECT_TRUE(pages[1].bytes == Expected(1, plt470sim::Side::Rear, plt470sim::Composition::Lineart, 1));
    // Each page reports its own window's depth, and the settings stay.
    std::vector<int32_t> depths;
    for (const Received& r : g_received)
        if (r.msg == PIX_TAG_SET_LONG && r.p1 == TAG_BITSPERSAMPLE) depths.push_back(r.p2);
    ASSERT_FALSE(depths.empty());
    EXPECT_EQ(depths.back(), 1);
    EXPECT_NE(std::find(depths.begin(), depths.end(), 8), depths.end());
    EXPECT_EQ(GetLong(TAG_BITSPERSAMPLE), 8);
}

TEST_F(HostDriverTest, PaperJamEndsThePageWithItsCodeAndUsesTheSheetUp) {
    Link(RecorderEntry);
    SetDword("Sheets", 3);
    SetDword("JamSheet", 2);
    SetWindow(1, 8);
    std::vector<Page> pages;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(PageLoaded(), kStackPageLoaded);
        Page p{};
        p.bytes = ReadPage(&p.end);
        pages.push_back(std::move(p));
    }
    Send(PIX_DRV_SCANAHEADCLEAR, 0, 0);
    EXPECT_EQ(pages[0].end, kEndOfZone);
    EXPECT_EQ(pages[1].end, kPaperJam);
    // Half the page came before the jam.
    const std::vector<uint8_t> full = Expected(2, plt470sim::Side::Front, plt470sim::Composition::Gray, 8);
    ASSERT_EQ(pages[1].bytes.size(), full.size() / 2 / kWidth * kWidth);
    EXPECT_TRUE(std::equal(pages[1].bytes.begin(), pages[1].bytes.end(), full.begin()));
    EXPECT_EQ(GetDword("Sheets"), 1);     // the jammed sheet is gone
    EXPECT_EQ(GetDword("JamSheet"), -1);  // the fault fired once
    // Every open and close reached the next driver, the jammed page's too.
    EXPECT_EQ(Count(PIX_DRV_NPAGE), 2);
    EXPECT_EQ(Count(PIX_DRV_NZONE), 2);
    EXPECT_EQ(Count(PIX_DRV_EZONE), 2);
    EXPECT_EQ(Count(PIX_DRV_EPAGE), 2);
    EXPECT_EQ(Count(PIX_DRV_ESTACK), 2);
    // The next batch scans the sheet left, as sheet 1 of that batch.
    const std::vector<Page> next = ScanBatch();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_TRUE(next[0].bytes == Expected(1, plt470sim::Side::Front, plt470sim::Composition::Gray, 8));
}

TEST_F(HostDriverTest, DoubleFeedFailsThePageStartAndLeavesTheSheet) {
    SetDword("Sheets", 2);
    SetDword("DoubleFeedSheet", 2);
    SetWindow(1, 1);
    ASSERT_EQ(PageLoaded(), kStackPageLoaded);
    int end = 0;
    ReadPage(&end);
    EXPECT_EQ(end, kEndOfZone);
    int32_t answer = 0;
    EXPECT_EQ(Send(PIX_DRV_STACK, 1, Ptr(&answer)), kDoubleFeed);
    Send(PIX_DRV_SCANAHEADCLEAR, 0, 0);
    EXPECT_EQ(GetDword("Sheets"), 1);
    EXPECT_EQ(GetDword("DoubleFeedSheet"), -1);
    // Once cleared, the sheet feeds.
    EXPECT_EQ(ScanBatch().size(), 1u);
    EXPECT_EQ(PageLoaded(), kStackNoPage);  // empty hopper
    Send(PIX_DRV_SCANAHEADCLEAR, 0, 0);
}

TEST_F(HostDriverTest, JobSeparatorAndBarDataReachTheNextDriverOnTheirSheets) {
    Link(RecorderEntry);
    SetDword("Sheets", 3);
    SetText("JobSeparatorSheets", "2");
    SetText("BarcodeSheets", "1,3");
    SetWindow(1, 1);
    std::vector<int> separators, bardata;
    for (int sheet = 1; sheet <= 3; ++sheet) {
        g_received.clear();
        ASSERT_EQ(PageLoaded(), kStackPageLoaded);
        int end = 0;
        ReadPage(&end);
        for (const Received& r : g_received) {
            if (r.msg == PIX_TAG_SET_LONG && r.p1 == TAG_JOBSEPDETECTED && r.p2 == 1) separators.push_back(sheet);
            if (r.msg == PIX_DRV_BARDATAREADY) bardata.push_back(sheet);
        }
    }
    Send(PIX_DRV_SCANAHEADCLEAR, 0, 0);
    EXPECT_EQ(separators, std::vector<int>({2}));
    EXPECT_EQ(bardata, std::vector<int>({1, 3}));
}

TEST_F(HostDriverTest, SettingsAreReadAtEachBatchStart) {
    SetWindow(1, 1);
    EXPECT_EQ(ScanBatch().size(), 0u);
    SetDword("Sheets", 1);
    EXPECT_EQ(ScanBatch().size(), 1u);
    // A bad list is left out; the sheets still feed.
    SetDword("Sheets", 1);
    SetText("JobSeparatorSheets", "two");
    EXPECT_EQ(ScanBatch().size(), 1u);
    EXPECT_NE(Log().find("settings: JobSeparatorSheets is no list of sheets: two\n"), std::string::npos) << Log();
    // The buttons are read whenever the core asks.
    SetDword("Buttons", 2);
    EXPECT_EQ(GetLong(1818), 2);
}

TEST_F(HostDriverTest, ManualFeedWaitsAskingTheCallBackFromItsOwnThread) {
    SetWindow(1, 1);
    SetLong(TAG_MANUALFEED, 1);
    g_queries = 0;
    g_queryThread = 0;
    SetLong(2176, Ptr(reinterpret_cast<void*>(&CancelAfterThree)));
    EXPECT_EQ(PageLoaded(), kStackNoPage);
    Send(PIX_DRV_SCANAHEADCLEAR, 0, 0);
    EXPECT_EQ(g_queries, 3);
    EXPECT_NE(g_queryThread.load(), 0u);
    EXPECT_NE(g_queryThread.load(), GetCurrentThreadId());
    // Without manual feed an empty hopper answers at once.
    SetLong(TAG_MANUALFEED, 0);
    EXPECT_EQ(PageLoaded(), kStackNoPage);
    Send(PIX_DRV_SCANAHEADCLEAR, 0, 0);
    EXPECT_EQ(g_queries, 3);
}

TEST_F(HostDriverTest, MessageLogHoldsMessageArgumentsAndResult) {
    SetWindow(1, 1);
    int32_t value = 0;
    Send(PIX_TAG_GET_LONG, 4992, Ptr(&value));
    Send(PIX_TAG_GET_LONG, 9999, Ptr(&value));
    EXPECT_EQ(PageLoaded(), kStackNoPage);
    const std::string log = Log();
    char line[64];
    std::snprintf(line, sizeof line, "0x310 0x1380 0x%x 0\n", static_cast<unsigned>(Ptr(&value)));
    EXPECT_NE(log.find(line), std::string::npos) << log;
    std::snprintf(line, sizeof line, "0x310 0x270f 0x%x %d\n", static_cast<unsigned>(Ptr(&value)), kNoSuchTag);
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_NE(log.find("0x604 0x1 "), std::string::npos) << log;
    EXPECT_NE(log.find("0x510 "), std::string::npos);  // from the start
}

TEST_F(HostDriverTest, GammaAndParametersAreAnsweredByTheHostItself) {
    Link(RecorderEntry);
    EXPECT_EQ(Send(PIX_DRV_SENDGAMMA, 0, 0), 0);
    EXPECT_EQ(Send(PIX_DRV_SENDPARAMS, 0, 0), 0);
    EXPECT_EQ(Count(PIX_DRV_SENDGAMMA) + Count(PIX_DRV_SENDPARAMS), 0);
}

TEST_F(HostDriverTest, DriverStringsNameTheHost) {
    char text[128] = {};
    ASSERT_EQ(Send(PIX_DRV_GET_STRING, -129, Ptr(text)), 0);
    EXPECT_STREQ(text, "KS-3482V");
    ASSERT_EQ(Send(PIX_DRV_GET_STRING, -128, Ptr(text)), 0);
    EXPECT_NE(std::string(text).find("3482"), std::string::npos) << text;
}

// The title's device name is what the core calls the host scanner's STI
// device (name_on_none): the device whose driver name is the module's, from
// the class keys the STI layer lists; "NameOnNone" in the settings wins.
TEST_F(HostDriverTest, HostDialogIsTitledWithItsStiDeviceNameAndHasAScanButton) {
    using orvtest::StiDeviceKey;
    const StiDeviceKey flatbed{"0000", "NORVI PLT-470 USB"};
    StiDeviceKey foreignMaker{"0001", "NORVI KS-3482V USB"};
    foreignMaker.provider = "Other Devices Ltd.";
    StiDeviceKey byDriverName{"0004", "NORVI KS-9999 USB"};
    byDriverName.isisDriverName = "KS7356V.pxn";
    struct Case {
        const char* label;
        bool installedDevices;
        std::vector<StiDeviceKey> devices;
        const char* module;
        const char* nameSetting;
        const char* title;
    } cases[] = {
        {"as installed", true, {}, "KS3482V", nullptr, "Properties for Norvi KS-3482V on STI - 0000"},
        {"maker text before NORVI, another instance", false,
         {flatbed, {"0003", "ACME NORVI KS-3482V USB"}}, "KS3482V", nullptr,
         "Properties for Norvi KS-3482V on STI - 0003"},
        {"the device of this driver, not the first host",
         false, {{"0001", "NORVI KS-7356V USB"}, {"0002", "NORVI KS-3482V USB"}}, "KS3482V", nullptr,
         "Properties for Norvi KS-3482V on STI - 0002"},
        {"the class key's ISIS driver name", false, {flatbed, byDriverName}, "KS7356V", nullptr,
         "Properties for Norvi KS-9999 on STI - 0004"},
        {"no device of this driver", false, {flatbed, foreignMaker}, "KS3482V", nullptr,
         "Properties for Norvi KS-3482V on None"},
        {"the settings' name", true, {}, "KS3482V", "Norvi KS-3482V on STI - 0007",
         "Properties for Norvi KS-3482V on STI - 0007"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        orvtest::StiClassKeys keys(!c.installedDevices);
        for (const StiDeviceKey& device : c.devices) device.Write();
        ClearSettings();
        if (c.nameSetting) SetText("NameOnNone", c.nameSetting);
        if (std::strcmp(c.module, "KS3482V") != 0) {
            EXPECT_EQ(m_unload(&m_driver), 0);
            m_driver = {};
            Open(c.module);
        }
        orvtest::DialogDriver driver;
        int result = 1;
        std::string button;
        driver.Drive([&] { result = Send(PIX_DRV_SET_MORE, 0, static_cast<int32_t>(0x80000000u)); },
                     [&](orvtest::DialogDriver& d) {
                         HWND dialog = d.WaitWindow(c.title);
                         ASSERT_NE(dialog, nullptr);
                         button = orvtest::DialogDriver::Text(orvtest::DialogDriver::Item(dialog, IDOK));
                         d.Click(dialog, IDOK);
                     });
        EXPECT_EQ(button, "Scan");
        EXPECT_EQ(result, 0);
        if (std::strcmp(c.module, "KS3482V") != 0) {
            EXPECT_EQ(m_unload(&m_driver), 0);
            m_driver = {};
            Open("KS3482V");
        }
    }
}

// The host keeps square pixels: a Y resolution follows the X one of its
// window (the core passes only X to the feeder side); a Y set afterwards stands.
TEST_F(HostDriverTest, TheYResolutionFollowsTheXResolutionOfItsWindow) {
    auto set = [&](uint16_t tag, int32_t dpi) {
        int32_t pair[2] = {dpi, 1};
        ASSERT_EQ(Send(PIX_TAG_SET_RATIONAL, tag, Ptr(pair)), 0) << tag;
    };
    auto get = [&](uint16_t tag) {
        int32_t pair[2] = {0, 0};
        EXPECT_EQ(Send(PIX_TAG_GET_RATIONAL, tag, Ptr(pair)), 0) << tag;
        return pair[1] ? pair[0] / pair[1] : -1;
    };
    set(TAG_XRESOLUTION, 200);
    EXPECT_EQ(get(TAG_YRESOLUTION), 200);
    set(TAG_YRESOLUTION, 150);
    EXPECT_EQ(get(TAG_XRESOLUTION), 200);
    EXPECT_EQ(get(TAG_YRESOLUTION), 150);
    SetLong(TAG_WINDOW, -1);
    set(TAG_XRESOLUTION, 400);
    EXPECT_EQ(get(TAG_YRESOLUTION), 400);
    SetLong(TAG_WINDOW, 0);
    EXPECT_EQ(get(TAG_YRESOLUTION), 150) << "the other window's Y stays";
}

// The page size is one of the host's pages and becomes the area of the
// current window at its resolution, from the corner; a settings file keeps
// the host's values by tag number, and restores a custom area after the size.
TEST_F(HostDriverTest, APageSizeIsOneOfTheHostsAndBecomesTheArea) {
    int32_t count = 0;
    ASSERT_EQ(Send(PIX_CHOICE_GET_COUNT, TAG_PAGESIZE, Ptr(&count)), 0);
    std::vector<std::string> names;
    for (int32_t i = 0; i < (count & 0xFFFF); ++i) {
        char name[64] = {};
        ASSERT_EQ(Send(PIX_CHOICE_GET_ASCII, (i << 16) | TAG_PAGESIZE, Ptr(name)), 0);
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Letter", "Legal", "A4", "A5", "Scanner's Maximum"}));
    SetResolution(200);
    SetLong(TAG_XPOSITION, 10);
    ASSERT_EQ(Send(PIX_TAG_SET_ASCII, TAG_PAGESIZE, Ptr("Legal")), 0);
    // 8.5 x 14 inch at 200 dpi.
    EXPECT_EQ(GetLong(TAG_IMAGEWIDTH), 1700);
    EXPECT_EQ(GetLong(TAG_IMAGELENGTH), 2800);
    EXPECT_EQ(GetLong(TAG_XPOSITION), 0);
    // A page the host does not list changes nothing.
    SetLong(TAG_IMAGELENGTH, 2000);
    Send(PIX_TAG_SET_ASCII, TAG_PAGESIZE, Ptr("Tabloid"));
    char size[32] = {};
    ASSERT_EQ(Send(PIX_TAG_GET_ASCII, (sizeof size << 16) | TAG_PAGESIZE, Ptr(size)), 0);
    EXPECT_STREQ(size, "Legal");
    EXPECT_EQ(GetLong(TAG_IMAGELENGTH), 2000);

    SetLong(TAG_IMAGEWIDTH, 640);
    char file[MAX_PATH];
    GetTempPathA(MAX_PATH, file);
    std::strcat(file, "hostdriver-settings.ini");
    DeleteFileA(file);
    ASSERT_EQ(Send(PIX_TAG_SAVE_FILE, Ptr("Host"), Ptr(file)), 0);
    char value[64] = {};
    GetPrivateProfileStringA("Host", "1282", "", value, sizeof value, file);
    EXPECT_STREQ(value, "128") << "the brightness under its number";
    GetPrivateProfileStringA("Host", "1294", "", value, sizeof value, file);
    EXPECT_STREQ(value, "Legal");
    ASSERT_EQ(Send(PIX_TAG_SET_ASCII, TAG_PAGESIZE, Ptr("A5")), 0);
    ASSERT_EQ(Send(PIX_TAG_RESTORE_FILE, Ptr("Host"), Ptr(file)), 0);
    EXPECT_EQ(GetLong(TAG_IMAGEWIDTH), 640) << "the saved area after the size";
    DeleteFileA(file);
}

// The settings' "Tags" are the values the driver starts with (what tests and
// the demo set on the feeder side): windowed ones for every window; a line
// the host's table cannot take is named in the log and left out.
TEST_F(HostDriverTest, SettingsTagsAreTheValuesTheDriverStartsWith) {
    SetText("Tags", "277=3; 258=8;259=6;4176=1\n4992=80;282=200/1;1280=Halftone 1;1387[2]=7;1708=2;277=x;bad");
    EXPECT_EQ(m_unload(&m_driver), 0);
    m_driver = {};
    Open("KS3482V");
    const struct {
        uint16_t tag;
        int32_t value;
    } cases[] = {{259, 6}, {4176, 1}, {4992, 80}, {1708, 1}, {1281, 128}};
    for (const auto& c : cases) EXPECT_EQ(GetLong(c.tag), c.value) << c.tag;
    for (int32_t window : {0, 1, -1}) {
        SetLong(TAG_WINDOW, window);
        EXPECT_EQ(GetLong(TAG_SAMPLESPERPIXEL), 3) << "window " << window;
        EXPECT_EQ(GetLong(TAG_BITSPERSAMPLE), 8) << "window " << window;
        int32_t pair[2] = {};
        ASSERT_EQ(Send(PIX_TAG_GET_RATIONAL, TAG_XRESOLUTION, Ptr(pair)), 0);
        EXPECT_EQ(pair[0], 200) << "window " << window;
        EXPECT_EQ(pair[1], 1);
    }
    SetLong(TAG_WINDOW, 0);
    int32_t element = 0;
    ASSERT_EQ(Send(PIX_TAG_GET_LONG, (2 << 16) | 1387, Ptr(&element)), 0);
    EXPECT_EQ(element, 7);
    char text[64] = {};
    ASSERT_EQ(Send(PIX_TAG_GET_ASCII, (sizeof text << 16) | 1280, Ptr(text)), 0);
    EXPECT_STREQ(text, "Halftone 1");
    EXPECT_NE(Log().find("settings: Tags cannot take: 1708=2 277=x bad\n"), std::string::npos) << Log();
}

// The copies are the same driver under other names, each with its own settings.
TEST_F(HostDriverTest, CopiesLoadUnderTheirOwnNamesAndSettings) {
    const char* const key = "Software\\ISIS Simulated Host\\KS7356V";
    ClearSettings(key);
    SetDword("Sheets", 5);  // KS3482V's: not the copy's
    SetDword("Sheets", 1, key);
    EXPECT_EQ(m_unload(&m_driver), 0);
    m_driver = {};
    Open("KS7356V");
    SetWindow(1, 1);
    EXPECT_EQ(ScanBatch().size(), 1u);
    EXPECT_EQ(GetDword("Sheets"), 5);
    ClearSettings(key);
}

}  // namespace
