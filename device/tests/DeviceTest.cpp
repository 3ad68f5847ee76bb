// The driver against the simulated unit, through the device file, loaded from
// the installed image as its callers load it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "KestrelLibrary.h"
#include "SimulatedUnitFixture.h"
#include "ScanParameters.h"
#include "TestBytes.h"

using namespace kestreltest;
using plt470sim::Bytes;
using plt470sim::CommandRecord;
namespace op = plt470sim::op;

namespace {

// Calls the installed driver library against a simulated unit and checks both ends: the results
// and status numbers the caller gets, and the commands the unit logged. The fixture loads and
// initialises the driver, reads the abilities and then clears the log, so that a test finds its
// own commands there. After a failing call the test reads StatusByte or StatusEx; with a scanner
// object that read puts the status back to 255, so it has to follow the call it belongs to. A test
// that changes INQUIRY data calls Reinitialize, because the driver holds on to the answer.
constexpr unsigned kUnitNumber = 7;
constexpr unsigned kForeignNumber = 2;

std::string Cdb(const CommandRecord& record) { return ToHex(record.cdb); }
std::string Data(const CommandRecord& record) { return ToHex(record.data); }

// "28 69" style: opcode and, for READ/SEND, the data type of each command.
std::vector<std::string> Opcodes(const std::vector<CommandRecord>& log) {
    std::vector<std::string> codes;
    for (const CommandRecord& r : log) {
        // READ and SEND use one opcode for many kinds of data, so only their byte 2 tells the
        // commands apart; the others are listed by opcode alone, such as "24".
        const bool typed = r.opcode() == op::kRead10 || r.opcode() == op::kSend10;
        codes.push_back(typed ? ToHex(r.cdb.data(), 1) + " " + ToHex(r.cdb.data() + 2, 1) : ToHex(r.cdb.data(), 1));
    }
    return codes;
}

// Gray with one byte per pixel: a line is 2400 bytes and the page 3000 lines, the numbers
// GetBackImageInfo is expected to return further down.
orv::LldScanParameter Gray300() { return Param(2, 8, 300, 2400, 3000); }

// The unit on USBSCAN7 with a foreign still-image device on USBSCAN2, and the
// driver loaded and initialised against it.
class DriverOnUnit : public plt470sim::SimulatedUnitTest {
protected:
    plt470sim::UnitConfig unitConfig() const override {
        plt470sim::UnitConfig config;
        config.deviceNumber = kUnitNumber;
        // The foreign device has the lower number, so a search that counts upwards meets it before
        // the unit.
        config.foreignNumbers = {kForeignNumber};
        return config;
    }

    // The driver's file; the installed one unless a test loads another build.
    virtual std::string LibraryPath() const { return kInstalledKestrel; }

    void SetUp() override {
        SimulatedUnitTest::SetUp();
        // A fatal failure inside the base SetUp only returns from that function, so it has to be
        // asked for here before the driver is loaded.
        if (HasFatalFailure()) return;
        m_kestrel = std::make_unique<KestrelLibrary>(LibraryPath().c_str());
        ASSERT_TRUE(m_kestrel->loaded()) << GetLastError();
        ASSERT_EQ(1, k().InitializeDriver()) << k().StatusEx();
        ASSERT_EQ(1, k().InitializeScanner()) << k().StatusEx();
        orv::LldScannerAbility ability;
        ASSERT_EQ(1, k().GetScannerAbilityEx(&ability));
        unit().clearCommandLog();
    }

    void TearDown() override {
        // The reverse order of SetUp: the driver goes first, while the simulated unit is still
        // there for whatever it does on unloading.
        m_kestrel.reset();
        SimulatedUnitTest::TearDown();
    }

    // A new scanner object, which asks the unit for its INQUIRY data again.
    void Reinitialize() {
        // The library stays loaded here, so its last error is kept; Reload is the way to clear
        // that.
        k().TerminateDriver();
        ASSERT_EQ(1, k().InitializeDriver());
        ASSERT_EQ(1, k().InitializeScanner());
        unit().clearCommandLog();
    }

    // A fresh load of the driver (its last error back at 0).
    void Reload() {
        // The old library must go before the new one is made. A plain assignment would load the
        // second while the first is still held, and Windows would return the same module with its
        // data unchanged. Afterwards there is no scanner object, so the test calls
        // InitializeDriver itself.
        m_kestrel.reset();
        m_kestrel = std::make_unique<KestrelLibrary>(LibraryPath().c_str());
        ASSERT_TRUE(m_kestrel->loaded());
    }

    KestrelLibrary& k() { return *m_kestrel; }
    std::unique_ptr<KestrelLibrary> m_kestrel;
};

// The driver built with an operator new that fails on request
// (common/tests/FailingAllocation.cpp), beside the test program.
class FailingDriverOnUnit : public DriverOnUnit {
protected:
    std::string LibraryPath() const override {
        char path[MAX_PATH] = {};
        // A null module asks for the path of the test program. Everything after the last backslash
        // is replaced, so C:\t\tests.exe leads to C:\t\kestrel_failing.dll.
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string folder(path);
        return folder.substr(0, folder.find_last_of('\\') + 1) + "kestrel_failing.dll";
    }
    // The number says how many allocations still succeed: 0 makes the first one fail, and -1
    // switches the failing off.
    void FailAllocationAfter(long n) {
        // The cast must match the export's signature and calling convention, because
        // GetProcAddress knows neither.
        reinterpret_cast<void(__cdecl*)(long)>(
            reinterpret_cast<void*>(GetProcAddress(k().module(), "OrvFailAllocationAfter")))(n);
    }
    // The count has to start afresh each time FailAllocationAfter is called, since the loop that
    // uses it ends at the first count of 0.
    long FailedAllocations() {
        return reinterpret_cast<long(__cdecl*)()>(
            reinterpret_cast<void*>(GetProcAddress(k().module(), "OrvFailedAllocations")))();
    }
};

}  // namespace

