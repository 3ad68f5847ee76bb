// The model switch and the first-family models against the simulated unit
// acting as each model (one unit for the suite; each test gives it its role).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "DriverState.h"
#include "FlatbedModel.h"
#include "KestrelLibrary.h"
#include "ModelsOnUnit.h"
#include "ModelPersonality.h"
#include "ModelSwitch.h"
#include "ScanParameters.h"
#include "ScannerModel1.h"
#include "ScannerModel10.h"
#include "ScannerModel17.h"
#include "ScannerModel18.h"
#include "ScannerModel4.h"
#include "ScannerModel5.h"
#include "ScannerModel9.h"
#include "ScsiScanTransport.h"
#include "PageRenderer.h"
#include "SimulatedUnitFixture.h"
#include "TempFolderOfItsOwn.h"
#include "TestPage.h"
#include "UsbScanTransport.h"
#include "UsbScanTransport2.h"
#include "orv/LldScanRecords.h"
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

class FirstFamilyOnUnit : public kestreltest::ModelsOnUnit {
protected:
    static void SetUpTestSuite() {
        plt470sim::UnitConfig config;
        config.deviceNumber = kUnitNumber;
        if (!StartUnit(config)) return;
        // The SCSI relay follows the unit's plugging on its own watcher.
        for (DWORD waited = 0; !Scanner0Exists() && waited < kScannerWaitMs; waited += kPollMs) Sleep(kPollMs);
    }
    void TearDown() override {
        if (s_fixture) ActAs(16);
    }

    static void ActAs(unsigned model) {
        unit().configure([model](plt470sim::UnitConfig& c) {
            c = plt470sim::UnitConfig();
            c.deviceNumber = kUnitNumber;
            ASSERT_TRUE(plt470sim::applyModel(c, model));
        });
        // The driver keeps the path it found last and tries it first: each role is a new unit.
        g_Shared.DevicePath[0] = '\0';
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
    // Model 1 at 49 dpi with the low-resolution option over an inch of `page`
    // (the unit scans 75 dpi): the averaged gray page, or nothing when a step failed.
    static constexpr uint32_t kLowPixels = 48, kLowLines = 49;
    static std::vector<uint8_t> ModelOneAt49Dpi(std::shared_ptr<const plt470sim::PageSource> page) {
        auto scanner = Ready(1, [&](plt470sim::UnitConfig& c) { c.page = page; });
        orv::LldScanParameter p = kestreltest::Param(2, 8, 49, kLowPixels, kLowLines);
        p.Width = p.Length = 300;
        p.ExtScanParam = orv::kExtScanValid | orv::kExtScanControlOption;
        std::vector<uint8_t> out(kLowPixels * kLowLines, 0xEE);
        if (!scanner || !scanner->SetScanParameter(&p) || !scanner->StartScan() ||
            !scanner->ReadScan(0, out.data(), static_cast<uint32_t>(out.size())) || !scanner->StopScan())
            return {};
        return out;
    }
};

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

// The first family's classes derive from the generic scanner, none from
// another but model 17 (from model 1) and model 18 (from the flatbed model).
static_assert(std::is_base_of<CGenericScanner, CScannerModel10>::value &&
                  !std::is_base_of<CScannerModel9, CScannerModel10>::value,
              "model 10 is a generic scanner of its own");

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
    constexpr uint32_t kPixels = kLowPixels, kLines = kLowLines;
    const std::vector<uint8_t> page = ModelOneAt49Dpi(std::make_shared<GrayBlocks>());
    ASSERT_EQ(size_t(kPixels) * kLines, page.size()) << "the scan failed";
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

// Model 1's debug dump switch: on, each StartScan leaves an empty
// "kestrel\ScanDump.raw" in the temporary folder (the test's own here),
// emptying one a scan before left; off, nothing is made. The page is the
// same either way.
TEST_F(FirstFamilyOnUnit, ModelOnesDebugDumpSwitchMakesAnEmptyDumpFileAtEachStart) {
    kestreltest::TempFolderOfItsOwn temp("orv-model1-dump");
    ASSERT_TRUE(temp.made()) << temp.path();
    const std::string folder = temp + "\\kestrel", file = folder + "\\ScanDump.raw";
    auto scanner = Ready(1);
    ASSERT_NE(nullptr, scanner);
    auto* model = dynamic_cast<CScannerModel1*>(scanner.get());
    ASSERT_NE(nullptr, model);
    constexpr uint16_t kPixels = 96, kLines = 20;
    std::vector<uint8_t> pages[2];
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "switch on" : "switch off");
        if (on) {
            // What a scan before left in the file.
            CreateDirectoryA(folder.c_str(), nullptr);
            HANDLE old = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, old);
            DWORD written = 0;
            WriteFile(old, "left over", 9, &written, nullptr);
            CloseHandle(old);
        }
        model->SetDebugDump(on);
        orv::LldScanParameter p = kestreltest::Param(2, 8, 300, kPixels, kLines);
        ASSERT_TRUE(model->SetScanParameter(&p));
        ASSERT_TRUE(model->StartScan());
        if (on) {
            EXPECT_TRUE(kestreltest::FileExists(file));
            EXPECT_TRUE(kestreltest::FileBytes(file).empty()) << "the file was not emptied";
        } else {
            EXPECT_FALSE(kestreltest::FileExists(folder)) << "made with the switch off";
        }
        pages[on].assign(size_t(kPixels) * kLines, 0xEE);
        EXPECT_TRUE(model->ReadScan(0, pages[on].data(), uint32_t(pages[on].size())));
        EXPECT_TRUE(model->StopScan());
    }
    EXPECT_TRUE(pages[0] == pages[1]);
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

