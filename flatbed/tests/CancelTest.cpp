// A page stopped before its end: a cancel (or a page end before the last
// byte) ends the unit's read at its next piece, the page's calls return with
// the cancel, the unit is told to stop and the threads end; the next page
// then scans whole. A page too large to hold goes out of process through a
// spool file, and one that cannot be delivered at all is refused before the
// unit scans. The device object runs over the scriptable robin, whose read
// hook stops the page while the unit is being read.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CancelLoan.h"
#include "ControlDoubles.h"
#include "DeviceTestSupport.h"
#include "FlatbedScanner.h"
#include "PageHolding.h"
#include "PageDoubles.h"
#include "ProcessLog.h"
#include "RobinDoubleControl.h"
#include "ScanCtrlBase.h"
#include "orv/IsisErrors.h"

using namespace glassbed;
using namespace glassbedtest;
namespace isis = orv::isis;

namespace {

constexpr const char* kDeviceName = "\\\\.\\USBSCAN0";
constexpr int32_t kWidth = 16;
constexpr int32_t kLines = 2000;  // 20 reads of 100 lines

CFlatbedScanner* g_device = nullptr;
int g_stopAtRead = 0;
volatile LONG* g_kitCancel = nullptr;

// What ScanCancel does, from inside the unit's read.
void WINAPI StopAtRead(int read) {
    if (read == g_stopAtRead && g_device) g_device->request_stop();
}

// The application cancels through the kit while the unit is read: only the
// kit's flag changes, no call reaches the flatbed control.
void WINAPI CancelAtRead(int read) {
    if (read == g_stopAtRead && g_kitCancel) InterlockedExchange(g_kitCancel, 1);
}

}  // namespace

class PipelinePage : public ::testing::Test {
protected:
    void SetUp() override {
        m_robin = std::make_unique<RobinDoubleControl>();
        ASSERT_TRUE(m_robin->loaded());
        m_retouch = LoadLibraryA((ProgramFolder() + "Retouch.dll").c_str());
        ASSERT_NE(nullptr, m_retouch);
        m_almanac = LoadLibraryA((ProgramFolder() + "Almanac.dll").c_str());
        ASSERT_NE(nullptr, m_almanac);
        m_device = std::make_unique<CFlatbedScanner>(m_clock);
        ASSERT_EQ(0, m_device->Init(kDeviceName, FALSE));
        g_device = m_device.get();
        m_info.width = kWidth;
        m_info.length = kLines;
        m_info.xres = m_info.yres = 50;
        m_info.bpp = 8;
    }
    void TearDown() override {
        m_robin->OnRead(nullptr);
        g_device = nullptr;
        if (m_device && m_device->lldctrl()) m_device->lldctrl()->Uninit();
        m_device.reset();
        if (m_retouch) FreeLibrary(m_retouch);
        if (m_almanac) FreeLibrary(m_almanac);
        m_robin.reset();
    }

    // A page-mode or block-mode controller over the test's device and doubles.
    std::unique_ptr<CScanCtrlBase> Controller(bool block) {
        m_info.values[orv::AV_WINDOWS_NOT_READ] = block ? 1 : 0;
        if (block) return std::make_unique<CBlockScanCtrl>(m_device.get(), &m_adapter, &m_info);
        return std::make_unique<CPageScanCtrl>(m_device.get(), &m_adapter, &m_info);
    }

    FakeClock m_clock;
    std::unique_ptr<RobinDoubleControl> m_robin;
    std::unique_ptr<CFlatbedScanner> m_device;
    HMODULE m_retouch = nullptr;
    HMODULE m_almanac = nullptr;
    ScanInfoDouble m_info;
    AdapterDouble m_adapter;
};

