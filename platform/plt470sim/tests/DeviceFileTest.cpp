// The simulated unit through the real device file: usbscan.sys relays every
// request to the unit this test process runs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BigEndian.h"
#include "CommandRecord.h"
#include "PageRenderer.h"
#include "SimulatedUnitFixture.h"
#include "TestPage.h"
#include "orv/DeviceIdentity.h"

using namespace plt470sim;

namespace {
// Gives the unit the name \\.\USBSCAN7, which the unplug test spells out; change both together.
constexpr unsigned kTestDeviceNumber = 7;

// Opcode 0 is TEST UNIT READY, so ten zero bytes are the complete command block.
const Bytes kTestUnitReady(10, 0);
// Byte 4 is the allocation length: 0x60 asks for the 96 bytes that the test then reads.
const Bytes kInquiry = {op::kInquiry, 0, 0, 0, 0x60, 0, 0, 0, 0, 0};
// 0x16 asks for 22 bytes of sense, the 8-byte header and the 14 bytes that follow it.
const Bytes kRequestSense = {op::kRequestSense, 0, 0, 0, 0x16, 0, 0, 0, 0, 0};
const Bytes kReserve = {op::kReserveUnit, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const Bytes kRelease = {op::kReleaseUnit, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const Bytes kScan = {op::kScan, 0, 0, 0, 1, 0, 0, 0, 0, 0};
const Bytes kSetWindow = {op::kSetWindow, 0, 0, 0, 0, 0, 0, 0, 0x46, 0};

// Runs each test against a unit at number 7, with a foreign device beside it at number 2.
class DeviceFileTest : public SimulatedUnitTest {
protected:
    UnitConfig unitConfig() const override
    {
        UnitConfig config;
        config.deviceNumber = kTestDeviceNumber;
        config.foreignNumbers = {2};
        return config;
    }
    // Takes the path anew on each call, so a client made after a replug gets the new device
    // number.
    DeviceFileClient client() { return DeviceFileClient(fixture().devicePath()); }
};

// The window of a letter page at the glass corner, as the driver builds it.
ScanWindow letterWindow(std::uint16_t dpi, Composition composition)
{
    // Sizes are in 1/1200 inch, so pixels = units * dpi / 1200, rounded down. A width of 10200
    // units at 300 dpi gives 2550 pixels: 7650 bytes a line in colour, 2550 in gray.
    ScanWindow window;
    window.xResolution = window.yResolution = dpi;
    window.width = TestPage::kPaperWidth;
    window.length = TestPage::kPaperLength;
    window.composition = composition;
    window.bitDepth = 8;
    unsigned pixels = TestPage::kPaperWidth * dpi / 1200;
    window.bytesPerLine = composition == Composition::Colour ? pixels * 3 : pixels;
    window.lineCount = TestPage::kPaperLength * dpi / 1200;
    return window;
}

// Reads the information field, bytes 3 to 6 with the high byte first: 00 00 32 00 is 12800. The
// sense must hold at least 7 bytes.
std::uint32_t senseInformation(const Bytes& sense)
{
    return readBe32(&sense[3]);
}
}  // namespace

TEST_F(DeviceFileTest, DescriptorAnswersTheUnitsIdentity)
{
    Bytes descriptor = client().descriptor();
    // Has to stop the test on a wrong size, because the copy below takes 8 bytes unconditionally.
    ASSERT_EQ(descriptor.size(), 8u);
    orv::UsbDeviceDescriptor words;
    std::memcpy(&words, descriptor.data(), 8);
    EXPECT_EQ(words.vendorId, ORV_PLT470_VENDOR_ID);
    EXPECT_EQ(words.productId, ORV_PLT470_PRODUCT_ID);
    EXPECT_EQ(words.release, ORV_PLT470_RELEASE);
    EXPECT_EQ(words.language, ORV_PLT470_LANGUAGE);
}

TEST_F(DeviceFileTest, OtherControlCodesAreRefused)
{
    HANDLE handle = client().open();
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    Bytes out(8);
    DWORD got = 0;
    // The low two bits of a control code choose how buffers are passed: 0 is buffered, 3 is
    // neither. Both kinds must be refused when the code is not one the relay knows.
    const DWORD otherBuffered = 0x80002008, neither = 0x80002003;
    EXPECT_FALSE(DeviceIoControl(handle, otherBuffered, nullptr, 0, out.data(), 8, &got, nullptr));
    EXPECT_FALSE(DeviceIoControl(handle, neither, nullptr, 0, out.data(), 8, &got, nullptr));
    // A short output buffer gets what fits.
    EXPECT_TRUE(DeviceIoControl(handle, ORV_IOCTL_GET_DEVICE_DESCRIPTOR, nullptr, 0, out.data(), 4, &got, nullptr));
    EXPECT_EQ(got, 4u);
    CloseHandle(handle);
}

TEST_F(DeviceFileTest, ForeignDeviceAnswersAnotherIdentity)
{
    Bytes descriptor = DeviceFileClient("\\\\.\\USBSCAN2").descriptor();
    ASSERT_EQ(descriptor.size(), 8u);
    // Each word comes low byte first, so 34 12 reads as 0x1234. The shift binds tighter than the
    // OR.
    EXPECT_EQ(descriptor[0] | descriptor[1] << 8, kForeignVendorId);
    EXPECT_EQ(descriptor[2] | descriptor[3] << 8, kForeignProductId);
}

TEST_F(DeviceFileTest, TestUnitReadyInquiryAndRequestSenseExchangeExactBytes)
{
    auto ready = client().run(kTestUnitReady);
    // `ok` tells that the command, data and status steps all went through; `status` is what the
    // unit answered. A refused command therefore still has `ok` set.
    ASSERT_TRUE(ready.ok) << ready.failedStep << " " << ready.error;
    EXPECT_EQ(ready.status, kStatusGood);

    auto inquiry = client().run(kInquiry, {}, 96);
    ASSERT_TRUE(inquiry.ok);
    EXPECT_EQ(inquiry.status, kStatusGood);
    EXPECT_EQ(inquiry.data, defaultInquiry());
    // Bytes 8 to 15 hold the vendor and 16 to 31 the product, both padded with spaces; the padding
    // is part of the comparison.
    EXPECT_EQ(std::string(inquiry.data.begin() + 8, inquiry.data.begin() + 32), "NORVI   PLT-470         ");

    auto sense = client().run(kRequestSense, {}, 22);
    ASSERT_TRUE(sense.ok);
    EXPECT_EQ(sense.status, kStatusGood);
    // No sense to report: 0x70 marks the fixed format, and byte 7 counts the 14 bytes after the
    // first 8, which makes 22.
    Bytes noSense(22, 0);
    noSense[0] = 0x70;
    noSense[7] = 14;
    EXPECT_EQ(sense.data, noSense);

    auto log = unit().commandLog();
    // Three runs leave exactly three records, in the order sent, so the indexes below are fixed.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].opcode(), op::kTestUnitReady);
    EXPECT_EQ(log[1].opcode(), op::kInquiry);
    EXPECT_EQ(log[1].transferred, 96u);
    EXPECT_EQ(log[2].opcode(), op::kRequestSense);
    for (const auto& record : log) {
        EXPECT_EQ(record.device, kTestDeviceNumber);
        EXPECT_TRUE(record.statusDelivered);
    }
}

TEST_F(DeviceFileTest, UnknownCommandGivesIllegalRequestSense)
{
    auto exchange = client().run({0x5A, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(exchange.ok);
    EXPECT_EQ(exchange.status, kStatusCheckCondition);
    // The sense is fetched by a command with a status of its own, which must be good before the
    // bytes below mean anything.
    EXPECT_EQ(exchange.senseStatus, kStatusGood);
    EXPECT_EQ(exchange.sense[0], 0x70);
    EXPECT_EQ(exchange.sense[2], sense::kKeyIllegalRequest);
    EXPECT_EQ(exchange.sense[12], sense::kAscInvalidOpcode);
}

TEST_F(DeviceFileTest, NvmWrittenIsReadBackByteIdentical)
{
    // The factor 37 is odd, so the pattern does not repeat within 256 bytes and a shifted or
    // swapped byte shows. It starts 11, 48, 85 and wraps at i = 7, where 270 becomes 14.
    Bytes written(kNvmLength);
    for (unsigned i = 0; i < kNvmLength; ++i)
        written[i] = std::uint8_t(i * 37 + 11);
    // The NVM is written as data type 0x85 but read back as 0x69.
    auto send = client().run(send10Block(0x85, 0, kNvmLength), written);
    ASSERT_TRUE(send.ok);
    EXPECT_EQ(send.status, kStatusGood);
    auto read = client().run(read10Block(0x69, 0, kNvmLength), {}, kNvmLength);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.data, written);
    EXPECT_EQ(unit().nvm(), written);

    auto sends = unit().commandLog(op::kSend10);
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].data, written);
    // Literal bytes, so the block that read10Block built is checked as well. Byte 2 is the data
    // type, and bytes 6 to 8 are the length, 00 00 80 for 128.
    Bytes block = {0x28, 0x00, 0x69, 0x00, 0x0A, 0x0D, 0x00, 0x00, 0x80, 0x00};
    EXPECT_TRUE(std::equal(block.begin(), block.end(), unit().commandLog(op::kRead10)[0].cdb.begin()));
}

// Scans the letter page through the device file in uneven READs and
// compares every byte with what the page renderer says the unit reads of the window.
void scanWholePage(DeviceFileClient client, SimulatedUnit& unit, const ScanWindow& window)
{
    // The window has to be set before SCAN, and SCAN sent before the first image READ. A failed
    // ASSERT leaves only this helper, so callers must not go on as if the page had been scanned.
    auto setWindow = client.run(kSetWindow, window.encode());
    ASSERT_TRUE(setWindow.ok);
    ASSERT_EQ(setWindow.status, kStatusGood);
    ASSERT_EQ(client.run(kReserve).status, kStatusGood);
    ASSERT_EQ(client.run(kScan).status, kStatusGood);

    const std::uint64_t total = window.bytesPerSide();
    // Uneven pieces: the driver's split of a segment, and cuts inside lines.
    const std::uint32_t pieces[] = {3198, 3202, 1048573, 7, 2000003, 640000};
    // `received` counts bytes taken from the unit, `line` the lines already compared, and
    // `pending` holds the bytes between the two.
    std::uint64_t received = 0;
    std::uint32_t line = 0;
    Bytes pending;
    for (std::size_t i = 0; received < total; ++i) {
        // The last piece is cut to what remains, so no READ in this loop crosses the end of the
        // page and each must end with good status.
        std::uint32_t piece = std::uint32_t(std::min<std::uint64_t>(pieces[i % 6], total - received));
        auto read = client.run(read10Block(0x00, 0, piece), {}, piece);
        ASSERT_TRUE(read.ok) << read.failedStep;
        ASSERT_EQ(read.data.size(), piece);
        ASSERT_EQ(read.status, kStatusGood) << "at byte " << received;
        received += piece;
        pending.insert(pending.end(), read.data.begin(), read.data.end());
        // Only whole lines can be compared. With 7650 bytes a line, the first two READs bring 6400
        // bytes and no line; the third raises that to 1054973, which is 137 lines with 6923 bytes
        // left over.
        std::uint32_t whole = std::uint32_t(pending.size() / window.bytesPerLine);
        if (whole > 0) {
            Bytes expected = deliveredLines(TestPage::instance(), window, Side::Front, line, whole);
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), pending.begin())) << "lines from " << line;
            // The cut line at the end stays in front, where the next READ completes it.
            pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(expected.size()));
            line += whole;
        }
    }
    EXPECT_EQ(received, total);
    EXPECT_EQ(line, window.lineCount);

    // Past the end: the full length still comes, then the end-of-page report.
    auto beyond = client.run(read10Block(0x00, 0, 6400), {}, 6400);
    ASSERT_TRUE(beyond.ok);
    EXPECT_EQ(beyond.data.size(), 6400u);
    EXPECT_EQ(beyond.status, kStatusCheckCondition);
    // The low four bits are the sense key; the bits above them are flags and are masked off. Key 0
    // means that the end of the page is a report, not an error.
    EXPECT_EQ(beyond.sense[2] & 0x0F, 0);
    EXPECT_EQ(beyond.sense[12], 0x80);
    EXPECT_EQ(beyond.sense[13], 0x04);
    // None of the 6400 bytes belong to the page, so the count of valid bytes is 0.
    EXPECT_EQ(senseInformation(beyond.sense), 0u);
    EXPECT_EQ(client.run(kRelease).status, kStatusGood);

    auto reserves = unit.commandLog(op::kReserveUnit).size();
    EXPECT_EQ(reserves, 1u);
    // One SCAN serves the whole page, however many READs fetch it.
    EXPECT_EQ(unit.commandLog(op::kScan).size(), 1u);
    EXPECT_EQ(unit.commandLog(op::kReleaseUnit).size(), 1u);
}

