// robin.dll as its callers load it, over kestrel.dll and the simulated unit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RobinUnitTest.h"
#include "TestBytes.h"

using namespace robintest;
using kestreltest::ToHex;
using plt470sim::Bytes;
using plt470sim::CommandRecord;
namespace op = plt470sim::op;

namespace {

// These data types pick out one kind of transfer in the unit's command log, so other traffic does
// not disturb the counts.
constexpr uint8_t kNvmDataType = 0x69;
constexpr uint8_t kPowerOffDataType = 0xA5;
constexpr uint8_t kGammaDataType = 0x81;
// The copy still counts as fresh at an age of exactly 5000 ms, so the wait has to go past that;
// the extra 300 ms leaves room for the coarse steps of GetTickCount.
constexpr DWORD kBeyondNvmCacheMs = 5300;  // robin keeps its NVM copy 5000 ms

bool Contains(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

size_t CountOf(const std::vector<CommandRecord>& log, uint8_t dataType) {
    size_t count = 0;
    // The comparison yields 0 or 1, which is added directly.
    for (const CommandRecord& r : log) count += r.dataType() == dataType;
    return count;
}

orv::ScanParameter Area(uint16_t xres, uint16_t width, uint16_t length, uint8_t mode = 2, uint8_t bits = 8) {
    orv::ScanParameter p;
    std::memset(&p, 0, sizeof(p));
    p.XRes = p.YRes = xres;
    p.Width = width;
    p.Length = length;
    p.ScanMode = mode;
    p.BitsPerPixel = bits;
    return p;
}

// Robin initialised against the unit, with a clean command log.
class RobinOnUnit : public RobinUnitTest {
protected:
    void SetUp() override {
        RobinUnitTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check Initialize would run on a setup that failed.
        if (HasFatalFailure()) return;
        Initialize();
        // Initialising sends commands of its own; clearing the log here lets each test count just
        // what it causes.
        unit().clearCommandLog();
    }
};

// Checks the export table first by name and ordinal, then calls each stub with its real argument
// count. Callers may bind by number, so an export that moves to another ordinal breaks them even
// if its name stays.
TEST(RobinModule, EveryExportAtItsOrdinalWithTheStubResults) {
    RobinLibrary robin;
    ASSERT_TRUE(robin.loaded()) << robin.loadError();
    struct Export {
        int ordinal;
        const char* name;
    } exports[] = {
        {1, "FindScannerEx"}, {2, "InitializeDriver"}, {3, "TerminateDriver"}, {4, "InitializeScanner"},
        {5, "GetADFMode"}, {6, "GetScannerAbilityEx"}, {7, "GetTPUMode"}, {8, "SetTPUMode"},
        {9, "ResetScannerParameter"}, {10, "SetScanParameter"}, {11, "GetScanParameter"},
        {12, "DoCalibration"}, {13, "StartScan"}, {14, "ReadScan"}, {15, "StopScan"}, {16, "GetDataStatus"},
        {17, "GetScannerStatus"}, {18, "GetCalibrationStatus"}, {19, "GetShadingData"},
        {20, "SetShadingData"}, {21, "SetAGData"}, {22, "GetAGData"}, {23, "TestScanner"},
        {24, "InitialButton"}, {25, "ReadPushButton"}, {26, "SetFirstGamma"}, {27, "SetSecondGamma"},
        {28, "SetMaskingTable"}, {29, "GetCarriagePosition"}, {30, "StartScanEx"}, {31, "StopScanEx"},
        {32, "SetBitmapData"}, {33, "SendLogInUserInfo"}, {34, "SetLCDBackLight"}, {35, "DuplexReadScan"},
        {36, "GetSensorStatus"}, {37, "SwitchSolenoid"}, {38, "GetUsbPowerOnStatus"},
        {39, "SetUsbPowerOnStatus"}, {40, "SetSwStopButton"}, {41, "SetPowerOffTime"},
        {100, "GetServiceParameter"}, {101, "SetServiceParameter"},
    };
    for (const Export& e : exports) {
        FARPROC byName = GetProcAddress(robin.module(), e.name);
        EXPECT_NE(nullptr, byName) << e.name;
        // Name and ordinal must lead to the same address; a mere non-null result would also pass
        // for two swapped entries.
        EXPECT_EQ(byName, GetProcAddress(robin.module(), MAKEINTRESOURCEA(e.ordinal))) << e.name;
    }

    // Stubs answer their fixed result and pop exactly their arguments: a wrong
    // count would unbalance the stack of this loop.
    using F0 = int(__stdcall*)();
    using F1 = int(__stdcall*)(uint32_t);
    using F2 = int(__stdcall*)(uint32_t, uint32_t);
    using F3 = int(__stdcall*)(uint32_t, uint32_t, uint32_t);
    using F4 = int(__stdcall*)(uint32_t, uint32_t, uint32_t, uint32_t);
    using F6 = int(__stdcall*)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
    // The argument count selects the function type for the call. Under stdcall the callee removes
    // its arguments, so this number has to match the stub's declaration.
    struct Stub {
        const char* name;
        int arguments;
        int result;
    } stubs[] = {
        {"FindScannerEx", 1, 1}, {"DoCalibration", 3, 1}, {"GetDataStatus", 1, 1},
        {"GetCalibrationStatus", 1, 1}, {"StartScan", 0, 0}, {"StopScan", 0, 0}, {"SetSwStopButton", 0, 0},
        {"GetADFMode", 1, 0}, {"GetTPUMode", 1, 0}, {"SetTPUMode", 1, 0}, {"ResetScannerParameter", 1, 0},
        {"SetAGData", 1, 0}, {"GetAGData", 1, 0}, {"InitialButton", 1, 0}, {"SetMaskingTable", 1, 0},
        {"GetCarriagePosition", 1, 0}, {"SetLCDBackLight", 1, 0}, {"GetSensorStatus", 1, 0},
        {"SwitchSolenoid", 1, 0}, {"GetUsbPowerOnStatus", 1, 0}, {"SetUsbPowerOnStatus", 1, 0},
        {"SetBitmapData", 2, 0}, {"SendLogInUserInfo", 2, 0}, {"SetFirstGamma", 3, 0},
        {"TestScanner", 4, 0}, {"DuplexReadScan", 4, 0}, {"GetShadingData", 6, 0}, {"SetShadingData", 6, 0},
    };
    uint8_t scratch[64] = {};
    // Each argument is the address of a zeroed buffer, so a stub that wrote through one of its
    // arguments would leave a trace in scratch. The cast to 32 bits keeps the whole address in a
    // 32-bit process.
    const uint32_t a = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(scratch));
    for (const Stub& s : stubs) {
        void* fn = reinterpret_cast<void*>(GetProcAddress(robin.module(), s.name));
        ASSERT_NE(nullptr, fn) << s.name;
        // No stub returns -1, so a table row whose argument count has no case in the switch fails
        // the comparison below instead of passing unnoticed.
        int result = -1;
        switch (s.arguments) {
        case 0: result = reinterpret_cast<F0>(fn)(); break;
        case 1: result = reinterpret_cast<F1>(fn)(a); break;
        case 2: result = reinterpret_cast<F2>(fn)(a, a); break;
        case 3: result = reinterpret_cast<F3>(fn)(a, a, a); break;
        case 4: result = reinterpret_cast<F4>(fn)(a, a, a, a); break;
        case 6: result = reinterpret_cast<F6>(fn)(a, a, a, a, a, a); break;
        }
        EXPECT_EQ(s.result, result) << s.name;
    }
    for (uint8_t b : scratch) EXPECT_EQ(0, b);  // stubs write nothing

    orv::ScanParameter p;
    // With all flags at 0, the reported bit that GetScanParameter ORs in is the sole one set,
    // hence the exact value 1.
    std::memset(&p, 0, sizeof(p));
    EXPECT_EQ(1, robin.GetScanParameter(&p));
    EXPECT_EQ(1, p.ExtendedFlags);
    EXPECT_EQ(0, robin.GetScanParameter(nullptr));
}

// Copies robin.dll by itself into a new folder. The driver is looked up beside the module that was
// loaded, so the installed driver must not be found from there.
TEST(RobinModule, LoadingFailsWithoutTheDeviceDriverBesideIt) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "robin-alone";
    const std::string copy = folder + "\\robin.dll";
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(kInstalledRobin, copy.c_str(), FALSE)) << GetLastError();

    ProcessLog log;
    // The log may already hold text from earlier work in this process; remembering its size limits
    // the search to what this load writes.
    const size_t start = log.Size();
    RobinLibrary alone(copy.c_str());
    EXPECT_FALSE(alone.loaded());
    // When DllMain returns FALSE for the attach, Windows reports this error to the caller. The
    // actual cause is found in the log alone.
    EXPECT_EQ(static_cast<DWORD>(ERROR_DLL_INIT_FAILED), alone.loadError());
    // 0x8007007e is the HRESULT form of Win32 error 126 (0x7e), module not found.
    EXPECT_TRUE(Contains(log.TextSince(start), "lld loading failed 0x8007007e")) << log.TextSince(start);
    // The file goes first, because RemoveDirectory accepts just an empty folder.
    DeleteFileA(copy.c_str());
    RemoveDirectoryA(folder.c_str());
}

