// The model switch and the first-family models against the simulated unit
// acting as each model (one unit for the suite; each test gives it its role).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "DriverState.h"
#include "FlatbedModel.h"
#include "KestrelLibrary.h"
#include "ModelPersonality.h"
#include "ModelSwitch.h"
#include "ScanParameters.h"
#include "ScannerModel1.h"
#include "ScannerModel17.h"
#include "ScannerModel18.h"
#include "ScannerModel4.h"
#include "ScannerModel9.h"
#include "ScsiScanTransport.h"
#include "PageRenderer.h"
#include "SimulatedUnitFixture.h"
#include "TestPage.h"
#include "UsbScanTransport.h"
#include "UsbScanTransport2.h"
#include "orv/ModelTable.h"

using namespace kestrel;
using plt470sim::CommandRecord;
namespace op = plt470sim::op;

namespace {

// Number 0: the SCSI models (9, 10) look for \\.\Scanner0 only.
constexpr unsigned kUnitNumber = 0;
constexpr DWORD kScannerWaitMs = 20000;  // the SCSI relay's watcher under emulation
constexpr DWORD kPollMs = 50;

bool Scanner0Exists() {
    HANDLE h = CreateFileA("\\\\.\\Scanner0", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

class FirstFamilyOnUnit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_fixture = new plt470sim::SimulatedUnitFixture;
        plt470sim::UnitConfig config;
        config.deviceNumber = kUnitNumber;
        if (!s_fixture->start(config)) {
            s_error = s_fixture->error();
            delete s_fixture;
            s_fixture = nullptr;
            return;
        }
        // The SCSI relay follows the unit's plugging on its own watcher.
        for (DWORD waited = 0; !Scanner0Exists() && waited < kScannerWaitMs; waited += kPollMs) Sleep(kPollMs);
    }
    static void TearDownTestSuite() {
        if (s_fixture) s_fixture->stop();
        delete s_fixture;
        s_fixture = nullptr;
    }
    void SetUp() override { ASSERT_NE(nullptr, s_fixture) << s_error; }
    void TearDown() override {
        if (s_fixture) ActAs(16);
    }

    static plt470sim::SimulatedUnit& unit() { return s_fixture->unit(); }
    static void ActAs(unsigned model) {
        unit().configure([model](plt470sim::UnitConfig& c) {
            c = plt470sim::UnitConfig();
            c.deviceNumber = kUnitNumber;
            ASSERT_TRUE(plt470sim::applyModel(c, model));
        });
        // The driver keeps the path it found last and tries it first: each role is a new unit.
        g_Shared.DevicePath[0] = '\0';
    }
    static std::unique_ptr<CGenericScanner> Make(int index, int32_t& error) {
        CGenericScanner* scanner = nullptr;
        error = CreateScannerObject(index, scanner);
        return std::unique_ptr<CGenericScanner>(scanner);
    }
    // The unit as `model` with paper in its feeder (and `more`), and that
    // model's scanner object identified, its abilities read; null on failure.
    static std::unique_ptr<CGenericScanner> Ready(int model,
                                                  const std::function<void(plt470sim::UnitConfig&)>& more = {}) {
        ActAs(model);
        unit().configure([&](plt470sim::UnitConfig& c) {
            c.feederPaper = true;
            c.feederPages = 10;
            if (more) more(c);
        });
        int32_t error = 0;
        std::unique_ptr<CGenericScanner> scanner = Make(model, error);
        orv::LldScannerAbility ability{};
        if (!scanner || !scanner->InitializeScanner() || !scanner->GetScannerAbilityEx(&ability)) return nullptr;
        return scanner;
    }
    // The unit as `model` and a two-sided colour scan of its sides' size started; null on failure.
    static constexpr uint32_t kSidePixels = 80, kSideLines = 16;
    static std::unique_ptr<CGenericScanner> StartTwoSided(int model, orv::LldScanParameter& p) {
        auto scanner = Ready(model);
        p = kestreltest::Param(4, 24, 150, kSidePixels, kSideLines);
        p.Source = 4;
        unit().clearCommandLog();
        if (!scanner || !scanner->SetScanParameter(&p) || !scanner->StartScan()) return nullptr;
        return scanner;
    }
    static int32_t LastError(CGenericScanner& scanner) {
        uint8_t a = 0, b = 0, c = 0;
        int32_t error = 0;
        scanner.GetScannerStatusEx(&a, &b, &c, &error);
        return error;
    }
    static std::vector<CommandRecord> Logged(uint8_t opcode, int dataType = -1) {
        std::vector<CommandRecord> out;
        for (const CommandRecord& r : unit().commandLog(opcode))
            if (dataType < 0 || r.dataType() == dataType) out.push_back(r);
        return out;
    }

    static plt470sim::SimulatedUnitFixture* s_fixture;
    static std::string s_error;
};
plt470sim::SimulatedUnitFixture* FirstFamilyOnUnit::s_fixture = nullptr;
std::string FirstFamilyOnUnit::s_error;

// What each case must make, written out here rather than read from the table.
struct SwitchCase {
    int index;
    const std::type_info* scanner;  // null: no object (129)
    const std::type_info* transport;
};
const SwitchCase kCases[] = {
    {1, &typeid(CScannerModel1), &typeid(CUsbScanTransport)},
    {2, &typeid(CScannerModel1), &typeid(CUsbScanTransport)},
    {3, &typeid(CScannerModel1), &typeid(CUsbScanTransport)},
    {4, &typeid(CScannerModel4), &typeid(CUsbScanTransport)},
    {5, &typeid(CScannerModel5), &typeid(CUsbScanTransport)},
    {6, &typeid(CScannerModel5), &typeid(CUsbScanTransport)},
    {8, &typeid(CScannerModel1), &typeid(CUsbScanTransport)},
    {16, &typeid(CFlatbedModel), &typeid(CUsbScanTransport)},
    {17, &typeid(CScannerModel17), &typeid(CUsbScanTransport)},
    {18, &typeid(CScannerModel18), &typeid(CUsbScanTransport)},
    {22, &typeid(CFlatbedModel), &typeid(CUsbScanTransport)},
    {9, &typeid(CScannerModel9), &typeid(CScsiScanTransport)},
    {10, &typeid(CScannerModel10), &typeid(CScsiScanTransport)},
    // The second family's cases: SecondFamilyTest.cpp.
};

TEST_F(FirstFamilyOnUnit, EachCaseMakesItsClassOnItsTransportWhenTheUnitIsThatModel) {
    for (const SwitchCase& c : kCases) {
        SCOPED_TRACE(c.index);
        ActAs(c.index);
        int32_t error = -1;
        auto scanner = Make(c.index, error);
        if (!c.scanner) {
            EXPECT_EQ(129, error);
            EXPECT_EQ(nullptr, scanner);
            continue;
        }
        ASSERT_EQ(0, error);
        ASSERT_NE(nullptr, scanner);
        EXPECT_EQ(*c.scanner, typeid(*scanner));
        ASSERT_NE(nullptr, scanner->Transport());
        EXPECT_EQ(*c.transport, typeid(*scanner->Transport()));
        EXPECT_TRUE(scanner->InitializeScanner());
    }
}

TEST_F(FirstFamilyOnUnit, ACaseFindsNoUnitOfAnotherModel) {
    ActAs(16);
    for (int index : {0, 1, 4, 5, 17, 18, 22, 23}) {
        int32_t error = -1;
        auto scanner = Make(index, error);
        EXPECT_EQ(129, error) << index;
        EXPECT_EQ(nullptr, scanner) << index;
    }
    ActAs(1);
    int32_t error = -1;
    EXPECT_EQ(nullptr, Make(16, error));
    EXPECT_EQ(129, error);
}

TEST_F(FirstFamilyOnUnit, ModelOneBelow50DpiWithTheLowResolutionOptionScansOneWindowAt75Dpi) {
    ActAs(1);
    int32_t error = -1;
    auto scanner = Make(1, error);
    ASSERT_EQ(0, error);
    ASSERT_TRUE(scanner->InitializeScanner());
    orv::LldScannerAbility ability{};
    ASSERT_TRUE(scanner->GetScannerAbilityEx(&ability));

    // 49 dpi gray, 1 inch by 1 inch: the unit scans 75 x 75 and the driver averages.
    orv::LldScanParameter p = kestreltest::Param(2, 8, 49, 48, 49);
    p.Width = p.Length = 300;
    p.ExtScanParam = orv::kExtScanValid | orv::kExtScanControlOption;
    unit().clearCommandLog();
    ASSERT_TRUE(scanner->SetScanParameter(&p));
    const auto windows = Logged(op::kSetWindow);
    ASSERT_EQ(1u, windows.size());
    const plt470sim::Bytes& w = windows[0].data;
    ASSERT_GE(w.size(), 20u);
    EXPECT_EQ(75, (w[10] << 8) | w[11]);  // X resolution of the window
    EXPECT_EQ(75, (w[12] << 8) | w[13]);  // Y resolution

    unit().clearCommandLog();
    ASSERT_TRUE(scanner->StartScan());
    // Three records read; the second is skipped, so two tables go out, by their index.
    EXPECT_EQ(3u, Logged(op::kRead10, 0x6C).size());
    const auto tables = Logged(op::kSend10, 0x6C);
    ASSERT_EQ(2u, tables.size());
    EXPECT_EQ(0u, tables[0].qualifier());
    EXPECT_EQ(2u, tables[1].qualifier());

    std::vector<uint8_t> page(48 * 49, 0xEE);
    EXPECT_TRUE(scanner->ReadScan(0, page.data(), static_cast<uint32_t>(page.size())));
    EXPECT_TRUE(scanner->StopScan());
    // The test page is never the guard byte; every line was written.
    EXPECT_EQ(page.end(), std::find(page.end() - 48, page.end(), 0xEE));

    // At 50 dpi the unit scans what was asked.
    orv::LldScanParameter direct = kestreltest::Param(2, 8, 50, 48, 50);
    direct.ExtScanParam = p.ExtScanParam;
    unit().clearCommandLog();
    ASSERT_TRUE(scanner->SetScanParameter(&direct));
    const auto directWindows = Logged(op::kSetWindow);
    ASSERT_EQ(1u, directWindows.size());
    EXPECT_EQ(50, (directWindows[0].data[10] << 8) | directWindows[0].data[11]);
}

TEST_F(FirstFamilyOnUnit, ModelsFourAndFiveSendGammaForChannelsOneToThreeOnly) {
    for (int index : {4, 5}) {
        SCOPED_TRACE(index);
        ActAs(index);
        int32_t error = -1;
        auto scanner = Make(index, error);
        ASSERT_EQ(0, error);
        ASSERT_TRUE(scanner->InitializeScanner());
        std::vector<uint8_t> table(256);
        for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
        unit().clearCommandLog();
        EXPECT_TRUE(scanner->SetGammaTable(table.data(), 0, 256));
        EXPECT_TRUE(scanner->SetGammaTable(table.data(), 4, 256));
        EXPECT_TRUE(Logged(op::kSend10).empty());
        // Line art so far (no window): the fill byte is white.
        EXPECT_TRUE(scanner->SetGammaTable(table.data(), 2, 256));
        const auto sends = Logged(op::kSend10, 0x81);
        ASSERT_EQ(1u, sends.size());
        EXPECT_EQ(1u, sends[0].qualifier());
        EXPECT_EQ(table, std::vector<uint8_t>(sends[0].data.begin(), sends[0].data.end()));
        EXPECT_EQ(255u, scanner->Transport()->GetFillByte());
        // The unit keeps its tables: give it back the straight one.
        for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
        EXPECT_TRUE(scanner->SetGammaTable(table.data(), 2, 256));
    }
}

TEST_F(FirstFamilyOnUnit, ModelTenSetsWindowByte44) {
    auto scanner = Ready(10);
    ASSERT_NE(nullptr, scanner);
    orv::LldScanParameter p = kestreltest::Param(2, 8, 100, 80, 10);
    unit().clearCommandLog();
    ASSERT_TRUE(scanner->SetScanParameter(&p));
    const auto windows = Logged(op::kSetWindow);
    ASSERT_EQ(1u, windows.size());
    EXPECT_EQ(1, windows[0].data.at(8 + 61));  // byte 44 of the record is window byte 61
}

// Each class reads the unit's page in its model's layout (colour in channel
// planes, 1-bit inverted where the model converts) and hands out the page as
// the unit rendered it. Models 9 and 10 come through \\.\Scanner0 (SCSI).
struct PageCase {
    int model;
    uint8_t mode;
    uint8_t bits;
};
const PageCase kPages[] = {
    {1, 4, 24}, {1, 0, 1},  {4, 4, 24}, {4, 0, 1},  {4, 2, 8},  {5, 4, 24}, {5, 1, 1},
    {9, 4, 24}, {9, 0, 1},  {9, 1, 1},  {10, 4, 24}, {10, 0, 1}, {17, 4, 24}, {17, 2, 8},
};

TEST_F(FirstFamilyOnUnit, EveryClassDeliversThePageAsTheUnitRenderedIt) {
    for (const PageCase& c : kPages) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " mode " << int(c.mode));
        auto scanner = Ready(c.model);
        ASSERT_NE(nullptr, scanner);
        constexpr uint32_t kPixels = 160, kLines = 40;
        orv::LldScanParameter p = kestreltest::Param(c.mode, c.bits, 150, kPixels, kLines);
        ASSERT_TRUE(scanner->SetScanParameter(&p));
        ASSERT_TRUE(scanner->StartScan());
        const uint32_t bpl = kPixels * c.bits / 8;
        plt470sim::Bytes page(size_t(kLines) * bpl, 0xEE);
        for (uint32_t line = 0; line < kLines; line += 8)
            ASSERT_TRUE(scanner->ReadScan(0, page.data() + size_t(line) * bpl, 8 * bpl)) << line;
        EXPECT_TRUE(scanner->StopScan());
        const auto window = unit().window();
        ASSERT_TRUE(window.has_value());
        const plt470sim::Bytes expected =
            plt470sim::renderLines(plt470sim::TestPage::instance(), *window, plt470sim::Side::Front, 0, kLines);
        ASSERT_EQ(expected.size(), page.size());
        const auto differs = std::mismatch(page.begin(), page.end(), expected.begin());
        EXPECT_TRUE(differs.first == page.end())
            << "the page differs from the unit's rendering at byte " << (differs.first - page.begin()) << ": "
            << int(*differs.first) << " for " << int(*differs.second);
    }
}