// The path the last object found is tried first, but only a unit of the
// asking model's identity is taken from it.
TEST_F(FirstFamilyOnUnit, AStoredPathToAnotherModelsUnitIsNotTaken) {
    ActAs(16);
    int32_t error = -1;
    ASSERT_NE(nullptr, Make(16, error)) << error;
    ASSERT_NE('\0', g_Shared.DevicePath[0]);
    EXPECT_EQ(nullptr, Make(1, error)) << "a model 1 object found the flatbed unit";
    EXPECT_EQ(129, error);
    EXPECT_NE(nullptr, Make(16, error)) << "the stored path of the right unit";
}

namespace {

// HKLM "Software\Holmvard\TWAIN" "SAVEPATH" for one test, restored after.
class SavePathSetting {
public:
    SavePathSetting() {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kBatchSettings, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
        char text[MAX_PATH + 1] = {};
        DWORD size = MAX_PATH, type = 0;
        if (RegQueryValueExA(key, kName, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS) {
            m_had = true;
            m_old = text;
        }
        RegCloseKey(key);
    }
    ~SavePathSetting() {
        if (m_had)
            Set(m_old);
        else
            Clear();
    }
    void Set(const std::string& folder) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kBatchSettings, 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &key, nullptr));
        RegSetValueExA(key, kName, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       static_cast<DWORD>(folder.size() + 1));
        RegCloseKey(key);
    }
    void Clear() {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kBatchSettings, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
        RegDeleteValueA(key, kName);
        RegCloseKey(key);
    }

private:
    static constexpr const char* kBatchSettings = "Software\\Holmvard\\TWAIN";
    static constexpr const char* kName = "SAVEPATH";
    bool m_had = false;
    std::string m_old;
};

std::string TempFolder(const char* name) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

uint16_t RecordField(const uint8_t* record, size_t offset) { return uint16_t(record[offset] | (record[offset + 1] << 8)); }

// Eight pixels of one channel, six lines (two groups of 24 bytes, both the
// same), the valid area from pixel 2. Each colour has one brightest and one
// darkest pixel there; pixel 0 is brighter and darker still, but before the area.
plt470sim::UnitConfig::SensorRaw DesignedRaw() {
    plt470sim::UnitConfig::SensorRaw raw;
    raw.width = 8;
    raw.channels = 1;
    raw.lines = 6;
    raw.start = 2;
    std::vector<uint8_t> group(24, 100);
    group[0] = 250, group[1] = 1, group[2] = 250;  // pixel 0
    group[3 * 3 + 0] = 200;                        // red brightest: pixel 3
    group[7 * 3 + 0] = 10;                         // red darkest: pixel 7, the last
    group[5 * 3 + 1] = 180;                        // green brightest: pixel 5
    group[2 * 3 + 1] = 20;                         // green darkest: pixel 2, the first looked at
    group[6 * 3 + 2] = 170;                        // blue brightest: pixel 6
    group[4 * 3 + 2] = 30;                         // blue darkest: pixel 4
    raw.data = group;
    raw.data.insert(raw.data.end(), group.begin(), group.end());
    return raw;
}

}  // namespace