TEST_F(DriverOnUnit, SearchChoosesTheUnitOverAForeignDevice) {
    EXPECT_EQ("\\\\.\\USBSCAN7", k().DevicePath());
    orv::NvmData nvm;
    ASSERT_EQ(1, k().ReadNVMData(&nvm));
    const auto log = unit().commandLog();
    ASSERT_FALSE(log.empty());
    // Every command must have arrived at the unit's number, so none went to the foreign device
    // after the search.
    for (const CommandRecord& record : log) EXPECT_EQ(kUnitNumber, record.device) << record.describe();
}

TEST_F(DriverOnUnit, EachCommandIsOneOpenTenBytesItsDataAndOneStatusByte) {
    const unsigned opensBefore = unit().openCount();
    orv::NvmData nvm;
    ASSERT_EQ(1, k().ReadNVMData(&nvm));
    uint16_t gamma[256];
    // Multiplying by 257 repeats the byte in both halves of the entry: 1 becomes 0x0101 and 255
    // becomes 0xFFFF, so the ramp covers the whole 16-bit range.
    for (int i = 0; i < 256; ++i) gamma[i] = static_cast<uint16_t>(i * 257);
    ASSERT_EQ(1, k().SetGamma16BitTable(gamma, 3, 512));
    const auto log = unit().commandLog();
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ("28 00 69 00 0A 0D 00 00 80 00", Cdb(log[0]));
    EXPECT_EQ(128u, log[0].transferred);
    EXPECT_TRUE(log[0].statusDelivered);
    // Channel 3 goes out as qualifier 2 in bytes 4 and 5, and the 512 bytes as length 00 02 00.
    EXPECT_EQ("2A 00 81 00 00 02 00 02 00 00", Cdb(log[1]));
    EXPECT_EQ(512u, log[1].transferred);
    ASSERT_EQ(512u, log[1].data.size());
    EXPECT_EQ("00 00 01 01 02 02", ToHex(log[1].data.data(), 6));  // big-endian entries
    EXPECT_TRUE(log[1].statusDelivered);
    // Two commands make two opens; a handle kept from one command to the next would give fewer.
    EXPECT_EQ(opensBefore + 2, unit().openCount());  // opened and closed around each command
    EXPECT_EQ(255, k().StatusEx());                  // nothing recorded
}

TEST_F(DriverOnUnit, InitializeScannerTestsTheUnitAndAsksForItsIdentityOnce) {
    // SetUp has already initialised this scanner object, so the repeated call sends only TEST UNIT
    // READY and no second INQUIRY.
    ASSERT_EQ(1, k().InitializeScanner());
    EXPECT_EQ(std::vector<std::string>{"00"}, Opcodes(unit().commandLog()));
    orv::LldScannerAbility ability;
    ASSERT_EQ(1, k().GetScannerAbilityEx(&ability));
    EXPECT_STREQ("NORVI", ability.Vendor);
    EXPECT_STREQ("PLT-470", ability.Product);
    EXPECT_STREQ("1.05", ability.Revision);
    EXPECT_STREQ("USB", ability.InterfaceName);
    orv::LldScannerAbilityOld old;
    EXPECT_EQ(1, k().GetScannerAbility(&old));
    orv::ButtonInfo buttons{};
    EXPECT_EQ(1, k().InitialButton(&buttons));
    EXPECT_EQ(3u, buttons.Flags);
    EXPECT_EQ(3, buttons.ButtonCount);
    EXPECT_EQ(1u, unit().commandLog().size());  // abilities come from the INQUIRY already held

    // The new object's INQUIRY went out inside Reinitialize, before the log was cleared, so the
    // call below again shows a lone 00.
    Reinitialize();
    k().InitializeScanner();
    EXPECT_EQ(std::vector<std::string>{"00"}, Opcodes(unit().commandLog()));
}

TEST_F(DriverOnUnit, AStoredPathOutsideTheStillImageDriverFailsConstructionWith129) {
    // The path has to be set while there is no scanner object, because InitializeDriver takes it
    // up when it makes one.
    Reload();
    k().SetDevicePath("C:\\unit.dat");
    EXPECT_EQ(0, k().InitializeDriver());
    EXPECT_EQ(129, k().StatusEx());
    EXPECT_EQ(0, k().InitializeScanner());  // no scanner object
}

TEST_F(DriverOnUnit, AStoredPathThatNoLongerOpensIsSearchedAgain) {
    Reload();
    // This name has the right form but no device behind it, so the driver searches and finds
    // number 7. The file path in the test above is refused without a search.
    k().SetDevicePath("\\\\.\\USBSCAN30");
    ASSERT_EQ(1, k().InitializeDriver());
    EXPECT_EQ("\\\\.\\USBSCAN7", k().DevicePath());
}

