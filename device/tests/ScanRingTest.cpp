// Scans through the installed driver's exports from the simulated unit: the
// reading thread's ring and its edges (segments, the end of the page), and
// how stops, cancels, a second start and the driver's end leave it.
#include "ScanOnUnit.h"

#include <atomic>
#include <cstdio>

using namespace kestreltest;

TEST_F(ScanOnUnit, SegmentOf6400BytesIsReadInTwoAndPartLinesStayInTheBuffer) {
    Start(Param(2, 8, 300, 800, 8));
    std::vector<uint8_t> buffer(2000, kUntouched);  // 2.5 lines
    ASSERT_EQ(1, k().ReadScan(0, buffer.data(), 2000));
    for (uint32_t line = 0; line < 2; ++line) {
        const Bytes want = Smoothed(DeviceLine(line), 2);
        EXPECT_EQ(0, std::memcmp(want.data(), buffer.data() + line * 800, 800)) << line;
    }
    for (uint32_t i = 1600; i < 2000; ++i) ASSERT_EQ(kUntouched, buffer[i]) << i;
    // The next call goes on with line 2.
    ASSERT_EQ(1, k().ReadScan(0, buffer.data(), 800));
    const Bytes third = Smoothed(DeviceLine(2), 2);
    EXPECT_EQ(0, std::memcmp(third.data(), buffer.data(), 800));
    EXPECT_EQ(1, k().StopScan());

    std::vector<uint32_t> reads;
    for (const CommandRecord& r : unit().commandLog(op::kRead10))
        if (r.dataType() == 0) reads.push_back(r.dataLength);
    EXPECT_EQ((std::vector<uint32_t>{3198, 3202}), reads);
}

// The end of a page that comes inside a segment, with a unit whose end-of-page
// information counts the whole segment's bytes and with one that counts only
// those of the READ that reported the end.
class EndOfPageOnUnit : public ScanOnUnit, public ::testing::WithParamInterface<plt470sim::EndOfPageCount> {
protected:
    plt470sim::UnitConfig unitConfig() const override {
        plt470sim::UnitConfig config = ScanOnUnit::unitConfig();
        config.endOfPageCount = GetParam();
        return config;
    }
    // A page of `documentLines` (fewer than 8) started as one segment of 8
    // lines of 800 bytes and read in one call of 8 lines: its lines, then
    // padding, and only its lines count.
    void ReadAPageEndingInTheSegment(uint32_t documentLines) {
        unit().configure([&](plt470sim::UnitConfig& c) { c.documentLines = documentLines; });
        Start(Param(2, 8, 300, 800, 8));
        std::vector<uint8_t> buffer(8 * 800, kUntouched);
        orv::ReadScanExRecord r{buffer.data(), 8 * 800, 0, 0};
        ASSERT_EQ(1, k().ReadScanEx(&r));
        EXPECT_EQ(documentLines, r.LinesDelivered);
        EXPECT_EQ(documentLines * 800, r.BytesDelivered);
        for (uint32_t line = 0; line < documentLines; ++line) {
            const Bytes want = Smoothed(DeviceLine(line), 2);
            EXPECT_EQ(0, std::memcmp(want.data(), buffer.data() + line * 800, 800)) << line;
        }
        for (uint32_t i = documentLines * 800; i < 8 * 800; ++i) ASSERT_EQ(kGlassPadding, buffer[i]) << i;
    }
};

INSTANTIATE_TEST_SUITE_P(Counts, EndOfPageOnUnit,
                         ::testing::Values(plt470sim::EndOfPageCount::Segment, plt470sim::EndOfPageCount::Read),
                         [](const auto& info) {
                             return info.param == plt470sim::EndOfPageCount::Segment ? "PerSegment" : "PerRead";
                         });

TEST_P(EndOfPageOnUnit, PageEndingInsideASegmentIsPaddedAndOnlyValidLinesCount) {
    // A segment of 8 lines of 800 bytes goes in two READs, 3198 and 3202 bytes:
    // a page of 2 lines ends in the first, one of 5 lines in the second.
    for (uint32_t documentLines : {5u, 2u}) {
        SCOPED_TRACE(documentLines);
        ReadAPageEndingInTheSegment(documentLines);
        if (HasFatalFailure()) return;
        // After the end only padding, and no line of it counts.
        std::vector<uint8_t> buffer(2 * 800, kUntouched);
        orv::ReadScanExRecord r{buffer.data(), 2 * 800, 0, 0};
        ASSERT_EQ(1, k().ReadScanEx(&r));
        EXPECT_EQ(0u, r.LinesDelivered);
        EXPECT_EQ(1, k().StopScan());
    }
}

