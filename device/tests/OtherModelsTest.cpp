// The other device models' transports and operations against the simulated
// unit: the scanner objects built from kestrel_model (no export reaches them),
// each transport identifying the unit and reading a page byte for byte, the
// first model's ramp tables, the background raster, the calibration's debug
// file and the older systems' device search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AspiTransport.h"
#include "BatchSettings.h"
#include "DriverState.h"
#include "GenericScanner.h"
#include "OtherModelChecks.h"
#include "PageRenderer.h"
#include "ProcessLog.h"
#include "RegistryGuard.h"
#include "ScanParameters.h"
#include "ScannerModel1.h"
#include "SimulatedUnitFixture.h"
#include "TempFolderOfItsOwn.h"
#include "TestPage.h"
#include "UsbScanTransport2.h"
#include "orv/DeviceIdentity.h"

using namespace kestrel;
using plt470sim::Bytes;
using plt470sim::CommandRecord;
namespace op = plt470sim::op;

namespace {

constexpr unsigned kUnitNumber = 3;
constexpr uint16_t kVendor = ORV_PLT470_VENDOR_ID, kProduct = ORV_PLT470_PRODUCT_ID;
constexpr int kErrInvalidField = 117;  // sense 5/24

Bytes RampRecord(uint16_t length, uint16_t flat, uint32_t stepUnit, uint32_t cycle, uint16_t start, uint16_t end,
                 uint8_t skip, uint8_t count) {
    const uint8_t r[24] = {uint8_t(length >> 8), uint8_t(length), uint8_t(flat >> 8), uint8_t(flat),
                           uint8_t(stepUnit >> 24), uint8_t(stepUnit >> 16), uint8_t(stepUnit >> 8), uint8_t(stepUnit),
                           uint8_t(cycle >> 24), uint8_t(cycle >> 16), uint8_t(cycle >> 8), uint8_t(cycle),
                           uint8_t(start >> 8), uint8_t(start), uint8_t(end >> 8), uint8_t(end), skip, count};
    return Bytes(r, r + 24);
}

// From device/core/tests/ramp_reference.py: 40 bytes, flat 10, 200 down to 20.
const std::vector<int> kRamp40 = {199, 167, 140, 118, 100, 86, 74, 64, 56, 49, 44, 39, 36, 33,
                                  30,  28,  26,  25,  24,  23, 22, 22, 21, 21, 21, 20, 20, 20,
                                  20,  20,  19,  19,  19,  19, 19, 19, 19, 19, 19, 19};

std::vector<CommandRecord> Logged(plt470sim::SimulatedUnit& unit, uint8_t opcode, int dataType) {
    std::vector<CommandRecord> out;
    for (const CommandRecord& r : unit.commandLog(opcode))
        if (dataType < 0 || r.dataType() == dataType) out.push_back(r);
    return out;
}

class OtherModelsOnUnit : public plt470sim::SimulatedUnitTest {
protected:
    plt470sim::UnitConfig unitConfig() const override {
        plt470sim::UnitConfig config;
        config.deviceNumber = kUnitNumber;
        config.foreignNumbers = {5};  // ASPI adapter 0 target 5: another device
        config.rampRecords = m_ramps;
        return config;
    }

    void ExpectIdentifies(CGenericScanner& scanner, const char* interfaceName) {
        kestreltest::ExpectIdentifies(unit(), scanner, interfaceName);
    }
    void ExpectColourPage(CGenericScanner& scanner) { kestreltest::ExpectColourPage(unit(), scanner); }

    std::vector<Bytes> m_ramps;
};

}  // namespace

TEST_F(OtherModelsOnUnit, TheSecondSetsUsbTransportIdentifiesTheUnitAndReadsAPage) {
    // Interface type 5 without "NETWORKSCAN": the second set's USB transport.
    unit().configure([](plt470sim::UnitConfig& c) { c.secondSetFraming = true; });
    kestreltest::OneReaderScanner scanner("", kVendor, kProduct, 5);
    ASSERT_NE(nullptr, dynamic_cast<CUsbScanTransport2*>(scanner.Transport()));
    ExpectIdentifies(scanner, "USB");
    if (HasFatalFailure()) return;

    ExpectColourPage(scanner);
    // Image READs carry their 32-bit length in bytes 6-9.
    const auto reads = Logged(unit(), op::kRead10, 0x00);
    ASSERT_FALSE(reads.empty());
    for (const CommandRecord& r : reads) {
        const uint32_t length = uint32_t(r.cdb[6]) << 24 | r.cdb[7] << 16 | r.cdb[8] << 8 | r.cdb[9];
        EXPECT_EQ(r.dataLength, length);
        EXPECT_EQ(0x0A, r.cdb[4]);
        EXPECT_EQ(0x0D, r.cdb[5]);
    }

    kestreltest::ExpectNvmRoundTrip(scanner, 7);

    // A gamma table of a length the unit refuses: 5/24.
    const uint8_t table[100] = {};
    EXPECT_EQ(kErrInvalidField, scanner.Transport()->Send10(0x81, 0, sizeof(table), table));
}

