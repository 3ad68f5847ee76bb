// Scans through the installed driver's exports from the simulated unit:
// two-sided scans (the rear spooled or interleaved) and feeder batches under
// one start.
#include "ScanOnUnit.h"

using namespace kestreltest;

namespace {

// A page of the glass whose rear side shows exactly what its front shows.
class SameOnBothSides : public plt470sim::PageSource {
public:
    plt470sim::Rgb at(plt470sim::Side, int32_t x, int32_t y) const override {
        return plt470sim::TestPage::instance().at(plt470sim::Side::Front, x, y);
    }
    void row(plt470sim::Side, int32_t y, const std::vector<int32_t>& xs, plt470sim::Rgb* out) const override {
        plt470sim::TestPage::instance().row(plt470sim::Side::Front, y, xs, out);
    }
};

}  // namespace

// Two-sided scans, with the rear page after the front one or, when the unit
// interleaves the sides, segment by segment.
class TwoSidedScanOnUnit : public ScanOnUnit, public ::testing::WithParamInterface<bool> {
protected:
    plt470sim::UnitConfig unitConfig() const override {
        plt470sim::UnitConfig config = ScanOnUnit::unitConfig();
        config.inquiry = plt470sim::defaultInquiry();
        if (GetParam()) config.inquiry[plt470sim::inquiry::kInterleave] |= 0x10;
        return config;
    }
};

