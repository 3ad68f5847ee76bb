// The firmware image and the state folder through the real device file: what
// a whole-image SEND 0x86 stores or refuses, cut transfers (short, failed, held
// and then unplugged or cancelled by the host), and a restart of the unit with
// its state folder.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "BigEndian.h"
#include "CommandRecord.h"
#include "SimulatedUnitFixture.h"

using namespace plt470sim;

namespace {
constexpr std::uint16_t kWholeImage = 2;

class FirmwareStateTest : public SimulatedUnitTest {
protected:
    UnitConfig unitConfig() const override
    {
        UnitConfig config;
        config.stateFolder = state_.path();
        return config;
    }
    DeviceFileClient client() { return DeviceFileClient(fixture().devicePath()); }

    DeviceFileClient::Exchange sendImage(const Bytes& image)
    {
        return client().run(send10Block(0x86, kWholeImage, std::uint32_t(image.size())), image);
    }
    std::string revision()
    {
        auto inquiry = client().run({op::kInquiry, 0, 0, 0, 0x60, 0, 0, 0, 0, 0}, {}, 0x60);
        EXPECT_TRUE(inquiry.ok);
        return inquiry.data.size() >= 36 ? std::string(inquiry.data.begin() + 32, inquiry.data.begin() + 36) : "";
    }
    // READ 0x6A bytes 6-9 (image size) and 14-17 (writes).
    std::pair<std::uint32_t, std::uint32_t> flashInfo()
    {
        auto info = client().run(read10Block(0x6A, 0, 40), {}, 40);
        EXPECT_EQ(info.status, kStatusGood);
        return {readBe32(&info.data[6]), readBe32(&info.data[14])};
    }

    // The next image SEND's data phase gets no answer (FaultKind::Silent).
    void silenceImageData()
    {
        Fault silent;
        silent.kind = FaultKind::Silent;
        silent.opcode = op::kSend10;
        silent.dataType = 0x86;
        unit().injectFault(silent);
    }
    // True once the unit holds an image SEND's data phase; false after the bound.
    bool waitHeld()
    {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < kHeldWaitMs) {
            for (const CommandRecord& r : unit().commandLog(op::kSend10))
                if (r.dataType() == 0x86 && r.held)
                    return true;
            Sleep(10);
        }
        return false;
    }

    static constexpr DWORD kHeldWaitMs = 20000;
    TemporaryFolder state_{"plt470sim_state"};
};
}  // namespace

TEST_F(FirmwareStateTest, WholeImageIsStoredOnlyWhenItsFormatHolds)
{
    const Bytes image = buildFirmwareImage("1.06", 0x6000);
    auto sent = sendImage(image);
    ASSERT_TRUE(sent.ok) << sent.failedStep;
    EXPECT_EQ(sent.status, kStatusGood);
    EXPECT_EQ(unit().storedFirmware(), image);
    EXPECT_EQ(flashInfo(), std::make_pair(std::uint32_t(image.size()), 1u));

    Bytes badCrc = buildFirmwareImage("1.07", 0x6000, 3);
    badCrc[0x100] ^= 0x01;
    struct Case {
        const char* name;
        Bytes data;
    } refused[] = {
        {"bad CRC-32", badCrc},
        {"above the capacity", buildFirmwareImage("1.07", 0x80000)},
        {"not an image", Bytes(0x4000, 0xA5)},
    };
    for (const Case& c : refused) {
        auto answer = sendImage(c.data);
        ASSERT_TRUE(answer.ok) << c.name << ": " << answer.failedStep;
        EXPECT_EQ(answer.status, kStatusCheckCondition) << c.name;
        ASSERT_EQ(answer.sense.size(), kSenseLength) << c.name;
        EXPECT_EQ(answer.sense[2] & 0x0F, 5) << c.name;
        EXPECT_EQ(answer.sense[12], 0x26) << c.name;
        EXPECT_EQ(answer.sense[13], 0x00) << c.name;
        EXPECT_EQ(unit().storedFirmware(), image) << c.name;
        EXPECT_EQ(flashInfo(), std::make_pair(std::uint32_t(image.size()), 1u)) << c.name;
    }
    // Restarted, the unit still runs the image it stored.
    ASSERT_TRUE(fixture().restart()) << fixture().error();
    EXPECT_EQ(revision(), "1.06");
}

