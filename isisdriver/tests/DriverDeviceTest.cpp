// PLT470.pxn against the simulated unit: the core's device commands
// (IOrvPxnSti ExecOut, ExecIn, ExecNoData) through the kit's STI pass-through,
// the STI layer's SCSI escape and the device file \\.\USBSCAN0, and the
// driver's sense map on what the unit reports.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CommandRecord.h"
#include "DriverModuleHarness.h"
#include "SimulatedUnitFixture.h"
#include "orv/OrvPxnDriver.h"
#include "orv/StiApi.h"

using namespace pxntest;

namespace {

constexpr const char* kUnitStiName = "NORVI PLT-470 USB";           // the unit's STI device, configured on USBSCAN0
constexpr wchar_t kUnitInternalName[] = L"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0001";
constexpr uint8_t kNvmRead = 0x69;   // READ(10) data type
constexpr uint8_t kNvmSend = 0x85;   // SEND(10) data type, qualifier 0: the whole NVM
constexpr uint32_t kNvmBytes = 128;
constexpr size_t kSenseRecordBytes = 18;

// Another application's hold on the unit's STI device, through the STI layer.
class OtherHolder {
public:
    OtherHolder() {
        m_library = LoadLibraryA(sti::kLibrary);
        auto create = reinterpret_cast<sti::StiCreateInstanceWFn>(
            reinterpret_cast<void*>(GetProcAddress(m_library, "StiCreateInstanceW")));
        if (!create || FAILED(create(GetModuleHandleA(nullptr), sti::kVersion, &m_sti, nullptr))) return;
        wchar_t name[128];
        wcscpy(name, kUnitInternalName);
        if (FAILED(m_sti->CreateDevice(name, sti::STI_DEVICE_CREATE_BOTH, &m_device, nullptr))) m_device = nullptr;
    }
    ~OtherHolder() {
        if (m_device) m_device->Release();
        if (m_sti) m_sti->Release();
        if (m_library) FreeLibrary(m_library);
    }
    bool ready() const { return m_device != nullptr; }
    bool Lock() { return SUCCEEDED(m_device->LockDevice(0)); }
    void Unlock() { m_device->UnLockDevice(); }

private:
    HMODULE m_library = nullptr;
    sti::IStillImageW* m_sti = nullptr;
    sti::IStiDevice* m_device = nullptr;
};

class DriverDevice : public DriverModule {
protected:
    void SetUp() override {
        DriverModule::SetUp();
        ASSERT_TRUE(m_unit.start()) << m_unit.error();
        InstallAs("PXNDEVICE", true);
        Start();
        ASSERT_EQ(m_driverOf()->QueryInterface(IID_IOrvPxnSti, reinterpret_cast<void**>(&m_sti)), S_OK);
        ASSERT_EQ(m_sti->InitSTI(kUnitStiName), 0);
    }
    void TearDown() override {
        if (m_sti) m_sti->UninitSTI();
        DriverModule::TearDown();
        m_unit.stop();
    }

    plt470sim::SimulatedUnit& Unit() { return m_unit.unit(); }
    size_t Commands(uint8_t opcode) { return Unit().commandLog(opcode).size(); }
    static uint8_t* Block(plt470sim::Bytes& cdb) { return cdb.data(); }
    // The unit's device name through the STI layer: answered only while the device is open.
    bool DeviceOpen() {
        char name[sti::kEscapeNameMaxBytes] = {};
        return m_sti->SendCustom(reinterpret_cast<DWORD>(name), sizeof name, sti::kEscapeDeviceName, 0, 0) == kOk &&
               std::strcmp(name, "NORVI PLT-470") == 0;
    }

