// The second model family's scan path and its flash, firmware and calibration
// operations against the simulated unit acting as model 7 (one unit start for
// the suite). Expected blocks are written out by hand; pages are compared with
// the unit's own rendering of its test page.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ColorMatrix.h"
#include "DriverState.h"
#include "FamilyPathReference.h"
#include "ModelPersonality.h"
#include "ModelSwitch.h"
#include "ModelsOnUnit.h"
#include "PageRenderer.h"
#include "ScanParameters.h"
#include "ScannerModel7.h"
#include "SimulatedUnitFixture.h"
#include "TestBytes.h"
#include "TestPage.h"

using namespace kestrel;
using kestreltest::Hex;
using kestreltest::ToHex;
using plt470sim::CommandRecord;
namespace op = plt470sim::op;

namespace {

constexpr unsigned kModel = 7;
constexpr uint8_t kInquiryGlassMode = 92;
constexpr uint8_t kInquiryFeederBits = 62;
constexpr uint8_t kInquiryFeeder = 0x04;

using MatrixRecord = ColorMatrixRecord;

class FamilyOnUnit : public kestreltest::ModelsOnUnit {
protected:
    // Model 7's unit (paper in its feeder, `more` on top) and its scanner object, abilities read.
    // SetScanParameter and StartScan, each to succeed.
    static void Start(CGenericScanner& scanner, orv::LldScanParameter& p) {
        ASSERT_TRUE(scanner.SetScanParameter(&p)) << LastError(scanner);
        ASSERT_TRUE(scanner.StartScan()) << LastError(scanner);
    }
    static std::unique_ptr<CScannerModel7> Ready(const std::function<void(plt470sim::UnitConfig&)>& more = {},
                                                 unsigned modelNumber = kModel) {
        unit().configure([&](plt470sim::UnitConfig& c) {
            c = plt470sim::UnitConfig();
            EXPECT_TRUE(plt470sim::applyModel(c, modelNumber));
            c.feederPaper = true;
            c.feederPages = 10;
            c.inquiry[kInquiryFeederBits] |= kInquiryFeeder;
            if (more) more(c);
        });
        unit().clearFaults();
        g_Shared.DevicePath[0] = '\0';

        CGenericScanner* scanner = nullptr;
        if (CreateScannerObject(int(modelNumber), scanner) != 0 || !scanner) return nullptr;
        std::unique_ptr<CScannerModel7> model(dynamic_cast<CScannerModel7*>(scanner));
        orv::LldScannerAbility ability{};
        if (!model || !model->InitializeScanner() || !model->GetScannerAbilityEx(&ability)) return nullptr;
        unit().clearCommandLog();
        return model;
    }
};

std::string Mismatch(const plt470sim::Bytes& got, const plt470sim::Bytes& want) {
    if (got.size() != want.size()) return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
    const auto at = std::mismatch(got.begin(), got.end(), want.begin());
    if (at.first == got.end()) return "none";
    return "byte " + std::to_string(at.first - got.begin()) + ": " + std::to_string(*at.first) + " delivered, " +
           std::to_string(*at.second) + " expected";
}

// The family's rules (FamilyPathReference.h) worked on the unit's rendering
// of the window it scanned, for the caller's parameters on model 7's unit.
std::vector<uint8_t> RulesPage(const orv::LldScanParameter& caller, const plt470sim::ScanWindow& window,
                               uint8_t glassMode = 0) {
    kestreltest::FamilyScan scan;
    scan.caller = caller;
    scan.alignment = 8;  // model 7's unit: the pixel step of gray and colour
    scan.glassMode = glassMode;
    scan.windowPixels = window.pixelsPerLine();
    scan.windowLines = window.linesPerSide();
    plt470sim::Bytes device = plt470sim::renderLines(plt470sim::TestPage::instance(), window, plt470sim::Side::Front, 0,
                                                     window.linesPerSide());
    device.resize(device.size() + 100, 0);
    return kestreltest::FamilyPage(scan, device.data());
}

}  // namespace

TEST_F(FamilyOnUnit, TheColourMatrixGoesOutAsSignIntegerAndFractionAndComesBack) {
    auto scanner = Ready();
    ASSERT_NE(nullptr, scanner);
    MatrixRecord m{3, {10000, -12500, 0, 0, 10000, 0, 0, 0, 39999}};
    ASSERT_TRUE(scanner->SetColorMatrix(&m));
    auto sends = Logged(op::kSend10, 0x83);
    ASSERT_EQ(1u, sends.size());
    EXPECT_EQ("04 00 15 00 00 00 00 00 04 00 00 00 00 00 00 00 0F FF", ToHex(sends[0].data));
    MatrixRecord back{};
    ASSERT_TRUE(scanner->GetColorMatrix(&back));
    EXPECT_EQ(3, back.Count);
    EXPECT_EQ(-12500, back.Coefficient[1]);
    EXPECT_EQ(10000, back.Coefficient[4]);
    EXPECT_EQ(39991, back.Coefficient[8]);  // 1023/1024 of a unit, rounded up

    // A wrong count, or a coefficient that would reach the sign bit: 151, nothing sent.
    unit().clearCommandLog();
    for (MatrixRecord bad : {MatrixRecord{2, {10000}}, MatrixRecord{3, {40000}}, MatrixRecord{3, {0, 0, -40000}}}) {
        EXPECT_FALSE(scanner->SetColorMatrix(&bad));
        EXPECT_EQ(151, LastError(*scanner));
    }
    EXPECT_TRUE(Logged(op::kSend10, 0x83).empty());
}