TEST_F(DeviceFileTest, ScansTheTestPageAt300DpiColour)
{
    scanWholePage(client(), unit(), letterWindow(300, Composition::Colour));
}

TEST_F(DeviceFileTest, ScansTheTestPageAt600DpiGray)
{
    // Gray has one byte a pixel, so the same READ sizes cut the lines at other places than in the
    // colour scan.
    scanWholePage(client(), unit(), letterWindow(600, Composition::Gray));
}

TEST_F(DeviceFileTest, ShortDocumentReportsTheValidBytesOfTheRead)
{
    // The document ends after 10 lines while the window still describes a full page.
    unit().configure([](UnitConfig& config) { config.documentLines = 10; });
    ScanWindow window = letterWindow(150, Composition::Gray);
    ASSERT_EQ(client().run(kSetWindow, window.encode()).status, kStatusGood);
    ASSERT_EQ(client().run(kScan).status, kStatusGood);
    // Asks for 16 lines, 6 more than the document has, so that the end falls inside a single READ.
    std::uint32_t ask = window.bytesPerLine * 16;
    auto read = client().run(read10Block(0x00, 0, ask), {}, ask);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.data.size(), ask);  // the whole length, padded
    EXPECT_EQ(read.status, kStatusCheckCondition);
    EXPECT_EQ(read.sense[12], 0x80);
    // The field counts the valid bytes, not the missing ones: at 1275 bytes a line it is 12750 of
    // the 20400 asked for.
    EXPECT_EQ(senseInformation(read.sense), window.bytesPerLine * 10);
    // Compares the 10 real lines only; the content of the padding is left open.
    Bytes expected = deliveredLines(TestPage::instance(), window, Side::Front, 0, 10);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), read.data.begin()));
}

