// A driver module built on the kit (testdrv.pxn beside this program), loaded,
// started, scanned and ended through the ISIS runtime's exports.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "RuntimeApplicationTest.h"
#include "TestDriver.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"

using namespace orv;
using namespace orv::isis;

namespace {
// What the driver sends on to the next driver of its chain.
struct Received {
    uint16_t msg;
    int32_t p1;
    int32_t value;  // SET_LONG value, SET_RATIONAL numerator
};
std::vector<Received> g_received;

int32_t ORV_STDCALL RecorderEntry(uint32_t, uint32_t message, int32_t p1, int32_t p2) {
    const uint16_t msg = static_cast<uint16_t>(message);
    if (msg == PIX_DRV_NDRIVER || msg == PIX_DRV_SDRIVER || msg == PIX_DRV_EDRIVER) return kOk;
    int32_t value = p2;
    if (msg == PIX_TAG_SET_RATIONAL && p2) value = reinterpret_cast<const int32_t*>(static_cast<intptr_t>(p2))[0];
    g_received.push_back({msg, p1, value});
    return kOk;
}

// A next driver that fills the handle it is given, as a chain's end does
// with its own entry.
int32_t ORV_STDCALL HandleFillerEntry(uint32_t data, uint32_t message, int32_t p1, int32_t p2) {
    const uint16_t msg = static_cast<uint16_t>(message);
    if ((msg == PIX_DRV_NSTACK || msg == PIX_DRV_NPAGE || msg == PIX_DRV_NZONE) && p2) {
        auto* h = reinterpret_cast<PixDrvHandle*>(static_cast<intptr_t>(p2));
        h->entry = &HandleFillerEntry;
        h->data = data;
    }
    return RecorderEntry(data, message, p1, p2);
}

using orvtest::Ptr;

class DriverThroughRuntime : public orvtest::RuntimeApplicationTest {
protected:
    void SetUp() override {
        OpenRuntime();
        ASSERT_EQ(m_load(nullptr, "testdrv", &m_driver, kLoadByName), 0);
        // Our own reference keeps the driver's record readable after its unload.
        HMODULE module = LoadLibraryA("testdrv.pxn");
        ASSERT_NE(module, nullptr);
        m_module = module;
        reinterpret_cast<TestDriverResetFn>(reinterpret_cast<void*>(GetProcAddress(module, "TestDriverReset")))();
        m_log = reinterpret_cast<TestDriverLogFn>(reinterpret_cast<void*>(GetProcAddress(module, "TestDriverLog")));
        ASSERT_EQ(m_init(&m_driver, nullptr, 0), 0);
        g_received.clear();
    }
    void TearDown() override {
        UnlinkRecorder();
        if (m_driver.entry) {
            EXPECT_EQ(m_unload(&m_driver), 0);
        }
        CloseRuntime();
        if (m_module) FreeLibrary(m_module);
    }

    int32_t Long(uint16_t msg, uint16_t tag, uint16_t index = 0) {
        int32_t v = -12345;
        EXPECT_EQ(Send(msg, MakeTagArg(tag, index), Ptr(&v)), 0) << std::hex << msg << " " << std::dec << tag;
        return v;
    }
    std::string Text(uint16_t msg, uint16_t tag, uint16_t index = 0) {
        char buf[256] = "";
        EXPECT_EQ(Send(msg, MakeTagArg(tag, index), Ptr(buf)), 0) << std::hex << msg << " " << std::dec << tag;
        return buf;
    }
    void Link() { RuntimeApplicationTest::Link(&RecorderEntry); }
    // One page as an application reads it; the zone handle is the driver's own.
    std::vector<uint8_t> ReadPage(int* endCode) {
        PixDrvHandle zone{};
        std::vector<uint8_t> bytes = RuntimeApplicationTest::ReadPage(endCode, 8192, &zone);
        EXPECT_EQ(zone.entry, m_driver.entry);
        EXPECT_EQ(zone.data, m_driver.data);
        return bytes;
    }

    HMODULE m_module = nullptr;
    TestDriverLogFn m_log = nullptr;
};

size_t IndexOf(const std::vector<Received>& r, uint16_t msg, int32_t p1 = -1, size_t from = 0) {
    for (size_t i = from; i < r.size(); ++i)
        if (r[i].msg == msg && (p1 < 0 || TagOf(r[i].p1) == p1)) return i;
    return r.size();
}
}  // namespace