TEST_F(DriverOnUnit, AUnitThatMovesToAnotherNumberIsFoundByTheNextCommand) {
    // The driver opens the device for each command, so the next one notices that number 7 is gone
    // and finds the unit at 9 without a new InitializeDriver.
    ASSERT_TRUE(fixture().replug(9)) << fixture().error();
    orv::NvmData nvm;
    ASSERT_EQ(1, k().ReadNVMData(&nvm)) << k().StatusEx();
    EXPECT_EQ("\\\\.\\USBSCAN9", k().DevicePath());
    ASSERT_TRUE(fixture().unplug());
    EXPECT_EQ(0, k().ReadNVMData(&nvm));
    EXPECT_EQ(129, k().StatusByte());
    // The foreign device is still attached, yet the search does not settle for it: the stored path
    // becomes empty and the error is 129.
    EXPECT_EQ("", k().DevicePath());
}

TEST_F(DriverOnUnit, SenseConditionsBecomeTheDriversErrorAndDetail) {
    struct Case {
        uint8_t key, asc, ascq;
        int byteForm;     // GetScannerStatus
        // A detail such as 2005 does not fit a byte, so the two exports give different numbers for
        // the same failure: 117 in one, 2005 in the other.
        int32_t intForm;  // GetScannerStatusEx
    } cases[] = {
        {0x5, 0x24, 0x00, 117, 2005},
        {0x2, 0x3A, 0x00, 162, 2001},  // NOT READY whatever the ASC
        {0x4, 0x15, 0x04, 179, 179},   // lock switch on
        {0x4, 0x80, 0x04, 184, 2022},
        {0x3, 0x00, 0x00, 123, 2999},
    };
    for (const Case& c : cases) {
        // Reading either form resets the status, so each case provokes its failure twice and reads
        // one form each time.
        for (bool byteForm : {true, false}) {
            unit().injectSense(c.key, c.asc, c.ascq, op::kRead10);
            orv::NvmData nvm;
            EXPECT_EQ(0, k().ReadNVMData(&nvm)) << int(c.key) << "/" << int(c.asc);
            if (byteForm)
                EXPECT_EQ(c.byteForm, k().StatusByte()) << int(c.key) << "/" << int(c.asc);
            else
                EXPECT_EQ(c.intForm, k().StatusEx()) << int(c.key) << "/" << int(c.asc);
        }
    }
    // REQUEST SENSE went out once per failing command, on the same open handle.
    EXPECT_EQ(2 * std::size(cases), unit().commandLog(op::kRequestSense).size());
    EXPECT_EQ(255, k().StatusEx());  // reading the status reset it
}

TEST_F(DriverOnUnit, PowerOnAttentionIsASuccess) {
    // Sense key 6 with code 0x29 reports a power-on or reset, which a unit raises on the first
    // command after being switched on. Taking it as an error would make that first
    // InitializeScanner fail.
    unit().injectSense(0x6, 0x29, 0x00, op::kTestUnitReady);
    EXPECT_EQ(1, k().InitializeScanner());
}

TEST_F(DriverOnUnit, TransportFaults) {
    using plt470sim::FaultKind;
    struct Case {
        FaultKind kind;
        int error;
    } cases[] = {
        {FaultKind::StatusByte, 123}, {FaultKind::ShortData, 157}, {FaultKind::FailData, 250},
        {FaultKind::ShortCommand, 163}, {FaultKind::FailStatus, 250},
    };
    for (const Case& c : cases) {
        plt470sim::Fault fault;
        fault.kind = c.kind;
        // The fault is tied to READ, the command ReadNVMData sends, so it cannot be used up by
        // another one.
        fault.opcode = op::kRead10;
        unit().injectFault(fault);
        orv::NvmData nvm;
        EXPECT_EQ(0, k().ReadNVMData(&nvm)) << fault.name();
        EXPECT_EQ(c.error, k().StatusByte()) << fault.name();
    }
    plt470sim::Fault fault;
    fault.kind = FaultKind::StatusByte;
    unit().injectFault(fault);
    orv::NvmData nvm;
    EXPECT_EQ(0, k().ReadNVMData(&nvm));
    // The same fault as the first case, read through the other export: error 123 comes with detail
    // 2999.
    EXPECT_EQ(2999, k().StatusEx());
}

TEST_F(DriverOnUnit, TransfersBeyondTheLengthFieldFailWithoutReachingTheUnit) {
    constexpr uint32_t kSixteenMiB = 0x1000000;
    // The buffer really has this size, so the refusal rests on the length alone. The empty log
    // shows that the check comes before anything is sent.
    std::vector<uint8_t> buffer(kSixteenMiB + 1);
    EXPECT_EQ(0, k().GetBackImage(buffer.data(), kSixteenMiB + 1));
    EXPECT_EQ(117, k().StatusByte());
    EXPECT_TRUE(unit().commandLog().empty());
}