TEST_F(FamilyOnUnit, ConvolutionShadingAndAsicRegistersAsExactBlocks) {
    auto scanner = Ready();
    ASSERT_NE(nullptr, scanner);
    ASSERT_TRUE(scanner->SetConvolution(1, 2, 0x80, 0xFF, 127, 9));
    ASSERT_EQ(1u, Logged(op::kSend10, 0x89).size());
    EXPECT_EQ("7F 81 80 02 01 09", ToHex(Logged(op::kSend10, 0x89)[0].data));
    // The answer is the send's: a refused send is FALSE.
    unit().injectSense(5, 0x24, 0, op::kSend10, 0x89);
    EXPECT_FALSE(scanner->SetConvolution(1, 2, 3, 4, 5, 0));

    uint8_t record[33] = {};
    record[0] = 0x58;  // first value 600, host order
    record[1] = 0x02;
    record[2] = 7;
    record[16] = 0x44;
    const int32_t first = 1000;
    std::memcpy(record + 8, &first, 4);
    ASSERT_TRUE(scanner->SendRawDataControl(record));
    unit().clearCommandLog();
    ASSERT_TRUE(scanner->ShadingCalibration(5));
    ASSERT_EQ(1u, Logged(op::kSend10, 0x93).size());
    EXPECT_EQ("02 58 07 00 00 00 00 00 44 05 00 00 00 00 00 00", ToHex(Logged(op::kSend10, 0x93)[0].data));
    EXPECT_EQ("00 00 00 00 00 03 E8 00 00 00", ToHex(Logged(op::kSend10, 0x88)[0].data));
    const int32_t second = 400;
    std::memcpy(record + 8, &second, 4);
    ASSERT_TRUE(scanner->SendRawDataControl(record));
    ASSERT_TRUE(scanner->ShadingCalibration(5));
    EXPECT_EQ("00 00 00 00 80 02 58 00 00 00", ToHex(Logged(op::kSend10, 0x88)[1].data));
    // A move past 23 bits would arrive as another one: refused before anything is sent.
    const int32_t distant = 400 + 0x800000;
    std::memcpy(record + 8, &distant, 4);
    ASSERT_TRUE(scanner->SendRawDataControl(record));
    unit().clearCommandLog();
    EXPECT_FALSE(scanner->ShadingCalibration(5));
    EXPECT_EQ(151, LastError(*scanner));
    EXPECT_TRUE(Logged(op::kSend10).empty());

    unit().clearCommandLog();
    ASSERT_TRUE(scanner->WriteAsicRegister(0x1234, 0x56));
    EXPECT_EQ("12 34 56", ToHex(Logged(op::kSend10, 0xB0)[0].data));
    uint8_t value = 0;
    ASSERT_TRUE(scanner->ReadAsicRegister(0x1234, &value));
    EXPECT_EQ(0x56, value);
    const auto reads = Logged(op::kRead10, 0xB0);
    ASSERT_EQ(1u, reads.size());
    EXPECT_EQ(0x12, reads[0].cdb[4]);  // the register reaches the unit big-endian
    EXPECT_EQ(0x34, reads[0].cdb[5]);

    uint8_t status[8] = {};
    ASSERT_TRUE(scanner->DetectFirmwareStatus(status));
    EXPECT_EQ("02 00 01", ToHex(status, 3));  // the unit's 01 00 02, reversed
}

TEST_F(FamilyOnUnit, FlashGoesInPiecesAndTheInformationTakesTheFormatsSize) {
    plt470sim::Bytes log(70000);
    for (size_t i = 0; i < log.size(); ++i) log[i] = uint8_t(i * 31 + 7);
    auto scanner = Ready([&](plt470sim::UnitConfig& c) { c.familyFlash.debugLog = log; });
    ASSERT_NE(nullptr, scanner);
    std::vector<uint8_t> data(70000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 13);
    ASSERT_TRUE(scanner->WriteFlashRAMData(data.data(), uint32_t(data.size()), 5));
    const auto sends = Logged(op::kSend10, 0x86);
    ASSERT_EQ(3u, sends.size());
    const size_t pieces[] = {32768, 32768, 4464};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pieces[i], sends[i].dataLength);
        EXPECT_EQ(5, sends[i].cdb[5]);  // the area as qualifier
    }
    EXPECT_TRUE(unit().familyFlash()->area(5) == data);

    uint8_t info[40] = {};
    ASSERT_TRUE(scanner->ReadFlashRAMInfo(info));
    EXPECT_EQ(0x04, info[1] & 0x04);
    EXPECT_EQ(0x08, info[1] & 0x08);  // a debug log is there
    uint32_t sizes[4];
    std::memcpy(sizes, info + 2, sizeof sizes);
    EXPECT_EQ(70000u, sizes[3]);
    EXPECT_EQ(48u, sizes[2]);  // 1 channel x 3 x 16 pixels, not the unit's 96

    // Area 3: the whole PRNU data the unit named (96 bytes), cut to the caller's 64.
    unit().clearCommandLog();
    std::vector<uint8_t> prnu(64, 0xEE);
    ASSERT_TRUE(scanner->ReadFlashRAMData(prnu.data(), 64, 3));
    ASSERT_EQ(1u, Logged(op::kRead10, 0x71).size());
    const plt470sim::Bytes unitPrnu = unit().config().sensorRaw.data;
    EXPECT_TRUE(std::equal(prnu.begin(), prnu.end(), unitPrnu.begin()));

    // The debug log in pieces of area 8, then saved piece by piece.
    unit().clearCommandLog();
    std::vector<uint8_t> read(70000);
    ASSERT_TRUE(scanner->ReadFlashRAMData(read.data(), 70000, 8));
    EXPECT_EQ(3u, Logged(op::kRead10, 0x6B).size());
    EXPECT_TRUE(read == log);
    // Area 1 is one READ of at most 0x8000 bytes.
    unit().clearCommandLog();
    std::vector<uint8_t> one(40000);
    ASSERT_TRUE(scanner->ReadFlashRAMData(one.data(), 40000, 1));
    const auto areaOne = Logged(op::kRead10, 0x6B);
    ASSERT_EQ(1u, areaOne.size());
    EXPECT_EQ(1, areaOne[0].cdb[3]);

    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string path = std::string(temp) + "fennel\\firmDebug.txt";
    DeleteFileA(path.c_str());
    unit().clearCommandLog();
    ASSERT_TRUE(scanner->SaveFirmDebug());
    EXPECT_EQ(3u, Logged(op::kRead10, 0x6B).size());
    std::ifstream saved(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(file == log);
    saved.close();
    DeleteFileA(path.c_str());

    // Without a log there is nothing to save and nothing is read.
    auto quiet = Ready();
    ASSERT_NE(nullptr, quiet);
    ASSERT_TRUE(quiet->SaveFirmDebug());
    EXPECT_TRUE(Logged(op::kRead10, 0x6B).empty());
}