TEST_F(OtherModelsOnUnit, DataInPiecesShortTheFirstSetButTheSecondSetReadsOn) {
    unit().configure([](plt470sim::UnitConfig& c) { c.dataInPiece = 4096; });
    std::vector<uint8_t> nvmSecond(128);
    const Bytes expected = unit().nvm();
    // The first set's one read gets 4096 of 6000 bytes of the raster: short.
    CUsbScanTransport first(kVendor, kProduct);
    std::vector<uint8_t> raster(6000);
    uint32_t length = 6000, residual = 0;
    EXPECT_EQ(157, first.Read10(0x9B, &length, 0, raster.data(), &residual));
    CUsbScanTransport2 second(kVendor, kProduct);
    std::fill(raster.begin(), raster.end(), 0xEE);
    EXPECT_EQ(1, second.Read10(0x9B, &length, 0, raster.data(), &residual));
    EXPECT_EQ(0, std::count(raster.begin(), raster.end(), 0xEE)) << "bytes past the first piece were not read";
    EXPECT_EQ(1, second.Read10Ex(0x69, 128, nvmSecond.data(), 0));
    EXPECT_TRUE(Bytes(nvmSecond.begin(), nvmSecond.end()) == expected);
    const auto ex = Logged(unit(), op::kRead10, 0x69);
    ASSERT_FALSE(ex.empty());
}

TEST_F(OtherModelsOnUnit, TheAspiTransportFindsTheUnitByItsProductAndReadsAPage) {
    // Targets 7 down to 0 of adapter 0: 7 and 6 are empty (selection time-out),
    // 5 is another device, 3 the unit; the prefix is compared without case.
    auto transport = std::make_unique<CAspiTransport>("plt-47");
    EXPECT_EQ(0, transport->HostAdapter());
    EXPECT_EQ(kUnitNumber, transport->Target());
    kestreltest::OneReaderScanner scanner(std::move(transport));
    ExpectIdentifies(scanner, "ASPI");
    if (HasFatalFailure()) return;
    ExpectColourPage(scanner);

    kestreltest::ExpectNvmRoundTrip(scanner, 3);

    // A 5/24 answer: ASPI's sense response 0x70 counts as done (as the manager
    // protocol has it); the unit refused the table.
    unit().clearCommandLog();
    const uint8_t table[100] = {};
    EXPECT_EQ(TRUE, scanner.Transport()->Send10(0x81, 0, sizeof(table), table));
    const auto sends = Logged(unit(), op::kSend10, 0x81);
    ASSERT_EQ(1u, sends.size());
    EXPECT_EQ(5, sends[0].sense.key);
    EXPECT_EQ(0x24, sends[0].sense.asc);
}

TEST_F(OtherModelsOnUnit, AspiDataInGoesInPiecesOf65535) {
    CAspiTransport aspi("PLT-470");
    std::vector<uint8_t> raster(200000, 0xEE);
    uint32_t length = 200000, residual = 0;
    unit().clearCommandLog();
    EXPECT_EQ(TRUE, aspi.Read10(0x9B, &length, 0, raster.data(), &residual));
    EXPECT_EQ(4u, aspi.LastPieces());
    std::vector<uint32_t> pieces;
    for (const CommandRecord& r : Logged(unit(), op::kRead10, 0x9B)) pieces.push_back(r.dataLength);
    EXPECT_EQ((std::vector<uint32_t>{65535, 65535, 65535, 3395}), pieces);
    EXPECT_EQ(0, std::count(raster.begin(), raster.end(), 0xEE));
}