TEST_F(FirstFamilyOnUnit, TheInstalledDriverMakesOnlyTheFlatbedModel) {
    kestreltest::KestrelLibrary kestrel;
    ASSERT_TRUE(kestrel.loaded());
    for (unsigned model : {7u, 12u, 1u}) {
        SCOPED_TRACE(model);
        ActAs(model);
        kestrel.SetDevicePath("");
        EXPECT_EQ(0, kestrel.InitializeDriver());
        EXPECT_EQ(129, kestrel.StatusEx());
    }
    ActAs(16);
    kestrel.SetDevicePath("");
    EXPECT_NE(0, kestrel.InitializeDriver());
    EXPECT_NE(0, kestrel.TerminateDriver());
}

TEST_F(FirstFamilyOnUnit, ModelTenReadsItsPlaneBackgroundOnceFrontAndRear) {
    auto scanner = Ready(10);
    ASSERT_NE(nullptr, scanner);
    orv::LldScanParameter p = kestreltest::Param(4, 24, 150, 80, 8);
    p.Source = 4;
    ASSERT_TRUE(scanner->SetScanParameter(&p));
    unit().clearCommandLog();
    ASSERT_TRUE(scanner->StartScan());
    const auto rasters = Logged(op::kRead10, 0x9B);
    ASSERT_EQ(2u, rasters.size());
    for (const CommandRecord& r : rasters) EXPECT_EQ(2592u / 2 * 3, r.dataLength);  // the unit's width at 150 dpi
    const plt470sim::Rgb lid = plt470sim::TestPage::instance().at(plt470sim::Side::Front, -1, -1);
    for (bool rear : {false, true}) {
        EXPECT_EQ(lid.r, scanner->Background(rear)[0]) << rear;
        EXPECT_EQ(lid.g, scanner->Background(rear)[1]) << rear;
        EXPECT_EQ(lid.b, scanner->Background(rear)[2]) << rear;
    }
    EXPECT_TRUE(scanner->StopScan());
    ASSERT_TRUE(scanner->SetScanParameter(&p));
    unit().clearCommandLog();
    ASSERT_TRUE(scanner->StartScan());
    EXPECT_TRUE(Logged(op::kRead10, 0x9B).empty());  // known for the object's life
    EXPECT_TRUE(scanner->StopScan());
}