TEST_F(FamilyOnUnit, GetRawDataInfoFindsEachColoursExtremesAndWritesPrnuDat) {
    auto scanner = Ready();
    ASSERT_NE(nullptr, scanner);
    uint16_t result[20];
    std::memset(result, 0xEE, sizeof result);
    ASSERT_TRUE(scanner->GetRawDataInfo(result));
    EXPECT_EQ("02 58 01 01 01 00 00 00 04 00 01 00 00 00 00 00", ToHex(Logged(op::kSend10, 0x93)[0].data));
    ASSERT_EQ(1u, Logged(op::kRead10, 0x71).size());
    EXPECT_EQ(96u, Logged(op::kRead10, 0x71)[0].dataLength);

    // Worked from the unit's data: W 16, one channel, 6 lines (two groups of
    // 48 bytes, the same in both), from pixel 2 on.
    const plt470sim::Bytes raw = unit().config().sensorRaw.data;
    uint16_t largest[3] = {0, 0, 0}, smallest[3] = {1023, 1023, 1023}, largestAt[3] = {}, smallestAt[3] = {};
    for (uint16_t pixel = 2; pixel < 16; ++pixel)
        for (int c = 0; c < 3; ++c) {
            const uint16_t level = uint16_t((raw[3 * pixel + c] + raw[48 + 3 * pixel + c]) / 2 * 4);
            if (level > largest[c]) largest[c] = level, largestAt[c] = pixel;
            if (level < smallest[c]) smallest[c] = level, smallestAt[c] = pixel;
        }
    EXPECT_EQ(3, result[0]);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(largest[c], result[2 + c]) << c;
        EXPECT_EQ(smallest[c], result[5 + c]) << c;
        EXPECT_EQ(largestAt[c], result[11 + c]) << c;
        EXPECT_EQ(smallestAt[c], result[14 + c]) << c;
    }

    // Without SAVEPATH the file lies in the Windows folder: the header, then the data.
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string prnuPath = std::string(windows) + "\\Prnu.dat";
    {
        std::ifstream in(prnuPath, std::ios::binary);
        const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(44u + 96u, file.size());
        EXPECT_EQ("49 4C 41 43 03 00 08 00 02 00 10 00 30 00 10 00 60 00 00 00 01 00 00 00",
                  ToHex(file.data(), 24));
        EXPECT_TRUE(std::equal(raw.begin(), raw.end(), file.begin() + 44));
    }
    DeleteFileA(prnuPath.c_str());

    // Fewer than three lines: nothing to average by, refused before the data is read.
    auto short_ = Ready([](plt470sim::UnitConfig& c) { c.sensorRaw.lines = 2; });
    ASSERT_NE(nullptr, short_);
    EXPECT_FALSE(short_->GetRawDataInfo(result));
    EXPECT_EQ(151, LastError(*short_));
    EXPECT_TRUE(Logged(op::kRead10, 0x71).empty());
}

namespace {
// A firmware file for the unit's identity in the system folder, removed again.
class FirmwareFile {
public:
    explicit FirmwareFile(const std::string& version) {
        char folder[MAX_PATH] = {};
        GetSystemDirectoryA(folder, MAX_PATH);
        m_path = std::string(folder) + "\\PLT-470.bin";
        std::string text = "....PLT-470.........";  // the identity, its version 16 bytes on
        text.replace(4 + 16, std::string::npos, version);
        text += "body of the image";
        m_bytes.assign(text.begin(), text.end());
        std::ofstream(m_path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    }
    ~FirmwareFile() { DeleteFileA(m_path.c_str()); }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::string m_path;
    std::vector<uint8_t> m_bytes;
};
}  // namespace

TEST_F(FamilyOnUnit, FirmwareGoesOnlyWhenNewerWithTheSumTheUnitChecks) {
    // The unit takes none: 167, and the answer stays TRUE.
    {
        auto scanner = Ready([](plt470sim::UnitConfig& c) { c.familyFlash.downloadPossible = false; });
        ASSERT_NE(nullptr, scanner);
        EXPECT_TRUE(scanner->DownLoadFirmware(nullptr));
        EXPECT_EQ(167, LastError(*scanner));
        EXPECT_TRUE(Logged(op::kSend10, 0x90).empty());
    }
    // No file: 166, TEST UNIT READY, TRUE.
    {
        auto scanner = Ready();
        ASSERT_NE(nullptr, scanner);
        EXPECT_TRUE(scanner->DownLoadFirmware(nullptr));
        EXPECT_EQ(166, LastError(*scanner));
        EXPECT_EQ(1u, Logged(op::kTestUnitReady).size());
        EXPECT_TRUE(Logged(op::kSend10, 0x90).empty());
    }
    // The same version as the unit's 1.05: only TEST UNIT READY.
    {
        FirmwareFile file("1.05");
        auto scanner = Ready();
        ASSERT_NE(nullptr, scanner);
        EXPECT_TRUE(scanner->DownLoadFirmware(nullptr));
        EXPECT_TRUE(Logged(op::kSend10, 0x90).empty());
        EXPECT_EQ(1u, Logged(op::kTestUnitReady).size());
    }
    // Newer: the image with its sum; the unit accepts it and reports the new revision.
    {
        FirmwareFile file("1.30");
        auto scanner = Ready();
        ASSERT_NE(nullptr, scanner);
        EXPECT_TRUE(scanner->DownLoadFirmware(nullptr));
        const auto sends = Logged(op::kSend10, 0x90);
        ASSERT_EQ(1u, sends.size());
        const auto& image = sends[0].data;
        ASSERT_EQ(file.bytes().size() + 4, image.size());
        uint32_t sum = 0;
        for (uint8_t b : file.bytes()) sum += b;
        EXPECT_EQ(sum, uint32_t(image[image.size() - 4]) << 24 | uint32_t(image[image.size() - 3]) << 16 |
                           uint32_t(image[image.size() - 2]) << 8 | image.back());
        EXPECT_EQ(1u, unit().familyFlash()->firmwareLoads());
        const plt470sim::UnitConfig now = unit().config();
        EXPECT_EQ("1.30", std::string(now.inquiry.begin() + 32, now.inquiry.begin() + 36));
    }
}

namespace {
struct WindowCase {
    const char* name;
    uint8_t mode, bits, source;
    uint16_t dpi, pixels, lines;
    uint8_t glassMode;
    uint16_t xres, windowPixels, windowLines;
    unsigned model = kModel;
};
}  // namespace

// The window the unit receives, worked by hand with the unit's pixel step of 8.
TEST_F(FamilyOnUnit, TheUnitGetsTheWindowOfTheResolutionTable) {
    const WindowCase cases[] = {
        {"feeder colour 300: 150 dpi, 4 more lines", 4, 24, 1, 300, 100, 50, 0, 150, 56, 29},
        {"feeder gray 600: 300 dpi enlarged", 2, 8, 1, 600, 100, 50, 0, 300, 56, 25},
        {"glass gray 300", 2, 8, 0, 300, 100, 50, 0, 300, 104, 51},
        {"glass colour 1200, glass mode 1", 4, 24, 0, 1200, 96, 50, 1, 1200, 96, 54},
        {"glass colour 99 unchanged", 4, 24, 0, 99, 96, 40, 0, 100, 96, 41},
        // Model 13's gray pixel step is 1: 101 pixels, Width 102, 68 -> 69, Width 105, 70.5 -> 70.
        {"model 13, feeder gray 300: 200 dpi enlarged to 400", 2, 8, 1, 300, 100, 50, 0, 200, 70, 34, 13},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto scanner = Ready([&](plt470sim::UnitConfig& u) { u.inquiry[kInquiryGlassMode] = c.glassMode; }, c.model);
        ASSERT_NE(nullptr, scanner);
        orv::LldScanParameter p = kestreltest::Param(c.mode, c.bits, c.dpi, c.pixels, c.lines);
        p.Source = c.source;
        ASSERT_TRUE(scanner->SetScanParameter(&p)) << LastError(*scanner);
        EXPECT_EQ(1u, Logged(op::kSetWindow).size());
        const auto window = unit().window();
        ASSERT_TRUE(window.has_value());
        EXPECT_EQ(c.xres, window->xResolution);
        EXPECT_EQ(c.windowPixels, window->pixelsPerLine());
        EXPECT_EQ(c.windowLines, window->linesPerSide());
    }
    // Glass mode 0 has no 1200 dpi scan: the window carries 0 and the unit refuses it.
    auto scanner = Ready();
    ASSERT_NE(nullptr, scanner);
    orv::LldScanParameter p = kestreltest::Param(4, 24, 1200, 96, 50);
    EXPECT_FALSE(scanner->SetScanParameter(&p));
    ASSERT_EQ(1u, Logged(op::kSetWindow).size());
    EXPECT_EQ(0, Logged(op::kSetWindow)[0].data[8 + 2]);
    EXPECT_EQ(0, Logged(op::kSetWindow)[0].data[8 + 3]);
    // No resolution, or one above 1200: refused before any window (117).
    for (uint16_t dpi : {0, 2400}) {
        unit().clearCommandLog();
        orv::LldScanParameter bad = kestreltest::Param(2, 8, 300, 96, 50);
        bad.XRes = bad.YRes = dpi;
        EXPECT_FALSE(scanner->SetScanParameter(&bad)) << dpi;
        EXPECT_EQ(117, LastError(*scanner)) << dpi;
        EXPECT_TRUE(Logged(op::kSetWindow).empty()) << dpi;
    }
}

// At 1200 dpi the unit's odd pixels trail by four lines; the driver's page is
// the unit's unstaggered rendering worked by the family's rules, byte for
// byte, whatever the caller's pieces: colour copied line for line, gray
// averaged within the cuts, lineart scanned as gray and binarised.
TEST_F(FamilyOnUnit, AStaggeredPageAt1200DpiIsTheUnitsRenderingInEveryMode) {
    struct Case {
        const char* name;
        uint8_t mode, bits;
        uint32_t extraLines;  // the window's lines beyond the caller's
    } cases[] = {
        {"colour", 4, 24, 4},
        {"gray", 2, 8, 4},
        {"lineart", 0, 1, 8},  // 4 for lineart at 1200 dpi, 4 for the stagger
    };
    constexpr uint32_t kPixels = 96, kLines = 60;
    for (const Case& c : cases)
        for (uint32_t piece : {1u, 7u, 60u}) {
            SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(piece));
            auto scanner = Ready([](plt470sim::UnitConfig& u) { u.inquiry[kInquiryGlassMode] = 1; });
            ASSERT_NE(nullptr, scanner);
            orv::LldScanParameter p = kestreltest::Param(c.mode, c.bits, 1200, kPixels, kLines);
            p.Left = 300;  // an inch in, where the test page changes
            p.Top = 300;
            ASSERT_TRUE(scanner->SetScanParameter(&p));
            ASSERT_TRUE(scanner->StartScan());
            const uint32_t bpl = kPixels * c.bits / 8;
            plt470sim::Bytes page(size_t(kLines) * bpl, 0xEE);
            for (uint32_t line = 0; line < kLines; line += piece) {
                const uint32_t n = std::min(piece, kLines - line);
                ASSERT_TRUE(scanner->ReadScan(0, page.data() + size_t(line) * bpl, n * bpl)) << line;
            }
            EXPECT_TRUE(scanner->StopScan());
            const auto window = unit().window();
            ASSERT_TRUE(window.has_value());
            ASSERT_EQ(kLines + c.extraLines, window->linesPerSide());
            const std::vector<uint8_t> expected = RulesPage(p, *window, 1);
            ASSERT_EQ(expected.size(), page.size());
            const auto differs = std::mismatch(page.begin(), page.end(), expected.begin());
            EXPECT_TRUE(differs.first == page.end()) << "at byte " << (differs.first - page.begin());
        }
}