TEST_F(DeviceFileTest, UnplugRemovesTheDeviceFileAndReplugMovesIt)
{
    ASSERT_TRUE(fixture().unplug());
    HANDLE gone = DeviceFileClient("\\\\.\\USBSCAN7").open();
    EXPECT_EQ(gone, INVALID_HANDLE_VALUE);
    // The name itself must be gone, which is a different answer from a device that exists but
    // refuses to open.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    if (gone != INVALID_HANDLE_VALUE)
        CloseHandle(gone);

    // The unit comes back under another number, so the old name has to stay absent while the new
    // one answers.
    ASSERT_TRUE(fixture().replug(9));
    EXPECT_EQ(fixture().devicePath(), "\\\\.\\USBSCAN9");
    HANDLE old = DeviceFileClient("\\\\.\\USBSCAN7").open();
    EXPECT_EQ(old, INVALID_HANDLE_VALUE);
    auto ready = DeviceFileClient("\\\\.\\USBSCAN9").run(kTestUnitReady);
    ASSERT_TRUE(ready.ok);
    EXPECT_EQ(ready.status, kStatusGood);
    EXPECT_EQ(unit().commandLog().back().device, 9u);
}

// A watcher without a unit sleeps on its wake event; a unit that cannot open
// it under the name it knows leaves the watcher asleep up to its bound.
TEST_F(DeviceFileTest, EachRelaysWakeEventIsFoundUnderTheNameTheUnitSets)
{
    for (unsigned watcher : {ORV_RELAY_WATCHER_USB, ORV_RELAY_WATCHER_SCSI}) {
        const std::string name = ORV_RELAY_WAKE_NAME + std::to_string(watcher);
        // OpenEventA never creates the event, so a handle proves that it exists under this name.
        // EVENT_MODIFY_STATE is the access that SetEvent needs.
        HANDLE wake = OpenEventA(EVENT_MODIFY_STATE, FALSE, name.c_str());
        EXPECT_NE(wake, nullptr) << name << ", error " << GetLastError();
        if (wake)
            CloseHandle(wake);
    }
}