// A lid of three different channel values.
class ColouredLid : public plt470sim::PageSource {
public:
    static constexpr plt470sim::Rgb kLid{200, 120, 40};
    plt470sim::Rgb at(plt470sim::Side, std::int32_t, std::int32_t) const override { return kLid; }
};

// A unit whose line is shorter than half an inch at the scan's resolution:
// each channel's mean stays inside its own plane.
TEST_F(FirstFamilyOnUnit, ModelTenAveragesTheBackgroundWithinEachPlane) {
    auto scanner = Ready(10, [](plt470sim::UnitConfig& c) {
        c.inquiry[85] = 0;
        c.inquiry[86] = 40;  // 40 pixels at 300 dpi: 20 at 150 dpi, fewer than 75
        c.page = std::make_shared<ColouredLid>();
    });
    ASSERT_NE(nullptr, scanner);
    orv::LldScanParameter p = kestreltest::Param(4, 24, 150, 16, 8);
    p.Source = 1;
    ASSERT_TRUE(scanner->SetScanParameter(&p));
    unit().clearCommandLog();
    ASSERT_TRUE(scanner->StartScan());
    const auto rasters = Logged(op::kRead10, 0x9B);
    ASSERT_EQ(1u, rasters.size());
    EXPECT_EQ(20u * 3, rasters[0].dataLength);
    const plt470sim::Rgb lid = ColouredLid::kLid;
    EXPECT_EQ(lid.r, scanner->Background(false)[0]);
    EXPECT_EQ(lid.g, scanner->Background(false)[1]);
    EXPECT_EQ(lid.b, scanner->Background(false)[2]);
    EXPECT_TRUE(scanner->StopScan());
}