// Model 18's raw data: the request, the unit's geometry, the data in one
// READ, kept in "Prnu.dat" under SAVEPATH behind its "ILAC" header, and the
// extremes of each colour's average (times 4) in the record.
TEST_F(FirstFamilyOnUnit, ModelEighteenKeepsTheSensorsRawDataInPrnuDatAndFindsEachColoursExtremes) {
    const auto raw = DesignedRaw();
    auto scanner = Ready(18, [&](plt470sim::UnitConfig& c) { c.sensorRaw = raw; });
    ASSERT_NE(nullptr, scanner);
    SavePathSetting setting;
    const std::string folder = TempFolder("prnu41");
    const std::string file = folder + "\\Prnu.dat";
    DeleteFileA(file.c_str());
    setting.Set(folder + "\\");  // one backslash between, not two
    unit().clearCommandLog();
    orv::RawDataInfo record{};
    ASSERT_TRUE(scanner->GetRawDataInfo(&record)) << LastError(*scanner);

    const auto log = unit().commandLog();
    std::vector<std::string> steps;
    for (const CommandRecord& r : log) {
        if (r.opcode() != op::kRead10 && r.opcode() != op::kSend10) continue;
        steps.push_back(testing::PrintToString(int(r.opcode())) + "/" + testing::PrintToString(int(r.dataType())) +
                        "/" + testing::PrintToString(r.dataLength));
    }
    const std::vector<std::string> expectedSteps = {"42/147/16", "40/112/32", "40/144/8", "40/113/48"};
    EXPECT_EQ(expectedSteps, steps);
    const auto setup = Logged(op::kSend10, 0x93);
    ASSERT_EQ(1u, setup.size());
    EXPECT_EQ((plt470sim::Bytes{0x02, 0x58, 1, 1, 1, 0, 0, 0, 4, 0, 1, 0, 0, 0, 0, 0}), setup[0].data);

    const uint8_t* r = reinterpret_cast<const uint8_t*>(&record);
    EXPECT_EQ(3, RecordField(r, 0));
    const uint16_t expected[][2] = {{4, 800}, {6, 720}, {8, 680},   // brightest r g b
                                    {10, 40}, {12, 80}, {14, 120},  // darkest
                                    {22, 3},  {24, 5},  {26, 6},    // their pixels
                                    {28, 7},  {30, 2},  {32, 4},    {2, 0}, {16, 0}, {18, 0}, {20, 0}, {34, 0},
                                    {36, 0},  {38, 0}};
    for (const auto& e : expected) EXPECT_EQ(e[1], RecordField(r, e[0])) << "field at " << e[0];

    // 44 bytes of header, little-endian, then the unit's data as it came.
    const std::vector<uint8_t> header = {'I', 'L', 'A', 'C', 3, 0, 8, 0, 2, 0, 8, 0, 24, 0, 8, 0, 48, 0, 0, 0, 1, 0, 0, 0};
    std::vector<uint8_t> expectedFile = header;
    expectedFile.resize(44, 0);
    expectedFile.insert(expectedFile.end(), raw.data.begin(), raw.data.end());
    EXPECT_EQ(expectedFile, kestreltest::FileBytes(file));
    DeleteFileA(file.c_str());

    // Without SAVEPATH the Windows folder.
    setting.Clear();
    char windows[MAX_PATH] = {};
    ASSERT_NE(0u, GetWindowsDirectoryA(windows, MAX_PATH));
    const std::string windowsFile = std::string(windows) + "\\Prnu.dat";
    DeleteFileA(windowsFile.c_str());
    ASSERT_TRUE(scanner->GetRawDataInfo(&record));
    EXPECT_EQ(expectedFile, kestreltest::FileBytes(windowsFile));
    DeleteFileA(windowsFile.c_str());

    // A folder that is not there: no file, the record all the same.
    setting.Set(folder + "\\missing\\deeper");
    std::memset(&record, 0, sizeof(record));
    ASSERT_TRUE(scanner->GetRawDataInfo(&record));
    EXPECT_EQ(800, RecordField(r, 4));
    EXPECT_FALSE(kestreltest::FileExists(folder + "\\missing\\deeper\\Prnu.dat"));
    RemoveDirectoryA(folder.c_str());
}