class RampsOnUnit : public OtherModelsOnUnit {
protected:
    void SetUp() override {
        m_ramps = {RampRecord(40, 10, 1, 1, 200, 20, 0, 3), RampRecord(40, 10, 1, 1, 200, 20, 1, 3),
                   RampRecord(40, 10, 1, 1, 200, 20, 0, 3)};
        OtherModelsOnUnit::SetUp();
    }
};

TEST_F(RampsOnUnit, TablesNotSkippedGoOutWithTheirIndexAndTheReferenceBytes) {
    CScannerModel1 scanner(std::make_unique<CUsbScanTransport>(kVendor, kProduct));
    unit().clearCommandLog();
    ASSERT_TRUE(scanner.LoadRampTables());
    EXPECT_EQ(3u, Logged(unit(), op::kRead10, 0x6C).size());
    const auto sends = Logged(unit(), op::kSend10, 0x6C);
    ASSERT_EQ(2u, sends.size());
    EXPECT_EQ(0u, sends[0].qualifier());
    EXPECT_EQ(2u, sends[1].qualifier());  // the skipped table still counted
    for (const CommandRecord& r : sends) {
        ASSERT_EQ(40u, r.data.size());
        EXPECT_EQ(kRamp40, std::vector<int>(r.data.begin(), r.data.end()));
    }
}

TEST_F(RampsOnUnit, NoTablesLoadsNothingAndATableOf1000Fails) {
    CScannerModel1 scanner(std::make_unique<CUsbScanTransport>(kVendor, kProduct));
    unit().configure([](plt470sim::UnitConfig& c) { c.rampRecords = {RampRecord(40, 10, 1, 1, 200, 20, 0, 0)}; });
    unit().clearCommandLog();
    EXPECT_TRUE(scanner.LoadRampTables());
    EXPECT_TRUE(Logged(unit(), op::kSend10, 0x6C).empty());
    unit().configure([](plt470sim::UnitConfig& c) { c.rampRecords = {RampRecord(1000, 10, 1, 1, 200, 20, 0, 1)}; });
    EXPECT_FALSE(scanner.LoadRampTables());
    EXPECT_TRUE(Logged(unit(), op::kSend10, 0x6C).empty());
    unit().configure([](plt470sim::UnitConfig& c) { c.rampRecords.clear(); });
    EXPECT_FALSE(scanner.LoadRampTables());  // 5/20: the unit knows no records
}

namespace {
// The bare generic model, its reading thread held before its first READ until
// the test lets it go.
class HeldThreadScanner : public CGenericScanner {
public:
    using CGenericScanner::CGenericScanner;
    ~HeldThreadScanner() override {
        // A check that failed half-way left the thread held: it ends before its event.
        LetThreadGo();
        if (m_thread) CGenericScanner::StopScan();
        CloseHandle(m_go);
    }
    void LetThreadGo() { SetEvent(m_go); }
    bool WaitForThreadEnd() { return m_thread && WaitForSingleObject(m_thread, kThreadEndMs) == WAIT_OBJECT_0; }

protected:
    void ReadingThread() override {
        WaitForSingleObject(m_go, kThreadEndMs);
        CGenericScanner::ReadingThread();
    }

private:
    static constexpr DWORD kThreadEndMs = 60000;  // a page of 96 lines under emulation, far above
    HANDLE m_go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
};
}  // namespace

// The generic model starts its reading thread with the scan, and the thread
// is the page's reader: a ReadScan of the generic model's own beside it fails
// at once, logged, and reads nothing, whether the thread has not read yet or
// has read the whole page.
TEST_F(OtherModelsOnUnit, TheGenericReadScanBesideTheReadingThreadFailsLoggedEveryTime) {
    orvtest::ProcessLog log;
    const uint32_t bpl = 600 * 3;
    for (const bool threadDone : {false, true}) {
        SCOPED_TRACE(threadDone ? "the thread has read the page" : "the thread has not read yet");
        HeldThreadScanner scanner(std::make_unique<CUsbScanTransport>(kVendor, kProduct));
        kestreltest::ExpectReadyToScan(scanner, kestreltest::Param(4, 24, 300, 600, 96));
        if (HasFatalFailure()) return;
        ASSERT_TRUE(scanner.StartScan());
        if (threadDone) {
            scanner.LetThreadGo();
            ASSERT_TRUE(scanner.WaitForThreadEnd());
        }
        unit().clearCommandLog();
        const size_t mark = log.Size();
        std::vector<uint8_t> lines(size_t(32) * bpl, 0xEE);
        EXPECT_FALSE(scanner.ReadScan(0, lines.data(), 32 * bpl));
        EXPECT_TRUE(unit().commandLog().empty()) << "the refused ReadScan sent a command";
        EXPECT_EQ(lines.size(), size_t(std::count(lines.begin(), lines.end(), 0xEE))) << "it wrote lines";
        EXPECT_NE(std::string::npos,
                  log.TextSince(mark).find("CGenericScanner::ReadScan() refused: the reading thread of this scan "
                                           "reads the page"));
        scanner.LetThreadGo();
        EXPECT_TRUE(scanner.StopScan());
    }
}