TEST_F(PipelinePage, AStopDuringTheReadsEndsThePageAndTheNextOneScansWhole) {
    for (bool block : {false, true}) {
        const char* mode = block ? "block mode" : "page mode";
        std::unique_ptr<CScanCtrlBase> controller = Controller(block);

        g_stopAtRead = 3;
        m_robin->OnRead(StopAtRead);
        m_robin->TakeCalls();
        CImgIterator* iterator = nullptr;
        ASSERT_EQ(0, controller->scan_start(&iterator)) << mode;
        std::unique_ptr<CImgIterator> stopped(iterator);
        // The kit's call comes back with the cancel, not after the whole page.
        EXPECT_EQ(isis::kCancelled, stopped->forward_tags()) << mode;
        controller->stop_page();  // the page end of a page not read through
        stopped.reset();
        std::vector<std::string> calls = m_robin->TakeCalls();
        EXPECT_EQ(3, RobinDoubleControl::Count(calls, "ReadScan")) << mode << ": the read ended at the stop";
        EXPECT_EQ(1, RobinDoubleControl::Count(calls, "StopScanEx")) << mode << ": the unit was told to stop";
        EXPECT_FALSE(m_device->stop_requested()) << mode << ": the stop was served";

        // The next page on the same controller scans whole.
        m_robin->OnRead(nullptr);
        iterator = nullptr;
        ASSERT_EQ(0, controller->scan_start(&iterator)) << mode;
        std::unique_ptr<CImgIterator> next(iterator);
        EXPECT_EQ(static_cast<size_t>(kWidth) * kLines, ReadThrough(*next)) << mode;
        calls = m_robin->TakeCalls();
        EXPECT_EQ(kLines / 100, RobinDoubleControl::Count(calls, "ReadScan")) << mode;
        next.reset();
        EXPECT_EQ(0, controller->batchscan_end()) << mode;
    }
}

// The kit's scan thread waits in forward_tags for the page while the
// application cancels: the unit's read sees the kit's flag at its next piece,
// so the call returns with the cancel instead of after the whole page.
// With barcodes on, the page end's tags (which wait for the page's
// information store) come back at once as well.
TEST_F(PipelinePage, TheApplicationsCancelEndsTheReadsWhileTheKitWaitsForThePage) {
    for (int run = 0; run < 4; ++run) {
        const bool block = run & 1, barcodes = run & 2;
        const std::string mode = std::string(block ? "block mode" : "page mode") + (barcodes ? ", barcodes" : "");
        m_info.values[orv::AV_BARCODE] = barcodes ? 1 : 0;
        std::unique_ptr<CScanCtrlBase> controller = Controller(block);

        m_adapter.cancelRequested = 0;
        g_kitCancel = &m_adapter.cancelRequested;
        g_stopAtRead = 3;
        m_robin->OnRead(CancelAtRead);
        m_robin->TakeCalls();
        CImgIterator* iterator = nullptr;
        ASSERT_EQ(0, controller->scan_start(&iterator)) << mode;
        std::unique_ptr<CImgIterator> cancelled(iterator);
        EXPECT_EQ(isis::kCancelled, cancelled->forward_tags()) << mode;
        const int pageEndTags = cancelled->backward_tags();
        if (barcodes) { EXPECT_NE(0, pageEndTags) << mode << ": a cancelled page has no barcodes to give"; }
        controller->stop_page();
        cancelled.reset();
        std::vector<std::string> calls = m_robin->TakeCalls();
        EXPECT_EQ(3, RobinDoubleControl::Count(calls, "ReadScan")) << mode << ": the read ended at the cancel";
        EXPECT_EQ(1, RobinDoubleControl::Count(calls, "StopScanEx")) << mode << ": the unit was told to stop";

        // The kit clears its flag for the next batch, whose page scans whole.
        m_adapter.cancelRequested = 0;
        m_robin->OnRead(nullptr);
        iterator = nullptr;
        ASSERT_EQ(0, controller->scan_start(&iterator)) << mode;
        std::unique_ptr<CImgIterator> next(iterator);
        EXPECT_EQ(static_cast<size_t>(kWidth) * kLines, ReadThrough(*next)) << mode;
        EXPECT_EQ(kLines / 100, RobinDoubleControl::Count(m_robin->TakeCalls(), "ReadScan")) << mode;
        next.reset();
        EXPECT_EQ(0, controller->batchscan_end()) << mode;
    }
    m_info.values[orv::AV_BARCODE] = 0;
    g_kitCancel = nullptr;
}

TEST_F(PipelinePage, APageThatCannotBeHeldIsRefusedBeforeTheUnitScans) {
    // 30000 x 30000 colour pixels: 2.7e9 bytes, more than a 32-bit process can hold.
    m_info.width = 30000;
    m_info.length = 30000;
    m_info.bpp = 24;
    CPageScanCtrl controller(m_device.get(), &m_adapter, &m_info);
    m_robin->TakeCalls();
    CImgIterator* iterator = nullptr;
    EXPECT_EQ(isis::kOutOfMemory, controller.scan_start(&iterator));
    EXPECT_EQ(nullptr, iterator);
    const std::vector<std::string> calls = m_robin->TakeCalls();
    EXPECT_EQ(0, RobinDoubleControl::Count(calls, "SetScanParameter")) << "the unit was not even set up";
    EXPECT_EQ(0, RobinDoubleControl::Count(calls, "StartScanEx"));

    // A page that fits still scans.
    m_info.width = kWidth;
    m_info.length = kLines;
    m_info.bpp = 8;
    ASSERT_EQ(0, controller.scan_start(&iterator));
    std::unique_ptr<CImgIterator> page(iterator);
    EXPECT_EQ(static_cast<size_t>(kWidth) * kLines, ReadThrough(*page));
}