TEST_F(DriverThroughRuntime, ScansTwoPagesAndCallsTheScanOperationsInOrder) {
    Link();
    ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_BITSPERSAMPLE, 8), 0);
    std::vector<std::vector<uint8_t>> pages;
    while (PageLoaded() == kStackPageLoaded) {
        int end = 0;
        pages.push_back(ReadPage(&end));
        EXPECT_EQ(end, kEndOfZone);
        ASSERT_LE(pages.size(), 2u);
    }
    ASSERT_EQ(pages.size(), 2u);
    for (size_t p = 0; p < pages.size(); ++p) {
        ASSERT_EQ(pages[p].size(), static_cast<size_t>(kTestDefaultWidth * kTestDefaultLines));
        EXPECT_EQ(pages[p][kTestDefaultWidth + 3], static_cast<uint8_t>(3 * 4 + p + 1));
    }
    EXPECT_EQ(Send(PIX_DRV_SCANAHEADCLEAR, 0, 0), 0);

    // Each page's number in the batch is its Window while it scans; the batch
    // puts Window back when it ends. The "no page" answer leaves the last word
    // to ScanPageStart.
    auto expectedPage = [](int window) {
        return "ScanPageLoaded yes\nScanPageStart window " + std::to_string(window) +
               "\nScanForwardTags\nScanReadData end\nScanPageFinish\nScanPageToAppFinish\n";
    };
    EXPECT_EQ(std::string(m_log()), "NewDriver\nStartDriver\nScanBatchStart time-critical\n" + expectedPage(1) +
                                         expectedPage(2) +
                                         "ScanPageLoaded no\nScanPageStart no page\nScanBatchFinish window 0\n");

    // The next driver sees each page's image tags before its data, and the
    // tags the driver queued after the data before the stack ends.
    size_t at = 0;
    for (int page = 1; page <= 2; ++page) {
        const size_t width = IndexOf(g_received, PIX_TAG_SET_LONG, TAG_IMAGEWIDTH, at);
        const size_t xres = IndexOf(g_received, PIX_TAG_SET_RATIONAL, TAG_XRESOLUTION, at);
        const size_t data = IndexOf(g_received, PIX_DRV_NDATA, -1, at);
        const size_t jobSep = IndexOf(g_received, PIX_TAG_SET_LONG, TAG_JOBSEPDETECTED, at);
        const size_t end = IndexOf(g_received, PIX_DRV_ESTACK, -1, at);
        ASSERT_LT(end, g_received.size());
        EXPECT_LT(width, data);
        EXPECT_LT(xres, data);
        EXPECT_EQ(g_received[width].value, kTestDefaultWidth);
        EXPECT_EQ(g_received[xres].value, 200);
        EXPECT_LT(data, jobSep);
        EXPECT_LT(jobSep, end);
        EXPECT_EQ(g_received[jobSep].value, page);
        at = end + 1;
    }
    // A value the scan delivered is the tag's value for the application.
    EXPECT_EQ(Long(PIX_TAG_GET_LONG, TAG_JOBSEPDETECTED), 2);

    ASSERT_EQ(m_unload(&m_driver), 0);
    EXPECT_NE(std::string(m_log()).find("ScanBatchFinish window 0\nEndDriver\n"), std::string::npos);
}

// A driver that cannot tell whether a page lies there (a flatbed, a router
// that asks its devices when the page starts) answers "no page": the page
// starts when ScanPageStart succeeds, and -4401 there ends the batch. Its
// failure is the page question's answer. Window counts the pages of each
// batch, whatever the application set.
TEST_F(DriverThroughRuntime, WithoutASensorScanPageStartDecidesWhetherAPageCame) {
    struct Case {
        const char* name;
        int32_t pages, failPage, failCode;
        int expectedPages;
        int32_t endAnswer;  // of the page question after the last page
    } cases[] = {
        {"two pages", 2, 0, 0, 2, kStackNoPage},
        {"none", 0, 0, 0, 0, kStackNoPage},
        {"the second page's start fails", 2, 2, -4431, 1, -4431},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reinterpret_cast<TestDriverResetFn>(reinterpret_cast<void*>(GetProcAddress(m_module, "TestDriverReset")))();
        ASSERT_EQ(Send(PIX_TAG_SET_LONG, kTagTestNoSensor, 1), 0);
        ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_WINDOW, 3), 0);
        ASSERT_EQ(Send(PIX_TAG_SET_LONG, kTagTestPages, c.pages), 0);
        ASSERT_EQ(Send(PIX_TAG_SET_LONG, kTagTestFailPage, c.failPage), 0);
        if (c.failCode) {
            ASSERT_EQ(Send(PIX_TAG_SET_LONG, kTagTestFailCode, c.failCode), 0);
        }
        int pages = 0;
        int32_t answer = 0;
        for (;;) {
            int32_t state = 0;
            answer = Send(PIX_DRV_STACK, 1, Ptr(&state));
            if (answer != kOk || state != kStackPageLoaded) {
                if (answer == kOk) answer = state;
                break;
            }
            int end = 0;
            EXPECT_EQ(ReadPage(&end).size(), static_cast<size_t>(kTestDefaultWidth / 8 * kTestDefaultLines));
            EXPECT_EQ(end, kEndOfZone);
            ASSERT_LE(++pages, 3);
        }
        EXPECT_EQ(pages, c.expectedPages);
        EXPECT_EQ(answer, c.endAnswer);
        const std::string log = m_log();
        std::string expected = "ScanBatchStart time-critical\n";
        for (int p = 1; p <= c.expectedPages; ++p)
            expected += "ScanPageLoaded no\nScanPageStart window " + std::to_string(p) +
                        "\nScanForwardTags\nScanReadData end\nScanPageFinish\nScanPageToAppFinish\n";
        expected += c.failCode ? "ScanPageLoaded no\nScanPageStart window 2\n" : "ScanPageLoaded no\nScanPageStart no page\n";
        expected += "ScanBatchFinish window 3\n";
        EXPECT_EQ(log, expected);
        EXPECT_EQ(Long(PIX_TAG_GET_LONG, TAG_WINDOW), 3) << "the application's value";
        EXPECT_EQ(Send(PIX_DRV_SCANAHEADCLEAR, 0, 0), 0);
    }
}