TEST_F(DriverOnUnit, AbilityLimitsNotAboveTheMinimumFailWith154AndStillFillTheRecord) {
    unit().configure([](plt470sim::UnitConfig& c) {
        // The limit is stored high byte first: 1900 is 0x076C, so the two bytes are 07 and 6C.
        c.inquiry[plt470sim::inquiry::kLimit1] = 1900 >> 8;
        c.inquiry[plt470sim::inquiry::kLimit1 + 1] = 1900 & 0xFF;
    });
    Reinitialize();
    // Cleared beforehand, so the values checked below can only have been written by the call that
    // returned 0.
    orv::LldScannerAbility ability{};
    EXPECT_EQ(0, k().GetScannerAbilityEx(&ability));
    EXPECT_EQ(1900, ability.Limit1);
    // Four units of 1/1200 inch make a pixel at 300 dpi, and 14032 / 4 = 3508.
    EXPECT_EQ(3508, ability.Limit2) << "the glass's 14032 units at 300 dpi";
    EXPECT_STREQ("PLT-470", ability.Product);
    EXPECT_EQ(154, k().StatusByte());
}

TEST_F(DriverOnUnit, APixelStepOfZeroFailsTheParametersInsteadOfDividing) {
    unit().configure([](plt470sim::UnitConfig& c) { c.inquiry[57] = 0; });  // lineart and halftone step
    Reinitialize();
    orv::LldScannerAbility ability{};
    ASSERT_EQ(1, k().GetScannerAbilityEx(&ability));
    orv::LldScanParameter p = Gray300();
    // Scan mode 0 with one bit takes the step that was just set to zero. The call must fail before
    // SET WINDOW goes out.
    p.ScanMode = 0;
    p.BitsPerPixel = 1;
    EXPECT_EQ(0, k().SetScanParameter(&p));
    EXPECT_EQ(154, k().StatusByte());
    EXPECT_TRUE(unit().commandLog(op::kSetWindow).empty());
    // The same scanner object accepts gray afterwards, so the failed call leaves nothing that
    // blocks the next one.
    p = Gray300();  // gray has a step
    EXPECT_EQ(1, k().SetScanParameter(&p));
}

TEST_F(DriverOnUnit, SetScanParameterChecksTheLampAndSendsTheWindow) {
    orv::LldScanParameter p = Gray300();
    ASSERT_EQ(1, k().SetScanParameter(&p)) << k().StatusEx();
    // The flatbed model checks the lamp first and sends the window of the device resolution last.
    EXPECT_EQ((std::vector<std::string>{"28 A0", "24"}), Opcodes(unit().commandLog()));
    const auto window = unit().commandLog(op::kSetWindow);
    ASSERT_EQ(1u, window.size());
    // The length 0x46 is 70 bytes: the 8-byte header and the 62-byte descriptor.
    EXPECT_EQ("24 00 00 00 00 00 00 00 46 00", Cdb(window[0]));
    EXPECT_EQ(70u, window[0].transferred);
    ASSERT_TRUE(unit().window().has_value());
}

TEST_F(DriverOnUnit, LampOffIsSwitchedOnAndWarmingFailsWith164) {
    // A minute of warm-up outlasts the test, so the lamp cannot become ready between the two calls
    // that must fail.
    unit().configure([](plt470sim::UnitConfig& c) { c.lampWarmupMs = 60000; });
    ASSERT_EQ(1, k().LampOff());
    EXPECT_EQ("2A 00 A0 00 00 00 00 00 01 00", Cdb(unit().commandLog().at(0)));
    EXPECT_EQ("00", Data(unit().commandLog().at(0)));
    EXPECT_EQ(0, unit().lampState());
    unit().clearCommandLog();
    orv::LldScanParameter p = Gray300();
    EXPECT_EQ(0, k().SetScanParameter(&p));
    EXPECT_EQ(164, k().StatusByte());
    // The driver reads the lamp state, switches the lamp on and tests the unit, then gives up with
    // 164 instead of waiting. No SET WINDOW is sent.
    EXPECT_EQ((std::vector<std::string>{"28 A0", "2A A0", "00"}), Opcodes(unit().commandLog()));
    EXPECT_EQ("01", Data(unit().commandLog(op::kSend10).at(0)));
    EXPECT_EQ(2, unit().lampState());  // warming up
    // A repeated call finds the lamp still warming and fails the same way, so a caller can go on
    // trying until the lamp is ready.
    EXPECT_EQ(0, k().SetScanParameter(&p));
    EXPECT_EQ(164, k().StatusByte());

    // With no warm-up time LampOn makes the lamp ready at once, and the parameters that were
    // refused above now pass.
    unit().configure([](plt470sim::UnitConfig& c) { c.lampWarmupMs = 0; });
    ASSERT_EQ(1, k().LampOff());
    EXPECT_EQ(0, unit().lampState());
    ASSERT_EQ(1, k().LampOn());
    EXPECT_EQ(1, k().SetScanParameter(&p)) << k().StatusEx();
    // Starts at a value that is no lamp state, so a call that returned 1 without writing would be
    // caught.
    uint8_t lamp = 0xEE;
    ASSERT_EQ(1, k().GetLightStatus(&lamp));
    EXPECT_EQ(1, lamp);
}