TEST_F(FirmwareStateTest, CutTransferKeepsTheStoredImage)
{
    const Bytes first = buildFirmwareImage("1.06", 0x3000, 1);
    ASSERT_EQ(sendImage(first).status, kStatusGood);
    const Bytes second = buildFirmwareImage("1.07", 0x3000, 2);
    // A short write leaves the host without a status byte; a failed one fails at once.
    const std::pair<FaultKind, const char*> faults[] = {{FaultKind::ShortData, "status"},
                                                        {FaultKind::FailData, "data"}};
    for (const auto& [kind, failedStep] : faults) {
        Fault fault;
        fault.kind = kind;
        fault.opcode = op::kSend10;
        fault.dataType = 0x86;
        fault.shortBy = 0x1000;
        unit().injectFault(fault);
        auto cut = sendImage(second);
        EXPECT_FALSE(cut.ok) << fault.name();
        EXPECT_EQ(cut.failedStep, failedStep) << fault.name();
        EXPECT_EQ(unit().storedFirmware(), first) << fault.name();
        EXPECT_EQ(flashInfo(), std::make_pair(std::uint32_t(first.size()), 1u)) << fault.name();
    }
    // The unit is in step again: the whole image goes through.
    auto again = sendImage(second);
    ASSERT_TRUE(again.ok) << again.failedStep;
    EXPECT_EQ(again.status, kStatusGood);
    EXPECT_EQ(unit().storedFirmware(), second);
}

// The unit is unplugged while it holds an image's data phase, as a unit pulled
// off the cable mid-transfer: the host's write fails with "device not
// connected", and the unit stores nothing of an image it did not take whole.
TEST_F(FirmwareStateTest, ImageCutOffByAnUnplugIsNotStored)
{
    const Bytes first = buildFirmwareImage("1.06", 0x3000, 1);
    ASSERT_EQ(sendImage(first).status, kStatusGood);
    const Bytes second = buildFirmwareImage("1.07", 0x3000, 2);
    silenceImageData();
    DeviceFileClient::Exchange cut;
    std::thread host([&] { cut = sendImage(second); });
    const bool held = waitHeld();
    unit().unplug();
    host.join();
    EXPECT_TRUE(held);
    EXPECT_FALSE(cut.ok);
    EXPECT_EQ(cut.failedStep, "data");
    EXPECT_EQ(cut.error, DWORD(ERROR_DEVICE_NOT_CONNECTED));
    EXPECT_EQ(unit().storedFirmware(), first);

    unit().replug();
    ASSERT_TRUE(unit().waitForDriver(kHeldWaitMs));
    EXPECT_EQ(flashInfo(), std::make_pair(std::uint32_t(first.size()), 1u));
    auto again = sendImage(second);
    ASSERT_TRUE(again.ok) << again.failedStep;
    EXPECT_EQ(again.status, kStatusGood);
    EXPECT_EQ(unit().storedFirmware(), second);
}