TEST_F(DriverThroughRuntime, AFailingPageEndsItsDataWithTheCodeAndTheBatchGoesOn) {
    ASSERT_EQ(Send(PIX_TAG_SET_LONG, kTagTestFailPage, 1), 0);
    ASSERT_EQ(PageLoaded(), kStackPageLoaded);
    int end = 0;
    EXPECT_TRUE(ReadPage(&end).empty());
    EXPECT_EQ(end, -4431);
    ASSERT_EQ(PageLoaded(), kStackPageLoaded);
    EXPECT_EQ(ReadPage(&end).size(), static_cast<size_t>(kTestDefaultWidth / 8 * kTestDefaultLines)) << "1 bit";
    EXPECT_EQ(end, kEndOfZone);
    EXPECT_EQ(PageLoaded(), kStackNoPage);
}

// The stack, page and zone messages go on with a copy of the caller's handle:
// what the next driver writes there must not turn the caller's handles away
// from this driver.
TEST_F(DriverThroughRuntime, TheNextDriverCannotOverwriteTheCallersHandles) {
    RuntimeApplicationTest::Link(&HandleFillerEntry);
    ASSERT_EQ(PageLoaded(), kStackPageLoaded);
    int end = 0;
    EXPECT_EQ(ReadPage(&end).size(), static_cast<size_t>(kTestDefaultWidth / 8 * kTestDefaultLines));
    EXPECT_EQ(end, kEndOfZone);
    for (uint16_t msg : {PIX_DRV_NSTACK, PIX_DRV_NPAGE, PIX_DRV_NZONE})
        EXPECT_LT(IndexOf(g_received, msg), g_received.size()) << std::hex << msg << " still reaches the next driver";
}

TEST_F(DriverThroughRuntime, ClearingTheScanAheadMidPageCancelsTheBatch) {
    ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_BITSPERSAMPLE, 8), 0);
    ASSERT_EQ(Send(PIX_TAG_SET_LONG, kTagTestLength, 2000), 0);
    ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_IMAGEWIDTH, 4096), 0);  // 8 MB: more than the queue holds
    ASSERT_EQ(PageLoaded(), kStackPageLoaded);
    PixDrvHandle zone{};
    ASSERT_EQ(Send(PIX_DRV_NZONE, 0, Ptr(&zone)), 0);
    ASSERT_EQ(Send(PIX_DRV_FORWARD, 0, 0), 0);
    uint8_t buf[100];
    EXPECT_EQ(Send(PIX_DRV_DATA, MakeDataArg(sizeof buf, 1), Ptr(buf)), static_cast<int32_t>(sizeof buf));
    EXPECT_EQ(Send(PIX_DRV_SCANAHEADCLEAR, 0, 0), 0);
    const std::string log = m_log();
    EXPECT_NE(log.find("ScanCancel\nScanBatchFinish window 0\n"), std::string::npos) << log;
    // A new batch starts from the first page again.
    EXPECT_EQ(PageLoaded(), kStackPageLoaded);
    EXPECT_EQ(Send(PIX_DRV_SCANAHEADCLEAR, 0, 0), 0);
}