TEST_F(DeviceFileTest, HandleOpenedBeforeUnplugFailsItsNextRequest)
{
    DeviceFileClient device = client();
    HANDLE handle = device.open();
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    // The open handle outlives the device file: its requests fail from here on, but it must still
    // be closed.
    ASSERT_TRUE(fixture().unplug());
    DWORD done = 0;
    EXPECT_FALSE(WriteFile(handle, kTestUnitReady.data(), 10, &done, nullptr));
    CloseHandle(handle);
}

TEST_F(DeviceFileTest, LockSwitchAnswersEveryCommandWithItsSense)
{
    // The refusal is seen here on TEST UNIT READY, while the sense that explains it can still be
    // fetched.
    unit().setLockSwitch(true);
    auto ready = client().run(kTestUnitReady);
    ASSERT_TRUE(ready.ok);
    EXPECT_EQ(ready.status, kStatusCheckCondition);
    EXPECT_EQ(ready.sense[2], 4);
    EXPECT_EQ(ready.sense[12], 0x15);
    EXPECT_EQ(ready.sense[13], 0x04);
    unit().setLockSwitch(false);
    EXPECT_EQ(client().run(kTestUnitReady).status, kStatusGood);
}

TEST_F(DeviceFileTest, InjectedFaultsHitTheStepTheyName)
{
    struct Case {
        FaultKind kind;
        const char* failedStep;  // empty: the exchange completes
        std::size_t dataBytes;
        std::uint8_t status;
    };
    // A status of 0xFF means that no status byte arrived. FailStatus still has its 128 bytes
    // because the data step comes before the status step, and StatusByte completes the exchange
    // with 0x08 in place of good.
    const Case cases[] = {
        {FaultKind::FailCommand, "command", 0, 0xFF},
        {FaultKind::FailData, "data", 0, 0xFF},
        {FaultKind::FailStatus, "status", 128, 0xFF},
        {FaultKind::StatusByte, "", 128, 0x08},
    };
    for (const Case& c : cases) {
        Fault fault;
        fault.kind = c.kind;
        fault.opcode = op::kRead10;
        unit().injectFault(fault);
        auto read = client().run(read10Block(0x69, 0, 128), {}, 128);
        EXPECT_EQ(read.failedStep, c.failedStep) << fault.name();
        EXPECT_EQ(read.data.size(), c.dataBytes) << fault.name();
        EXPECT_EQ(read.status, c.status) << fault.name();
        // Has to be read before the next command, which adds a record of its own to the log.
        EXPECT_EQ(unit().commandLog().back().fault, fault.name());
        // The fault is used up: the next command is answered normally.
        EXPECT_EQ(client().run(read10Block(0x69, 0, 128), {}, 128).status, kStatusGood) << fault.name();
    }

    Fault shortRead;
    shortRead.kind = FaultKind::ShortData;
    shortRead.shortBy = 28;
    unit().injectFault(shortRead);
    // The steps are done by hand to see the count ReadFile itself reports: it succeeds with 128 -
    // 28 = 100 bytes.
    DeviceFileClient device = client();
    HANDLE handle = device.open();
    Bytes block = read10Block(0x69, 0, 128);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(handle, block.data(), 10, &done, nullptr));
    Bytes data(128);
    ASSERT_TRUE(ReadFile(handle, data.data(), 128, &done, nullptr));
    EXPECT_EQ(done, 100u);
    CloseHandle(handle);
}