// Sizes from the unit are checked before anything is read or written.
TEST_F(FirstFamilyOnUnit, ModelEighteenRefusesRawDataItCannotAverageOrCarry) {
    struct Case {
        uint16_t width;
        uint8_t channels, lines;
    };
    // Two lines (L / 3 is 0), no channels, and 30 MB (past one READ and the header's 16 bits).
    const Case cases[] = {{8, 1, 2}, {8, 0, 6}, {60000, 2, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << int(c.channels) << " x " << int(c.lines));
        auto scanner = Ready(18, [&](plt470sim::UnitConfig& u) {
            u.sensorRaw.width = c.width;
            u.sensorRaw.channels = c.channels;
            u.sensorRaw.lines = c.lines;
        });
        ASSERT_NE(nullptr, scanner);
        SavePathSetting setting;
        const std::string folder = TempFolder("prnu41bad");
        setting.Set(folder);
        unit().clearCommandLog();
        orv::RawDataInfo record{};
        EXPECT_FALSE(scanner->GetRawDataInfo(&record));
        EXPECT_EQ(151, LastError(*scanner));
        EXPECT_TRUE(Logged(op::kRead10, 0x71).empty());
        EXPECT_FALSE(kestreltest::FileExists(folder + "\\Prnu.dat"));
        EXPECT_EQ(1, RecordField(reinterpret_cast<const uint8_t*>(&record), 0)) << "still working";
        RemoveDirectoryA(folder.c_str());
    }
}

// Two-channel data: the file's kind is 12, and no extremes are taken.
TEST_F(FirstFamilyOnUnit, ModelEighteenTakesNoExtremesOfTwoChannelData) {
    auto scanner = Ready(18, [](plt470sim::UnitConfig& c) {
        c.sensorRaw.channels = 2;
        c.sensorRaw.data.assign(size_t(c.sensorRaw.width) * 2 * c.sensorRaw.lines, 0x55);
    });
    ASSERT_NE(nullptr, scanner);
    SavePathSetting setting;
    const std::string folder = TempFolder("prnu41two");
    setting.Set(folder);
    orv::RawDataInfo record{};
    ASSERT_TRUE(scanner->GetRawDataInfo(&record));
    const uint8_t* r = reinterpret_cast<const uint8_t*>(&record);
    EXPECT_EQ(3, RecordField(r, 0));
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(0, RecordField(r, 4 + 2 * c));
        EXPECT_EQ(1023, RecordField(r, 10 + 2 * c));
    }
    const auto bytes = kestreltest::FileBytes(folder + "\\Prnu.dat");
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(12, bytes[6]);
    EXPECT_EQ(64u * 2 * 6 + 44, bytes.size());
    DeleteFileA((folder + "\\Prnu.dat").c_str());
    RemoveDirectoryA(folder.c_str());
}

namespace {

std::string RearSpoolFile() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string path = temp;
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path + "RearRaw.raw";
}

// A unit able to batch with `sheets` in its feeder; its status answers paper
// only while sheets are left.
std::function<void(plt470sim::UnitConfig&)> BatchFeeder(uint32_t sheets) {
    return [sheets](plt470sim::UnitConfig& c) {
        c.feederPages = sheets;
        c.feederPaper = false;
        c.inquiry[plt470sim::inquiry::kBatch] |= 0x01;
    };
}


}  // namespace