// A scan thread whose device stops answering: the application's waits end
// after the kit's bound with -4405, every later page message answers -4405 at
// once, and clearing the batch ends it; the next batch scans whole pages.
TEST_F(DriverThroughRuntime, AStalledScanThreadEndsTheApplicationsWaitWithACode) {
    constexpr int32_t kPiece = 1000;  // the driver's piece
    struct Case {
        int32_t stallBefore;  // piece of the page
        int32_t forward;      // PIX_DRV_FORWARD's answer
        int32_t firstData;    // the first PIX_DRV_DATA's answer
    } cases[] = {
        {1, kDeviceNotAnswering, DataError(kDeviceNotAnswering)},  // the page's data never starts
        {2, kOk, kPiece},                                           // mid-page, after the first piece
    };
    ASSERT_EQ(Send(PIX_TAG_SET_LONG, kTagTestLength, 400), 0);  // 3200 bytes of 1 bit: four pieces
    const size_t bytes400 = static_cast<size_t>(kTestDefaultWidth / 8 * 400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stallBefore);
        ASSERT_EQ(Send(PIX_TAG_SET_LONG, kTagTestScanWait, 1500), 0);
        ASSERT_EQ(Send(PIX_TAG_SET_LONG, kTagTestStallBefore, c.stallBefore), 0);
        ASSERT_EQ(PageLoaded(), kStackPageLoaded);
        PixDrvHandle zone{};
        ASSERT_EQ(Send(PIX_DRV_NZONE, 0, Ptr(&zone)), 0);
        EXPECT_EQ(Send(PIX_DRV_FORWARD, 0, 0), c.forward);
        std::vector<uint8_t> buf(8192);
        EXPECT_EQ(Send(PIX_DRV_DATA, MakeDataArg(kPiece, 1), Ptr(buf.data())), c.firstData);
        // Whatever waited has given up: the rest answers at once.
        EXPECT_EQ(Send(PIX_DRV_DATA, MakeDataArg(kPiece, 1), Ptr(buf.data())), DataError(kDeviceNotAnswering));
        EXPECT_EQ(Send(PIX_DRV_FORWARD, 0, 0), kDeviceNotAnswering);
        EXPECT_EQ(Send(PIX_DRV_EPAGE, 0, 0), kDeviceNotAnswering);
        int32_t answer = 0;
        EXPECT_EQ(Send(PIX_DRV_STACK, 1, Ptr(&answer)), kDeviceNotAnswering);
        EXPECT_EQ(Send(PIX_DRV_SCANAHEADCLEAR, 0, 0), 0);
        const std::string log = m_log();
        EXPECT_NE(log.find("ScanReadData stalls\n"), std::string::npos) << log;
        EXPECT_NE(log.find("ScanBatchFinish"), std::string::npos) << log;

        ASSERT_EQ(Send(PIX_TAG_SET_LONG, kTagTestStallBefore, 0), 0);
        ASSERT_EQ(PageLoaded(), kStackPageLoaded);
        int end = 0;
        EXPECT_EQ(ReadPage(&end).size(), bytes400);
        EXPECT_EQ(end, kEndOfZone);
        EXPECT_EQ(Send(PIX_DRV_SCANAHEADCLEAR, 0, 0), 0);
    }
}

TEST_F(DriverThroughRuntime, TagDefaultsTypesAndChoices) {
    // Defaults: the stock list from the capabilities, the driver's own range.
    int32_t pair[2] = {};
    ASSERT_EQ(Send(PIX_TAG_GET_RATIONAL_DEF, TAG_XRESOLUTION, Ptr(pair)), 0);
    EXPECT_EQ(pair[0], 200);
    EXPECT_EQ(pair[1], 1);
    EXPECT_EQ(Long(PIX_TAG_GET_LONG_DEF, TAG_CONTRAST), 100);
    EXPECT_EQ(Text(PIX_TAG_GET_ASCII_DEF, TAG_PAGESIZE), "A4");
    EXPECT_EQ(Text(PIX_TAG_GET_ASCII, TAG_PAGESIZE), "A4");

    struct TypeCase {
        uint16_t tag;
        uint16_t type;
    } types[] = {{TAG_PAGESIZE, kTagTypeAscii}, {TAG_CONTRAST, kTagTypeLong}, {TAG_XRESOLUTION, kTagTypeRational}};
    for (const auto& c : types) {
        uint32_t out = 0xAAAAAAAA;
        ASSERT_EQ(Send(PIX_TAG_GET_TYPE, c.tag, Ptr(&out)), 0);
        EXPECT_EQ(out & 0xFFFF, c.type) << c.tag;
        EXPECT_EQ(out >> 16, 0xAAAAu) << "the type is a 16-bit answer";
    }

    // Choices: index in the high word; 0xFFFF low, 0xFFFE high, 0xFFFD step.
    struct ChoiceCase {
        uint16_t tag, index;
        int32_t expected;
    } choices[] = {{TAG_CONTRAST, kChoiceLow, 10}, {TAG_CONTRAST, kChoiceHigh, 200}, {TAG_CONTRAST, kChoiceStep, 10},
                   {TAG_CONTRAST, 2, 30},          {TAG_BITSPERSAMPLE, 1, 8},        {TAG_XRESOLUTION, 2, 300}};
    for (const auto& c : choices) EXPECT_EQ(Long(PIX_CHOICE_GET_LONG, c.tag, c.index), c.expected) << c.tag << "/" << c.index;
    uint32_t count = 0xAAAAAAAA;
    ASSERT_EQ(Send(PIX_CHOICE_GET_COUNT, TAG_XRESOLUTION, Ptr(&count)), 0);
    EXPECT_EQ(count, 0xAAAA0003u) << "the count is a 16-bit answer";
    EXPECT_EQ(Text(PIX_CHOICE_GET_ASCII, TAG_PAGESIZE, 2), "Legal");
    uint32_t length = 0;
    ASSERT_EQ(Send(PIX_CHOICE_GET_ASCII_LEN, MakeTagArg(TAG_PAGESIZE, 0), Ptr(&length)), 0);
    EXPECT_EQ(length, 6u) << "\"Letter\" without its terminator";
    int32_t v = 0;
    EXPECT_EQ(Send(PIX_CHOICE_GET_LONG, MakeTagArg(TAG_CONTRAST, 20), Ptr(&v)), kBadArgument);

    // Values are read back through the choices.
    struct SetCase {
        uint16_t tag;
        int32_t set, read;
    } sets[] = {{TAG_CONTRAST, 44, 40}, {TAG_CONTRAST, 999, 200}, {TAG_CONTRAST, -5, 10}, {TAG_BITSPERSAMPLE, 4, 1}};
    for (const auto& c : sets) {
        ASSERT_EQ(Send(PIX_TAG_SET_LONG, c.tag, c.set), 0);
        EXPECT_EQ(Long(PIX_TAG_GET_LONG, c.tag), c.read) << c.tag << "=" << c.set;
    }

    // A disabled tag reports its disabled value and ignores writes.
    EXPECT_EQ(Send(PIX_TAG_SET_LONG, TAG_KFACTOR, 7), 0);
    EXPECT_EQ(Long(PIX_TAG_GET_LONG, TAG_KFACTOR), 4);
    EXPECT_EQ(Long(PIX_CHOICE_GET_LONG, TAG_KFACTOR, kChoiceHigh), 4);
    ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_COMPRESSION, 3), 0);
    EXPECT_EQ(Send(PIX_TAG_SET_LONG, TAG_KFACTOR, 7), 0);
    EXPECT_EQ(Long(PIX_TAG_GET_LONG, TAG_KFACTOR), 7);

    // Unknown tags, and tag 0 listing the tag numbers.
    EXPECT_EQ(Send(PIX_TAG_GET_LONG, 4321, Ptr(&v)), kNoSuchTag);
    const int32_t tags = Long(PIX_TAG_GET_LENGTH, 0);
    EXPECT_GT(tags, 10);
    // One number per request, whatever the index: never more than the LONG asked for.
    std::vector<int32_t> all(tags + 1, -1);
    ASSERT_EQ(Send(PIX_TAG_GET_LONG, 0, Ptr(all.data())), 0);
    EXPECT_EQ(all[0], TAG_XRESOLUTION);
    EXPECT_EQ(all[1], -1);
    EXPECT_EQ(Long(PIX_TAG_GET_LONG, 0, 1), TAG_YRESOLUTION);
    EXPECT_EQ(Send(PIX_TAG_GET_LONG, MakeTagArg(0, static_cast<uint16_t>(tags)), Ptr(&v)), kBadArgument);

    // Reset to defaults.
    ASSERT_EQ(Send(PIX_TAG_SET_DEFAULT, 0, 0), 0);
    EXPECT_EQ(Long(PIX_TAG_GET_LONG, TAG_CONTRAST), 100);
    EXPECT_EQ(Long(PIX_TAG_GET_LONG, TAG_COMPRESSION), 1);
}