// A page over several slots of the ring from a unit slow to answer each READ:
// a slot's last four lines get their odd pixels from the next slot, which the
// driver waits for; the page is the unit's unstaggered rendering throughout.
TEST_F(FamilyOnUnit, AStaggeredPageOverSeveralSlotsWaitsForEachNextSlot) {
    for (unsigned model : {7u, 15u}) {
        SCOPED_TRACE(model);
        auto scanner = Ready(
            [](plt470sim::UnitConfig& c) {
                c.inquiry[kInquiryGlassMode] = 1;
                c.readDelayMs = 150;
            },
            model);
        ASSERT_NE(nullptr, scanner);
        // 14400 bytes a line: 97 lines a slot of model 7's ring, 48 a block of model 15's.
        constexpr uint32_t kPixels = 4800, kLines = 200, kBpl = kPixels * 3;
        orv::LldScanParameter p = kestreltest::Param(4, 24, 1200, kPixels, kLines);
        p.Top = 300;
        ASSERT_NO_FATAL_FAILURE(Start(*scanner, p));
        plt470sim::Bytes page(size_t(kLines) * kBpl, 0xEE);
        ASSERT_TRUE(scanner->ReadScan(0, page.data(), uint32_t(page.size())));
        EXPECT_TRUE(scanner->StopScan());
        const auto window = unit().window();
        ASSERT_TRUE(window.has_value());
        const plt470sim::Bytes expected =
            plt470sim::renderLines(plt470sim::TestPage::instance(), *window, plt470sim::Side::Front, 0, kLines);
        ASSERT_EQ(expected.size(), page.size());
        const auto differs = std::mismatch(page.begin(), page.end(), expected.begin());
        EXPECT_TRUE(differs.first == page.end()) << "at line " << (differs.first - page.begin()) / kBpl;
    }
}