TEST_F(OtherModelsOnUnit, BackgroundRasterIsReadForGrayAndColourButNotForLineArt) {
    CGenericScanner scanner(std::make_unique<CUsbScanTransport>(kVendor, kProduct));
    ASSERT_TRUE(scanner.InitializeScanner());
    orv::LldScannerAbility ability{};
    ASSERT_TRUE(scanner.GetScannerAbilityEx(&ability));
    orv::LldScanParameter lineArt = kestreltest::Param(0, 1, 300, 800, 10);
    ASSERT_TRUE(scanner.SetScanParameter(&lineArt));
    unit().clearCommandLog();
    EXPECT_TRUE(scanner.FetchBackgroundRaster());
    EXPECT_TRUE(Logged(unit(), op::kRead10, 0x9B).empty());
    EXPECT_EQ(0xFFFF, scanner.Background(false)[0]);

    // Colour: the unit's full line width (2592 at 300 dpi) at 150 dpi, one line.
    orv::LldScanParameter colour = kestreltest::Param(4, 24, 150, 400, 10);
    ASSERT_TRUE(scanner.SetScanParameter(&colour));
    unit().clearCommandLog();
    ASSERT_TRUE(scanner.FetchBackgroundRaster());
    const auto reads = Logged(unit(), op::kRead10, 0x9B);
    ASSERT_EQ(1u, reads.size());
    EXPECT_EQ(2592u / 2 * 3, reads[0].dataLength);
    const plt470sim::Rgb lid = plt470sim::TestPage::instance().at(plt470sim::Side::Front, -1, -1);
    EXPECT_TRUE(scanner.BackgroundKnown());
    EXPECT_EQ(lid.r, scanner.Background(false)[0]);
    EXPECT_EQ(lid.g, scanner.Background(false)[1]);
    EXPECT_EQ(lid.b, scanner.Background(false)[2]);
}

// A unit that never answers a data phase: the USB transport gives the
// transfer up at its bound (60 s; shortened here, the transport still asks
// for it) with the read error, the driver gives the cancelled read back, and
// the next command runs while the unit is still silent.
TEST_F(OtherModelsOnUnit, ASilentUnitFailsTheCommandAtItsBoundWithTheReadError) {
    kestreltest::ShortWait<CUsbScanTransport> transport(kVendor, kProduct);
    kestreltest::ExpectSilentCommandGivenUp(unit(), transport);
}

// The ASPI transport's bound and what the manager answers at once.
namespace {
class ProbedAspi : public CAspiTransport {
public:
    using CAspiTransport::CAspiTransport;
    DWORD Designed() const { return CAspiTransport::AspiWaitMs(); }
    void AimAtAdapter(uint8_t adapter) { m_adapter = adapter; }

protected:
    DWORD AspiWaitMs() const override { return 2000; }
};

bool ManagerUnloadedWithin(DWORD ms) {
    for (DWORD waited = 0; waited < ms; waited += 50) {
        if (!GetModuleHandleA("wnaspi32.dll")) return true;
        Sleep(50);
    }
    return !GetModuleHandleA("wnaspi32.dll");
}
}  // namespace

// A request the unit never answers is aborted at the bound (120 s; shortened
// here) and the manager gives it back before the transport returns: its
// worker is gone (the manager unloads with the transport) while the unit is
// still silent, and the caller's buffer was not written.
TEST_F(OtherModelsOnUnit, AnAspiRequestPastItsBoundIsAbortedAndGivenBack) {
    kestreltest::SilentInquiry answer;
    {
        ProbedAspi aspi("PLT-470");
        EXPECT_EQ(120000u, aspi.Designed());
        answer = kestreltest::InquireOfSilentUnit(unit(), aspi);
    }
    EXPECT_EQ(129, answer.result);
    EXPECT_TRUE(ManagerUnloadedWithin(10000)) << "the manager still runs the request";
    EXPECT_TRUE(answer.bufferKept);
    unit().clearFaults();
}