TEST_F(DriverOnUnit, NvmRoundTrip) {
    // Taken before the driver touches the record, so that the write can be compared with what the
    // unit held at first.
    const Bytes stored = unit().nvm();
    orv::NvmData nvm{};
    ASSERT_EQ(1, k().ReadNVMData(&nvm));
    EXPECT_EQ(1000u, nvm.TotalCounter);
    EXPECT_EQ(15, nvm.PowerOffTime);
    EXPECT_STREQ("PLT470SIM0001", nvm.SerialNumber);
    ASSERT_EQ(1, k().WriteNVMData(&nvm));
    const auto sends = unit().commandLog(op::kSend10);
    ASSERT_EQ(1u, sends.size());
    EXPECT_EQ("2A 00 85 00 00 00 00 00 80 00", Cdb(sends[0]));
    EXPECT_EQ(ToHex(stored), Data(sends[0]));  // exactly the bytes read

    // Values whose bytes all differ show the order in the unit's record: high byte first, at
    // offset 20 for the edge and 12 for the counter.
    nvm.LeadingEdge = 0x1234;
    nvm.TotalCounter = 0x01020304;
    ASSERT_EQ(1, k().WriteNVMData(&nvm));
    orv::NvmData back{};
    ASSERT_EQ(1, k().ReadNVMData(&back));
    EXPECT_EQ(0, std::memcmp(&nvm, &back, sizeof(nvm)));
    const Bytes now = unit().nvm();
    EXPECT_EQ("12 34", ToHex(&now[20], 2));
    EXPECT_EQ("01 02 03 04", ToHex(&now[12], 4));
}