TEST_F(FirstFamilyOnUnit, ModelSeventeenLoadsNoRampsAndReadsTheBackgroundOncePerObject) {
    auto scanner = Ready(17);
    ASSERT_NE(nullptr, scanner);
    orv::LldScanParameter p = kestreltest::Param(2, 8, 150, 80, 8);
    p.Source = 1;
    unit().clearCommandLog();
    for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(scanner->SetScanParameter(&p)) << page << " error " << LastError(*scanner);
        ASSERT_TRUE(scanner->StartScan()) << page;
        std::vector<uint8_t> lines(80 * 8);
        EXPECT_TRUE(scanner->ReadScan(0, lines.data(), static_cast<uint32_t>(lines.size()))) << page;
        EXPECT_TRUE(scanner->StopScan()) << page;
    }
    EXPECT_EQ(1u, Logged(op::kRead10, 0x9B).size());
    EXPECT_TRUE(Logged(op::kRead10, 0x6C).empty());
    EXPECT_TRUE(Logged(op::kSend10, 0x6C).empty());
}

// Two sides from one SCAN: the front page, then (after StopScan) the rear
// page from the same pass, while the calls that would restart the unit send
// nothing.
TEST_F(FirstFamilyOnUnit, TwoSidedPagesComeFromOneScanAndTheRearPassAsksNothing) {
    for (int model : {5, 9, 10}) {
        SCOPED_TRACE(model);
        constexpr uint32_t kPixels = kSidePixels, kLines = kSideLines, kBpl = kPixels * 3;
        orv::LldScanParameter p{};
        auto scanner = StartTwoSided(model, p);
        ASSERT_NE(nullptr, scanner);
        plt470sim::Bytes front(kLines * kBpl), rear(kLines * kBpl);
        ASSERT_TRUE(scanner->ReadScan(0, front.data(), static_cast<uint32_t>(front.size())));
        const size_t before = unit().commandLog().size();
        ASSERT_TRUE(scanner->StopScan());
        std::vector<uint8_t> table(256, 0x80);
        ASSERT_TRUE(scanner->SetScanParameter(&p));
        EXPECT_TRUE(scanner->SetGammaTable(table.data(), 1, 256));
        if (model == 9) {
            uint8_t paper = 0;
            ASSERT_TRUE(scanner->GetADFStatus(&paper));
            EXPECT_EQ(1, paper);
        }
        ASSERT_TRUE(scanner->StartScan());
        // Only the reading thread's image READs and button reads went out.
        for (size_t i = before; i < unit().commandLog().size(); ++i) {
            const CommandRecord r = unit().commandLog()[i];
            EXPECT_TRUE(r.opcode() == op::kRead10 && (r.dataType() == 0 || r.dataType() == 0xA1)) << r.describe();
        }
        ASSERT_TRUE(scanner->ReadScan(0, rear.data(), static_cast<uint32_t>(rear.size())));
        EXPECT_TRUE(scanner->StopScan());
        EXPECT_EQ(1u, Logged(op::kScan).size());
        const auto window = unit().window();
        ASSERT_TRUE(window.has_value());
        const auto& page = plt470sim::TestPage::instance();
        EXPECT_TRUE(front == plt470sim::renderLines(page, *window, plt470sim::Side::Front, 0, kLines)) << "front";
        EXPECT_TRUE(rear == plt470sim::renderLines(page, *window, plt470sim::Side::Rear, 0, kLines)) << "rear";
    }
}