// A held write is given back when the host cancels it (as the driver gives up
// a transfer past its bound): the relay completes it as cancelled at once, and
// the unit, answered later, stores nothing of it. The write is started, and its
// result read, on a thread of its own that lives until then: a relay that held
// it in its dispatch would hold that thread, and a thread's end cancels its I/O.
TEST_F(FirmwareStateTest, HeldImageWriteEndsOnTheHostsCancel)
{
    const Bytes first = buildFirmwareImage("1.06", 0x3000, 1);
    ASSERT_EQ(sendImage(first).status, kStatusGood);
    const Bytes second = buildFirmwareImage("1.07", 0x3000, 2);
    silenceImageData();
    HANDLE device = CreateFileA(fixture().devicePath().c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                                nullptr);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD moved = 0;
    const Bytes block = send10Block(0x86, kWholeImage, std::uint32_t(second.size()));
    if (!WriteFile(device, block.data(), DWORD(block.size()), nullptr, &overlapped)) {
        ASSERT_EQ(GetLastError(), DWORD(ERROR_IO_PENDING));
    }
    ASSERT_TRUE(GetOverlappedResult(device, &overlapped, &moved, TRUE));
    ResetEvent(overlapped.hEvent);
    DWORD startError = 0, endError = 0;
    BOOL written = TRUE;
    std::thread host([&] {
        if (!WriteFile(device, second.data(), DWORD(second.size()), nullptr, &overlapped))
            startError = GetLastError();
        if (WaitForSingleObject(overlapped.hEvent, 2 * kHeldWaitMs) != WAIT_OBJECT_0) {
            endError = WAIT_TIMEOUT;
            return;
        }
        written = GetOverlappedResult(device, &overlapped, &moved, FALSE);
        endError = written ? 0 : GetLastError();
    });
    EXPECT_TRUE(waitHeld());
    CancelIoEx(device, &overlapped);
    const bool givenBack = WaitForSingleObject(overlapped.hEvent, kHeldWaitMs) == WAIT_OBJECT_0;
    unit().clearFaults();  // the unit answers; the relay drops the answer (or, unmended, ends the write)
    host.join();
    EXPECT_TRUE(givenBack) << "the cancelled write was not given back";
    EXPECT_EQ(startError, DWORD(ERROR_IO_PENDING));
    EXPECT_FALSE(written);
    EXPECT_EQ(endError, DWORD(ERROR_OPERATION_ABORTED));
    CloseHandle(device);
    CloseHandle(overlapped.hEvent);
    EXPECT_EQ(unit().storedFirmware(), first);

    auto again = sendImage(second);
    ASSERT_TRUE(again.ok) << again.failedStep;
    EXPECT_EQ(again.status, kStatusGood);
    EXPECT_EQ(unit().storedFirmware(), second);
}

TEST_F(FirmwareStateTest, EdgesCountersAndNewRevisionSurviveARestart)
{
    EXPECT_EQ(revision(), "1.05");
    // Edges 1 and 399 at NVM bytes 20 and 22, as robin's SetServiceParameter writes them.
    auto nvm = client().run(read10Block(0x69, 0, kNvmLength), {}, kNvmLength);
    ASSERT_EQ(nvm.status, kStatusGood);
    Bytes edges = nvm.data;
    writeBe16(&edges[nvm::kLeadingEdge], 1);
    writeBe16(&edges[nvm::kSideEdge], 399);
    writeBe32(&edges[nvm::kTotalCounter], 12345);
    ASSERT_EQ(client().run(send10Block(0x85, 0, kNvmLength), edges).status, kStatusGood);
    const Bytes image = buildFirmwareImage("2.00", 0x5000);
    ASSERT_EQ(sendImage(image).status, kStatusGood);
    EXPECT_EQ(revision(), "1.05") << "the new image runs from the next start";

    ASSERT_TRUE(fixture().restart()) << fixture().error();
    EXPECT_EQ(revision(), "2.00");
    auto back = client().run(read10Block(0x69, 0, kNvmLength), {}, kNvmLength);
    EXPECT_EQ(back.data, edges);
    EXPECT_EQ(flashInfo(), std::make_pair(std::uint32_t(image.size()), 1u));
    EXPECT_EQ(unit().storedFirmware(), image);
}

TEST_F(FirmwareStateTest, DamagedStateFileStopsTheStart)
{
    ASSERT_EQ(sendImage(buildFirmwareImage("1.06", 0x100)).status, kStatusGood);
    fixture().stop();
    const std::string path = state_.file("unit.state");
    {
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        char byte = 0;
        file.seekg(40);
        file.get(byte);
        file.seekp(40);
        file.put(char(byte ^ 0x5A));  // an NVM byte: the CRC-32 no longer fits
    }
    EXPECT_FALSE(fixture().start(unitConfig()));
    EXPECT_NE(fixture().error().find(path), std::string::npos) << fixture().error();
    EXPECT_NE(fixture().error().find("damaged"), std::string::npos) << fixture().error();
    EXPECT_FALSE(fixture().running());
    // TearDown stops what is not running.
}