TEST_F(DriverOnUnit, NvmTestAndInitialisationKeepWhatTheyMust) {
    const Bytes before = unit().nvm();
    ASSERT_EQ(1, k().TestNVM());
    EXPECT_EQ(ToHex(before), ToHex(unit().nvm()));  // the saved record is written back

    // Edge data have to be in the record before it is initialised, otherwise their survival could
    // not be seen.
    const uint16_t edges[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    ASSERT_EQ(1, k().SendEdgeData(edges, 0));
    orv::NvmData serial{};
    // InitializeNVM takes the new serial number from byte 4 of the record it is handed. The rest
    // of that record is zero.
    std::memcpy(reinterpret_cast<uint8_t*>(&serial) + 4, "NEWSERIAL0042", 13);
    ASSERT_EQ(1, k().InitializeNVM(&serial));
    orv::NvmData nvm{};
    ASSERT_EQ(1, k().ReadNVMData(&nvm));
    EXPECT_STREQ("NEWSERIAL0042", nvm.SerialNumber);
    EXPECT_EQ(0x11, nvm.EdgeKind0[0]);  // edge data survive
    EXPECT_EQ(0x22, nvm.EdgeKind0[1]);
    EXPECT_EQ(0u, nvm.TotalCounter);
    EXPECT_EQ(0, nvm.PowerOffTime);
    SYSTEMTIME today;
    GetLocalTime(&today);
    // The initialised record is dated by the computer's local clock, while the counter and the
    // power-off time go back to zero.
    EXPECT_EQ(today.wYear, nvm.Year);
    EXPECT_EQ(today.wMonth, nvm.Month);
}

TEST_F(DriverOnUnit, SendEdgeDataKinds) {
    // Each word has its own value, so the bytes sent tell which words were picked: 0 and 1 for
    // kind 0, 2 and 4 for kind 1, 3 and 5 for kind 5.
    const uint16_t record[6] = {0x0101, 0x0202, 0x0303, 0x0404, 0x0505, 0x0606};
    struct Case {
        uint32_t kind;
        const char* address;
        const char* values;
        int offset;
    } cases[] = {
        {0, "00 10", "01 01 02 02", 16},
        {1, "00 14", "03 03 05 05", 20},
        {5, "00 18", "04 04 06 06", 24},
    };
    for (const Case& c : cases) {
        unit().clearCommandLog();
        ASSERT_EQ(1, k().SendEdgeData(record, c.kind)) << c.kind;
        const auto sends = unit().commandLog(op::kSend10);
        // Writing part of the record takes two sends: first the address with type D0, then the
        // four bytes with type 85 and qualifier 2. Address 00 14 is offset 20, where the record is
        // checked afterwards.
        ASSERT_EQ(2u, sends.size());
        EXPECT_EQ("2A 00 D0 00 00 00 00 00 02 00", Cdb(sends[0]));
        EXPECT_EQ(c.address, Data(sends[0]));
        EXPECT_EQ("2A 00 85 00 00 02 00 00 04 00", Cdb(sends[1]));
        EXPECT_EQ(c.values, Data(sends[1]));
        const Bytes nvm = unit().nvm();
        EXPECT_EQ(c.values, ToHex(&nvm[c.offset], 4)) << c.kind;
    }
    unit().clearCommandLog();
    // The kinds between and beyond the three known ones are refused before the address is sent.
    for (uint32_t kind : {2u, 3u, 4u, 6u}) EXPECT_EQ(0, k().SendEdgeData(record, kind)) << kind;
    EXPECT_TRUE(unit().commandLog().empty());
}

TEST_F(DriverOnUnit, PowerTimesStatusReadsAndPosition) {
    ASSERT_EQ(1, k().SetPowerSaveTime(300));
    ASSERT_EQ(1, k().SetPowerOffTime(0x10078));  // a 16-bit time
    auto sends = unit().commandLog(op::kSend10);
    ASSERT_EQ(2u, sends.size());
    EXPECT_EQ("2A 00 A2 00 00 00 00 00 02 00", Cdb(sends[0]));
    EXPECT_EQ("01 2C", Data(sends[0]));
    // Only the low 16 bits go out: 0x10078 becomes 0x0078, which is 120.
    EXPECT_EQ("00 78", Data(sends[1]));

    unit().configure([](plt470sim::UnitConfig& c) {
        c.pinStatus = 5;
        c.paperSize[0] = 0x12;
        c.paperSize[1] = 0x34;
    });
    unit().clearCommandLog();
    uint8_t pin = 0;
    ASSERT_EQ(1, k().GetPinStatus(&pin));
    EXPECT_EQ(5, pin);
    uint8_t paper[2] = {};
    ASSERT_EQ(1, k().GetPaperSize(paper));
    EXPECT_EQ("12 34", ToHex(paper, 2));
    uint8_t code = 5;
    ASSERT_EQ(1, k().SetPosition(&code));
    const auto log = unit().commandLog();
    ASSERT_EQ(3u, log.size());
    EXPECT_EQ("08 00 00 04 01 00 00 00 00 00", Cdb(log[0]));
    EXPECT_EQ("08 00 00 01 08 00 00 00 00 00", Cdb(log[1]));
    // SetPosition sends no data; the code 5 travels in byte 1 of the command itself.
    EXPECT_EQ("31 05 00 00 00 00 00 00 00 00", Cdb(log[2]));

    // The flatbed-only unit reports no feeder: nothing to ask.
    uint8_t adf = 0xEE;
    EXPECT_EQ(0, k().GetADFStatus(&adf));
}

TEST_F(DriverOnUnit, ColourCalibrationReadsReferencesAndSendsThreePartShading) {
    orv::LldScanParameter p = Gray300();
    p.ScanMode = 4;
    p.BitsPerPixel = 24;
    p.PixelNum = 2400;
    ASSERT_EQ(1, k().SetScanParameter(&p)) << k().StatusEx();
    // SetScanParameter sent commands of its own, which must not count among those of the
    // calibration.
    unit().clearCommandLog();
    ASSERT_EQ(1, k().DoCalibration(0, 0, 0)) << k().StatusEx();
    EXPECT_EQ((std::vector<std::string>{"28 60", "28 66", "28 62", "2A 82", "2A 82", "2A 82", "2A 82", "2A 82",
                                        "2A 82"}),
              Opcodes(unit().commandLog()));
    std::vector<unsigned> qualifiers;
    for (const CommandRecord& r : unit().commandLog(op::kSend10)) {
        qualifiers.push_back(r.qualifier());
        // The width is the 2592 pixels of the unit's calibration information, not the 2400 asked
        // for, with two bytes per pixel: 5184 bytes.
        EXPECT_EQ(2592u * 2, r.transferred);
    }
    // The order counts as well: qualifiers 3 to 5 go out before 0 to 2. The one-channel test below
    // sends only 5 and then 2.
    EXPECT_EQ((std::vector<unsigned>{3, 4, 5, 0, 1, 2}), qualifiers);
    const auto reads = unit().commandLog(op::kRead10);
    // Twelve lines shared among three channels leave four each, so the read asks for 2592 x 3 x 4
    // = 31104 bytes.
    EXPECT_EQ(2592u * 3 * (12 / 3), reads[1].dataLength);  // one byte per sample, lines / 3
}

TEST_F(DriverOnUnit, ReadScanBeforeAnyStartScanFails) {
    uint8_t buffer[64];
    EXPECT_EQ(0, k().ReadScan(0, buffer, sizeof(buffer)));
    EXPECT_TRUE(unit().commandLog().empty());
}

// A second process holds the API lock (a started scan keeps it until StopScan).
TEST_F(DriverOnUnit, TheApiLockMakesASecondProcessWaitFiveSecondsAndFailWith2000) {
    // The events are named so that the other process can open them: it sets the first when it has
    // the lock and waits on the second before giving it back.
    HANDLE held = CreateEventA(nullptr, TRUE, FALSE, "KestrelTestLockHeld");
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, "KestrelTestLockRelease");
    ASSERT_TRUE(held && release);
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string holder = self;
    holder = holder.substr(0, holder.find_last_of('\\') + 1) + "kestrel_lock_holder.exe";
    // The quotes keep the program's path in one piece if a folder name contains a space.
    std::string command = "\"" + holder + "\" KestrelTestLockHeld KestrelTestLockRelease";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(holder.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process))
        << GetLastError();
    constexpr DWORD kHolderStartMs = 60000;
    // Without this wait LampOff could take the lock before the holder does, and nothing would be
    // tested.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(held, kHolderStartMs));

    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(0, k().LampOff());
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
    // 100 ms below the five seconds leaves room for the coarseness of timers.
    EXPECT_GE(waited.count(), 4900);
    EXPECT_TRUE(unit().commandLog(op::kSend10).empty());
    // Both forms can be read one after the other here, because this number is the library's last
    // error, which reading does not reset.
    EXPECT_EQ(2000, k().StatusEx());
    EXPECT_EQ(150, k().StatusByte());

    // This process created the mutex; loaded again it is a later process that
    // opens the one the holder keeps alive, and waits on it as well.
    Reload();
    EXPECT_EQ(0, k().InitializeDriver());
    EXPECT_EQ(2000, k().StatusEx());

    SetEvent(release);
    // Waiting for the process to end makes sure that the lock is free before the calls below ask
    // for it.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, kHolderStartMs));
    // Starts at a value other than 0, so a failed query cannot look like a good exit.
    DWORD exitCode = 99;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(0u, exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(held);
    CloseHandle(release);

    // The holder released it: the lock is free again, and the last error sticks.
    ASSERT_EQ(1, k().InitializeDriver());
    EXPECT_EQ(1, k().LampOff());
    // LampOff has just succeeded, yet the old 2000 is still reported: neither a success nor a new
    // scanner object clears the last error.
    EXPECT_EQ(2000, k().StatusEx());
    EXPECT_EQ(150, k().StatusByte());
}