// How a page is held, by its size and kind: only a page whose bytes cannot
// be counted in 32 bits is refused.
TEST(PageHolding, LargeColourPagesAndPagesThatCannotBeHeldGoOutOfProcess) {
    struct Case {
        const char* what;
        int32_t width, length, dpi, bpp, jpeg;
        int result;
        PageHolding holding;
    };
    const Case cases[] = {
        {"600 dpi A4 colour", 4960, 7016, 600, 24, 0, 0, PageHolding::InProcess},
        {"1200 dpi A4 colour", 9920, 14032, 1200, 24, 0, 0, PageHolding::OutOfProcess},
        {"601 dpi colour, small", 100, 100, 601, 24, 0, 0, PageHolding::OutOfProcess},
        {"1200 dpi colour with JPEG", 9920, 14032, 1200, 24, 1, 0, PageHolding::InProcess},
        {"1200 dpi gray glass", 10368, 14032, 1200, 8, 0, 0, PageHolding::InProcess},
        // 1.2e9 bytes: countable, but two copies do not fit a 32-bit process.
        {"1.2 GB of 600 dpi colour", 20000, 20000, 600, 24, 0, 0, PageHolding::OutOfProcess},
        {"2.7 GB of 600 dpi colour", 30000, 30000, 600, 24, 0, isis::kOutOfMemory, PageHolding::InProcess},
    };
    for (const Case& c : cases) {
        ScanInfoDouble info;
        info.width = c.width;
        info.length = c.length;
        info.xres = info.yres = c.dpi;
        info.bpp = c.bpp;
        info.values[orv::AV_COMPRESSION_JPEG] = c.jpeg;
        PageHolding holding = PageHolding::OutOfProcess;
        EXPECT_EQ(c.result, DecidePageHolding(&info, &holding)) << c.what;
        EXPECT_EQ(c.holding, holding) << c.what;
    }
}

// A colour page above 600 dpi is read to a spool file block by block and
// goes out of process (the scripted host hands its bands back unchanged); it
// arrives byte for byte as the unit's page turned by 180 degrees, over three
// blocks. With JPEG on the same page is held and processed in process.
TEST_F(PipelinePage, ALargeColourPageGoesThroughTheSpoolOutOfProcessAndArrivesWhole) {
    constexpr int32_t kWide = 8, kTall = 9500;  // blocks of 4700, 4700 and 100 lines at 1200 dpi
    constexpr size_t kLineBytes = kWide * 3;
    auto takeCalls = reinterpret_cast<void(WINAPI*)(char*, int)>(
        reinterpret_cast<void*>(GetProcAddress(m_retouch, "RetouchTakeCalls")));
    ASSERT_NE(nullptr, takeCalls);
    std::vector<uint8_t> unitLines(kLineBytes * kTall);
    for (size_t i = 0; i < unitLines.size(); ++i) unitLines[i] = static_cast<uint8_t>(i * 31 % 251 + i / 9973);
    // The page turned: its line y is the unit's line kTall - 1 - y, its pixels
    // in reverse order, the three bytes of each pixel as they were.
    std::vector<uint8_t> expected(unitLines.size());
    for (int32_t y = 0; y < kTall; ++y)
        for (int32_t x = 0; x < kWide; ++x)
            for (int32_t b = 0; b < 3; ++b)
                expected[y * kLineBytes + x * 3 + b] = unitLines[(kTall - 1 - y) * kLineBytes + (kWide - 1 - x) * 3 + b];
    m_info.width = kWide;
    m_info.length = kTall;
    m_info.xres = m_info.yres = 1200;
    m_info.bpp = 24;
    for (int jpeg : {0, 1}) {
        const std::string mode = jpeg ? "JPEG on" : "JPEG off";
        m_info.values[orv::AV_COMPRESSION_JPEG] = jpeg;
        m_robin->SetPage(unitLines);
        char calls[4096] = {};
        takeCalls(calls, sizeof calls);
        CPageScanCtrl controller(m_device.get(), &m_adapter, &m_info);
        CImgIterator* iterator = nullptr;
        ASSERT_EQ(0, controller.scan_start(&iterator)) << mode;
        std::unique_ptr<CImgIterator> page(iterator);
        ASSERT_EQ(0, page->forward_tags()) << mode;
        std::vector<uint8_t> delivered;
        while (page->has_next()) {
            std::unique_ptr<CImgPiece> piece(page->next());
            ASSERT_NE(nullptr, piece) << mode;
            delivered.insert(delivered.end(), piece->get_data(), piece->get_data() + piece->get_size());
        }
        EXPECT_EQ(isis::kEndOfZone, page->reason_of_no_next()) << mode;
        ASSERT_EQ(expected.size(), delivered.size()) << mode;
        const auto differs = std::mismatch(expected.begin(), expected.end(), delivered.begin());
        EXPECT_TRUE(differs.first == expected.end())
            << mode << ": first difference at byte " << (differs.first - expected.begin()) << " (line "
            << (differs.first - expected.begin()) / kLineBytes << ")";
        page.reset();
        controller.stop_page();
        std::fill(calls, calls + sizeof calls, 0);
        takeCalls(calls, sizeof calls);
        const std::string processing = calls;
        if (jpeg)
            EXPECT_EQ(std::string::npos, processing.find("OutprocessExecute")) << mode << ":\n" << processing;
        else
            EXPECT_NE(std::string::npos, processing.find("OutprocessExecute")) << mode << ":\n" << processing;
    }
    m_info.values[orv::AV_COMPRESSION_JPEG] = 0;
    m_robin->SetPage({});
}