TEST_F(DeviceFileTest, InjectedSenseRefusesTheCommand)
{
    // Key, code and qualifier come back in sense bytes 2, 12 and 13. The last two arguments name
    // the command to refuse, SEND with data type 0x85.
    unit().injectSense(3, 0x80, 0x01, op::kSend10, 0x85);
    Bytes written(kNvmLength, 0x5A);
    auto send = client().run(send10Block(0x85, 0, kNvmLength), written);
    ASSERT_TRUE(send.ok);
    EXPECT_EQ(send.status, kStatusCheckCondition);
    EXPECT_EQ(send.sense[2], 3);
    EXPECT_EQ(send.sense[12], 0x80);
    EXPECT_EQ(send.sense[13], 0x01);
    // The host sent all its data, yet a refused SEND must leave the NVM as it was.
    EXPECT_EQ(unit().nvm(), defaultNvm());
}

// A second process reaches the same unit: the child test below runs in a
// process of its own and writes NVM through the device file.
namespace {
// Carries the device path from the parent test to the child process through the inherited
// environment.
constexpr char kChildDeviceVariable[] = "PLT470SIM_CHILD_DEVICE";
// Both processes compute the same bytes, 255, 254 and so on downwards, so the parent knows what
// the child wrote.
Bytes childNvm()
{
    Bytes data(kNvmLength);
    for (unsigned i = 0; i < kNvmLength; ++i)
        data[i] = std::uint8_t(255 - i);
    return data;
}
}  // namespace