TEST_F(FirstFamilyOnUnit, ModelEighteenReadsNoBackgroundAndAtMost32LinesARead) {
    auto scanner = Ready(18);
    ASSERT_NE(nullptr, scanner);
    constexpr uint32_t kPixels = 80, kLines = 70;
    orv::LldScanParameter p = kestreltest::Param(2, 8, 150, kPixels, kLines);
    p.Source = 1;
    ASSERT_TRUE(scanner->SetScanParameter(&p)) << LastError(*scanner);
    unit().clearCommandLog();
    ASSERT_TRUE(scanner->StartScan());
    plt470sim::Bytes page(kLines * kPixels);
    ASSERT_TRUE(scanner->ReadScan(0, page.data(), static_cast<uint32_t>(page.size())));
    EXPECT_TRUE(scanner->StopScan());
    EXPECT_TRUE(Logged(op::kRead10, 0x9B).empty());
    // 80 gray pixels are 96 bytes a device line (widened to a multiple of 32).
    constexpr uint32_t kDeviceLine = 96;
    uint32_t bytes = 0;
    for (const CommandRecord& r : Logged(op::kRead10, 0x00)) {
        EXPECT_LE(r.dataLength, 32 * kDeviceLine);
        bytes += r.transferred;
    }
    EXPECT_EQ(kLines * kDeviceLine, bytes);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(0xFF, scanner->Background(false)[c]);
}

}  // namespace