TEST_F(RobinOnUnit, InitializeScannerAlsoReadsAbilitiesAndSetsUpButtons) {
    // The fixture has already initialised robin, so the driver is ended and started again to
    // observe a full InitializeScanner.
    r().TerminateDriver();
    ASSERT_EQ(1, r().InitializeDriver());
    MarkLog();
    ASSERT_EQ(1, r().InitializeScanner());
    // The results of the ability and button calls do not affect what InitializeScanner returns, so
    // the log is where their success can be seen.
    const std::string log = LogText();
    for (const char* line : {"[LLD]InitializeScanner() end", "[LLD]GetScannerAbilityEx() end", "[LLD]InitialButton() end"})
        EXPECT_TRUE(Contains(log, line)) << line;
}

TEST_F(RobinOnUnit, WidthLimitsAndGeometryReachTheDeviceDriver) {
    // Expected lines follow from the limited width. For 14161 at 150 dpi the limit gives 14144,
    // then 14144 / 4 = 3536 and 14144 * 150 / 1200 = 1768 pixels. At 300 dpi nothing is cut: 9600
    // / 4 = 2400.
    struct Case {
        uint16_t xres, width;
        const char* limitLine;  // null: no limit
        const char* widthLine;
        const char* pixelLine;
    } cases[] = {
        {200, 14161, "change width -> MAX_WIDTH_MUD(1)", "[LLD][Setting]Width 3540", "[LLD][Setting]PixelNum 2360"},
        {150, 14161, "change width -> MAX_WIDTH_MUD(2)", "[LLD][Setting]Width 3536", "[LLD][Setting]PixelNum 1768"},
        {300, 9600, nullptr, "[LLD][Setting]Width 2400", "[LLD][Setting]PixelNum 2400"},
    };
    for (const Case& c : cases) {
        // Marking the log in each round keeps a limit line of the previous case from satisfying or
        // spoiling this one.
        MarkLog();
        orv::ScanParameter p = Area(c.xres, c.width, 1200);
        r().SetScanParameter(&p);  // the unit itself may refuse a line wider than its glass
        // The limit is applied to a copy inside the export, so a caller can reuse its record at
        // another resolution without losing width.
        EXPECT_EQ(c.width, p.Width) << "the caller's record stays as it was";
        const std::string log = LogText();
        // Searches for the part common to both limit messages, so the case without a limit also
        // proves that neither was written.
        EXPECT_EQ(c.limitLine != nullptr, Contains(log, "change width -> MAX_WIDTH_MUD")) << c.xres;
        if (c.limitLine) {
            EXPECT_TRUE(Contains(log, c.limitLine)) << log;
        }
        EXPECT_TRUE(Contains(log, c.widthLine)) << log;
        EXPECT_TRUE(Contains(log, c.pixelLine)) << log;
    }

    // A window the glass holds goes out in the unit's 1/1200 inch, from 1/300.
    orv::ScanParameter p = Area(300, 2400, 1200);
    // Left 1203 becomes 300 for the driver and 1200 at the unit; Top 2402 becomes 600 and then
    // 2400. The remainder lost in the first step does not come back.
    p.Left = 1203;
    p.Top = 2402;
    // Adds 0x20 to the 0x8000 that each translated record carries, which gives the 0x8020 expected
    // in the log.
    p.SkipCalibration = 1;
    MarkLog();
    ASSERT_EQ(1, r().SetScanParameter(&p)) << r().StatusByte();
    const std::string log = LogText();
    for (const char* line : {"left(mud) 1203 top(mud) 2402 width(mud) 2400 length(mud) 1200",
                             "[LLD][Setting]SetScanParameter() start", "[LLD][Setting]Left 300",
                             "[LLD][Setting]Top 600", "[LLD][Setting]LineNum 300",
                             "[LLD][Setting]ExtScanParam 0x8020", "[LLD][Setting]BackScan 0",
                             "[LLD][Setting]SetScanParameter() end"})
        EXPECT_TRUE(Contains(log, line)) << line << "\n" << log;
    const auto window = unit().window();
    // The optional has to be checked with a fatal assertion, because the lines below dereference
    // it.
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(1200u, window->left);
    EXPECT_EQ(2400u, window->top);
    EXPECT_EQ(2400u, window->width);
    // The unit takes colour percentages and robin's record says its extended
    // fields are valid: its percentages (none set, 0) reach the window.
    EXPECT_EQ(0, window->percent[0]);
    EXPECT_EQ(0, window->percent[1]);
    EXPECT_EQ(0, window->percent[2]);
}