// SS_INVALID_HA at once, with neither the adapter's nor the target's status:
// nothing was read, so the command fails instead of passing an unfilled buffer.
TEST_F(OtherModelsOnUnit, AnAspiRequestRefusedAtOnceIsAFailure) {
    ProbedAspi aspi("PLT-470");
    aspi.AimAtAdapter(5);
    std::vector<uint8_t> data(96, 0xEE);
    const uint8_t inquiry[6] = {0x12, 0, 0, 0, 96, 0};
    EXPECT_EQ(129, aspi.CommandIn(inquiry, 6, data.data(), 96, nullptr));
    EXPECT_EQ(129, aspi.CommandOut(inquiry, 6, data.data(), 0));
}

// The search takes adapters in order and each adapter's targets from 7 down
// to 0, and stops at the first whose product matches: with an empty prefix a
// foreign device matches too, which shows the order.
TEST_F(OtherModelsOnUnit, TheAspiSearchGoesByAdapterThenTargetsFromTheTop) {
    struct Case {
        unsigned unitNumber;
        std::vector<unsigned> foreign;
        const char* prefix;
        int adapter, target;
    } cases[] = {
        {3, {5, 15}, "", 0, 5},       // 0:5 before 0:3 and before 1:7
        {3, {1, 15}, "", 0, 3},       // the unit at 0:3 before the foreign 0:1 and 1:7
        {11, {5, 1}, "plt-4", 1, 3},  // foreign devices do not match: the unit on adapter 1
        {11, {14, 9}, "", 1, 6},      // nothing on adapter 0: 1:6 before the unit at 1:3
    };
    for (const Case& c : cases) {
        unit().setForeignNumbers(c.foreign);
        unit().replug(c.unitNumber);
        ASSERT_TRUE(unit().waitForDriver(10000));
        CAspiTransport aspi(c.prefix);
        EXPECT_EQ(c.adapter, aspi.HostAdapter()) << c.unitNumber << " \"" << c.prefix << "\"";
        EXPECT_EQ(c.target, aspi.Target()) << c.unitNumber << " \"" << c.prefix << "\"";
    }
}