// Gray and colour lines are delivered a whole slot's capacity at a time
// until the page's last slot is in; at 1200 dpi a slot's last four lines are
// ready only once the next slot has arrived. So the first line of a page
// over several slots waits for the second slot: a unit that fails the second
// slot's READ fails even a first ReadScan of one line, while one that fails
// the third slot's READ gives that line, the unit's own.
TEST_F(FamilyOnUnit, TheFirstLinesWaitForAWholeSlotOfReadyLines) {
    // 14400 bytes a line: 97 lines a slot of model 7's ring (8 MiB in 6 slots of whole lines).
    constexpr uint32_t kPixels = 4800, kLines = 200, kBpl = kPixels * 3;
    constexpr uint32_t kSlotBytes = 8388608 / kBpl / 6 * kBpl;
    orv::LldScanParameter p = kestreltest::Param(4, 24, 1200, kPixels, kLines);
    p.Top = 300;
    const auto glassMode1 = [](plt470sim::UnitConfig& c) { c.inquiry[kInquiryGlassMode] = 1; };

    // The image READs each slot takes, from a whole page.
    auto scanner = Ready(glassMode1);
    ASSERT_NE(nullptr, scanner);
    ASSERT_NO_FATAL_FAILURE(Start(*scanner, p));
    plt470sim::Bytes page(size_t(kLines) * kBpl);
    ASSERT_TRUE(scanner->ReadScan(0, page.data(), uint32_t(page.size())));
    EXPECT_TRUE(scanner->StopScan());
    unsigned readsOfSlots[3] = {};  // the image READs of the first one and two slots
    uint64_t bytes = 0;
    unsigned reads = 0;
    for (const CommandRecord& r : Logged(op::kRead10, 0x00)) {
        bytes += r.transferred;
        ++reads;
        if (bytes == kSlotBytes) readsOfSlots[1] = reads;
        if (bytes == 2 * kSlotBytes) readsOfSlots[2] = reads;
    }
    ASSERT_NE(0u, readsOfSlots[1]) << "no READ ends the first slot";
    ASSERT_NE(0u, readsOfSlots[2]) << "no READ ends the second slot";
    const auto window = unit().window();
    ASSERT_TRUE(window.has_value());
    const plt470sim::Bytes firstLine =
        plt470sim::renderLines(plt470sim::TestPage::instance(), *window, plt470sim::Side::Front, 0, 1);

    for (const unsigned failedSlot : {2u, 3u}) {
        SCOPED_TRACE("the unit fails slot " + std::to_string(failedSlot));
        scanner = Ready(glassMode1);
        ASSERT_NE(nullptr, scanner);
        plt470sim::Fault fault;
        fault.kind = plt470sim::FaultKind::Sense;
        fault.opcode = op::kRead10;
        fault.dataType = 0;
        fault.sense = plt470sim::Sense{4, 0x62, 0x00, 0};  // hardware error
        fault.skip = readsOfSlots[failedSlot - 1];
        unit().injectFault(fault);
        ASSERT_NO_FATAL_FAILURE(Start(*scanner, p));
        plt470sim::Bytes line(kBpl, 0xEE);
        const bool delivered = scanner->ReadScan(0, line.data(), kBpl) != FALSE;
        EXPECT_EQ(failedSlot == 3, delivered);
        if (failedSlot == 3) {
            EXPECT_TRUE(line == firstLine) << Mismatch(line, firstLine);
        }
        scanner->StopScan();
        unit().clearFaults();
    }
}

namespace {
// Four flat blocks meeting half an inch in (page units of 1/1200 inch).
class FlatBlocks : public plt470sim::PageSource {
public:
    static uint8_t level(bool right, bool lower) { return right ? (lower ? 220 : 90) : (lower ? 160 : 30); }
    plt470sim::Rgb at(plt470sim::Side, std::int32_t x, std::int32_t y) const override {
        const uint8_t v = level(x >= 600, y >= 600);
        return plt470sim::Rgb{v, v, v};
    }
};

struct PageCase {
    const char* name;
    uint8_t mode, bits, source;
    uint16_t dpi;
};

// The unit's level for a block, well inside it at the window's resolution.
uint8_t DeviceBlockLevel(const plt470sim::ScanWindow& window, bool right, bool lower) {
    const FlatBlocks blocks;
    const plt470sim::Bytes device =
        plt470sim::renderLines(blocks, window, plt470sim::Side::Front, 0, window.linesPerSide());
    const uint32_t step = window.bitsPerPixel() / 8, stride = window.bytesPerLine;
    const uint32_t quarter = window.xResolution / 4, threeQuarters = 3 * window.xResolution / 4;
    return device[size_t(lower ? threeQuarters : quarter) * stride + (right ? threeQuarters : quarter) * step];
}

// Inside each block (a tenth of the inch off its edges) the page holds the unit's level for that block.
void ExpectBlockLevels(const std::vector<uint8_t>& page, const PageCase& c, const plt470sim::ScanWindow& window) {
    const uint32_t n = c.dpi;
    const uint32_t bpl = c.mode == 0 ? (n + 7) / 8 : n * c.bits / 8;
    uint8_t levels[2][2];
    for (int right = 0; right < 2; ++right)
        for (int lower = 0; lower < 2; ++lower) levels[right][lower] = DeviceBlockLevel(window, right, lower);
    const uint32_t margin = n / 10;
    auto interior = [&](uint32_t i) { return (i >= margin && i + margin <= n / 2) || (i >= n / 2 + margin && i + margin < n); };
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t x = 0; x < n; ++x) {
            if (!interior(x) || !interior(y)) continue;
            const uint8_t want = levels[x >= n / 2][y >= n / 2];
            if (c.mode == 0) {
                const bool black = (page[size_t(y) * bpl + x / 8] >> (7 - x % 8)) & 1;
                ASSERT_EQ(want < 127, black) << "pixel " << x << " line " << y;
            } else {
                for (uint32_t k = 0; k < c.bits / 8u; ++k)
                    ASSERT_EQ(want, page[size_t(y) * bpl + x * (c.bits / 8) + k]) << "pixel " << x << " line " << y;
            }
        }
}
}  // namespace

// Enlarged and averaged, averaged with the edge cuts, binarised: inside each
// block the caller's inch holds the level the unit gave that block (an
// average of a flat block is the block).
TEST_F(FamilyOnUnit, EveryPathDeliversTheBlocksOfTheDesignedPage) {
    const PageCase cases[] = {
        {"feeder colour 300: 150 dpi, 2 x 2, averaged", 4, 24, 1, 300},
        {"feeder gray 600: 300 dpi, 2 x 2, averaged", 2, 8, 1, 600},
        {"feeder colour 200: 150 dpi, 4 x 4, averaged", 4, 24, 1, 200},
        {"glass gray 300: averaged within the cuts", 2, 8, 0, 300},
        {"glass colour 250: 300 dpi averaged", 4, 24, 0, 250},
        {"glass lineart 300: gray binarised at 127", 0, 1, 0, 300},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto scanner = Ready([](plt470sim::UnitConfig& u) { u.page = std::make_shared<FlatBlocks>(); });
        ASSERT_NE(nullptr, scanner);
        const uint32_t n = c.dpi;  // one inch square
        orv::LldScanParameter p = kestreltest::Param(c.mode, c.bits, c.dpi, uint16_t(n), uint16_t(n));
        p.Width = p.Length = 300;
        p.Source = c.source;
        ASSERT_NO_FATAL_FAILURE(Start(*scanner, p));
        const uint32_t bpl = c.mode == 0 ? (n + 7) / 8 : n * c.bits / 8;
        std::vector<uint8_t> page(size_t(n) * bpl, 0xEE);
        ASSERT_TRUE(scanner->ReadScan(0, page.data(), uint32_t(page.size())));
        EXPECT_TRUE(scanner->StopScan());
        const auto window = unit().window();
        ASSERT_TRUE(window.has_value());
        ExpectBlockLevels(page, c, *window);
    }
}