TEST_F(RobinOnUnit, PixelCountOutsideWholeBytesShowsTheBoxAndSendsNothing) {
    // 4000 * 200 / 1200 gives 666 pixels, and 666 % 8 = 2, so the line does not end on a whole
    // byte.
    orv::ScanParameter p = Area(200, 4000, 1200);
    int result = -1;
    int answered = 0;
    std::string text;
    {
        // MessageBoxA blocks the calling thread until the box is closed, so the answerer must
        // exist before the call. Its results are copied out before the scope ends it.
        BoxAnswerer answerer("error");
        result = r().SetScanParameter(&p);
        answered = answerer.answered();
        text = answerer.text();
    }
    EXPECT_EQ(0, result);
    EXPECT_EQ(1, answered);
    EXPECT_EQ("internal error", text);
    EXPECT_TRUE(unit().commandLog().empty());
    const std::string log = LogText();
    for (const char* line : {"Width 4000", "XRes 200", "YRes 200", "BackScan NO"})
        EXPECT_TRUE(Contains(log, line)) << line;
    // The start line is written just before the driver is called; its absence, together with the
    // empty command log, shows that the export gave up earlier.
    EXPECT_FALSE(Contains(log, "[LLD][Setting]SetScanParameter() start"));
}

TEST_F(RobinOnUnit, AbilityReadsTheNvmAtMostEvery5000Ms) {
    orv::ScannerAbility ability;
    // The fill shows which bytes the export leaves alone: offset 60, the first after the identity
    // texts, must still be 0xCC.
    std::memset(&ability, 0xCC, sizeof(ability));
    ASSERT_EQ(1, r().GetScannerAbilityEx(&ability));
    // Counts NVM reads and not all commands, since the abilities are asked from the driver on
    // every call and just the NVM part is cached.
    EXPECT_EQ(1u, CountOf(unit().commandLog(op::kRead10), kNvmDataType));
    EXPECT_EQ(0, std::memcmp("NORVI", ability.Identity, 5));
    EXPECT_EQ(0, std::strncmp("1.05", ability.Revision, 4));
    EXPECT_EQ(1000u, ability.TotalCounter);
    EXPECT_STREQ("PLT470SIM0001", ability.SerialNumber);
    EXPECT_EQ(15, ability.PowerOffTime);
    EXPECT_EQ(0xCC, reinterpret_cast<uint8_t*>(&ability)[60]);

    unit().clearCommandLog();
    ASSERT_EQ(1, r().GetScannerAbilityEx(&ability));
    EXPECT_EQ(0u, CountOf(unit().commandLog(op::kRead10), kNvmDataType)) << "within 5000 ms";

    // The age is measured from the last read of the NVM, and the cached call above does not renew
    // it.
    Sleep(kBeyondNvmCacheMs);
    unit().clearCommandLog();
    ASSERT_EQ(1, r().GetScannerAbilityEx(&ability));
    EXPECT_EQ(1u, CountOf(unit().commandLog(op::kRead10), kNvmDataType)) << "after 5000 ms";

    EXPECT_EQ(0, r().GetScannerAbilityEx(nullptr));
}