TEST_F(DriverOnUnit, FlatbedGammaGoesOutAsTheCallersBytes) {
    uint8_t table[256];
    // A rising ramp shows any change to the table in its first bytes; an inverted one would begin
    // with FF FE.
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    struct Case {
        uint8_t scanMode, bits;
        uint32_t channel;
        unsigned qualifier;
        const char* firstEntries;
    } cases[] = {
        {2, 8, 1, 0, "00 01 02 03 04 05"},
        {2, 8, 0x103, 2, "00 01 02 03 04 05"},  // the low byte is the channel
        {0, 1, 1, 0, "00 01 02 03 04 05"},      // lineart: not inverted either
    };
    for (const Case& c : cases) {
        orv::LldScanParameter p = Gray300();
        p.ScanMode = c.scanMode;
        p.BitsPerPixel = c.bits;
        ASSERT_EQ(1, k().SetScanParameter(&p));
        unit().clearCommandLog();
        ASSERT_EQ(1, k().SetGammaTable(table, c.channel, 256));
        const auto sends = unit().commandLog(op::kSend10);
        ASSERT_EQ(1u, sends.size());
        // Channels count from 1 and qualifiers from 0. Of 0x103 only the low byte 3 is used, which
        // gives qualifier 2.
        EXPECT_EQ(c.qualifier, sends[0].qualifier()) << c.channel;
        EXPECT_EQ(256u, sends[0].transferred);
        EXPECT_EQ(c.firstEntries, ToHex(sends[0].data.data(), 6)) << int(c.scanMode);
    }
}

TEST_F(DriverOnUnit, FeederAndAccessorySourcesAreCheckedFirst) {
    orv::LldScanParameter p = Gray300();
    p.Source = 2;  // accessory, which this unit cannot detect
    EXPECT_EQ(0, k().SetScanParameter(&p));
    EXPECT_EQ(107, k().StatusByte());

    unit().configure([](plt470sim::UnitConfig& c) {
        c.inquiry[62] = 0x10;                      // a feeder
        c.inquiry[plt470sim::inquiry::kAccessory] |= 0x80;  // accessory detection
        c.accessoryPresent = true;
    });
    // The feeder and accessory bits stand in the INQUIRY data, which only a new scanner object
    // reads again.
    Reinitialize();
    orv::LldScannerAbility ability;
    ASSERT_EQ(1, k().GetScannerAbilityEx(&ability));
    struct Case {
        uint8_t source;
        bool paper, secondState;
        int result, error;
    } cases[] = {
        {1, false, false, 0, 151},
        {1, true, false, 1, 255},
        {2, false, false, 0, 107},
        {2, false, true, 1, 255},
    };
    for (const Case& c : cases) {
        // Paper and accessory state change without a new initialisation, because the driver has to
        // ask the unit for them in each SetScanParameter.
        unit().configure([&](plt470sim::UnitConfig& config) {
            config.feederPaper = c.paper;
            config.accessorySecondState = c.secondState;
        });
        p.Source = c.source;
        EXPECT_EQ(c.result, k().SetScanParameter(&p)) << int(c.source) << c.paper << c.secondState;
        EXPECT_EQ(c.error, k().StatusByte()) << int(c.source);
    }
    uint8_t accessory[8];
    ASSERT_EQ(1, k().DetectOtherAccessories(accessory, sizeof(accessory)));
    EXPECT_EQ("01 01 00 00", ToHex(accessory, 4));
}

TEST_F(DriverOnUnit, CalibrationIsSkippedWhenTheUnitNeedsNoneAndOneChannelOtherwise) {
    unit().configure([](plt470sim::UnitConfig& c) { c.calibrationInfo[4] = 3; });
    // The call reports success after reading only the calibration information: a 3 in byte 4 ends
    // it before any reference is read.
    ASSERT_EQ(1, k().DoCalibration(0, 0, 0));
    EXPECT_EQ(std::vector<std::string>{"28 60"}, Opcodes(unit().commandLog()));

    unit().configure([](plt470sim::UnitConfig& c) { c.calibrationInfo[4] = 1; });
    orv::LldScanParameter p = Gray300();
    ASSERT_EQ(1, k().SetScanParameter(&p));
    unit().clearCommandLog();
    ASSERT_EQ(1, k().DoCalibration(0, 0, 0));
    // The one-channel path reads type 61 where the colour path reads 62, and sends two shading
    // blocks instead of six.
    EXPECT_EQ((std::vector<std::string>{"28 60", "28 66", "28 61", "2A 82", "2A 82"}), Opcodes(unit().commandLog()));
    const auto sends = unit().commandLog(op::kSend10);
    EXPECT_EQ(5u, sends[0].qualifier());
    EXPECT_EQ(2u, sends[1].qualifier());
    EXPECT_EQ(2u * 2592, sends[1].transferred);
}