TEST_F(DriverThroughRuntime, DriverStrings) {
    char buf[128];
    ASSERT_EQ(Send(PIX_DRV_GET_STRING, kStringVersion, Ptr(buf)), 0);
    EXPECT_STREQ(buf, "Driver Version 1.0.11204.24001");
    ASSERT_EQ(Send(PIX_DRV_GET_STRING, kStringName, Ptr(buf)), 0);
    EXPECT_STREQ(buf, "Kit Test Scanner");
    std::strcpy(buf, "x");
    EXPECT_EQ(Send(PIX_DRV_GET_STRING, kStringCopyright, Ptr(buf)), kOutOfMemory);
    EXPECT_STREQ(buf, "");
}

TEST_F(DriverThroughRuntime, SaveFlushAndRestoreValues) {
    struct Case {
        uint16_t closing;
        int32_t expected;
    } cases[] = {{PIX_TAG_RESTORE_VALUE, 100}, {PIX_TAG_FLUSH_VALUE, 150}};
    for (const auto& c : cases) {
        ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_CONTRAST, 100), 0);
        ASSERT_EQ(Send(PIX_TAG_SAVE_VALUE, 0, 0), 0);
        ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_CONTRAST, 150), 0);
        ASSERT_EQ(Send(c.closing, 0, 0), 0);
        EXPECT_EQ(Long(PIX_TAG_GET_LONG, TAG_CONTRAST), c.expected) << std::hex << c.closing;
    }
    // Nested: a dialog's transaction holding a save and restore of its own.
    // Its Cancel must still bring back the value from before the dialog.
    struct Step {
        uint16_t msg;
        int32_t set;       // value set after the message (0: none)
        int32_t expected;  // contrast after the step
    } nested[] = {
        {PIX_TAG_SAVE_VALUE, 110, 110},     // the dialog opens on 150
        {PIX_TAG_SAVE_VALUE, 120, 120},     // a save inside it
        {PIX_TAG_RESTORE_VALUE, 0, 110},    // back to the inner save
        {PIX_TAG_RESTORE_VALUE, 0, 150},    // Cancel: back to before the dialog
        {PIX_TAG_RESTORE_VALUE, 0, 150},    // none saved: nothing
        {PIX_TAG_SAVE_VALUE, 130, 130},
        {PIX_TAG_SAVE_VALUE, 140, 140},
        {PIX_TAG_FLUSH_VALUE, 0, 140},      // drops the inner save, keeps 140
        {PIX_TAG_RESTORE_VALUE, 0, 150},    // the outer save is still there
        {PIX_TAG_FLUSH_VALUE, 0, 150},      // none saved: nothing
    };
    for (const auto& step : nested) {
        ASSERT_EQ(Send(step.msg, 0, 0), 0);
        if (step.set) { ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_CONTRAST, step.set), 0); }
        EXPECT_EQ(Long(PIX_TAG_GET_LONG, TAG_CONTRAST), step.expected) << std::hex << step.msg << " " << step.set;
    }
    // One tag alone.
    ASSERT_EQ(Send(PIX_TAG_SAVE_VALUE, TAG_CONTRAST, 0), 0);
    ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_CONTRAST, 60), 0);
    ASSERT_EQ(Send(PIX_TAG_RESTORE_VALUE, TAG_CONTRAST, 0), 0);
    EXPECT_EQ(Long(PIX_TAG_GET_LONG, TAG_CONTRAST), 150);
}