// The DISABLED_ prefix keeps this out of a normal run, where no parent has set the variable. It is
// a plain TEST without the fixture because the unit lives in the parent process.
TEST(ChildProcess, DISABLED_WritesNvmThroughTheDeviceFile)
{
    char path[64] = {};
    ASSERT_GT(GetEnvironmentVariableA(kChildDeviceVariable, path, sizeof(path)), 0u);
    DeviceFileClient client(path);
    EXPECT_EQ(client.run(kTestUnitReady).status, kStatusGood);
    EXPECT_EQ(client.run(send10Block(0x85, 0, kNvmLength), childNvm()).status, kStatusGood);
}

TEST_F(DeviceFileTest, AnotherProcessReachesTheSameUnit)
{
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    // The path is quoted because it may contain spaces. The filter picks the child test alone, and
    // the second flag lets it run although it is disabled.
    std::string commandLine = std::string("\"") + self
                              + "\" --gtest_filter=ChildProcess.DISABLED_WritesNvmThroughTheDeviceFile"
                                " --gtest_also_run_disabled_tests";
    // Must come before CreateProcessA, which hands the child a copy of the environment as it is at
    // that moment.
    SetEnvironmentVariableA(kChildDeviceVariable, fixture().devicePath().c_str());
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &child));
    ASSERT_EQ(WaitForSingleObject(child.hProcess, 60000), WAIT_OBJECT_0);
    // Starts at 1 so that a failed query cannot pass for a successful child.
    DWORD exitCode = 1;
    GetExitCodeProcess(child.hProcess, &exitCode);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    EXPECT_EQ(exitCode, 0u);
    // The exit code alone is not enough, since a run whose filter matches no test can also end
    // with 0; the NVM shows that the child really wrote.
    EXPECT_EQ(unit().nvm(), childNvm());
    // The child sends TEST UNIT READY and then SEND, so the NVM data is in record 1.
    ASSERT_EQ(unit().commandLog().size(), 2u);
    EXPECT_EQ(unit().commandLog()[1].data, childNvm());
}