TEST_F(ScanOnUnit, ValidByteCountBeyondTheSegmentIsClampedToIt) {
    plt470sim::Fault fault;
    fault.opcode = op::kRead10;
    fault.dataType = 0;
    fault.sense = plt470sim::Sense{0, 0x80, 0x04, 0x7FFFFFFF};
    unit().injectFault(fault);
    Start(Param(2, 8, 300, 800, 8));
    std::vector<uint8_t> buffer(10 * 800, kUntouched);
    orv::ReadScanExRecord r{buffer.data(), 10 * 800, 0, 0};
    ASSERT_EQ(1, k().ReadScanEx(&r));
    // The segment holds 8 lines: no more can be image data, and the rest is padding.
    EXPECT_EQ(8u, r.LinesDelivered);
    for (uint32_t i = 8 * 800; i < 10 * 800; ++i) ASSERT_EQ(kGlassPadding, buffer[i]) << i;
    EXPECT_EQ(1, k().StopScan());
}

// An image READ that meets CHECK CONDITION carries no image, also when its
// sense decodes to success (NO SENSE, UNIT ATTENTION): the segment that holds
// its lines is not handed out, whether the fault hits the page's first READ
// or the second of the segment (a page of 8 lines of 800 bytes: one segment
// read in two READs).
TEST_F(ScanOnUnit, AnImageReadThatMetASenseDecodingToSuccessFailsTheReading) {
    for (const uint8_t key : {0, 6}) {
        for (const unsigned skip : {0u, 1u}) {
            SCOPED_TRACE(std::to_string(key) + (skip ? " mid-page" : " first"));
            plt470sim::Fault fault;
            fault.opcode = op::kRead10;
            fault.dataType = 0;
            fault.sense = plt470sim::Sense{key, 0x99, 0x00, 0};
            fault.skip = skip;
            unit().injectFault(fault);
            Start(Param(2, 8, 300, 800, 8));
            std::vector<uint8_t> buffer(8 * 800, kUntouched);
            EXPECT_EQ(0, k().ReadScan(0, buffer.data(), 8 * 800));
            EXPECT_EQ(1, k().StopScan());
            unit().clearFaults();
        }
    }
}

TEST_F(ScanOnUnit, StopScanWakesAThreadWaitingForAFreeSegmentAndClosesTheEvents) {
    StartAndFillTheRing();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const size_t reads = Count(unit().commandLog(), op::kRead10, 0);
    EXPECT_EQ(6u, reads);  // six segments, then the thread waits for a free one
    EXPECT_EQ(1, k().StopScan());
    for (const char* name : {"ReadScan", "ReadImage2Mem", "EventCancel"}) {
        HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, name);
        EXPECT_EQ(nullptr, event) << name;
        if (event) CloseHandle(event);
    }
    const auto log = unit().commandLog();
    EXPECT_EQ(1u, Count(log, op::kReserveUnit));
    EXPECT_EQ(1u, Count(log, op::kScan));
    EXPECT_EQ(1u, Count(log, op::kReleaseUnit));
}

TEST_F(ScanOnUnit, StopScanAfterAFailedStartReturnsAndReadingThenFails) {
    // No scan parameters: the buffer cannot be sized and no reading thread starts.
    ASSERT_EQ(0, k().StartScan());
    EXPECT_EQ(1, k().StopScan());
    uint8_t buffer[64] = {};
    EXPECT_EQ(0, k().ReadScan(0, buffer, sizeof(buffer)));
    orv::ReadScanExRecord r{buffer, sizeof(buffer), 0, 0};
    EXPECT_EQ(0, k().ReadScanEx(&r));
}