namespace {
std::string TempFile(const char* name) {
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    std::string path = std::string(dir) + name;
    DeleteFileA(path.c_str());
    return path;
}
std::string Profile(const std::string& file, const char* section, const char* key) {
    char buf[256];
    GetPrivateProfileStringA(section, key, "<missing>", buf, sizeof buf, file.c_str());
    return buf;
}

std::vector<std::string> g_written;
int32_t ORV_STDCALL CapturingWriter(const char* section, const char* key, const char* value, const char* file) {
    g_written.push_back(std::string(section) + "|" + key + "=" + value);
    return WritePrivateProfileStringA("Chosen", key, value, file);
}
}  // namespace

TEST_F(DriverThroughRuntime, SettingsFileKeepsSavedTagsPerWindow) {
    const std::string file = TempFile("isiskit-settings.ini");
    int32_t res[2] = {300, 1};
    ASSERT_EQ(Send(PIX_TAG_SET_RATIONAL, TAG_XRESOLUTION, Ptr(res)), 0);
    ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_CONTRAST, 150), 0);
    ASSERT_EQ(Send(PIX_TAG_SET_ASCII, TAG_PAGESIZE, Ptr("Legal")), 0);
    ASSERT_EQ(Send(PIX_TAG_SET_ASCII, kTagTestSetting, Ptr("hello")), 0);
    ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_WINDOW, 1), 0);
    ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_BRIGHTNESS, 70), 0);
    ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_WINDOW, 0), 0);
    ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_BRIGHTNESS, 50), 0);

    ASSERT_EQ(Send(PIX_TAG_SAVE_FILE, Ptr("Saved"), Ptr(file.c_str())), 0);
    struct KeyCase {
        const char* key;
        const char* value;
    } keys[] = {{"XResolution", "300"}, {"Contrast", "150"},     {"PageSize", "Legal"},  {"TestSetting", "hello"},
                {"Brightness(0)", "50"}, {"Brightness(1)", "70"}, {"KFactor", "4"},       {"Window", "<missing>"},
                {"ImageWidth", "<missing>"}};
    for (const auto& k : keys) EXPECT_EQ(Profile(file, "Saved", k.key), k.value) << k.key;
    EXPECT_EQ(Long(PIX_TAG_GET_LONG, TAG_WINDOW), 0) << "the window is put back after the save";

    ASSERT_EQ(Send(PIX_TAG_SET_DEFAULT, 0, 0), 0);
    EXPECT_EQ(Long(PIX_TAG_GET_LONG, TAG_BRIGHTNESS), 128);
    ASSERT_EQ(Send(PIX_TAG_RESTORE_FILE, Ptr("Saved"), Ptr(file.c_str())), 0);
    ASSERT_EQ(Send(PIX_TAG_GET_RATIONAL, TAG_XRESOLUTION, Ptr(res)), 0);
    EXPECT_EQ(res[0], 300);
    EXPECT_EQ(Long(PIX_TAG_GET_LONG, TAG_CONTRAST), 150);
    EXPECT_EQ(Text(PIX_TAG_GET_ASCII, TAG_PAGESIZE), "Legal");
    EXPECT_EQ(Text(PIX_TAG_GET_ASCII, kTagTestSetting), "hello");
    EXPECT_EQ(Long(PIX_TAG_GET_LONG, TAG_BRIGHTNESS), 50);
    ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_WINDOW, 1), 0);
    EXPECT_EQ(Long(PIX_TAG_GET_LONG, TAG_BRIGHTNESS), 70);

    // A key missing from the file leaves the tag as it is.
    ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_CONTRAST, 20), 0);
    ASSERT_EQ(Send(PIX_TAG_RESTORE_FILE, Ptr("Other"), Ptr(file.c_str())), 0);
    EXPECT_EQ(Long(PIX_TAG_GET_LONG, TAG_CONTRAST), 20);

    // The extended save names the driver's own section and lets the writer store it.
    g_written.clear();
    ASSERT_EQ(Send(PIX_TAG_SET_ASCII, TAG_SCANNERID, Ptr("Unit7")), 0);
    ASSERT_EQ(Send(PIX_TAG_SAVE_FILEEX, Ptr(reinterpret_cast<const void*>(&CapturingWriter)), Ptr(file.c_str())), 0);
    ASSERT_FALSE(g_written.empty());
    EXPECT_EQ(g_written[0].substr(0, g_written[0].find('|')), "testdrv-Unit7");
    EXPECT_EQ(Profile(file, "Chosen", "Contrast"), "20");
    DeleteFileA(file.c_str());
}