INSTANTIATE_TEST_SUITE_P(Sides, TwoSidedScanOnUnit, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Interleaved" : "RearAfterFront"; });

TEST_P(TwoSidedScanOnUnit, SpoolsTheRearAndPadsItWithTheMeasuredBackground) {
    auto p = Param(2, 8, 300, 800, 8);
    p.Source = 4;
    Start(p);
    std::vector<uint8_t> buffer(10 * 800, kUntouched);
    orv::ReadScanExRecord r{buffer.data(), 10 * 800, 0, 0};
    ASSERT_EQ(1, k().ReadScanEx(&r));
    EXPECT_EQ(8u, r.LinesDelivered);
    for (uint32_t line = 0; line < 8; ++line) {
        const Bytes want = Smoothed(DeviceLine(line), 2);
        EXPECT_EQ(0, std::memcmp(want.data(), buffer.data() + line * 800, 800)) << line;
    }
    // The lid as the unit's background raster shows it pads the page.
    for (uint32_t i = 8 * 800; i < 10 * 800; ++i) ASSERT_EQ(72, buffer[i]) << i;

    // The first StopScan switches to the rear page; its parameters and start are the front's.
    ASSERT_EQ(1, k().StopScan());
    ASSERT_EQ(1, k().SetScanParameter(&p));
    ASSERT_EQ(1, k().StartScan());
    std::fill(buffer.begin(), buffer.end(), kUntouched);
    r = {buffer.data(), 10 * 800, 0, 0};
    ASSERT_EQ(1, k().ReadScanEx(&r));
    EXPECT_EQ(8u, r.LinesDelivered);
    const auto window = unit().window();
    for (uint32_t line = 0; line < 8; ++line) {
        Bytes want(800);
        plt470sim::renderLine(plt470sim::TestPage::instance(), *window, plt470sim::Side::Rear, line, want.data());
        EXPECT_EQ(0, std::memcmp(want.data(), buffer.data() + line * 800, 800)) << "rear " << line;
    }
    for (uint32_t i = 8 * 800; i < 10 * 800; ++i) ASSERT_EQ(72, buffer[i]) << i;
    ASSERT_EQ(1, k().StopScan());
    const auto log = unit().commandLog();
    EXPECT_EQ(1u, Count(log, op::kScan));
    EXPECT_EQ(1u, Count(log, op::kReleaseUnit));
}

TEST_P(TwoSidedScanOnUnit, RearPageOffTheUnitsResolutionsIsReducedBothWaysLikeTheFront) {
    // Both sides show the same page: the rear must come out as the front does, unsmoothed.
    unit().configure([](plt470sim::UnitConfig& c) { c.page = std::make_shared<SameOnBothSides>(); });
    auto p = Param(2, 8, 200, 400, 60);
    p.Top = 5400 / 4;  // over the text lines
    p.Source = 4;
    Start(p);
    const Bytes device = DeviceLines(0, 90);
    Bytes reduced = ReferenceReduce(device, 608, 90, 1, 400, 60, 200, 300, true);
    ASSERT_GE(reduced.size(), 59u * 400);
    Bytes front = ReferenceSmooth(reduced, 400, 2);
    // A line the reduction does not produce is padding in the measured lid colour.
    front.resize(60 * 400, 72);
    reduced.resize(60 * 400, 72);
    const Bytes gotFront = ReadLines(60, 400);
    EXPECT_TRUE(front == gotFront) << FirstDifference(front, gotFront, 400);
    ASSERT_EQ(1, k().StopScan());
    ASSERT_EQ(1, k().SetScanParameter(&p));
    ASSERT_EQ(1, k().StartScan());
    const Bytes gotRear = ReadLines(60, 400);
    EXPECT_TRUE(reduced == gotRear) << FirstDifference(reduced, gotRear, 400);
    ASSERT_EQ(1, k().StopScan());
}

TEST_P(TwoSidedScanOnUnit, CommandsOfTheCallerWaitForThoseOfTheReadingThread) {
    // A small ring (the scan-control option) and slow READs keep the reading
    // thread busy while other commands come: an unlocked export from another
    // thread during the front page, locked ones of the caller after the front's
    // StopScan gave the lock back.
    unit().setReadDelay(30);
    auto p = Param(2, 8, 300, 800, 400);
    p.Source = 4;
    p.ExtScanParam = orv::kExtScanValid | orv::kExtScanControlOption;
    Start(p);
    unit().clearCommandLog();
    uint16_t identity[256];
    for (int i = 0; i < 256; ++i) identity[i] = static_cast<uint16_t>(i * 257);
    int gammaSends = 0;
    std::thread other([&] {
        for (int i = 0; i < 20; ++i) gammaSends += k().SetGamma16BitTable(identity, 1, 512) == 1;
    });
    const Bytes front = ReadLines(400, 800);
    other.join();
    ASSERT_EQ(1, k().StopScan());
    int lampReads = 0;
    for (int i = 0; i < 10; ++i) {
        uint8_t lamp = 0;
        lampReads += k().GetLightStatus(&lamp) == 1 && lamp == 1;
    }
    ASSERT_EQ(1, k().SetScanParameter(&p));
    ASSERT_EQ(1, k().StartScan());
    const Bytes rear = ReadLines(400, 800);
    ASSERT_EQ(1, k().StopScan());
    EXPECT_EQ(20, gammaSends);
    EXPECT_EQ(10, lampReads);
    EXPECT_EQ(1u, unit().maxExchangesAtOnce());
    const Bytes wantFront = ReferenceSmooth(DeviceLines(0, 400), 800, 2);
    EXPECT_TRUE(wantFront == front) << FirstDifference(wantFront, front, 800);
    const Bytes wantRear = DeviceLines(0, 400, plt470sim::Side::Rear);
    EXPECT_TRUE(wantRear == rear) << FirstDifference(wantRear, rear, 800);
}

TEST_P(TwoSidedScanOnUnit, ARearSpoolThatCannotBeWrittenFailsTheScan) {
    // A folder where the spool file belongs: it can be neither emptied nor appended to.
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string spool = std::string(temp) + "RearRaw.raw";
    DeleteFileA(spool.c_str());
    ASSERT_TRUE(CreateDirectoryA(spool.c_str(), nullptr));
    auto p = Param(2, 8, 300, 800, 8);
    p.Source = 4;
    Start(p);
    std::vector<uint8_t> buffer(8 * 800);
    EXPECT_EQ(0, k().ReadScan(0, buffer.data(), static_cast<uint32_t>(buffer.size())));
    EXPECT_EQ(250, k().StatusEx());
    EXPECT_EQ(1, k().StopScan());
    RemoveDirectoryA(spool.c_str());
}

// Batch mode: two feeder pages under one start; the reading thread goes on
// to the next page while the unit reports one ready.
class BatchScanOnUnit : public ScanOnUnit {
protected:
    plt470sim::UnitConfig unitConfig() const override {
        plt470sim::UnitConfig config = ScanOnUnit::unitConfig();
        config.inquiry = plt470sim::defaultInquiry();
        config.inquiry[plt470sim::inquiry::kBatch] |= 0x01;
        config.inquiry[62] |= 0x04;  // a feeder
        config.feederPages = 2;
        return config;
    }
};

TEST_F(BatchScanOnUnit, ACancelThatBeatsTheBatchThreadEndsTheScanAndGivesTheLockBack) {
    // The reading thread is held at its start until the cancel is through.
    HMODULE delay = LoadLibraryA("thread_start_delay.dll");
    ASSERT_NE(nullptr, delay) << GetLastError();
    auto DelayThreadsStartingIn = reinterpret_cast<void(__stdcall*)(HMODULE, DWORD)>(
        reinterpret_cast<void*>(GetProcAddress(delay, "DelayThreadsStartingIn")));
    ASSERT_NE(nullptr, DelayThreadsStartingIn);
    DelayThreadsStartingIn(k().module(), 1500);
    auto p = Param(2, 8, 300, 800, 8);
    p.Source = 4;  // two pages expected of each start
    p.BatchRequest = 1;
    Start(p);
    EXPECT_EQ(1, k().DoCancel());
    EXPECT_EQ(1, k().StopScan());
    EXPECT_GE(Count(unit().commandLog(), op::kReleaseUnit), 1u);
    EXPECT_EQ(1, OnAnotherThread([&] { return k().InitializeScanner(); })) << k().StatusEx();
    FreeLibrary(delay);
}

TEST_F(BatchScanOnUnit, TwoFeederPagesUnderOneStart) {
    auto p = Param(2, 8, 300, 800, 8);
    p.Source = 1;
    p.BatchRequest = 1;
    Start(p);
    std::vector<uint8_t> buffer(8 * 800);
    for (int page = 0; page < 2; ++page) {
        if (page == 1) {
            ASSERT_EQ(1, k().SetScanParameter(&p));  // batch active: nothing to do
            ASSERT_EQ(1, k().StartScan());
        }
        orv::ReadScanExRecord r{buffer.data(), 8 * 800, 0, 0};
        ASSERT_EQ(1, k().ReadScanEx(&r)) << "page " << page;
        EXPECT_EQ(8u, r.LinesDelivered) << "page " << page;
        const Bytes first = Smoothed(DeviceLine(0), 2);
        EXPECT_EQ(0, std::memcmp(first.data(), buffer.data(), 800)) << "page " << page;
        ASSERT_EQ(1, k().StopScan()) << "page " << page;
    }
    const auto log = unit().commandLog();
    EXPECT_EQ(2u, Count(log, op::kScan));
    EXPECT_EQ(2u, Count(log, op::kReserveUnit));
    EXPECT_GE(Count(log, op::kReleaseUnit), 2u);
    EXPECT_EQ(2u, Count(log, op::kSetWindow));  // the kept window again for the second page
}