namespace {

using plt470sim::Side;

// `lines` caller lines read in calls of `piece` lines; each call must succeed.
plt470sim::Bytes ReadInPieces(CGenericScanner& scanner, uint32_t bytesPerLine, uint32_t lines, uint32_t piece) {
    plt470sim::Bytes page(size_t(lines) * bytesPerLine, 0xEE);
    for (uint32_t line = 0; line < lines; line += piece) {
        const uint32_t n = std::min(piece, lines - line);
        EXPECT_TRUE(scanner.ReadScan(0, page.data() + size_t(line) * bytesPerLine, n * bytesPerLine)) << line;
    }
    return page;
}

// The unit's lines for the window it was last given, cut or spread to the
// caller's pixels: pixel x of caller line y is the unit's pixel
// (x + left) / spread of its line y / spread.
plt470sim::Bytes UnitPage(const plt470sim::ScanWindow& window, Side side, uint32_t pixels, uint32_t lines,
                          uint32_t left = 0, uint32_t spread = 1,
                          const plt470sim::PageSource& source = plt470sim::TestPage::instance()) {
    const uint32_t deviceLines = (lines + spread - 1) / spread;
    const plt470sim::Bytes device = plt470sim::renderLines(source, window, side, 0, deviceLines);
    const uint32_t step = window.bitsPerPixel() / 8, stride = window.bytesPerLine;
    plt470sim::Bytes page;
    for (uint32_t y = 0; y < lines; ++y)
        for (uint32_t x = 0; x < pixels; ++x)
            for (uint32_t k = 0; k < step; ++k)
                page.push_back(device[size_t(y / spread) * stride + size_t((x + left) / spread) * step + k]);
    return page;
}

// Two sides that differ everywhere, and along both directions (page units of
// 1/1200 inch), so that a side, line or pixel out of place shows.
class SidedPattern : public plt470sim::PageSource {
public:
    plt470sim::Rgb at(Side side, std::int32_t x, std::int32_t y) const override {
        const int rear = side == Side::Rear ? 1 : 0;
        return plt470sim::Rgb{uint8_t(x / 8 * 5 + y / 8 * 3 + rear * 90), uint8_t(x / 16 + y / 4 + rear * 40),
                              uint8_t(y / 8 * 7 - x / 8 + rear * 160)};
    }
};

// One bit a pixel, the first in the top bit, set below 127.
plt470sim::Bytes Binarised(const plt470sim::Bytes& gray, uint32_t pixels) {
    plt470sim::Bytes bits;
    for (size_t line = 0; line < gray.size() / pixels; ++line)
        for (uint32_t x = 0; x < pixels; x += 8) {
            uint8_t byte = 0;
            for (uint32_t k = 0; k < 8; ++k)
                if (gray[line * pixels + x + k] < 127) byte |= uint8_t(0x80 >> k);
            bits.push_back(byte);
        }
    return bits;
}


}  // namespace

// Averaged pages over a boundary of the ring's slots, the last one delivered
// from what the delayed delivery carries: the caller's page is the family's
// rules worked on the unit's lines (FamilyPathReference.h), byte for byte.
TEST_F(FamilyOnUnit, AveragedPagesOverASlotBoundaryAreThePagesOfTheRules) {
    struct Case {
        const char* name;
        uint8_t mode, bits, source;
        uint16_t dpi, pixels, lines;
    };
    const Case cases[] = {
        {"feeder colour 300: 150 dpi, 2 x 2, averaged", 4, 24, 1, 300, 2400, 1000},
        {"glass gray 250: 300 dpi, averaged within the cuts", 2, 8, 0, 250, 2000, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scanner = Ready();
        ASSERT_NE(nullptr, scanner);
        orv::LldScanParameter p = kestreltest::Param(c.mode, c.bits, c.dpi, c.pixels, c.lines);
        p.Source = c.source;
        ASSERT_NO_FATAL_FAILURE(Start(*scanner, p));
        const uint32_t bpl = uint32_t(c.pixels) * c.bits / 8;
        const plt470sim::Bytes page = ReadInPieces(*scanner, bpl, c.lines, 100);
        EXPECT_TRUE(scanner->StopScan());
        const auto window = unit().window();
        ASSERT_TRUE(window.has_value());
        // The window fills more than one slot.
        EXPECT_GT(window->linesPerSide(), 8388608u / window->bytesPerLine / 6);
        const std::vector<uint8_t> want = RulesPage(p, *window);
        EXPECT_TRUE(page == want) << Mismatch(page, want) << ", " << bpl << " bytes a line";
    }
}

// Model 15's window from its own table, worked by hand with the pixel step of 8.
TEST_F(FamilyOnUnit, ModelFifteenGivesTheUnitTheWindowOfItsTable) {
    const WindowCase cases[] = {
        {"feeder colour 300: 150 dpi, resampled up", 4, 24, 1, 300, 100, 50, 0, 150, 56, 25, 15},
        {"glass gray 600: one unit wider for the cuts", 2, 8, 0, 600, 100, 50, 0, 600, 108, 50, 15},
        {"glass colour 1200: 4 more lines", 4, 24, 0, 1200, 96, 50, 0, 1200, 96, 54, 15},
        {"feeder gray 1200: 300 dpi", 2, 8, 1, 1200, 96, 48, 0, 300, 40, 12, 15},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto scanner = Ready({}, c.model);
        ASSERT_NE(nullptr, scanner);
        orv::LldScanParameter p = kestreltest::Param(c.mode, c.bits, c.dpi, c.pixels, c.lines);
        p.Source = c.source;
        ASSERT_TRUE(scanner->SetScanParameter(&p)) << LastError(*scanner);
        EXPECT_EQ(1u, Logged(op::kSetWindow).size());
        const auto window = unit().window();
        ASSERT_TRUE(window.has_value());
        EXPECT_EQ(c.xres, window->xResolution);
        EXPECT_EQ(c.windowPixels, window->pixelsPerLine());
        EXPECT_EQ(c.windowLines, window->linesPerSide());
    }
    // Glass mode 0 names no scan above 600 dpi: nothing to resample from, refused before any window.
    auto scanner = Ready({}, 15);
    ASSERT_NE(nullptr, scanner);
    orv::LldScanParameter p = kestreltest::Param(4, 24, 800, 96, 50);
    EXPECT_FALSE(scanner->SetScanParameter(&p));
    EXPECT_EQ(117, LastError(*scanner));
    EXPECT_TRUE(Logged(op::kSetWindow).empty());
    EXPECT_FALSE(scanner->StartScan());
}

namespace {
struct ExactCase {
    const char* name;
    uint8_t mode, bits, source;
    uint16_t dpi, pixels, lines;
    uint32_t left;  // the unit's pixels before the caller's first
    uint32_t piece;
};
}  // namespace

// Where nothing is resampled model 15's page is the unit's, line for line:
// the cuts alone, lineart binarised, the 1200 dpi stagger repaired.
TEST_F(FamilyOnUnit, ModelFifteenPagesAreTheUnitsLinesWhereNothingIsResampled) {
    const ExactCase cases[] = {
        {"feeder colour 150", 4, 24, 1, 150, 96, 40, 0, 64},
        {"glass gray 600: the right cut", 2, 8, 0, 600, 96, 40, 0, 7},
        {"feeder gray 200: a pixel cut on the left", 2, 8, 1, 200, 96, 40, 1, 64},
        {"glass lineart 600", 0, 1, 0, 600, 96, 40, 0, 5},
        {"glass colour 1200: staggered", 4, 24, 0, 1200, 96, 60, 0, 7},
    };
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto scanner = Ready({}, 15);
        ASSERT_NE(nullptr, scanner);
        orv::LldScanParameter p = kestreltest::Param(c.mode, c.bits, c.dpi, c.pixels, c.lines);
        p.Source = c.source;
        p.Left = 300;  // an inch in, where the test page changes
        p.Top = 300;
        ASSERT_NO_FATAL_FAILURE(Start(*scanner, p));
        const uint32_t bpl = c.mode == 0 ? c.pixels / 8 : c.pixels * c.bits / 8;
        const plt470sim::Bytes page = ReadInPieces(*scanner, bpl, c.lines, c.piece);
        EXPECT_TRUE(scanner->StopScan());
        const auto window = unit().window();
        ASSERT_TRUE(window.has_value());
        plt470sim::Bytes expected = UnitPage(*window, Side::Front, c.pixels, c.lines, c.left);
        if (c.mode == 0) expected = Binarised(expected, c.pixels);
        EXPECT_TRUE(page == expected) << Mismatch(page, expected);
    }
}

