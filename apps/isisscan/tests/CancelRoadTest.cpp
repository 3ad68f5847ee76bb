// A cancel on the road of a flatbed page: the application (this test) drives
// the installed PLT470.pxn through the ISIS runtime, which loads magpie.dll,
// Glassbed.dll, robin.dll and kestrel.dll from the PLT470 folder against the
// simulated unit served by this process. The application clears the scan
// ahead in the middle of a page; the call comes back with the unit stopped
// and the page's worker threads ended, and the next batch of the same driver
// instance delivers its whole page. With barcodes on the page end waits for
// the page's barcodes: the cancel still comes back at once.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "InstalledDriverRoad.h"
#include "ProcessLog.h"
#include "ScarceAddressSpace.h"
#include "ToolProcesses.h"
#include "orv/IsisMessages.h"

namespace {

using namespace orv::isis;

// A colour window large enough that the unit is read in many READs (the
// reading ahead holds six of them), from (300, 300) to the glass's end (3508
// lines at 300 dpi: the unit reads nothing past its glass).
constexpr int32_t kWidth = 1600, kLength = 3208;
constexpr size_t kPageBytes = static_cast<size_t>(kWidth) * kLength * 3;
// Each image READ of the cancelled page takes this long, so that the cancel
// comes while the unit is read: the page is 11 READs, so the cancel sent after
// the first finds more than 5 s of READs still to come. The READs under way
// when it comes are waited out (by the page's read and by the driver's
// StopScan): at a whole second each they cost about 7 s a cancel.
constexpr unsigned kSlowReadMs = 500;
// Bounds of the waits: past them the road counts as hung (no timed assertion).
constexpr DWORD kCallBoundMs = 10 * 60 * 1000;
constexpr DWORD kPollMs = 50;

bool IsImageRead(const plt470sim::CommandRecord& r) {
    return r.opcode() == plt470sim::op::kRead10 && r.dataType() == 0x00;
}

size_t ImageReads(const std::vector<plt470sim::CommandRecord>& log) {
    size_t reads = 0;
    for (const plt470sim::CommandRecord& r : log) reads += IsImageRead(r);
    return reads;
}

// Whether the page's two worker threads have run to their end, by the lines
// each writes last.
bool WorkersEnded(const std::string& log) {
    return log.find("SCAN end") != std::string::npos && log.find("IMAGE PROCESS end") != std::string::npos;
}

class CancelOnTheRoad : public orvtest::InstalledDriverRoad {
protected:
    void SetUp() override {
        InstalledDriverRoad::SetUp();
        if (HasFatalFailure()) return;
        m_settings.Tags(FeederValues());
        LoadDriver();
        if (HasFatalFailure()) return;
        for (const auto& [tag, value] : std::vector<std::pair<uint16_t, int32_t>>{
                 {256, kWidth}, {257, kLength}, {286, 300}, {287, 300}}) {
            ASSERT_EQ(Send(PIX_TAG_SET_LONG, tag, value), 0) << tag;
        }
    }

    // The feeder side's host values: colour, uncompressed.
    virtual std::vector<std::string> FeederValues() const { return {"277=3", "258=8", "259=1"}; }