// InitializeScanner asks the driver for the abilities directly and does not fill robin's NVM copy,
// so after initialising the power-off time is still unknown. The steps then follow how a read and
// each successful send update the time that the next request is compared with.
TEST_F(RobinOnUnit, PowerOffTimeIsSentOnlyWhenTheUnitHasAnother) {
    // Nothing read yet: even 0 goes out, as the unit may hold another time.
    EXPECT_EQ(1, r().SetPowerOffTime(0));
    EXPECT_EQ(1u, CountOf(unit().commandLog(op::kSend10), kPowerOffDataType));
    // This makes the time known but does not mark the record as read, so the ability call below
    // still fetches the NVM and must find 15 there.
    EXPECT_EQ(1, r().SetPowerOffTime(15));  // back to the unit's time
    orv::ScannerAbility ability{};
    ASSERT_EQ(1, r().GetScannerAbilityEx(&ability));
    ASSERT_EQ(15, ability.PowerOffTime);
    // The steps depend on their order: each compares with the time left by the one before. The
    // second 15 is sent because 60 came in between, and the third is not.
    struct Step {
        uint16_t time;
        size_t sends;
    } steps[] = {
        {15, 0},  // what the unit has
        {60, 1},
        {15, 1},  // back to the old time: the unit has 60 now
        {15, 0},
        {0, 1},   // 0 is still sent
    };
    for (const Step& s : steps) {
        unit().clearCommandLog();
        EXPECT_EQ(1, r().SetPowerOffTime(s.time)) << s.time;
        EXPECT_EQ(s.sends, CountOf(unit().commandLog(op::kSend10), kPowerOffDataType)) << s.time;
        // The time is stored high byte first, so 60 is 0x00 at offset 72 and 0x3C at 73. This also
        // checks the steps that send nothing, where the unit must already hold the time.
        EXPECT_EQ(s.time, unit().nvm()[73] | unit().nvm()[72] << 8) << s.time;
    }
    const std::string log = LogText();
    for (const char* line : {"PowerOffTime(2) 15", "PowerOffTime(1) 60", "[LLD]SetPowerOffTime(60) start",
                             "debug code TIME is 0 --> SKIP."})
        EXPECT_TRUE(Contains(log, line)) << line;
}