TEST_F(PipelinePage, TheDriverStageIsMadeUnderItsControllersName) {
    for (bool block : {false, true}) {
        std::unique_ptr<CScanCtrlBase> controller = Controller(block);
        orvtest::ProcessLog log;
        const size_t mark = log.Size();
        CImgIterator* iterator = nullptr;
        ASSERT_EQ(0, controller->scan_start(&iterator));
        std::unique_ptr<CImgIterator> page(iterator);
        EXPECT_EQ(static_cast<size_t>(kWidth) * kLines, ReadThrough(*page));
        const std::string text = log.TextSince(mark);
        const std::string name = block ? "CBlockScanCtrl" : "CPageScanCtrl";
        EXPECT_NE(std::string::npos, text.find(name + "::create_driver_process() start")) << name;
        EXPECT_NE(std::string::npos, text.find(name + "::create_driver_process() end")) << name;
        EXPECT_EQ(std::string::npos, text.find("CScanCtrlBase::create_driver_process()")) << name;
    }
}

// The application's cancel lent to a page's store: while the loan lasts the
// store's INFO_CANCEL reads the kit's cancel and stop requests as they are at
// each question (a tool's wait asks again and again); after it the store
// holds no flag, and nothing is lent without a store or a driver.
TEST(CancelLoan, TheStoreAnswersTheKitsCancelAndStopOnlyWhileLent) {
    AdapterDouble adapter;
    StoreDouble store;
    auto flag = [&store]() -> orv::IOrvLongData* {
        IUnknown* entry = nullptr;
        if (store.get_information(orv::INFO_CANCEL, &entry) != 0 || !entry) return nullptr;
        orv::IOrvLongData* value = nullptr;
        entry->QueryInterface(orv::IID_IOrvLongData, reinterpret_cast<void**>(&value));
        entry->Release();
        return value;
    };
    {
        const CCancelLoan loan(&store, &adapter);
        orv::IOrvLongData* lent = flag();
        ASSERT_NE(nullptr, lent) << "the flag is lent";
        const struct {
            LONG cancel, stop;
            int32_t expected;
        } rows[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {0, 0, 0}};
        for (const auto& row : rows) {
            adapter.cancelRequested = row.cancel;
            adapter.stopRequested = row.stop;
            EXPECT_EQ(row.expected, lent->get_long()) << "cancel " << row.cancel << ", stop " << row.stop;
        }
        lent->Release();
    }
    EXPECT_EQ(nullptr, flag()) << "taken back with the loan";
    {
        const CCancelLoan noDriver(&store, nullptr);
        EXPECT_EQ(nullptr, flag()) << "nothing lent without a driver";
        const CCancelLoan noStore(nullptr, &adapter);
    }
}