namespace {

// A calibration the unit asks for (status 1), set up by the test.
struct CalibrationCase {
    const char* name;
    uint8_t scanMode, bits;
    uint16_t pixels;
    uint8_t bytesPerSample, lines, flags;
    uint16_t whiteTarget[3];
    uint16_t darkLimit[3];
};

Bytes CalibrationInfoOf(const CalibrationCase& c) {
    Bytes info(32, 0);
    info[0] = uint8_t(c.pixels >> 8);
    info[1] = uint8_t(c.pixels);
    info[2] = c.bytesPerSample;
    info[3] = c.lines;
    info[4] = 1;  // calibrate
    info[5] = c.flags;
    for (int ch = 0; ch < 3; ++ch) {
        info[9 + 2 * ch] = uint8_t(c.whiteTarget[ch] >> 8);
        info[10 + 2 * ch] = uint8_t(c.whiteTarget[ch]);
        info[15 + 2 * ch] = uint8_t(c.darkLimit[ch] >> 8);
        info[16 + 2 * ch] = uint8_t(c.darkLimit[ch]);
    }
    return info;
}

constexpr uint8_t kDarkStep = 0x04, kThreeParts = 0x01, kColourSamples = 0x08, kWhiteAverages = 0x10;

// The shading tables worked from the calibration rules on the unit's
// reference lines, every line alike (the test's sizes make them so): a
// column's reduced average is then its one value. In send order, each entry
// big-endian.
Bytes ExpectedShading(const CalibrationCase& c, const Bytes& darkLine, const Bytes& whiteLine) {
    const bool colour = c.scanMode == 4 || (c.flags & kColourSamples);
    const uint32_t samples = c.pixels * (colour ? 3u : 1u);
    const auto sample = [&](const Bytes& line, uint32_t i) {
        return c.bytesPerSample == 2 ? uint32_t(line[2 * i] | line[2 * i + 1] << 8) : uint32_t(line[i]) << 8;
    };
    const auto planar = [&](uint32_t i) { return colour ? i / 3 + c.pixels * (i % 3) : i; };
    Bytes out;
    const auto put = [&](const std::vector<uint32_t>& table, uint32_t entries) {
        for (uint32_t k = 0; k < entries; ++k) {
            out.push_back(uint8_t(table[k] >> 8));
            out.push_back(uint8_t(table[k]));
        }
    };
    const uint32_t partEntries = colour && (c.flags & kThreeParts) ? samples : c.pixels;
    std::vector<uint32_t> dark(samples, 0), white(samples), table(samples, 0);
    for (uint32_t i = 0; i < samples; ++i) {
        if (c.flags & kDarkStep) {
            const uint32_t average = sample(darkLine, i), limit = c.darkLimit[i % 3] * 256u;
            dark[i] = average > limit ? (average - limit) % 256 : 0;
            table[planar(i)] = dark[i];
        }
        white[i] = std::max(1u, sample(whiteLine, i));
        if (c.flags & kDarkStep) white[i] = white[i] > dark[i] ? white[i] - dark[i] : 1;
    }
    if (c.flags & kDarkStep) put(table, partEntries);
    for (uint32_t i = 0; i < samples; ++i) {
        const uint32_t target = (colour ? c.whiteTarget[i % 3] : c.whiteTarget[0]) * 256u;
        if (c.flags & kWhiteAverages) {
            const uint32_t entry = uint32_t(std::lround(double(target) * 16384 / white[i]));
            white[i] = white[i] < 16384 || white[i] > target ? 0 : std::min(entry, 0xFFFFu);
        } else {
            table[planar(i)] = std::min(0xFFFFu, std::max(16384u, uint32_t(uint64_t(16384) * target / white[i])));
        }
    }
    if (c.flags & kWhiteAverages)
        put(white, samples);
    else
        put(table, partEntries);
    return out;
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

}  // namespace

// With the model's debug flag on, the calibration leaves "table.data" in the
// temporary folder (the test's own here): the unit's 32 bytes of calibration
// information, samples a line, reference lines and the tables' size, then the
// tables as the unit got them, each worked here from the reference lines.
// With the flag off nothing is written.
TEST_F(OtherModelsOnUnit, TheDebugFlagKeepsTheCalibrationsHeaderAndTablesInTableData) {
    // Sizes that make every reference line alike: the unit's white bytes
    // repeat every 32, its dark bytes every 5.
    const CalibrationCase cases[] = {
        {"gray, two-byte samples, dark step, gains", 2, 8, 160, 2, 3, kDarkStep, {0x1E0, 0, 0}, {6, 0, 0}},
        {"colour, one-byte samples, three parts of dark and of gains", 4, 24, 160, 1, 9, kDarkStep | kThreeParts,
         {0x1C0, 0x1E0, 0x200}, {5, 6, 7}},
        {"gray as colour samples, white averages for the unit", 2, 8, 80, 2, 9, kColourSamples | kWhiteAverages,
         {0x1C0, 0x1E0, 0xE0}, {0, 0, 0}},  // blue's target lies within its whites: some averages give 0
    };
    kestreltest::TempFolderOfItsOwn temp("orv-table-data");
    ASSERT_TRUE(temp.made()) << temp.path();
    const std::string file = temp + "\\table.data";
    for (const CalibrationCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes info = CalibrationInfoOf(c);
        unit().configure([&](plt470sim::UnitConfig& u) { u.calibrationInfo = info; });
        CGenericScanner scanner(std::make_unique<CUsbScanTransport>(kVendor, kProduct));
        orv::LldScanParameter p = kestreltest::Param(c.scanMode, c.bits, 300, 600, 96);
        kestreltest::ExpectReadyToScan(scanner, p);
        if (HasFatalFailure()) return;

        // The reference lines the driver reads, read here the same way.
        const bool colour = c.scanMode == 4 || (c.flags & kColourSamples);
        const uint32_t samples = c.pixels * (colour ? 3u : 1u), lines = colour ? c.lines / 3u : c.lines;
        const uint32_t lineBytes = samples * c.bytesPerSample, bytes = lineBytes * lines;
        CUsbScanTransport reader(kVendor, kProduct);
        Bytes dark(bytes), white(bytes);
        uint32_t length = bytes, residual = 0;
        ASSERT_EQ(1, reader.Read10(0x66, &length, 0, dark.data(), &residual));
        ASSERT_EQ(1, reader.Read10(colour ? 0x62 : 0x61, &length, 0, white.data(), &residual));
        for (uint32_t line = 1; line < lines; ++line) {
            ASSERT_TRUE(std::equal(dark.begin(), dark.begin() + lineBytes, dark.begin() + line * lineBytes));
            ASSERT_TRUE(std::equal(white.begin(), white.begin() + lineBytes, white.begin() + line * lineBytes));
        }
        const Bytes tables = ExpectedShading(c, dark, white);

        DeleteFileA(file.c_str());
        unit().clearCommandLog();
        ASSERT_TRUE(scanner.DoCalibration(0, 0, 0));
        EXPECT_FALSE(kestreltest::FileExists(file)) << "written with the flag off";
        Bytes sent;
        for (const CommandRecord& r : Logged(unit(), op::kSend10, 0x82)) sent.insert(sent.end(), r.data.begin(), r.data.end());
        EXPECT_TRUE(sent == tables) << "the unit got other tables";

        scanner.SetDebugFlag(true);
        ASSERT_TRUE(scanner.DoCalibration(0, 0, 0));
        const std::vector<uint8_t> dump = kestreltest::FileBytes(file);
        ASSERT_EQ(44 + tables.size(), dump.size());
        EXPECT_TRUE(std::equal(info.begin(), info.end(), dump.begin())) << "the calibration information";
        EXPECT_EQ(samples, Le32(dump, 32));
        EXPECT_EQ(lines, Le32(dump, 36));
        EXPECT_EQ(tables.size(), Le32(dump, 40));
        EXPECT_TRUE(std::equal(tables.begin(), tables.end(), dump.begin() + 44)) << "the tables";
    }
}

// Systems before NT 5 (the version check answering "older"): the image class
// entries of the listed hardware identifiers of other products come first,
// and the first whose USB still-image file opens is taken as it is (no
// identity asked); when none opens, the numbers from 50 down by the unit's
// identity. Newer systems never read the class key. The keys live in this
// process's own HKLM.
TEST_F(OtherModelsOnUnit, OlderSystemsOpenTheImageClassEntryOfAListedIdentifierFirst) {
    orvtest::RegistryRootOfItsOwn machine(HKEY_LOCAL_MACHINE, {kBatchSettingsKey});
    ASSERT_TRUE(machine.active());
    const std::string list = std::string("USB\\VID_1111&PID_2222") + '\0' + "USB\\VID_3333&PID_4444" + '\0' + '\0';
    HKEY settings = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kBatchSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &settings, nullptr));
    const auto entry = [](const char* subkey, const char* id, const char* file) {
        const std::string key = std::string("System\\CurrentControlSet\\Services\\Class\\Image\\") + subkey;
        orvtest::SetHklmString(key, "MatchingDeviceId", id);
        orvtest::SetHklmString(key, "CreateFileName", file);
    };
    entry("0000", "USB\\VID_9999&PID_9999", "\\\\.\\USBSCAN5");  // not listed
    entry("0001", "USB\\VID_3333&PID_4444", "\\\\.\\Scanner5");   // not a USB still-image file
    entry("0002", "USB\\VID_1111&PID_2222", "\\\\.\\USBSCAN9");   // nothing there
    entry("0003", "usb\\vid_1111&pid_2222", "\\\\.\\Usbscan5");   // listed (without case); the foreign device
    struct Case {
        const char* name;
        CUsbScanTransport::SearchPath path;
        bool listed;
        const char* found;
    } cases[] = {
        {"older: the listed entry that opens", CUsbScanTransport::SearchPath::Older, true, "\\\\.\\Usbscan5"},
        {"older, nothing listed: by number from the top", CUsbScanTransport::SearchPath::Older, false,
         "\\\\.\\USBSCAN3"},
        {"newer: by number, the class key unread", CUsbScanTransport::SearchPath::Newer, true, "\\\\.\\USBSCAN3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.listed)
            RegSetValueExA(settings, kUsbMatchingIdsValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list.data()),
                           DWORD(list.size()));
        else
            RegDeleteValueA(settings, kUsbMatchingIdsValue);
        g_Shared.DevicePath[0] = '\0';
        CUsbScanTransport transport(kVendor, kProduct, c.path);
        EXPECT_STREQ(c.found, transport.GetDeviceName());
        EXPECT_STREQ(c.found, g_Shared.DevicePath);
    }
    RegCloseKey(settings);
    g_Shared.DevicePath[0] = '\0';
}