TEST_F(RobinOnUnit, ServiceParametersAreTheEdgeWordsOfTheNvm) {
    const Bytes before = unit().nvm();
    // The leading edge exceeds 16 bits on purpose: 0x10123 is stored as 0x0123.
    orv::ServiceParameter set{12, 0x10123, 0x0456};
    ASSERT_EQ(1, r().SetServiceParameter(&set));
    const Bytes after = unit().nvm();
    // Both words lie in the NVM with the high byte first, at offsets 20 to 23.
    EXPECT_EQ("01 23 04 56", ToHex(&after[20], 4));
    Bytes rest = after;
    // With the four edge bytes put back, the rest must equal the earlier NVM, as the export reads
    // the whole record, changes two words and writes it all back.
    std::copy(before.begin() + 20, before.begin() + 24, rest.begin() + 20);
    EXPECT_EQ(ToHex(before.data(), before.size()), ToHex(rest.data(), rest.size()));

    orv::ServiceParameter get{12, 0xFFFFFFFF, 0xFFFFFFFF};
    ASSERT_EQ(1, r().GetServiceParameter(&get));
    EXPECT_EQ(0x0123u, get.LeadingEdge);
    EXPECT_EQ(0x0456u, get.SideEdge);

    unit().clearCommandLog();
    // Sizes below and above the required 12 are refused alike. The check comes before any device
    // call, which is why the command log stays empty and the caller's fields keep their values.
    for (uint32_t size : {0u, 11u, 16u}) {
        orv::ServiceParameter wrong{size, 1, 2};
        EXPECT_EQ(0, r().GetServiceParameter(&wrong)) << size;
        EXPECT_EQ(0, r().SetServiceParameter(&wrong)) << size;
        EXPECT_EQ(1u, wrong.LeadingEdge);
    }
    EXPECT_EQ(0, r().GetServiceParameter(nullptr));
    EXPECT_EQ(0, r().SetServiceParameter(nullptr));
    EXPECT_TRUE(unit().commandLog().empty());

    // A failed read writes nothing back.
    unit().injectSense(0x3, 0x00, 0x00, op::kRead10);
    // Writing after a failed read would send a record zeroed except for the edge words, so the
    // export has to stop before the send.
    EXPECT_EQ(0, r().SetServiceParameter(&set));
    EXPECT_TRUE(unit().commandLog(op::kSend10).empty());
    EXPECT_TRUE(Contains(LogText(), "end FALSE(2)"));
}