// Models 5 and 10 on units that deliver the two sides in turn, in small
// segments (the scan-control option's buffer): the rear segments met while
// the front page is read go to "RearRaw.raw", and the rear page read back
// from it is the unit's rear side, in pixel order.
TEST_F(FirstFamilyOnUnit, InterleavedRearSegmentsAreSpooledAndTheRearPageReadBack) {
    for (int model : {5, 10}) {
        SCOPED_TRACE(model);
        auto scanner = Ready(model);
        ASSERT_NE(nullptr, scanner);
        constexpr uint32_t kPixels = 1200, kLines = 40, kBpl = kPixels * 3;
        orv::LldScanParameter p = kestreltest::Param(4, 24, 150, kPixels, kLines);
        p.Source = 4;
        p.ExtScanParam = orv::kExtScanValid | orv::kExtScanControlOption;  // 11 lines a segment
        ASSERT_TRUE(scanner->SetScanParameter(&p)) << LastError(*scanner);
        unit().clearCommandLog();
        ASSERT_TRUE(scanner->StartScan()) << LastError(*scanner);
        plt470sim::Bytes front(kLines * kBpl, 0xEE), rear(kLines * kBpl, 0xEE);
        for (uint32_t line = 0; line < kLines; line += 10)
            ASSERT_TRUE(scanner->ReadScan(0, front.data() + line * kBpl, 10 * kBpl)) << line;
        // Read in pieces of 10 lines: by now the rear segments read so far are in the spool.
        const auto spooled = kestreltest::FileBytes(RearSpoolFile());
        EXPECT_GE(spooled.size(), 3u * 11 * kBpl) << "rear segments spooled during the front page";
        ASSERT_TRUE(scanner->StopScan());
        ASSERT_TRUE(scanner->StartScan());
        for (uint32_t line = 0; line < kLines; line += 10)
            ASSERT_TRUE(scanner->ReadScan(0, rear.data() + line * kBpl, 10 * kBpl)) << line;
        EXPECT_TRUE(scanner->StopScan());
        // The unit turned sides after each segment.
        const auto reads = Logged(op::kRead10, 0x00);
        EXPECT_GE(reads.size(), 8u);
        const auto window = unit().window();
        ASSERT_TRUE(window.has_value());
        const auto& page = plt470sim::TestPage::instance();
        const plt470sim::Bytes expectedRear = plt470sim::renderLines(page, *window, plt470sim::Side::Rear, 0, kLines);
        EXPECT_TRUE(front == plt470sim::renderLines(page, *window, plt470sim::Side::Front, 0, kLines)) << "front";
        EXPECT_TRUE(rear == expectedRear) << "rear";
        EXPECT_TRUE(kestreltest::FileBytes(RearSpoolFile()) == expectedRear) << "the spool holds the rear page";
    }
}

// A sheet shorter than the window on both sides (model 5, USB): the front
// page is completed in the fill byte (its fill step), and so is the part of
// the rear page the spool lacks: not left as the caller's bytes were.
TEST_F(FirstFamilyOnUnit, ModelFiveFillsWhatTheSheetAndTheSpoolLackInTheFillByte) {
    constexpr uint32_t kPixels = 80, kLines = 16, kDocumentLines = 10, kBpl = kPixels * 3;
    auto scanner = Ready(5, [](plt470sim::UnitConfig& c) { c.documentLines = kDocumentLines; });
    ASSERT_NE(nullptr, scanner);
    orv::LldScanParameter p = kestreltest::Param(4, 24, 150, kPixels, kLines);
    p.Source = 4;
    ASSERT_TRUE(scanner->SetScanParameter(&p));
    std::vector<uint8_t> table(256);
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(scanner->SetGammaTable(table.data(), 1, 256));  // fill byte: entry 199
    ASSERT_TRUE(scanner->StartScan());
    plt470sim::Bytes front(kLines * kBpl, 0xEE), rear(kLines * kBpl, 0xEE);
    ASSERT_TRUE(scanner->ReadScan(0, front.data(), static_cast<uint32_t>(front.size())));
    ASSERT_TRUE(scanner->StopScan());
    ASSERT_TRUE(scanner->StartScan());
    ASSERT_TRUE(scanner->ReadScan(0, rear.data(), static_cast<uint32_t>(rear.size())));
    EXPECT_TRUE(scanner->StopScan());
    const auto window = unit().window();
    ASSERT_TRUE(window.has_value());
    const auto& page = plt470sim::TestPage::instance();
    const size_t document = size_t(kDocumentLines) * kBpl;
    for (auto side : {plt470sim::Side::Front, plt470sim::Side::Rear}) {
        const plt470sim::Bytes& got = side == plt470sim::Side::Front ? front : rear;
        SCOPED_TRACE(side == plt470sim::Side::Front ? "front" : "rear");
        const plt470sim::Bytes expected = plt470sim::renderLines(page, *window, side, 0, kDocumentLines);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), got.begin())) << "the sheet's lines";
        for (size_t i = document; i < got.size(); ++i) ASSERT_EQ(199, got[i]) << "byte " << i;
    }
}