// Models 9 and 10 turn to the rear page only once the caller has asked for
// the whole front page: a front page stopped early ends the two-sided scan,
// and the next page is a new scan (its own window and SCAN).
TEST_F(FirstFamilyOnUnit, ATwoSidedScanStoppedBeforeTheFrontPageEndsIsOver) {
    for (int model : {9, 10}) {
        SCOPED_TRACE(model);
        constexpr uint32_t kPixels = kSidePixels, kLines = kSideLines, kBpl = kPixels * 3;
        orv::LldScanParameter p{};
        auto scanner = StartTwoSided(model, p);
        ASSERT_NE(nullptr, scanner);
        plt470sim::Bytes half(kLines / 2 * kBpl);
        ASSERT_TRUE(scanner->ReadScan(0, half.data(), static_cast<uint32_t>(half.size())));
        ASSERT_TRUE(scanner->StopScan());
        EXPECT_EQ(1u, Logged(op::kSetWindow).size());
        ASSERT_TRUE(scanner->SetScanParameter(&p));
        EXPECT_EQ(2u, Logged(op::kSetWindow).size()) << "the stopped scan's rear pass went on";
        ASSERT_TRUE(scanner->StartScan());
        EXPECT_EQ(2u, Logged(op::kScan).size());
        plt470sim::Bytes front(kLines * kBpl);
        ASSERT_TRUE(scanner->ReadScan(0, front.data(), static_cast<uint32_t>(front.size())));
        const auto window = unit().window();
        ASSERT_TRUE(window.has_value());
        EXPECT_TRUE(front == plt470sim::renderLines(plt470sim::TestPage::instance(), *window,
                                                    plt470sim::Side::Front, 0, kLines));
        EXPECT_TRUE(scanner->StopScan());  // turns to the rear page
        EXPECT_TRUE(scanner->StopScan());  // and ends the scan
    }
}