TEST_F(RobinOnUnit, SecondGammaSendsTheIdentityTable) {
    orv::ScanParameter p = Area(300, 2400, 1200);
    ASSERT_EQ(1, r().SetScanParameter(&p));
    struct Case {
        // The expected qualifier is the channel number less one, so channel 2 appears as 1. For
        // 0x100 the low byte is 0, which selects all three channels.
        uint32_t channel;
        std::vector<unsigned> qualifiers;
    } cases[] = {
        {0, {0, 1, 2}},      // channels 1, 2 and 3
        {0x100, {0, 1, 2}},  // only the low byte counts
        {2, {1}},
    };
    // Neither this table nor the count 77 may have an effect: the export takes no notice of both
    // and builds its own 256 entries, so four bytes are enough here.
    const uint8_t ignored[4] = {9, 9, 9, 9};
    for (const Case& c : cases) {
        unit().clearCommandLog();
        EXPECT_EQ(1, r().SetSecondGamma(ignored, c.channel, 77)) << c.channel;
        const auto sends = unit().commandLog(op::kSend10);
        // A fatal check, since the loop below indexes the expected qualifiers by the number of
        // sends.
        ASSERT_EQ(c.qualifiers.size(), sends.size()) << c.channel;
        for (size_t i = 0; i < sends.size(); ++i) {
            EXPECT_EQ(kGammaDataType, sends[i].dataType());
            EXPECT_EQ(c.qualifiers[i], sends[i].qualifier()) << c.channel;
            // The unit's model sends the 256 entries as the caller's bytes: 00 01 .. FF.
            ASSERT_EQ(256u, sends[i].data.size());
            for (unsigned entry = 0; entry < 256; ++entry) ASSERT_EQ(entry, sends[i].data[entry]) << entry;
        }
    }
}

TEST_F(RobinOnUnit, StatusIsTheLowByteOfTheLastDeviceError) {
    // The log shows the full error code while the caller gets its low byte: 2005 = 7 * 256 + 213
    // gives 213, and 2999 = 11 * 256 + 183 gives 183. A code below 256, such as 179, comes through
    // whole.
    struct Case {
        uint8_t key, asc, ascq;
        int status;
        const char* errorLine;
    } cases[] = {
        {0x4, 0x15, 0x04, 179, "[LLD]ErrorCode is 179"},   // lock switch on
        {0x5, 0x24, 0x00, 2005 & 0xFF, "[LLD]ErrorCode is 2005"},
        {0x3, 0x00, 0x00, 2999 & 0xFF, "[LLD]ErrorCode is 2999"},
    };
    for (const Case& c : cases) {
        unit().injectSense(c.key, c.asc, c.ascq, op::kRead10);
        orv::ServiceParameter get{12, 0, 0};
        // Any export that reads from the unit would do to raise the error; this one issues the NVM
        // read that meets the injected sense.
        EXPECT_EQ(0, r().GetServiceParameter(&get));
        MarkLog();
        EXPECT_EQ(c.status, r().StatusByte()) << int(c.key) << "/" << int(c.asc);
        const std::string log = LogText();
        EXPECT_TRUE(Contains(log, c.errorLine)) << log;
        EXPECT_TRUE(Contains(log, "[LLD]GetScannerStatusEx() end Succeeded")) << log;
    }
    // A null pointer just skips the store; the driver is still asked and its result returned.
    EXPECT_EQ(1, r().GetScannerStatus(nullptr));
}

TEST_F(RobinOnUnit, ReadScanOutsideAScanFailsAndSaysSo) {
    uint8_t status = 0x5A;
    uint8_t buffer[600] = {};
    EXPECT_EQ(0, r().ReadScan(&status, buffer, sizeof(buffer)));
    // The export hands the address of the status byte to the driver as a plain number and does not
    // store through it.
    EXPECT_EQ(0x5A, status);  // the caller's, never written
    // The number in this message is the driver's result, which is 0 on each failure, and not the
    // status byte 0x5A.
    EXPECT_TRUE(Contains(LogText(), "ReadScan() status is 0 error")) << LogText();
    EXPECT_TRUE(unit().commandLog(op::kRead10).empty());
}

}  // namespace