// Counts, quotients and texts that the application or a settings file gives
// are bounded: refused with the parameter error, never trusted.
TEST_F(DriverThroughRuntime, CountsAndTextsFromOutsideAreBounded) {
    struct LengthCase {
        int32_t count, result;
    } lengths[] = {{-1, kBadArgument}, {65537, kBadArgument}, {0x7FFFFFFF, kBadArgument},
                   {2, kBadArgument},  // more than the one element a value of the tag has
                   {65536, kBadArgument}, {0, kOk}, {1, kOk}};
    for (const LengthCase& c : lengths) EXPECT_EQ(Send(PIX_TAG_SET_LENGTH, TAG_CONTRAST, c.count), c.result) << c.count;
    EXPECT_EQ(Long(PIX_TAG_GET_LENGTH, TAG_CONTRAST), 1);

    // INT_MIN / -1 does not trap: a LONG tag takes the nearest value, a rational one a halved pair.
    int32_t pair[2] = {INT32_MIN, -1};
    EXPECT_EQ(Send(PIX_TAG_SET_RATIONAL, TAG_CONTRAST, Ptr(pair)), kOk);
    EXPECT_EQ(Send(PIX_TAG_SET_RATIONAL, TAG_XRESOLUTION, Ptr(pair)), kOk);

    // Texts: at most 513 characters are stored; a copy out never passes 514 bytes.
    const std::string tooLong(600, 'x'), longest(513, 'y');
    EXPECT_EQ(Send(PIX_TAG_SET_ASCII, kTagTestSetting, Ptr(tooLong.c_str())), kBadArgument);
    ASSERT_EQ(Send(PIX_TAG_SET_ASCII, kTagTestSetting, Ptr(longest.c_str())), kOk);
    std::vector<char> out(600, '#');
    ASSERT_EQ(Send(PIX_TAG_GET_ASCII, kTagTestSetting, Ptr(out.data())), kOk);
    EXPECT_EQ(std::string(out.data()), longest);
    EXPECT_EQ(out[514], '#');
    ASSERT_EQ(Send(PIX_TAG_GET_ASCII, MakeTagArg(kTagTestSetting, 10), Ptr(out.data())), kOk);
    EXPECT_EQ(std::string(out.data()), std::string(9, 'y')) << "within the announced length";

    // A settings file whose count the kit cannot hold is refused; the tag keeps its value.
    const std::string file = TempFile("isiskit-badlength.ini");
    ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_CONTRAST, 20), 0);
    WritePrivateProfileStringA("Bad", "Contrast", "1 2", file.c_str());
    for (const char* count : {"99999999", "2", "-1"}) {
        WritePrivateProfileStringA("Bad", "Contrast.Length", count, file.c_str());
        EXPECT_EQ(Send(PIX_TAG_RESTORE_FILE, Ptr("Bad"), Ptr(file.c_str())), kBadArgument) << count;
        EXPECT_EQ(Long(PIX_TAG_GET_LONG, TAG_CONTRAST), 20) << count;
        EXPECT_EQ(Long(PIX_TAG_GET_LENGTH, TAG_CONTRAST), 1) << count;
    }
    DeleteFileA(file.c_str());
}

// A text tag's lengths are its text's bytes with the terminator: an
// application (or the ISIS core) that sizes its buffer from the default's
// length reads the whole default.
TEST_F(DriverThroughRuntime, TextTagsAnswerTheirTextsLengths) {
    EXPECT_EQ(Long(PIX_TAG_GET_LENGTH_DEF, TAG_PAGESIZE), 3) << "\"A4\" and its terminator";
    EXPECT_EQ(Long(PIX_TAG_GET_LENGTH, TAG_PAGESIZE), 3);
    char text[8] = "#######";
    ASSERT_EQ(Send(PIX_TAG_GET_ASCII_DEF, MakeTagArg(TAG_PAGESIZE, 3), Ptr(text)), 0);
    EXPECT_STREQ(text, "A4");
    ASSERT_EQ(Send(PIX_TAG_SET_ASCII, kTagTestSetting, Ptr("hello")), 0);
    EXPECT_EQ(Long(PIX_TAG_GET_LENGTH, kTagTestSetting), 6);
    EXPECT_EQ(Long(PIX_TAG_GET_LENGTH_DEF, kTagTestSetting), 6) << "\"plain\" and its terminator";
    EXPECT_EQ(Long(PIX_TAG_GET_LENGTH_DEF, TAG_CONTRAST), 1) << "one value of a LONG tag";
}