TEST_F(ScanOnUnit, ReadingAfterStopScanFails) {
    Start(Param(2, 8, 300, 800, 8));
    std::vector<uint8_t> buffer(800);
    ASSERT_EQ(1, k().ReadScan(0, buffer.data(), 800));
    HANDLE during = OpenEventA(SYNCHRONIZE, FALSE, "ReadScan");
    EXPECT_NE(nullptr, during);
    if (during) CloseHandle(during);
    EXPECT_EQ(1, k().StopScan());
    HANDLE after = OpenEventA(SYNCHRONIZE, FALSE, "ReadScan");
    EXPECT_EQ(nullptr, after);
    if (after) CloseHandle(after);
    EXPECT_EQ(0, k().ReadScan(0, buffer.data(), 800));
    orv::ReadScanExRecord r{buffer.data(), 800, 0, 0};
    EXPECT_EQ(0, k().ReadScanEx(&r));
    EXPECT_EQ(0u, r.LinesDelivered);
}

TEST_F(ScanOnUnit, DoCancelEndsTheThreadAndReadingStopsAtTheLastFilledSegment) {
    StartAndFillTheRing();
    std::vector<uint8_t> buffer(2400);
    ASSERT_EQ(1, k().ReadScan(0, buffer.data(), 2400));
    ASSERT_EQ(1, k().DoCancel());
    EXPECT_EQ(1u, Count(unit().commandLog(), op::kReleaseUnit));
    // At most the six segments read before the cancel are left; then no wait for more.
    std::vector<uint8_t> rest(2999 * 2400);
    EXPECT_EQ(0, k().ReadScan(0, rest.data(), static_cast<uint32_t>(rest.size())));
    EXPECT_EQ(1, k().StopScan());
}

TEST_F(ScanOnUnit, TerminateDriverDuringAScanStopsItReleasesTheUnitAndGivesTheLockBack) {
    StartAndFillTheRing();
    EXPECT_EQ(1, k().TerminateDriver());
    const auto log = unit().commandLog();
    EXPECT_EQ(1u, Count(log, op::kReserveUnit));
    EXPECT_EQ(1u, Count(log, op::kScan));
    EXPECT_EQ(1u, Count(log, op::kReleaseUnit));
    // The lock the scan kept is free for every thread again.
    EXPECT_EQ(1, OnAnotherThread([&] { return k().InitializeDriver(); })) << k().StatusEx();
    // A fresh driver object scans again.
    ASSERT_EQ(1, k().InitializeScanner());
    orv::LldScannerAbility ability;
    ASSERT_EQ(1, k().GetScannerAbilityEx(&ability));
    Start(Param(2, 8, 300, 800, 8));
    std::vector<uint8_t> buffer(800);
    ASSERT_EQ(1, k().ReadScan(0, buffer.data(), 800));
    EXPECT_EQ(1, k().StopScan());
}

TEST_F(ScanOnUnit, ASecondStartScanStopsTheRunningScanFirst) {
    StartAndFillTheRing();
    std::vector<uint8_t> buffer(8 * 800);
    Start(Param(2, 8, 300, 800, 8));
    ASSERT_EQ(1, k().ReadScan(0, buffer.data(), static_cast<uint32_t>(buffer.size())));
    EXPECT_EQ(0, std::memcmp(Smoothed(DeviceLine(0), 2).data(), buffer.data(), 800));
    EXPECT_EQ(1, k().StopScan());
    const auto log = unit().commandLog();
    EXPECT_EQ(2u, Count(log, op::kReserveUnit));
    EXPECT_EQ(2u, Count(log, op::kScan));
    EXPECT_EQ(2u, Count(log, op::kReleaseUnit));  // the first scan's too
    // Neither scan's events outlive it, and one StopScan gave the lock back.
    for (const char* name : {"ReadScan", "ReadImage2Mem", "EventCancel"}) {
        HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, name);
        EXPECT_EQ(nullptr, event) << name;
        if (event) CloseHandle(event);
    }
    EXPECT_EQ(1, OnAnotherThread([&] { return k().InitializeScanner(); })) << k().StatusEx();
}