// Four flat gray blocks meeting at half an inch both ways.
class GrayBlocks : public plt470sim::PageSource {
public:
    static uint8_t level(bool right, bool lower) { return right ? (lower ? 220 : 90) : (lower ? 160 : 30); }
    plt470sim::Rgb at(plt470sim::Side, std::int32_t x, std::int32_t y) const override {
        const uint8_t v = level(x >= 600, y >= 600);
        return plt470sim::Rgb{v, v, v};
    }
};

// Model 1 below 50 dpi: inside each block the averaged page holds the level
// the unit gives that block at 75 dpi (an average of a flat block is the block).
TEST_F(FirstFamilyOnUnit, ModelOneAveragesThe75DpiPageToTheBlocksOfTheDesignedPage) {
    auto scanner = Ready(1, [](plt470sim::UnitConfig& c) { c.page = std::make_shared<GrayBlocks>(); });
    ASSERT_NE(nullptr, scanner);
    constexpr uint32_t kPixels = 48, kLines = 49;
    orv::LldScanParameter p = kestreltest::Param(2, 8, 49, kPixels, kLines);
    p.Width = p.Length = 300;
    p.ExtScanParam = orv::kExtScanValid | orv::kExtScanControlOption;
    ASSERT_TRUE(scanner->SetScanParameter(&p));
    ASSERT_TRUE(scanner->StartScan());
    std::vector<uint8_t> page(kPixels * kLines, 0xEE);
    ASSERT_TRUE(scanner->ReadScan(0, page.data(), static_cast<uint32_t>(page.size())));
    EXPECT_TRUE(scanner->StopScan());
    const auto window = unit().window();
    ASSERT_TRUE(window.has_value());
    const size_t stride = window->pixelsPerLine();
    ASSERT_GE(stride, 64u);
    // The unit's own 75 dpi rendering of the designed page, well inside each block.
    const GrayBlocks blocks;
    const plt470sim::Bytes device = plt470sim::renderLines(blocks, *window, plt470sim::Side::Front, 0, 75);
    auto deviceLevel = [&](bool right, bool lower) { return device[size_t(lower ? 60 : 10) * stride + (right ? 60 : 10)]; };
    for (bool right : {false, true})
        for (bool lower : {false, true}) EXPECT_NE(deviceLevel(right, lower), deviceLevel(!right, lower));
    // Block interiors at 49 dpi: three pixels away from the half inch (24.5) and the edges.
    auto interior = [](uint32_t i, uint32_t n) { return (i >= 1 && i <= 21) || (i >= 28 && i + 1 < n); };
    for (uint32_t y = 0; y < kLines; ++y)
        for (uint32_t x = 0; x < kPixels; ++x) {
            if (!interior(x, kPixels) || !interior(y, kLines)) continue;
            ASSERT_EQ(deviceLevel(x >= 24, y >= 24), page[y * kPixels + x]) << "pixel " << x << " line " << y;
        }
}

// Model 18 widens each line to a multiple of 32 bytes (1000 gray pixels go
// out as 1024 bytes) and hands out the lines without the added pixels.
TEST_F(FirstFamilyOnUnit, ModelEighteenWidensEachLineTo32ByteMultiplesAndDropsThePad) {
    auto scanner = Ready(18);
    ASSERT_NE(nullptr, scanner);
    constexpr uint32_t kPixels = 1000, kLines = 40;
    orv::LldScanParameter p = kestreltest::Param(2, 8, 150, kPixels, kLines);
    unit().clearCommandLog();
    ASSERT_TRUE(scanner->SetScanParameter(&p)) << LastError(*scanner);
    const auto window = unit().window();
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(1024u, window->pixelsPerLine());
    EXPECT_EQ(1024u, window->bytesPerLine);
    ASSERT_TRUE(scanner->StartScan());
    plt470sim::Bytes page(kLines * kPixels, 0xEE);
    for (uint32_t line = 0; line < kLines; line += 10)
        ASSERT_TRUE(scanner->ReadScan(0, page.data() + line * kPixels, 10 * kPixels)) << line;
    EXPECT_TRUE(scanner->StopScan());
    uint32_t bytes = 0;
    for (const CommandRecord& r : Logged(op::kRead10, 0x00)) bytes += r.transferred;
    EXPECT_EQ(kLines * 1024u, bytes);
    const plt470sim::Bytes wide =
        plt470sim::renderLines(plt470sim::TestPage::instance(), *window, plt470sim::Side::Front, 0, kLines);
    plt470sim::Bytes expected;
    for (uint32_t line = 0; line < kLines; ++line)
        expected.insert(expected.end(), wide.begin() + line * 1024, wide.begin() + line * 1024 + kPixels);
    const auto differs = std::mismatch(page.begin(), page.end(), expected.begin());
    EXPECT_TRUE(differs.first == page.end()) << "the page differs at byte " << (differs.first - page.begin());
}