// A write names an element the tag holds: a one-element tag written at
// index 5 is refused and keeps its one element.
TEST_F(DriverThroughRuntime, WritesPastATagsElementsAreRefused) {
    ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_CONTRAST, 50), 0);
    EXPECT_EQ(Send(PIX_TAG_SET_LONG, MakeTagArg(TAG_CONTRAST, 5), 70), kBadArgument);
    int32_t pair[2] = {300, 1};
    EXPECT_EQ(Send(PIX_TAG_SET_RATIONAL, MakeTagArg(TAG_XRESOLUTION, 1), Ptr(pair)), kBadArgument);
    EXPECT_EQ(Long(PIX_TAG_GET_LENGTH, TAG_CONTRAST), 1);
    EXPECT_EQ(Long(PIX_TAG_GET_LENGTH, TAG_XRESOLUTION), 1);
    EXPECT_EQ(Long(PIX_TAG_GET_LONG, TAG_CONTRAST), 50);
}

// A settings file is taken whole or not at all: a value that does not read
// whole, or lies outside its tag's choices, refuses the restore with -4433
// and every tag keeps its value, those before and after the bad key too.
TEST_F(DriverThroughRuntime, ADamagedSettingsFileChangesNothing) {
    const std::string file = TempFile("isiskit-damaged.ini");
    const struct {
        const char* key;
        const char* value;
        const char* why;
    } damage[] = {
        {"Contrast", "300", "past the range's high of 200"},
        {"Contrast", "0", "below the range's low of 10"},
        {"PageSize", "Tabloid", "not in the page size list"},
        {"Contrast", "15x", "not a number"},
        {"Contrast", "150 160", "two values for a one-element tag"},
        {"XResolution", "300/0", "a denominator of 0"},
        {"XResolution", "300/", "a cut-off rational"},
        {"Contrast", "99999999999", "beyond 32 bits"},
        {"Contrast", "", "an empty value"},
    };
    for (const auto& d : damage) {
        ASSERT_EQ(Send(PIX_TAG_SET_DEFAULT, 0, 0), 0);
        ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_BRIGHTNESS, 77), 0);
        WritePrivateProfileStringA("Damaged", nullptr, nullptr, file.c_str());
        WritePrivateProfileStringA("Damaged", "Brightness(0)", "33", file.c_str());  // a good key first
        WritePrivateProfileStringA("Damaged", "PageSize", "Legal", file.c_str());
        WritePrivateProfileStringA("Damaged", "TestSetting", "changed", file.c_str());
        WritePrivateProfileStringA("Damaged", d.key, d.value, file.c_str());
        EXPECT_EQ(Send(PIX_TAG_RESTORE_FILE, Ptr("Damaged"), Ptr(file.c_str())), kBadArgument) << d.why;
        EXPECT_EQ(Long(PIX_TAG_GET_LONG, TAG_BRIGHTNESS), 77) << d.why;
        EXPECT_EQ(Long(PIX_TAG_GET_LONG, TAG_CONTRAST), 100) << d.why;
        EXPECT_EQ(Text(PIX_TAG_GET_ASCII, TAG_PAGESIZE), "A4") << d.why;
        EXPECT_EQ(Text(PIX_TAG_GET_ASCII, kTagTestSetting), "plain") << d.why;
    }
    // The same file without the damage is taken whole.
    WritePrivateProfileStringA("Damaged", "Contrast", "150", file.c_str());
    WritePrivateProfileStringA("Damaged", "XResolution", "300", file.c_str());
    ASSERT_EQ(Send(PIX_TAG_RESTORE_FILE, Ptr("Damaged"), Ptr(file.c_str())), 0);
    EXPECT_EQ(Long(PIX_TAG_GET_LONG, TAG_BRIGHTNESS), 33);
    EXPECT_EQ(Long(PIX_TAG_GET_LONG, TAG_CONTRAST), 150);
    EXPECT_EQ(Text(PIX_TAG_GET_ASCII, TAG_PAGESIZE), "Legal");
    EXPECT_EQ(Text(PIX_TAG_GET_ASCII, kTagTestSetting), "changed");
    DeleteFileA(file.c_str());
}

TEST_F(DriverThroughRuntime, ReadsGammaFilesAsTextOrBytes) {
    const std::string text = TempFile("isiskit-gamma.txt");
    {
        std::string numbers;
        for (int i = 255; i >= 0; --i) numbers += std::to_string(i) + (i % 16 ? " " : ",\r\n");
        FILE* f = std::fopen(text.c_str(), "wb");
        std::fwrite(numbers.data(), 1, numbers.size(), f);
        std::fclose(f);
    }
    const std::string bytes = TempFile("isiskit-gamma.bin");
    {
        unsigned char table[256];
        for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i / 2);
        FILE* f = std::fopen(bytes.c_str(), "wb");
        std::fwrite(table, 1, sizeof table, f);
        std::fclose(f);
    }
    uint8_t out[256] = {};
    ASSERT_EQ(Send(PIX_DRV_READGAMMAFILE, Ptr(out), Ptr(text.c_str())), 0);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[255], 0);
    ASSERT_EQ(Send(PIX_DRV_READGAMMAFILE, Ptr(out), Ptr(bytes.c_str())), 0);
    EXPECT_EQ(out[201], 100);
    EXPECT_EQ(Send(PIX_DRV_READGAMMAFILE, Ptr(out), Ptr("C:\\no\\such\\gamma.txt")), kEmptyEntry);
    DeleteFileA(text.c_str());
    DeleteFileA(bytes.c_str());
}
