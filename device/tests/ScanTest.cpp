// Scans through the installed driver's exports from the simulated unit: pages
// checked by value against the unit's test page, the ring's edges, the faults
// mended, flash access and the button cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <functional>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "KestrelLibrary.h"
#include "LineFunctions.h"
#include "PageRenderer.h"
#include "ScanParameters.h"
#include "SimulatedUnitFixture.h"
#include "TestBytes.h"
#include "TestPage.h"
#include "orv/LldScanRecords.h"

using namespace kestreltest;
using plt470sim::Bytes;
using plt470sim::CommandRecord;
namespace op = plt470sim::op;

namespace {

constexpr unsigned kUnitNumber = 7;
constexpr uint8_t kGlassPadding = 0xFF;  // pages on the glass are padded white
constexpr uint8_t kUntouched = 0xAB;

size_t Count(const std::vector<CommandRecord>& log, uint8_t opcode, int dataType = -1) {
    size_t n = 0;
    for (const CommandRecord& r : log)
        if (r.opcode() == opcode && (dataType < 0 || r.dataType() == dataType)) ++n;
    return n;
}

class ScanOnUnit : public plt470sim::SimulatedUnitTest {
protected:
    plt470sim::UnitConfig unitConfig() const override {
        plt470sim::UnitConfig config;
        config.deviceNumber = kUnitNumber;
        return config;
    }

    void SetUp() override {
        SimulatedUnitTest::SetUp();
        if (HasFatalFailure()) return;
        m_kestrel = std::make_unique<KestrelLibrary>();
        ASSERT_TRUE(m_kestrel->loaded()) << GetLastError();
        ASSERT_EQ(1, k().InitializeDriver());
        ASSERT_EQ(1, k().InitializeScanner()) << k().StatusEx();
        orv::LldScannerAbility ability;
        ASSERT_EQ(1, k().GetScannerAbilityEx(&ability));
        unit().clearCommandLog();
    }

    void TearDown() override {
        m_kestrel.reset();
        SimulatedUnitTest::TearDown();
    }

    void Start(orv::LldScanParameter p) {
        ASSERT_EQ(1, k().SetScanParameter(&p)) << k().StatusEx();
        ASSERT_EQ(1, k().StartScan()) << k().StatusEx();
    }

    // Line `line` as the unit delivers it for the window it was given.
    Bytes DeviceLine(uint32_t line) {
        const auto window = unit().window();
        Bytes out(window->bytesPerLine);
        plt470sim::renderLine(plt470sim::TestPage::instance(), *window, plt470sim::Side::Front, line, out.data());
        return out;
    }

    // A whole page read `linesPerCall` lines at a time; every `checkEvery`th line
    // compared with the unit's line as the driver must deliver it.
    void ReadWholePage(const orv::LldScanParameter& p, uint32_t bytesPerLine, uint32_t checkEvery,
                       const std::function<Bytes(uint32_t)>& expected) {
        constexpr uint32_t kLinesPerCall = 64;
        std::vector<uint8_t> buffer(kLinesPerCall * bytesPerLine);
        for (uint32_t line = 0; line < p.LineNum; line += kLinesPerCall) {
            const uint32_t n = std::min<uint32_t>(kLinesPerCall, p.LineNum - line);
            orv::ReadScanExRecord r{buffer.data(), n * bytesPerLine, 0, 0};
            ASSERT_EQ(1, k().ReadScanEx(&r)) << "line " << line << " status " << k().StatusEx();
            ASSERT_EQ(n, r.LinesDelivered) << "line " << line;
            for (uint32_t i = 0; i < n; ++i) {
                if ((line + i) % checkEvery != 0 && line + i != p.LineNum - 1) continue;
                const Bytes want = expected(line + i);
                ASSERT_EQ(0, std::memcmp(want.data(), buffer.data() + i * bytesPerLine, bytesPerLine))
                    << "line " << line + i;
            }
        }
    }