// Resampled up, down, and down with the cuts: inside each flat block the
// caller's inch holds the level the unit gave that block.
TEST_F(FamilyOnUnit, ModelFifteenResamplesTheBlocksOfTheDesignedPage) {
    const PageCase cases[] = {
        {"feeder colour 300: 150 dpi resampled up", 4, 24, 1, 300},
        {"glass colour 250: 300 dpi resampled down", 4, 24, 0, 250},
        {"feeder gray 250: 300 dpi down, within the cuts", 2, 8, 1, 250},
        {"feeder colour 120: 150 dpi resampled down", 4, 24, 1, 120},
        {"feeder lineart 400: 300 dpi up, binarised", 0, 1, 1, 400},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto scanner = Ready([](plt470sim::UnitConfig& u) { u.page = std::make_shared<FlatBlocks>(); }, 15);
        ASSERT_NE(nullptr, scanner);
        const uint32_t n = c.dpi;  // one inch square
        orv::LldScanParameter p = kestreltest::Param(c.mode, c.bits, c.dpi, uint16_t(n), uint16_t(n));
        p.Width = p.Length = 300;
        p.Source = c.source;
        ASSERT_NO_FATAL_FAILURE(Start(*scanner, p));
        const uint32_t bpl = c.mode == 0 ? (n + 7) / 8 : n * c.bits / 8;
        std::vector<uint8_t> page(size_t(n) * bpl, 0xEE);
        ASSERT_TRUE(scanner->ReadScan(0, page.data(), uint32_t(page.size())));
        EXPECT_TRUE(scanner->StopScan());
        const auto window = unit().window();
        ASSERT_TRUE(window.has_value());
        EXPECT_NE(c.dpi, window->xResolution);
        ExpectBlockLevels(page, c, *window);
    }
}

namespace {
struct SidesCase {
    const char* name;
    unsigned model;
    uint8_t mode, bits;
    uint16_t dpi, pixels, lines;
    uint32_t left, spread;
};
}  // namespace

// Two sides in one pass: the front page, then StopScan turns to the rear
// page, for which SetScanParameter and StartScan send nothing; both are the
// unit's sides byte for byte.
TEST_F(FamilyOnUnit, TwoSidedPagesAreTheUnitsFrontThenRear) {
    const SidesCase cases[] = {
        {"model 7, colour 150", 7, 4, 24, 150, 96, 40, 0, 1},
        // 150 dpi, each pixel 8 x 8 times: 7 of the 10 device lines are used,
        // the rest of the front side is left in the ring.
        {"model 7, colour 1200: 150 dpi repeated", 7, 4, 24, 1200, 96, 50, 0, 8},
        {"model 15, colour 150", 15, 4, 24, 150, 96, 40, 0, 1},
        {"model 15, gray 200: the feeder's cuts", 15, 2, 8, 200, 96, 40, 1, 1},
    };
    for (const SidesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sides = std::make_shared<SidedPattern>();
        auto scanner = Ready([&](plt470sim::UnitConfig& u) { u.page = sides; }, c.model);
        ASSERT_NE(nullptr, scanner);
        orv::LldScanParameter p = kestreltest::Param(c.mode, c.bits, c.dpi, c.pixels, c.lines);
        p.Source = 4;
        const uint32_t bpl = c.pixels * c.bits / 8;
        ASSERT_NO_FATAL_FAILURE(Start(*scanner, p));
        const plt470sim::Bytes front = ReadInPieces(*scanner, bpl, c.lines, 16);
        ASSERT_TRUE(scanner->StopScan());
        orv::LldScanParameter again = p;
        ASSERT_TRUE(scanner->SetScanParameter(&again));
        ASSERT_TRUE(scanner->StartScan());
        const plt470sim::Bytes rear = ReadInPieces(*scanner, bpl, c.lines, 16);
        EXPECT_TRUE(scanner->StopScan());
        EXPECT_EQ(1u, Logged(op::kSetWindow).size());
        EXPECT_EQ(1u, Logged(op::kScan).size());
        const auto window = unit().window();
        ASSERT_TRUE(window.has_value());
        const plt470sim::Bytes wantFront = UnitPage(*window, Side::Front, c.pixels, c.lines, c.left, c.spread, *sides);
        const plt470sim::Bytes wantRear = UnitPage(*window, Side::Rear, c.pixels, c.lines, c.left, c.spread, *sides);
        EXPECT_TRUE(front == wantFront) << "front: " << Mismatch(front, wantFront);
        EXPECT_TRUE(rear == wantRear) << "rear: " << Mismatch(rear, wantRear);
    }
}