    plt470sim::SimulatedUnitFixture m_unit;
    IOrvPxnSti* m_sti = nullptr;
};

TEST_F(DriverDevice, CommandsAndTheirDataReachTheUnit) {
    EXPECT_TRUE(DeviceOpen());
    // Opening read the INQUIRY data through the driver, which answers it itself.
    EXPECT_EQ(Commands(plt470sim::op::kInquiry), 0u);
    Unit().clearCommandLog();

    plt470sim::Bytes testUnitReady = {plt470sim::op::kTestUnitReady, 0, 0, 0, 0, 0};
    EXPECT_EQ(m_sti->ExecNoData(Block(testUnitReady), 0), kOk);

    std::vector<uint8_t> nvm(kNvmBytes);
    for (uint32_t i = 0; i < kNvmBytes; ++i) nvm[i] = static_cast<uint8_t>(i * 7 + 3);
    plt470sim::Bytes send = plt470sim::send10Block(kNvmSend, 0, kNvmBytes);
    EXPECT_EQ(m_sti->ExecOut(Block(send), nvm.data(), kNvmBytes), kOk);
    std::vector<uint8_t> back(kNvmBytes, 0xCC);
    plt470sim::Bytes read = plt470sim::read10Block(kNvmRead, 0, kNvmBytes);
    EXPECT_EQ(m_sti->ExecIn(Block(read), back.data(), kNvmBytes), kOk);
    EXPECT_EQ(back, nvm) << "the NVM written comes back";

    const std::vector<plt470sim::CommandRecord> log = Unit().commandLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].opcode(), plt470sim::op::kTestUnitReady);
    EXPECT_EQ(log[1].opcode(), plt470sim::op::kSend10);
    EXPECT_EQ(log[1].data, plt470sim::Bytes(nvm.begin(), nvm.end()));
    EXPECT_EQ(log[2].opcode(), plt470sim::op::kRead10);
    EXPECT_EQ(log[2].transferred, kNvmBytes);
    for (const auto& record : log) {
        EXPECT_TRUE(record.statusDelivered) << record.describe();
        EXPECT_EQ(record.status, plt470sim::kStatusGood) << record.describe();
    }

    // INQUIRY stays the driver's answer.
    plt470sim::Bytes inquiry = {plt470sim::op::kInquiry, 0, 0, 0, 36, 0};
    char identity[36] = {};
    EXPECT_EQ(m_sti->ExecIn(Block(inquiry), identity, sizeof identity), kOk);
    EXPECT_EQ(std::string(identity + 8, 14), "NORVI   XB-490");
    EXPECT_EQ(Commands(plt470sim::op::kInquiry), 0u);
}

// A CHECK CONDITION: the STI layer reads the sense data, the driver maps it.
TEST_F(DriverDevice, CheckConditionsBecomeIsisCodesThroughTheSenseMap) {
    struct Case {
        uint8_t key, asc, ascq;
        int expected;
    } cases[] = {
        {2, 0x04, 0x01, kNotSupported},  // not ready, becoming ready
        {2, 0x05, 0x00, kNotSupported},  // not ready: the key's "any" row
        {3, 0x3A, 0x00, kNoPage},        // medium not present
        {3, 0x80, 0x01, -4429},
        {5, 0x2C, 0x00, -4438},
        {5, 0x2C, 0x01, -4408},
        {0x0B, 0x80, 0x00, -4410},
        {9, 0x00, 0x00, -4523},          // a key the map does not have
    };
    plt470sim::Bytes testUnitReady = {plt470sim::op::kTestUnitReady, 0, 0, 0, 0, 0};
    for (const Case& c : cases) {
        Unit().injectSense(c.key, c.asc, c.ascq, plt470sim::op::kTestUnitReady);
        EXPECT_EQ(m_sti->ExecNoData(Block(testUnitReady), 0), c.expected) << int(c.key) << "/" << std::hex << int(c.asc);
        uint8_t sense[kSenseRecordBytes] = {};
        ASSERT_EQ(m_sti->GetSenseData(sense, sizeof sense), kOk);
        EXPECT_EQ(sense[2] & 0x0F, c.key);
        EXPECT_EQ(sense[12], c.asc);
        EXPECT_EQ(sense[13], c.ascq);
    }
    // The unit's own refusals.
    plt470sim::Bytes unknown = {0x1D, 0, 0, 0, 0, 0};  // SEND DIAGNOSTIC: not in the unit's set
    EXPECT_EQ(m_sti->ExecNoData(Block(unknown), 0), -4408) << "invalid opcode, 5/20";
    Unit().setLockSwitch(true);
    EXPECT_EQ(m_sti->ExecNoData(Block(testUnitReady), 0), -4523) << "lock switch, 4/15/04: no row of its own";
    Unit().setLockSwitch(false);
    uint8_t four[8];
    std::memset(four, 0xCC, sizeof four);
    ASSERT_EQ(m_sti->GetSenseData(four, 4), kOk);
    EXPECT_EQ(four[2] & 0x0F, 4);
    EXPECT_EQ(four[4], 0xCC) << "at most the length asked for";
    EXPECT_EQ(m_sti->ExecNoData(Block(testUnitReady), 0), kOk);
}