TEST_F(DriverOnUnit, CalibrationSizesTheUnitCannotMeanAreRefusedBeforeAnyReferenceIsRead) {
    orv::LldScanParameter p = Gray300();
    p.ScanMode = 4;
    p.BitsPerPixel = 24;
    p.PixelNum = 2400;
    ASSERT_EQ(1, k().SetScanParameter(&p));
    // The third case comes to 65535 x 3 x 85 x 2 = 33422850 bytes, above the 16777215 that a
    // 24-bit length can hold. With one byte per sample it would be 16711425 and fit.
    struct Case {
        const char* what;
        uint16_t pixels;
        uint8_t bytesPerSample, lines;
    } cases[] = {
        {"samples of no bytes", 2592, 0, 12},
        {"samples of three bytes", 2592, 3, 12},
        {"more than one READ carries", 65535, 2, 255},  // 65535 x 3 x 85 x 2 bytes
    };
    for (const Case& c : cases) {
        unit().configure([&](plt470sim::UnitConfig& config) {
            // The pixel count is split high byte first: 2592 is 0x0A20, so the bytes are 0A and
            // 20.
            config.calibrationInfo[0] = static_cast<uint8_t>(c.pixels >> 8);
            config.calibrationInfo[1] = static_cast<uint8_t>(c.pixels);
            config.calibrationInfo[2] = c.bytesPerSample;
            config.calibrationInfo[3] = c.lines;
        });
        unit().clearCommandLog();
        EXPECT_EQ(0, k().DoCalibration(0, 0, 0)) << c.what;
        EXPECT_EQ(2005, k().StatusEx()) << c.what;
        // The log ends with the read of the information itself, so the sizes are checked before
        // any reference is asked for.
        EXPECT_EQ(std::vector<std::string>{"28 60"}, Opcodes(unit().commandLog())) << c.what;
    }
}

TEST_F(DriverOnUnit, BackImageInformationInHostOrderAndNoImageOutsideAScan) {
    orv::LldScanParameter p = Gray300();
    ASSERT_EQ(1, k().SetScanParameter(&p));
    unit().clearCommandLog();
    orv::BackImageInfo info{};
    ASSERT_EQ(1, k().GetBackImageInfo(&info));
    EXPECT_EQ("28 00 80 00 0A 0D 00 00 10 00", Cdb(unit().commandLog().at(0)));
    EXPECT_EQ(2400u, info.Value[0]);  // bytes per line
    EXPECT_EQ(3000u, info.Value[1]);  // lines
    // The third value is the whole image: 2400 x 3000 = 7200000 bytes.
    EXPECT_EQ(2400u * 3000, info.Value[2]);

    unit().clearCommandLog();
    std::vector<uint8_t> buffer(1024);
    EXPECT_EQ(0, k().GetBackImage(buffer.data(), 1024));
    EXPECT_EQ(120, k().StatusByte());  // READ of image data outside a scan
    const auto reads = unit().commandLog(op::kRead10);
    ASSERT_EQ(1u, reads.size());
    // Only one READ is in the log because the first part's failure ends the call before the second
    // is sent.
    EXPECT_EQ(510u, reads[0].dataLength);  // the first of the two READs of a split
    // RELEASE UNIT must not follow the failure, since no scan is under way.
    EXPECT_TRUE(unit().commandLog(op::kReleaseUnit).empty());
}

// Every allocation of SetScanParameter in turn fails, and all after it: the
// call fails with 127 (no memory) as the driver's error, and the API's lock
// is given back, so that another thread's call gets it at once.
TEST_F(FailingDriverOnUnit, AnAllocationFaultFailsTheCallWith127AndGivesTheLockBack) {
    orv::LldScanParameter parameter = Gray300();
    int failedCalls = 0;
    // Each round lets one more allocation through than the round before. The loop ends when the
    // call finishes without meeting a failing one, and the limit of 200 keeps it from running for
    // ever.
    for (long n = 0;; ++n) {
        ASSERT_LT(n, 200) << "SetScanParameter never got through";
        FailAllocationAfter(n);
        const int result = k().SetScanParameter(&parameter);
        const long failed = FailedAllocations();
        // Failing is switched off before the status is read and the second call made, so that
        // neither of them runs out of memory as well.
        FailAllocationAfter(-1);
        if (failed == 0) {
            EXPECT_EQ(1, result);
            break;
        }
        // A failed allocation does not have to fail the whole call, so 127 is expected only where
        // the result is 0.
        if (result == 0) {
            ++failedCalls;
            EXPECT_EQ(127, k().StatusEx()) << "allocation " << n;
        }
        int other = -1;
        // A Windows mutex lets the thread that owns it in again, so a repeated call from this
        // thread would succeed even with the lock kept. Only another thread can show that it was
        // given back.
        std::thread([&] { other = k().SetScanParameter(&parameter); }).join();
        EXPECT_EQ(1, other) << "allocation " << n << ": the lock was kept";
    }
    // Guards against a run in which the failing allocations never reached the driver and the loop
    // ended at once.
    EXPECT_GT(failedCalls, 0) << "no allocation of SetScanParameter failed";
}