    // Sends a message on a thread of its own and waits for its answer within
    // the road's bound; a call that never comes back ends the program.
    int32_t BoundedSend(uint16_t msg, int32_t p1, int32_t p2) {
        struct Call {
            CancelOnTheRoad* test;
            uint16_t msg;
            int32_t p1, p2, answer;
            static DWORD WINAPI Run(void* self) {
                auto* c = static_cast<Call*>(self);
                c->answer = c->test->Send(c->msg, c->p1, c->p2);
                return 0;
            }
        } call{this, msg, p1, p2, -1};
        HANDLE thread = CreateThread(nullptr, 0, Call::Run, &call, 0, nullptr);
        if (!thread) return -1;
        if (WaitForSingleObject(thread, kCallBoundMs) != WAIT_OBJECT_0) {
            std::fprintf(stderr, "message 0x%x did not come back within %lu ms: the road hangs\n", msg,
                         static_cast<unsigned long>(kCallBoundMs));
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
        CloseHandle(thread);
        return call.answer;
    }

    // The stack, page and zone of the page an application reads, opened and closed.
    struct Handles {
        PixDrvHandle stack{}, page{}, zone{};
    };
    bool OpenPage(Handles* h) {
        return Send(PIX_DRV_NSTACK, 0, orvtest::Ptr(&h->stack)) == 0 && Send(PIX_DRV_NPAGE, 0, orvtest::Ptr(&h->page)) == 0 &&
               Send(PIX_DRV_NZONE, 0, orvtest::Ptr(&h->zone)) == 0;
    }
    void ClosePage(const Handles& h) {
        EXPECT_EQ(0, h.zone.entry(h.zone.data, PIX_DRV_EZONE, 0, 0));
        EXPECT_EQ(0, h.page.entry(h.page.data, PIX_DRV_EPAGE, 0, 0));
        EXPECT_EQ(0, h.stack.entry(h.stack.data, PIX_DRV_ESTACK, 0, 0));
    }

    // Waits until the unit has delivered `reads` image READs since the log was cleared.
    bool WaitForImageReads(size_t reads) {
        for (DWORD waited = 0; waited < kCallBoundMs; waited += kPollMs) {
            if (ImageReads(m_unit.unit().commandLog(plt470sim::op::kRead10)) >= reads) return true;
            Sleep(kPollMs);
        }
        return false;
    }

    // A page cancelled while the unit is read: the clear comes back with the
    // page's threads ended and the unit released after its last image READ.
    void CancelMidPage(orvtest::ProcessLog& log) {
        m_unit.unit().configure([](plt470sim::UnitConfig& config) { config.readDelayMs = kSlowReadMs; });
        m_unit.unit().clearCommandLog();
        const size_t mark = log.Size();
        ASSERT_EQ(kStackPageLoaded, PageLoaded());
        Handles handles;
        ASSERT_TRUE(OpenPage(&handles));
        // Not yet PIX_DRV_FORWARD: it waits for the page's tags, which come
        // once the page is scanned.
        ASSERT_TRUE(WaitForImageReads(1)) << "the unit was never read";

        EXPECT_EQ(0, BoundedSend(PIX_DRV_SCANAHEADCLEAR, 0, 0));
        const std::string text = log.TextSince(mark);
        EXPECT_TRUE(WorkersEnded(text)) << "the page's threads ended with the cancel";
        const std::vector<plt470sim::CommandRecord> commands = m_unit.unit().commandLog();
        size_t lastRead = 0, release = 0;
        for (size_t i = 0; i < commands.size(); ++i) {
            if (IsImageRead(commands[i])) lastRead = i + 1;
            if (commands[i].opcode() == plt470sim::op::kReleaseUnit) release = i + 1;
        }
        EXPECT_GT(release, lastRead) << "the unit was released after its last image READ";
        m_cancelledReads = ImageReads(commands);
        ClosePage(handles);
        // The codes on the way: the page's calls end with the cancel, and the
        // core answers the kit's ScanCancel with it (logged by the driver module).
        EXPECT_NE(std::string::npos, text.find("ScanForwardTags error -4526"));
        EXPECT_NE(std::string::npos, text.find("ScanCancel() error -4526"));
    }

    // A batch after the cancel: the whole page, read by more image READs
    // than the cancelled one had.
    void GoodBatch() {
        m_unit.unit().configure([](plt470sim::UnitConfig& config) { config.readDelayMs = 0; });
        m_unit.unit().clearCommandLog();
        ASSERT_EQ(kStackPageLoaded, PageLoaded());
        int end = 0;
        const std::vector<uint8_t> whole = ReadPage(&end);
        EXPECT_EQ(kEndOfZone, end);
        EXPECT_EQ(kPageBytes, whole.size());
        EXPECT_EQ(0, Send(PIX_DRV_SCANAHEADCLEAR, 0, 0));
        const size_t wholeReads = ImageReads(m_unit.unit().commandLog(plt470sim::op::kRead10));
        EXPECT_LT(m_cancelledReads, wholeReads) << "the cancelled page was read " << m_cancelledReads
                                                    << " times, a whole one " << wholeReads << " times";
    }

    size_t m_cancelledReads = 0;  // image READs of the page cancelled mid-page
};

// Cancelled while the unit is read, and cancelled after the application took
// the page's first piece: each time the clear comes back with the page's
// threads ended, and the next batch is whole.
TEST_F(CancelOnTheRoad, ACancelledPageStopsTheUnitAndTheNextBatchIsWhole) {
    orvtest::ProcessLog log;
    // 1: mid-page, during the unit's image READs.
    CancelMidPage(log);
    if (HasFatalFailure()) return;
    // 2: after the page's first piece (the unit has scanned the whole page).
    {
        m_unit.unit().configure([](plt470sim::UnitConfig& config) { config.readDelayMs = 0; });
        const size_t mark = log.Size();
        ASSERT_EQ(kStackPageLoaded, PageLoaded());
        Handles handles;
        ASSERT_TRUE(OpenPage(&handles));
        const PixDrvHandle& zone = handles.zone;
        ASSERT_EQ(zone.entry(zone.data, PIX_DRV_FORWARD, 0, 0), 0);
        ASSERT_EQ(zone.entry(zone.data, PIX_DRV_NDATA, 0, 0), 0);
        std::vector<uint8_t> piece(8192);
        EXPECT_EQ(static_cast<int32_t>(piece.size()),
                  zone.entry(zone.data, PIX_DRV_DATA, MakeDataArg(static_cast<uint16_t>(piece.size()), 42),
                             orvtest::Ptr(piece.data())));
        EXPECT_EQ(0, BoundedSend(PIX_DRV_SCANAHEADCLEAR, 0, 0));
        EXPECT_TRUE(WorkersEnded(log.TextSince(mark))) << "the page's threads ended with the cancel";
        ClosePage(handles);
    }
    // 3: a good batch in the same driver instance delivers the whole page.
    GoodBatch();
}

// Barcodes on: the page end's tags wait for the page's barcodes, which a
// cancelled page never gets; the cancel must not wait for the whole page.
class CancelWithBarcodesOnTheRoad : public CancelOnTheRoad {
protected:
    std::vector<std::string> FeederValues() const override {
        return {"277=3", "258=8", "259=1", "1691=1", "1692=23"};  // every barcode type
    }
};

TEST_F(CancelWithBarcodesOnTheRoad, ACancelledPageStopsTheUnitAndTheNextBatchIsWholeWithItsBarcodes) {
    orvtest::ProcessLog log;
    CancelMidPage(log);
    if (HasFatalFailure()) return;
    const size_t mark = log.Size();
    GoodBatch();
    EXPECT_NE(std::string::npos, log.TextSince(mark).find("CDriverProcess::get_barcode_information() start"))
        << "barcodes were on for the page";
}

// Deskew on the feeder side, gray: the page is the pinned area (A4 at 300
// dpi), and the deskew step straightens it in this process. Once the page's
// image is made (before the unit's first image READ), no room is left for a
// second page: the step hands the page to pipit.exe, which is frozen as it
// starts, as a hung tool is. The application's cancel then ends the page as
// cancelled and no pipit is left; without the cancel lent to the page, the
// clear would wait out pipit's bound (300 s).
class PipitOnTheRoad : public CancelOnTheRoad {
protected:
    std::vector<std::string> FeederValues() const override { return {"277=1", "258=8", "259=1", "4176=1"}; }
};

TEST_F(PipitOnTheRoad, AFrozenPipitEndsAtTheApplicationsCancel) {
    // The straightened page: the pinned A4 window, 2480 x 3508 gray pixels
    // (its lines as long as the scanned page's, which is wider).
    constexpr size_t kPinnedPageBytes = size_t(2480) * 3508;
    // Far below pipit's bound: the cancel, not the bound, ends the page.
    constexpr DWORD kClearBoundMs = 120000;
    constexpr DWORD kFrozenBoundMs = 180000;
    orvtest::ProcessLog log;
    m_unit.unit().configure([](plt470sim::UnitConfig& config) { config.readDelayMs = kSlowReadMs; });
    m_unit.unit().clearCommandLog();
    const size_t mark = log.Size();
    ASSERT_EQ(kStackPageLoaded, PageLoaded());
    Handles handles;
    ASSERT_TRUE(OpenPage(&handles));
    ASSERT_TRUE(WaitForImageReads(1)) << "the unit was never read";
    // Watching: the page's read buffers go once it is read, before its steps.
    auto scarce = std::make_unique<orvtest::ScarceAddressSpace>(kPinnedPageBytes, true);
    EXPECT_FALSE(orvtest::ScarceAddressSpace::CanAllocate(kPinnedPageBytes)) << "room for a second page is left";
    orvtest::FreezeWatch pipit("pipit.exe");
    // The page reaches its steps within seconds of its last READ.
    const DWORD frozen = pipit.WaitForFrozen(kFrozenBoundMs);
    scarce.reset();
    ASSERT_NE(0u, frozen) << "the page never reached pipit\n" << log.TextSince(mark);

    struct Clear {
        decltype(m_driver)* driver;
        int32_t answer = -1;
        static DWORD WINAPI Run(void* self) {
            auto* c = static_cast<Clear*>(self);
            c->answer = c->driver->entry(c->driver->data, PIX_DRV_SCANAHEADCLEAR, 0, 0);
            return 0;
        }
    } clear{&m_driver};
    HANDLE thread = CreateThread(nullptr, 0, Clear::Run, &clear, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    const bool cleared = WaitForSingleObject(thread, kClearBoundMs) == WAIT_OBJECT_0;
    EXPECT_TRUE(cleared) << "the cancel waits for the frozen pipit";
    if (!cleared) {
        orvtest::EndProcess(frozen);
        WaitForSingleObject(thread, kCallBoundMs);
    }
    CloseHandle(thread);
    EXPECT_EQ(0, clear.answer);
    EXPECT_TRUE(orvtest::Ended(frozen, 10000)) << "the frozen pipit is left running";
    const std::string text = log.TextSince(mark);
    EXPECT_TRUE(WorkersEnded(text)) << "the page's threads ended with the cancel";
    EXPECT_NE(std::string::npos, text.find("pipit.exe ended at the application's cancel")) << text;
    ClosePage(handles);
}

}  // namespace