TEST_F(DriverDevice, AnUnpluggedUnitIsNoDevice) {
    plt470sim::Bytes testUnitReady = {plt470sim::op::kTestUnitReady, 0, 0, 0, 0, 0};
    ASSERT_TRUE(m_unit.unplug());
    EXPECT_EQ(m_sti->ExecNoData(Block(testUnitReady), 0), kNoDevice);
    ASSERT_TRUE(m_unit.replug());
    EXPECT_EQ(m_sti->ExecNoData(Block(testUnitReady), 0), kOk);
}

// The kit holds the STI device's lock around each command unless the core
// holds it already: a command waits for another holder (at most the driver's
// WaitTimeout), and an open waits at most its OpenTimeout.
TEST_F(DriverDevice, CommandsAndOpensWaitForTheDeviceLock) {
    OtherHolder other;
    ASSERT_TRUE(other.ready());
    plt470sim::Bytes testUnitReady = {plt470sim::op::kTestUnitReady, 0, 0, 0, 0, 0};

    // An open while another holds the device gives up: the device stays closed.
    m_sti->UninitSTI();
    ASSERT_TRUE(other.Lock());
    EXPECT_EQ(m_sti->InitSTI(kUnitStiName), 0) << "logged, not returned";
    EXPECT_FALSE(DeviceOpen());
    other.Unlock();
    EXPECT_EQ(m_sti->InitSTI(kUnitStiName), 0);
    EXPECT_TRUE(DeviceOpen());

    // A command waits until the other holder lets go.
    Unit().clearCommandLog();
    ASSERT_TRUE(other.Lock());
    std::atomic<size_t> seenWhileHeld{0};
    std::thread releaser([&] {
        constexpr int kWatchMs = 3000;  // the command must not reach the unit meanwhile
        for (int waited = 0; waited < kWatchMs; waited += 50) {
            seenWhileHeld = std::max<size_t>(seenWhileHeld, Commands(plt470sim::op::kTestUnitReady));
            Sleep(50);
        }
        other.Unlock();
    });
    EXPECT_EQ(m_sti->ExecNoData(Block(testUnitReady), 0), kOk);
    releaser.join();
    EXPECT_EQ(seenWhileHeld.load(), 0u);
    EXPECT_EQ(Commands(plt470sim::op::kTestUnitReady), 1u);
    ASSERT_TRUE(other.Lock()) << "the kit let go of the lock after its command";
    other.Unlock();

    // While the core holds the lock itself, commands run under it.
    ASSERT_EQ(m_sti->LockDevice(1000), kOk);
    EXPECT_EQ(m_sti->ExecNoData(Block(testUnitReady), 0), kOk);
    EXPECT_FALSE(other.Lock());
    m_sti->UnlockDevice();
    EXPECT_TRUE(other.Lock());
    other.Unlock();
}

}  // namespace