// Model 10's two-sided batch: after each page the other side is next (front,
// rear, the next sheet's front, its rear), each equal to the unit's side.
TEST_F(FirstFamilyOnUnit, ModelTenTwoSidedBatchTurnsSidesPageByPage) {
    auto scanner = Ready(10, BatchFeeder(2));
    ASSERT_NE(nullptr, scanner);
    constexpr uint32_t kPixels = kSidePixels, kLines = kSideLines, kBpl = kPixels * 3;
    orv::LldScanParameter p = kestreltest::Param(4, 24, 150, kPixels, kLines);
    p.Source = 4;
    p.BatchRequest = 1;
    ASSERT_TRUE(scanner->SetScanParameter(&p));
    unit().clearCommandLog();
    ASSERT_TRUE(scanner->StartScan());
    for (int pageNumber = 0; pageNumber < 4; ++pageNumber) {
        SCOPED_TRACE(pageNumber);
        plt470sim::Bytes lines(kLines * kBpl, 0xEE);
        ASSERT_TRUE(scanner->ReadScan(0, lines.data(), static_cast<uint32_t>(lines.size())));
        const auto window = unit().window();
        ASSERT_TRUE(window.has_value());
        const auto side = pageNumber % 2 ? plt470sim::Side::Rear : plt470sim::Side::Front;
        EXPECT_TRUE(lines == plt470sim::renderLines(plt470sim::TestPage::instance(), *window, side, 0, kLines));
        ASSERT_TRUE(StopPage(*scanner));
    }
    EXPECT_FALSE(scanner->IsBatchActive());
    EXPECT_EQ(2u, Logged(op::kScan).size());
}

// Model 17 reads two sides only as a batch (its StopScan is the generic one):
// each page of the sheet in turn, a short sheet completed in the lid's
// colour on both sides, the rear one beyond what the spool holds.
TEST_F(FirstFamilyOnUnit, ModelSeventeenTwoSidedBatchPadsBothSidesOfAShortSheetInTheLidColour) {
    constexpr uint32_t kPixels = 64, kLines = 16, kDocumentLines = 10;
    auto scanner = Ready(17, [](plt470sim::UnitConfig& c) {
        BatchFeeder(1)(c);
        c.page = std::make_shared<DocumentOnLid>();
        c.documentLines = kDocumentLines;
    });
    ASSERT_NE(nullptr, scanner);
    orv::LldScanParameter p = kestreltest::Param(2, 8, 150, kPixels, kLines);
    p.Source = 4;
    p.BatchRequest = 1;
    ASSERT_TRUE(scanner->SetScanParameter(&p)) << LastError(*scanner);
    ASSERT_TRUE(scanner->StartScan()) << LastError(*scanner);
    for (auto side : {plt470sim::Side::Front, plt470sim::Side::Rear}) {
        SCOPED_TRACE(side == plt470sim::Side::Front ? "front" : "rear");
        plt470sim::Bytes lines(kLines * kPixels, 0xEE);
        ASSERT_TRUE(scanner->ReadScan(0, lines.data(), static_cast<uint32_t>(lines.size())));
        const auto window = unit().window();
        ASSERT_TRUE(window.has_value());
        const plt470sim::Bytes document = plt470sim::renderLines(DocumentOnLid(), *window, side, 0, kDocumentLines);
        EXPECT_TRUE(std::equal(document.begin(), document.end(), lines.begin())) << "the sheet's lines";
        for (size_t i = document.size(); i < lines.size(); ++i) ASSERT_EQ(DocumentOnLid::kLid, lines[i]) << i;
        ASSERT_TRUE(StopPage(*scanner));
    }
    EXPECT_FALSE(scanner->IsBatchActive());
}