// A two-sided batch of two sheets: front, rear, the next sheet's front and
// rear, each the unit's side, then the batch ends on its own.
TEST_F(FamilyOnUnit, TwoSidedBatchDeliversEachSheetsSidesInTurn) {
    for (unsigned model : {7u, 15u}) {
        SCOPED_TRACE(model);
        const auto sides = std::make_shared<SidedPattern>();
        auto scanner = Ready(
            [&](plt470sim::UnitConfig& c) {
                c.page = sides;
                c.feederPages = 2;
                c.feederPaper = false;
                c.inquiry[plt470sim::inquiry::kBatch] |= 0x01;
            },
            model);
        ASSERT_NE(nullptr, scanner);
        constexpr uint32_t kPixels = 96, kLines = 24, kBpl = kPixels * 3;
        orv::LldScanParameter p = kestreltest::Param(4, 24, 150, kPixels, kLines);
        p.Source = 4;
        p.BatchRequest = 1;
        ASSERT_NO_FATAL_FAILURE(Start(*scanner, p));
        for (int pageNumber = 0; pageNumber < 4; ++pageNumber) {
            SCOPED_TRACE(pageNumber);
            const plt470sim::Bytes page = ReadInPieces(*scanner, kBpl, kLines, 10);
            const auto window = unit().window();
            ASSERT_TRUE(window.has_value());
            const Side side = pageNumber % 2 ? Side::Rear : Side::Front;
            const plt470sim::Bytes want = UnitPage(*window, side, kPixels, kLines, 0, 1, *sides);
            EXPECT_TRUE(page == want) << Mismatch(page, want);
            ASSERT_TRUE(StopPage(*scanner));
        }
        EXPECT_FALSE(scanner->IsBatchActive());
        EXPECT_EQ(2u, Logged(op::kScan).size());
    }
}

// The caller reads a few lines and then nothing for a while: the reading
// thread fills every slot of the ring and waits. The page read after that is
// still the unit's, byte for byte.
TEST_F(FamilyOnUnit, ASlowCallerGetsTheSamePage) {
    auto scanner = Ready({}, 15);
    ASSERT_NE(nullptr, scanner);
    // Colour at the glass's own 600 dpi: nothing resampled; 7200 bytes a line,
    // 97 lines a slot of the 4 MiB ring, 6 slots: 582 lines fill it.
    constexpr uint32_t kPixels = 2400, kLines = 700, kBpl = kPixels * 3;
    orv::LldScanParameter p = kestreltest::Param(4, 24, 600, kPixels, kLines);
    ASSERT_NO_FATAL_FAILURE(Start(*scanner, p));
    plt470sim::Bytes page(size_t(kLines) * kBpl, 0xEE);
    ASSERT_TRUE(scanner->ReadScan(0, page.data(), 10 * kBpl));
    // The slot being read is held: the thread fills the other five and waits for it.
    auto imageReads = [&] { return Logged(op::kRead10, 0x00).size(); };
    for (int waited = 0; imageReads() < 6 && waited < 600; ++waited) Sleep(100);
    ASSERT_EQ(6u, imageReads());
    Sleep(1000);
    EXPECT_EQ(6u, imageReads()) << "the ring is full: no READ until a slot is free";
    for (uint32_t line = 10; line < kLines; line += 50) {
        const uint32_t n = std::min(50u, kLines - line);
        ASSERT_TRUE(scanner->ReadScan(0, page.data() + size_t(line) * kBpl, n * kBpl)) << line;
    }
    EXPECT_TRUE(scanner->StopScan());
    EXPECT_GT(imageReads(), 6u);
    const auto window = unit().window();
    ASSERT_TRUE(window.has_value());
    const plt470sim::Bytes want = UnitPage(*window, Side::Front, kPixels, kLines);
    EXPECT_TRUE(page == want) << Mismatch(page, want);
}

// A sheet shorter than the window: the unit ends the page early; the lines it
// gave are its own and the rest of the page is white, the call still TRUE.
TEST_F(FamilyOnUnit, APageTheUnitEndsEarlyIsCompletedInWhite) {
    constexpr uint32_t kPixels = 96, kLines = 40, kDocumentLines = 25, kBpl = kPixels * 3;
    for (unsigned model : {7u, 15u}) {
        SCOPED_TRACE(model);
        auto scanner = Ready([](plt470sim::UnitConfig& c) { c.documentLines = kDocumentLines; }, model);
        ASSERT_NE(nullptr, scanner);
        orv::LldScanParameter p = kestreltest::Param(4, 24, 150, kPixels, kLines);
        p.Source = 1;
        ASSERT_NO_FATAL_FAILURE(Start(*scanner, p));
        const plt470sim::Bytes page = ReadInPieces(*scanner, kBpl, kLines, 16);
        EXPECT_TRUE(scanner->StopScan());
        const auto window = unit().window();
        ASSERT_TRUE(window.has_value());
        plt470sim::Bytes want = UnitPage(*window, Side::Front, kPixels, kDocumentLines);
        want.resize(size_t(kLines) * kBpl, 0xFF);
        EXPECT_TRUE(page == want) << Mismatch(page, want);
    }
}

// Halftone's packed pixels cannot be averaged or repeated: a resolution the
// family would resample is refused (117) before any window; one it scans
// as asked goes out.
TEST_F(FamilyOnUnit, HalftoneIsScannedOnlyWhereNothingIsResampled) {
    struct Case {
        unsigned model;
        uint8_t source;
        uint16_t dpi;
        bool accepted;
    };
    for (const Case& c : {Case{7, 0, 250, false}, Case{7, 0, 300, true}, Case{15, 1, 250, false},
                          Case{15, 0, 600, true}}) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " at " << c.dpi);
        auto scanner = Ready({}, c.model);
        ASSERT_NE(nullptr, scanner);
        orv::LldScanParameter p = kestreltest::Param(1, 1, c.dpi, 96, 40);
        p.Source = c.source;
        EXPECT_EQ(c.accepted, scanner->SetScanParameter(&p) != FALSE);
        EXPECT_EQ(c.accepted ? 1u : 0u, Logged(op::kSetWindow).size());
        if (!c.accepted) {
            EXPECT_EQ(117, LastError(*scanner));
        }
    }
}