    // A long gray page with the scan-control option, which reads into one small
    // buffer: the ring is full after 6 x 17 lines, each segment (40800 bytes, not
    // a multiple of 64) in one READ. Returns once the unit has seen six READs.
    void StartAndFillTheRing() {
        auto p = Param(2, 8, 300, 2400, 3000);
        p.ExtScanParam = orv::kExtScanValid | orv::kExtScanControlOption;
        Start(p);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Count(unit().commandLog(), op::kRead10, 0) < 6 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    KestrelLibrary& k() { return *m_kestrel; }
    std::unique_ptr<KestrelLibrary> m_kestrel;
};

Bytes Smoothed(Bytes line, uint8_t mode) {
    kestrel::SmoothLines(line.data(), 1, static_cast<uint32_t>(line.size()), mode);
    return line;
}

}  // namespace

TEST_F(ScanOnUnit, WholeLetterPageAt300DpiColour) {
    const auto p = Param(4, 24, 300, 2544, 3300);
    Start(p);
    ReadWholePage(p, 2544 * 3, 8, [&](uint32_t line) { return Smoothed(DeviceLine(line), 4); });
    EXPECT_EQ(1, k().StopScan());
    const auto log = unit().commandLog();
    EXPECT_EQ(1u, Count(log, op::kReserveUnit));
    EXPECT_EQ(1u, Count(log, op::kScan));
    EXPECT_EQ(1u, Count(log, op::kReleaseUnit));
}

TEST_F(ScanOnUnit, WholeLetterPageAt600DpiGray) {
    const auto p = Param(2, 8, 600, 5096, 6600);
    Start(p);
    ReadWholePage(p, 5096, 16, [&](uint32_t line) { return Smoothed(DeviceLine(line), 2); });
    EXPECT_EQ(1, k().StopScan());
}

TEST_F(ScanOnUnit, LineartAt75DpiIsScannedAsGrayAndBinarisedAt127) {
    const auto p = Param(0, 1, 75, 632, 825);
    Start(p);
    const auto window = unit().window();
    ASSERT_TRUE(window);
    EXPECT_EQ(plt470sim::Composition::Gray, window->composition);
    EXPECT_EQ(632u, window->bytesPerLine);
    ReadWholePage(p, 632 / 8, 1, [&](uint32_t line) {
        const Bytes gray = DeviceLine(line);
        Bytes bits(632 / 8);
        for (uint32_t x = 0; x < 632; ++x)
            if (gray[x] < 127) bits[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        return bits;
    });
    EXPECT_EQ(1, k().StopScan());
}

TEST_F(ScanOnUnit, Gray200DpiIsScannedAt300AndReducedToTheRequest) {
    const auto p = Param(2, 8, 200, 400, 60);
    Start(p);
    const auto window = unit().window();
    ASSERT_TRUE(window);
    EXPECT_EQ(300, window->xResolution);
    EXPECT_EQ(300, window->yResolution);
    EXPECT_EQ(608u, window->bytesPerLine);  // a multiple of 8 just above 1.5 x 400
    EXPECT_EQ(90u, window->lineCount);

    Bytes device;
    for (uint32_t line = 0; line < 90; ++line) {
        const Bytes one = DeviceLine(line);
        device.insert(device.end(), one.begin(), one.end());
    }
    kestrel::ScaleLinesX(608, 400, device.data(), device.data(), 1, 90, kestrel::kScaleReduce);
    kestrel::LineScalerY scaler;
    ASSERT_TRUE(scaler.Init(90, 60, 8, 1, 608, 400));
    const uint32_t produced = scaler.Scale(device.data(), device.data(), 90);
    ASSERT_GE(produced, 59u);
    kestrel::SmoothLines(device.data(), produced, 400, 2);
    Bytes expected(60 * 400, kGlassPadding);
    std::memcpy(expected.data(), device.data(), produced * 400);

    std::vector<uint8_t> buffer(60 * 400);
    ASSERT_EQ(1, k().ReadScan(0, buffer.data(), static_cast<uint32_t>(buffer.size())));
    EXPECT_EQ(0, std::memcmp(expected.data(), buffer.data(), buffer.size()));
    EXPECT_EQ(1, k().StopScan());
}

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

TEST_F(ScanOnUnit, PageEndingInsideASegmentIsPaddedAndOnlyValidLinesCount) {
    unit().configure([](plt470sim::UnitConfig& c) { c.documentLines = 5; });
    Start(Param(2, 8, 300, 800, 8));
    std::vector<uint8_t> buffer(8 * 800, kUntouched);
    orv::ReadScanExRecord r{buffer.data(), 8 * 800, 0, 0};
    ASSERT_EQ(1, k().ReadScanEx(&r));
    EXPECT_EQ(5u, r.LinesDelivered);
    EXPECT_EQ(5u * 800, r.BytesDelivered);
    for (uint32_t line = 0; line < 5; ++line) {
        const Bytes want = Smoothed(DeviceLine(line), 2);
        EXPECT_EQ(0, std::memcmp(want.data(), buffer.data() + line * 800, 800)) << line;
    }
    for (uint32_t i = 5 * 800; i < 8 * 800; ++i) ASSERT_EQ(kGlassPadding, buffer[i]) << i;
    // After the end only padding, and no line of it counts.
    r = {buffer.data(), 2 * 800, 0, 0};
    ASSERT_EQ(1, k().ReadScanEx(&r));
    EXPECT_EQ(0u, r.LinesDelivered);
    EXPECT_EQ(1, k().StopScan());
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

TEST_F(ScanOnUnit, ButtonPressedDuringAScanIsAnsweredFromTheCache) {
    unit().pressButton(2);
    Start(Param(2, 8, 300, 800, 8));
    std::vector<uint8_t> buffer(8 * 800);
    ASSERT_EQ(1, k().ReadScan(0, buffer.data(), static_cast<uint32_t>(buffer.size())));
    const size_t polls = Count(unit().commandLog(), op::kRead10, 0xA1);
    EXPECT_EQ(1u, polls);
    orv::ButtonStatus status{};
    ASSERT_EQ(1, k().ReadPushButton(&status));
    EXPECT_EQ(orv::kButtonPressedBit, status.Pressed & orv::kButtonPressedBit);
    EXPECT_EQ(2, status.ButtonNumber);
    EXPECT_EQ(polls, Count(unit().commandLog(), op::kRead10, 0xA1));  // no command of its own
    EXPECT_EQ(1, k().StopScan());
    // Outside a scan it asks the unit.
    ASSERT_EQ(1, k().ReadPushButton(&status));
    EXPECT_EQ(polls + 1, Count(unit().commandLog(), op::kRead10, 0xA1));
}

TEST_F(ScanOnUnit, FlashIsWrittenInPiecesOrWholeAndReadWithinTheCallersSize) {
    Bytes image(0x90000);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + i / 251);
    ASSERT_EQ(1, k().WriteFlashRAMData(image.data(), static_cast<uint32_t>(image.size()), 1));
    auto sends = unit().commandLog(op::kSend10);
    ASSERT_EQ(18u, sends.size());
    for (const CommandRecord& r : sends) {
        EXPECT_EQ(0x86, r.dataType());
        EXPECT_EQ(1u, r.qualifier());
        EXPECT_EQ(0x8000u, r.dataLength);
    }
    EXPECT_EQ(image, unit().firmware());

    unit().clearCommandLog();
    ASSERT_EQ(1, k().WriteFlashRAMData(image.data(), static_cast<uint32_t>(image.size()), 0xFF));
    sends = unit().commandLog(op::kSend10);
    ASSERT_EQ(1u, sends.size());
    EXPECT_EQ(2u, sends[0].qualifier());
    EXPECT_EQ(0x90000u, sends[0].dataLength);

    orv::FlashInfo info{};
    ASSERT_EQ(1, k().ReadFlashRAMInfo(&info));
    EXPECT_EQ(2592u * 2 * 3, info.Field[orv::kFlashInfoSizeField]);
    EXPECT_EQ(orv::kFlashInfoDriverBit, info.Flags & orv::kFlashInfoDriverBit);
    std::vector<uint8_t> whole(info.Field[orv::kFlashInfoSizeField]);
    ASSERT_EQ(1, k().ReadFlashRAMData(whole.data(), static_cast<uint32_t>(whole.size()), 3));
    std::vector<uint8_t> part(100 + 64, kUntouched);
    ASSERT_EQ(1, k().ReadFlashRAMData(part.data(), 100, 3));
    EXPECT_EQ(0, std::memcmp(whole.data(), part.data(), 100));
    for (size_t i = 100; i < part.size(); ++i) ASSERT_EQ(kUntouched, part[i]) << i;
}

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

TEST_F(ScanOnUnit, ShadingCalibrationSendsTheSetupAndThePositionChange) {
    uint8_t block[33] = {};
    block[0] = 0x58;  // 600, host order
    block[1] = 0x02;
    block[2] = 1;
    block[16] = 9;
    int32_t position = 0x012345;
    std::memcpy(block + 8, &position, 4);
    ASSERT_EQ(1, k().SendRawDataControl(block));
    ASSERT_EQ(1, k().ShadingCalibration(0x104));
    position = 0x012345 - 0x20000;  // negative change next time
    std::memcpy(block + 8, &position, 4);
    ASSERT_EQ(1, k().SendRawDataControl(block));
    ASSERT_EQ(1, k().ShadingCalibration(0));
    const auto sends = unit().commandLog(op::kSend10);
    ASSERT_EQ(4u, sends.size());
    EXPECT_EQ(0x93, sends[0].dataType());
    EXPECT_EQ("02 58 01 00 00 00 00 00 09 04 00 00 00 00 00 00", ToHex(sends[0].data));
    EXPECT_EQ(0x88, sends[1].dataType());
    EXPECT_EQ("00 00 00 00 01 23 45 00 00 00", ToHex(sends[1].data));
    EXPECT_EQ("00 00 00 00 82 00 00 00 00 00", ToHex(sends[3].data));
}

TEST_F(ScanOnUnit, RawDataInfoGivesTheValidAreaAndTheBrightLevels) {
    orv::RawDataInfo info{};
    info.Flags = 4;
    ASSERT_EQ(1, k().GetRawDataInfo(&info));
    EXPECT_EQ(5400, info.Entry[0]);
    EXPECT_EQ(100, info.Entry[1]);
    EXPECT_EQ(5200, info.Entry[2]);
    const auto setup = unit().commandLog(op::kSend10).at(0);
    EXPECT_EQ("02 58 01 01 01 20 20 20 04 00 00 00 00 00 00 00", ToHex(setup.data));

    orv::RawDataInfo levels{};
    levels.Flags = 1;           // one channel
    levels.Entry[0] = 9000;     // the brightest 10 %
    levels.Entry[6] = 100;      // a window: its mean level
    levels.Entry[7] = 200;
    ASSERT_EQ(1, k().GetRawDataInfo(&levels));
    EXPECT_GT(levels.Entry[0], 0);
    EXPECT_LE(levels.Entry[0], 25500);
    EXPECT_GT(levels.Entry[6], 0);
    EXPECT_EQ(4u, Count(unit().commandLog(), op::kRead10, 0x9A));  // four raw lines by default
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

TEST_F(ScanOnUnit, LineartAbove100DpiOffTheNativeResolutionsIsScannedAsAsked) {
    // 1-bit lines cannot be resampled byte by byte: the unit scans 200 dpi itself.
    Start(Param(0, 1, 200, 400, 20));
    const auto window = unit().window();
    ASSERT_TRUE(window);
    EXPECT_EQ(200, window->xResolution);
    EXPECT_EQ(plt470sim::Composition::Lineart, window->composition);
    std::vector<uint8_t> buffer(20 * 50);
    ASSERT_EQ(1, k().ReadScan(0, buffer.data(), static_cast<uint32_t>(buffer.size())));
    for (uint32_t line = 0; line < 20; ++line) {
        const Bytes want = DeviceLine(line);
        ASSERT_EQ(50u, want.size());
        EXPECT_EQ(0, std::memcmp(want.data(), buffer.data() + line * 50, 50)) << line;
    }
    EXPECT_EQ(1, k().StopScan());
}

TEST_F(ScanOnUnit, TerminateDriverDuringAScanEndsTheReadingThreadFirst) {
    StartAndFillTheRing();
    EXPECT_EQ(1, k().TerminateDriver());
    // A fresh driver object scans again.
    ASSERT_EQ(1, k().InitializeDriver());
    ASSERT_EQ(1, k().InitializeScanner());
    orv::LldScannerAbility ability;
    ASSERT_EQ(1, k().GetScannerAbilityEx(&ability));
    Start(Param(2, 8, 300, 800, 8));
    std::vector<uint8_t> buffer(800);
    ASSERT_EQ(1, k().ReadScan(0, buffer.data(), 800));
    EXPECT_EQ(1, k().StopScan());
}

TEST_F(ScanOnUnit, BackgroundRasterNeedsRoomForItsLinesAndReadsTheLid) {
    auto p = Param(4, 24, 300, 800, 8);
    ASSERT_EQ(1, k().SetScanParameter(&p));
    std::vector<uint8_t> buffer(3 * 800);
    EXPECT_EQ(0, k().GetBackgroundRaster(buffer.data(), 3 * 800 - 1));
    EXPECT_EQ(151, k().StatusEx());
    EXPECT_EQ(0u, Count(unit().commandLog(), op::kRead10, 0x9B));
    ASSERT_EQ(1, k().GetBackgroundRaster(buffer.data(), 3 * 800));
    EXPECT_EQ(1u, Count(unit().commandLog(), op::kRead10, 0x9B));
    EXPECT_EQ(72, buffer[0]);
}