// Model 18's batch: slots of 32 device lines (no image READ longer), and each
// page resampled afresh (60 dpi scanned at 100): both pages alike and whole.
TEST_F(FirstFamilyOnUnit, ModelEighteenBatchPagesUse32LineSlotsAndResampleEachPageAfresh) {
    auto scanner = Ready(18, BatchFeeder(2));
    ASSERT_NE(nullptr, scanner);
    constexpr uint32_t kPixels = 64, kLines = 35;
    orv::LldScanParameter p = kestreltest::Param(2, 8, 60, kPixels, kLines);
    p.Source = 1;
    p.BatchRequest = 1;
    ASSERT_TRUE(scanner->SetScanParameter(&p)) << LastError(*scanner);
    const auto window = unit().window();
    ASSERT_TRUE(window.has_value());
    const uint32_t deviceLine = window->bytesPerLine;
    unit().clearCommandLog();
    ASSERT_TRUE(scanner->StartScan()) << LastError(*scanner);
    std::vector<plt470sim::Bytes> pages;
    for (int page = 0; page < 2; ++page) {
        plt470sim::Bytes lines(kLines * kPixels, 0xEE);
        for (uint32_t line = 0; line < kLines; line += 7)
            ASSERT_TRUE(scanner->ReadScan(0, lines.data() + line * kPixels, 7 * kPixels)) << page << " " << line;
        pages.push_back(lines);
        ASSERT_TRUE(StopPage(*scanner)) << page;
    }
    EXPECT_FALSE(scanner->IsBatchActive());
    EXPECT_EQ(2u, Logged(op::kScan).size());
    for (const CommandRecord& r : Logged(op::kRead10, 0x00)) EXPECT_LE(r.dataLength, 32 * deviceLine);
    EXPECT_EQ(pages[0].end(), std::find(pages[0].begin(), pages[0].end(), 0xEE));
    EXPECT_TRUE(pages[0] == pages[1]) << "the second page resampled like the first";
}

// A gray ramp: one level per 75 dpi pixel across, half a level per line down.
class GrayRamp : public plt470sim::PageSource {
public:
    plt470sim::Rgb at(plt470sim::Side, std::int32_t x, std::int32_t y) const override {
        const uint8_t v = static_cast<uint8_t>(40 + std::max(0, x) / 16 + std::max(0, y) / 32);
        return plt470sim::Rgb{v, v, v};
    }
};

// Model 1 below 50 dpi against an average computed here: each 49 dpi pixel
// is the mean of the unit's 75 dpi pixels its area covers (weighted by the
// share covered). The driver's weights place its pixels a little otherwise,
// so a ramp of one level per device pixel may differ by a few levels, never more.
TEST_F(FirstFamilyOnUnit, ModelOnesAveragedRampIsTheAreaAverageOfTheUnitsPixels) {
    constexpr uint32_t kPixels = kLowPixels, kLines = kLowLines;
    const std::vector<uint8_t> page = ModelOneAt49Dpi(std::make_shared<GrayRamp>());
    ASSERT_EQ(size_t(kPixels) * kLines, page.size()) << "the scan failed";
    const auto window = unit().window();
    ASSERT_TRUE(window.has_value());
    const uint32_t stride = window->pixelsPerLine(), deviceLines = 75;
    const plt470sim::Bytes device = plt470sim::renderLines(GrayRamp(), *window, plt470sim::Side::Front, 0, deviceLines);
    // The share of device pixel i (of width 1) that output pixel j covers, both in device units.
    const double scale = 75.0 / 49.0;
    auto share = [&](uint32_t j, uint32_t i) {
        const double from = std::max(double(i), j * scale), to = std::min(i + 1.0, (j + 1) * scale);
        return std::max(0.0, to - from);
    };
    for (uint32_t k = 0; k < kLines; ++k)
        for (uint32_t j = 0; j < kPixels; ++j) {
            double sum = 0, weight = 0;
            // Only the device pixels under the output pixel's area.
            const uint32_t x0 = uint32_t(j * scale), x1 = std::min(stride, uint32_t((j + 1) * scale) + 1);
            const uint32_t y0 = uint32_t(k * scale), y1 = std::min(deviceLines, uint32_t((k + 1) * scale) + 1);
            for (uint32_t y = y0; y < y1; ++y)
                for (uint32_t x = x0; x < x1; ++x) {
                    const double w = share(j, x) * share(k, y);
                    if (w == 0) continue;
                    sum += w * device[size_t(y) * stride + x];
                    weight += w;
                }
            ASSERT_GT(weight, 0) << j << " " << k;
            const int expected = int(sum / weight + 0.5);
            ASSERT_LE(std::abs(expected - int(page[k * kPixels + j])), 3) << "pixel " << j << " line " << k;
        }
}