// Below 75 dpi model 18 scans at 100 dpi both ways and resamples.
TEST_F(FirstFamilyOnUnit, ModelEighteenScansBelow75DpiAt100) {
    auto scanner = Ready(18);
    ASSERT_NE(nullptr, scanner);
    for (uint16_t dpi : {uint16_t(50), uint16_t(74)}) {
        SCOPED_TRACE(dpi);
        orv::LldScanParameter p = kestreltest::Param(2, 8, dpi, 64, 16);
        ASSERT_TRUE(scanner->SetScanParameter(&p)) << LastError(*scanner);
        const auto window = unit().window();
        ASSERT_TRUE(window.has_value());
        EXPECT_EQ(100u, window->xResolution);
        EXPECT_EQ(100u, window->yResolution);
        EXPECT_EQ(0u, window->bytesPerLine % 32);
        ASSERT_TRUE(scanner->StartScan());
        plt470sim::Bytes page(64 * 16, 0xEE);
        ASSERT_TRUE(scanner->ReadScan(0, page.data(), static_cast<uint32_t>(page.size())));
        EXPECT_TRUE(scanner->StopScan());
        EXPECT_EQ(page.end(), std::find(page.begin(), page.end(), 0xEE)) << "every line written";
    }
}

// A document on a lid of another gray, both flat.
class DocumentOnLid : public plt470sim::PageSource {
public:
    static constexpr uint8_t kLid = 210, kDocument = 60;
    plt470sim::Rgb at(plt470sim::Side, std::int32_t x, std::int32_t y) const override {
        const uint8_t v = x < 0 || y < 0 ? kLid : kDocument;
        return plt470sim::Rgb{v, v, v};
    }
};

// Model 17: a document shorter than the window is completed in the lid's
// colour (as the unit's background raster gives it), and so is every later
// request for that page.
TEST_F(FirstFamilyOnUnit, ModelSeventeenPadsAShortDocumentInTheLidColour) {
    constexpr uint32_t kPixels = 64, kLines = 16, kDocumentLines = 10;
    auto scanner = Ready(17, [](plt470sim::UnitConfig& c) {
        c.page = std::make_shared<DocumentOnLid>();
        c.documentLines = kDocumentLines;
    });
    ASSERT_NE(nullptr, scanner);
    orv::LldScanParameter p = kestreltest::Param(2, 8, 150, kPixels, kLines);
    p.Source = 1;
    ASSERT_TRUE(scanner->SetScanParameter(&p)) << LastError(*scanner);
    ASSERT_TRUE(scanner->StartScan()) << LastError(*scanner);
    plt470sim::Bytes page(kLines * kPixels, 0xEE), later(4 * kPixels, 0xEE);
    ASSERT_TRUE(scanner->ReadScan(0, page.data(), static_cast<uint32_t>(page.size())));
    ASSERT_TRUE(scanner->ReadScan(0, later.data(), static_cast<uint32_t>(later.size())));
    EXPECT_TRUE(scanner->StopScan());
    const auto window = unit().window();
    ASSERT_TRUE(window.has_value());
    const plt470sim::Bytes document =
        plt470sim::renderLines(DocumentOnLid(), *window, plt470sim::Side::Front, 0, kDocumentLines);
    EXPECT_TRUE(std::equal(document.begin(), document.end(), page.begin())) << "the document's lines";
    for (size_t i = document.size(); i < page.size(); ++i)
        ASSERT_EQ(DocumentOnLid::kLid, page[i]) << "padding at byte " << i;
    for (uint8_t b : later) ASSERT_EQ(DocumentOnLid::kLid, b) << "a later request";
}
