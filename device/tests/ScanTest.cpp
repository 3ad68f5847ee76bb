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
#include "PageRenderer.h"
#include "ReferenceLines.h"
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
    Bytes DeviceLine(uint32_t line) { return DeviceLines(line, 1); }
    Bytes DeviceLines(uint32_t first, uint32_t count, plt470sim::Side side = plt470sim::Side::Front) {
        const auto window = unit().window();
        const auto config = unit().config();
        const plt470sim::PageSource& page = config.page ? *config.page : plt470sim::TestPage::instance();
        return plt470sim::renderLines(page, *window, side, first, count);
    }

    // A locked export called from another thread: it returns within the lock's
    // 5000 ms only when no scan of this thread keeps the lock.
    int OnAnotherThread(const std::function<int()>& call) {
        int result = -1;
        std::thread([&] { result = call(); }).join();
        return result;
    }

    // A page's lines read in calls of at most 64 lines, each call checked to deliver them all.
    Bytes ReadLines(uint32_t lines, uint32_t bytesPerLine) {
        Bytes page(size_t(lines) * bytesPerLine);
        for (uint32_t line = 0; line < lines; line += 64) {
            const uint32_t n = std::min<uint32_t>(64, lines - line);
            EXPECT_EQ(1, k().ReadScan(0, page.data() + size_t(line) * bytesPerLine, n * bytesPerLine)) << line;
        }
        return page;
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

Bytes Smoothed(const Bytes& line, uint8_t mode) {
    return ReferenceSmooth(line, static_cast<uint32_t>(line.size()), mode);
}

// Where two pages first differ, for the failure message.
std::string FirstDifference(const Bytes& expected, const Bytes& got, uint32_t bytesPerLine) {
    if (expected.size() != got.size()) return "sizes " + std::to_string(expected.size()) + " and " + std::to_string(got.size());
    for (size_t i = 0; i < expected.size(); ++i)
        if (expected[i] != got[i])
            return "line " + std::to_string(i / bytesPerLine) + " byte " + std::to_string(i % bytesPerLine) + ": " +
                   std::to_string(expected[i]) + " expected, " + std::to_string(got[i]) + " delivered";
    return "none";
}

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

// Resolutions the unit does not have: it scans the native resolution above,
// and the driver brings the lines to the request, converting depths that
// cannot be resampled as they come. Every expected page is the unit's lines
// put through the reference reduction of ReferenceLines.h.
TEST_F(ScanOnUnit, ResolutionsOffTheUnitsAreScannedNativeAndReducedToTheRequest) {
    enum class Form { Smoothed, Plain, Bits, Nibbles, Wide };
    // Windows over the test page's text lines (from 1 inch across and 4.5 inch down, ink 16 on
    // paper 250) or the corner of its turned colour block with its black frame.
    constexpr uint16_t kTextLeft = 1200 / 4, kTextTop = 5400 / 4, kBlockLeft = 1500 / 4, kBlockTop = 1400 / 4;  // 1/300 inch
    const struct Case {
        const char* name;
        uint8_t mode, bits;
        uint16_t dpi, pixels, lines;
        uint16_t left, top;
        uint16_t deviceDpi;
        uint32_t devicePixels, deviceLines;
        plt470sim::Composition composition;
        uint8_t windowDepth;
        Form form;
    } cases[] = {
        {"gray 200 dpi", 2, 8, 200, 400, 60, 0, kTextTop, 300, 608, 90, plt470sim::Composition::Gray, 8, Form::Smoothed},
        {"colour 200 dpi", 4, 24, 200, 400, 60, kBlockLeft, kBlockTop, 300, 608, 90, plt470sim::Composition::Colour, 8,
         Form::Smoothed},
        // One pixel wider on the unit: the reduction's step is exactly one pixel.
        {"gray 599 dpi", 2, 8, 599, 591, 40, kTextLeft, kTextTop, 600, 592, 40, plt470sim::Composition::Gray, 8,
         Form::Smoothed},
        {"lineart 200 dpi", 0, 1, 200, 400, 60, 0, kTextTop, 300, 608, 90, plt470sim::Composition::Gray, 8, Form::Bits},
        {"halftone 400 dpi", 1, 1, 400, 800, 40, 0, kTextTop, 600, 1208, 60, plt470sim::Composition::Gray, 8,
         Form::Bits},
        {"4-bit gray 200 dpi", 2, 4, 200, 400, 60, 0, kTextTop, 300, 608, 90, plt470sim::Composition::Gray, 8,
         Form::Nibbles},
        {"48-bit colour 200 dpi", 4, 48, 200, 400, 60, kBlockLeft, kBlockTop, 300, 608, 90,
         plt470sim::Composition::Colour, 12, Form::Wide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Param(c.mode, c.bits, c.dpi, c.pixels, c.lines);
        p.Left = c.left;
        p.Top = c.top;
        Start(p);
        const auto window = unit().window();
        ASSERT_TRUE(window);
        EXPECT_EQ(c.deviceDpi, window->xResolution);
        EXPECT_EQ(c.deviceDpi, window->yResolution);
        EXPECT_EQ(c.composition, window->composition);
        EXPECT_EQ(c.windowDepth, window->bitDepth);
        EXPECT_EQ(c.devicePixels, window->pixelsPerLine());
        EXPECT_EQ(c.deviceLines, window->lineCount);

        const Bytes device = DeviceLines(0, c.deviceLines);
        const uint32_t spp = c.mode == 4 ? 3 : 1;
        const uint32_t bpl = uint32_t(c.pixels) * c.bits / 8;
        Bytes expected;
        if (c.form == Form::Wide) {
            std::vector<uint16_t> samples(device.size() / 2);
            std::memcpy(samples.data(), device.data(), device.size());
            const auto reduced = ReferenceReduce(samples, c.devicePixels, c.deviceLines, spp, c.pixels, c.lines, 10000);
            expected.resize(reduced.size() * 2);
            std::memcpy(expected.data(), reduced.data(), expected.size());
        } else {
            const Bytes reduced = ReferenceReduce(device, c.devicePixels, c.deviceLines, spp, c.pixels, c.lines);
            if (c.form == Form::Smoothed) expected = ReferenceSmooth(reduced, bpl, c.mode);
            if (c.form == Form::Plain) expected = reduced;
            if (c.form == Form::Bits) expected = ReferenceBits(reduced, c.pixels);
            if (c.form == Form::Nibbles) expected = ReferenceNibbles(reduced, c.pixels);
        }
        ASSERT_GE(expected.size(), size_t(c.lines - 1) * bpl);
        // A line the reduction does not produce is padding: white glass, or no ink.
        expected.resize(size_t(c.lines) * bpl, c.form == Form::Bits ? 0x00 : kGlassPadding);
        const Bytes got = ReadLines(c.lines, bpl);
        EXPECT_TRUE(expected == got) << FirstDifference(expected, got, bpl);
        EXPECT_EQ(1, k().StopScan());
    }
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
        // After the end only padding, and no line of it counts.
        r = {buffer.data(), 2 * 800, 0, 0};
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

TEST_P(TwoSidedScanOnUnit, RearPageOffTheUnitsResolutionsIsReducedBothWaysLikeTheFront) {
    // Both sides show the same page: the rear must come out as the front does, unsmoothed.
    unit().configure([](plt470sim::UnitConfig& c) { c.page = std::make_shared<SameOnBothSides>(); });
    auto p = Param(2, 8, 200, 400, 60);
    p.Top = 5400 / 4;  // over the text lines
    p.Source = 4;
    Start(p);
    const Bytes device = DeviceLines(0, 90);
    Bytes reduced = ReferenceReduce(device, 608, 90, 1, 400, 60);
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

    // The unit's raw line: sample x reads 180 + x mod 50. Over the pixels
    // 600 .. 4799 of 4 lines each level 180 .. 229 is counted 4 x 84 = 336
    // times; the brightest 10 % is 4200 / 100 x 1000 x 4 / 100 = 1680 samples,
    // passed at level 224 by 2016: 22400 + (2016 - 1680) x 100 / 336.
    // The window 100 .. 200 holds twice 180 .. 229: its mean is 204.50.
    orv::RawDataInfo levels{};
    levels.Flags = 1;           // one channel
    levels.Entry[0] = 9000;     // the brightest 10 %
    levels.Entry[6] = 100;      // a window: its mean level
    levels.Entry[7] = 200;
    ASSERT_EQ(1, k().GetRawDataInfo(&levels));
    EXPECT_EQ(22500, levels.Entry[0]);
    EXPECT_EQ(20450, levels.Entry[6]);
    EXPECT_EQ(4u, Count(unit().commandLog(), op::kRead10, 0x9A));  // four raw lines by default
}

TEST_F(ScanOnUnit, RawDataTooLargeToHoldIsRefusedBeforeAnyLineIsRead) {
    // 3 x 65535 x 21846 bytes is 52034 past 4 GiB: counted in 32 bits it would be a small buffer.
    unit().configure([](plt470sim::UnitConfig& c) { c.rawLinePixels = 65535; });
    orv::RawDataInfo info{};
    info.Entry[0] = 9000;
    info.Entry[1] = 21846;
    EXPECT_EQ(0, k().GetRawDataInfo(&info));
    EXPECT_EQ(152, k().StatusEx());
    EXPECT_EQ(0u, Count(unit().commandLog(), op::kRead10, 0x9A));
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

TEST_F(ScanOnUnit, SixteenBitCountsThatWouldWrapAreRefusedBeforeTheWindow) {
    // 50000 pixels at 700 dpi would be 85720 at 1200 dpi: more than the record holds.
    auto p = Param(2, 8, 700, 50000, 100);
    EXPECT_EQ(0, k().SetScanParameter(&p));
    EXPECT_EQ(2005, k().StatusEx());
    EXPECT_EQ(0u, Count(unit().commandLog(), op::kSetWindow));
    auto lines = Param(2, 8, 300, 800, 40000);
    lines.YRes = 200;  // 60000 lines at 300 dpi still fit
    EXPECT_EQ(1, k().SetScanParameter(&lines)) << k().StatusEx();
    lines = Param(2, 8, 300, 800, 50000);
    lines.YRes = 200;  // 75000 do not
    EXPECT_EQ(0, k().SetScanParameter(&lines));
    EXPECT_EQ(1u, Count(unit().commandLog(), op::kSetWindow));
}

TEST_F(ScanOnUnit, GammaTablesShorterThanTheUnitsAreRefusedNotReadPastTheirEnd) {
    // The caller's table ends at a page the process may not read.
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    uint8_t* pages = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, 2 * system.dwPageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(nullptr, pages);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(pages + system.dwPageSize, system.dwPageSize, PAGE_NOACCESS, &old));
    uint16_t* table = reinterpret_cast<uint16_t*>(pages + system.dwPageSize - 100);
    for (int i = 0; i < 50; ++i) table[i] = static_cast<uint16_t>(i * 1000);
    EXPECT_EQ(0, k().SetGamma16BitTable(table, 1, 100));
    EXPECT_EQ(2005, k().StatusEx());
    EXPECT_TRUE(unit().commandLog(op::kSend10).empty());
    uint16_t whole[256];
    for (int i = 0; i < 256; ++i) whole[i] = static_cast<uint16_t>(i * 257);
    EXPECT_EQ(1, k().SetGamma16BitTable(whole, 1, 512));
    EXPECT_EQ(1u, unit().commandLog(op::kSend10).size());
    VirtualFree(pages, 0, MEM_RELEASE);
}

TEST_F(ScanOnUnit, FlashBlockModeIsKeptWhole) {
    Bytes image(0x9000);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i);
    // 0x1FF is a mode of pieces, not 0xFF (the whole image in one send).
    ASSERT_EQ(1, k().WriteFlashRAMData(image.data(), static_cast<uint32_t>(image.size()), 0x1FF));
    auto sends = unit().commandLog(op::kSend10);
    ASSERT_EQ(2u, sends.size());
    for (const CommandRecord& r : sends) EXPECT_EQ(0x1FFu, r.qualifier());
    // A mode beyond the 16-bit qualifier is refused, not cut down to one.
    unit().clearCommandLog();
    EXPECT_EQ(0, k().WriteFlashRAMData(image.data(), static_cast<uint32_t>(image.size()), 0x100FF));
    EXPECT_TRUE(unit().commandLog(op::kSend10).empty());
}

TEST_F(ScanOnUnit, ColourPercentagesReachTheWindowAndTheUnitServesThem) {
    auto p = Param(4, 24, 300, 800, 8);
    p.ExtScanParam = orv::kExtScanValid;
    p.RedPercent = 50;
    p.GreenPercent = 100;
    p.BluePercent = 150;
    Start(p);
    const auto window = unit().window();
    ASSERT_TRUE(window);
    EXPECT_EQ(50, window->percent[0]);
    EXPECT_EQ(150, window->percent[2]);
    const Bytes got = ReadLines(8, 800 * 3);
    EXPECT_EQ(1, k().StopScan());
    // The page as it lies, toned here channel by channel.
    plt470sim::ScanWindow plain = *window;
    plain.percent[0] = plain.percent[1] = plain.percent[2] = 100;
    Bytes expected = plt470sim::renderLines(plt470sim::TestPage::instance(), plain, plt470sim::Side::Front, 0, 8);
    for (size_t i = 0; i < expected.size(); ++i) {
        const unsigned percent[3] = {50, 100, 150};
        expected[i] = static_cast<uint8_t>(std::min(255u, expected[i] * percent[i % 3] / 100));
    }
    expected = ReferenceSmooth(expected, 800 * 3, 4);
    EXPECT_TRUE(expected == got) << FirstDifference(expected, got, 800 * 3);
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