namespace {

// Threads of another process (kestrel_event_waiters) on the scan's named
// events "ReadScan" and "ReadImage2Mem", as a second scan's are: waiting on
// them (taking wake-ups) or signalling them (giving wake-ups nobody asked for).
enum class Outsiders { Wait, Signal };
class OutsideThreads {
public:
    OutsideThreads(int perName, Outsiders kind) {
        const std::string tag = std::to_string(GetCurrentProcessId());
        m_ready = CreateEventA(nullptr, TRUE, FALSE, ("KestrelTestWaitersReady" + tag).c_str());
        m_stop = CreateEventA(nullptr, TRUE, FALSE, ("KestrelTestWaitersStop" + tag).c_str());
        char self[MAX_PATH];
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        std::string program = self;
        program = program.substr(0, program.find_last_of('\\') + 1) + "kestrel_event_waiters.exe";
        std::string command = "\"" + program + "\" KestrelTestWaitersReady" + tag + " KestrelTestWaitersStop" + tag +
                              " " + std::to_string(perName) + (kind == Outsiders::Wait ? " wait" : " signal");
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        if (CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &process)) {
            CloseHandle(process.hThread);
            m_process = process.hProcess;
        }
        constexpr DWORD kStartMs = 60000;
        HANDLE started[2] = {m_ready, m_process};
        m_running = m_process && WaitForMultipleObjects(2, started, FALSE, kStartMs) == WAIT_OBJECT_0;
    }
    ~OutsideThreads() {
        Stop();
        CloseHandle(m_ready);
        CloseHandle(m_stop);
    }
    bool running() const { return m_running; }
    // Ends the threads and their process; its exit code (0: every thread ended).
    DWORD Stop() {
        if (!m_process) return m_exitCode;
        SetEvent(m_stop);
        constexpr DWORD kEndMs = 60000;
        if (WaitForSingleObject(m_process, kEndMs) != WAIT_OBJECT_0) TerminateProcess(m_process, 98);
        GetExitCodeProcess(m_process, &m_exitCode);
        CloseHandle(m_process);
        m_process = nullptr;
        return m_exitCode;
    }

private:
    HANDLE m_ready = nullptr, m_stop = nullptr, m_process = nullptr;
    bool m_running = false;
    DWORD m_exitCode = 99;
};

}  // namespace

// The scan's events are named: every process that opens the names shares
// them, and its waiters take wake-ups meant for this scan. A page of 177
// small segments (the scan-control option's ring) read while eight threads
// of another process wait on each name arrives whole, well within a bound
// that a reader or a consumer waiting for a wake-up another process took
// would never meet (a page takes a few seconds here; the bound is minutes).
TEST_F(ScanOnUnit, APageEndsWhileAnotherProcessWaitsOnTheScansEvents) {
    OutsideThreads waiters(8, Outsiders::Wait);
    ASSERT_TRUE(waiters.running());
    auto p = Param(2, 8, 300, 2400, 3000);
    p.ExtScanParam = orv::kExtScanValid | orv::kExtScanControlOption;
    Start(p);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        ReadWholePage(p, 2400, 50, [&](uint32_t line) { return Smoothed(DeviceLine(line), 2); });
        done = true;
    });
    constexpr auto kPageBound = std::chrono::seconds(150);
    const auto start = std::chrono::steady_clock::now();
    while (!done && std::chrono::steady_clock::now() - start < kPageBound)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const bool ended = done;
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(0u, waiters.Stop());
    // A stalled reader is woken here (the driver still holds the events), so that the test ends.
    while (!done) {
        for (const char* name : {"ReadScan", "ReadImage2Mem"}) {
            if (HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, name)) {
                SetEvent(event);
                CloseHandle(event);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    reader.join();
    EXPECT_TRUE(ended) << "the page stalled beyond " << kPageBound.count() << " s";
    std::printf("the page took %lld ms\n", static_cast<long long>(took.count()));
    EXPECT_EQ(1, k().StopScan());
}

// Another process's reader signals "ReadScan" whenever it fills a segment of
// its own. Woken so while its READ has just met the end of the page (the
// segment's result written, its page end not yet), the consumer still takes
// the page whole: its five lines, then padding.
TEST_P(EndOfPageOnUnit, APageEndingInASegmentIsTakenWholeWhileAnotherProcessSignalsTheScansEvents) {
    OutsideThreads signallers(2, Outsiders::Signal);
    ASSERT_TRUE(signallers.running());
    constexpr int kPages = 12;
    for (int page = 0; page < kPages; ++page) {
        SCOPED_TRACE(page);
        ReadAPageEndingInTheSegment(5);
        if (HasFatalFailure()) break;
        EXPECT_EQ(1, k().StopScan());
    }
    EXPECT_EQ(0u, signallers.Stop());
}
