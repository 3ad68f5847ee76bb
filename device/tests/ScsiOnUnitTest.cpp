// The SCSI pass-through transport against the simulated unit through the real
// device file \\.\Scanner0 of the stand-in SCSI driver (scsiscan.sys): the
// search, a scanner object on it (identify, a colour page, the NVM, a refused
// table), and the driver's request block handling as a caller sees it.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "DriverState.h"
#include "ErrorNumbers.h"
#include "GenericScanner.h"
#include "OtherModelChecks.h"
#include "ScsiScanTransport.h"
#include "SimulatedUnitFixture.h"
#include "orv/DeviceIdentity.h"

using namespace kestrel;
using plt470sim::Bytes;
namespace op = plt470sim::op;

namespace {

constexpr uint16_t kVendor = ORV_PLT470_VENDOR_ID, kProduct = ORV_PLT470_PRODUCT_ID;
constexpr DWORD kScannerWaitMs = 20000;  // the SCSI relay's watcher under emulation
constexpr DWORD kPollMs = 50;

std::string ScannerPath(unsigned n) { return "\\\\.\\Scanner" + std::to_string(n); }

bool ScannerExists(unsigned n) {
    HANDLE h = CreateFileA(ScannerPath(n).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

// The SCSI relay follows the unit's plugging on its own watcher.
bool WaitForScanner(unsigned n, bool present) {
    for (DWORD waited = 0; waited < kScannerWaitMs; waited += kPollMs) {
        if (ScannerExists(n) == present) return true;
        Sleep(kPollMs);
    }
    return false;
}

// One request block sent by hand, as a 32-bit caller lays it out.
struct RawCall {
    ScsiScanCommand srb{};
    uint8_t status = 0xEE;
    uint8_t sense[22];
    Bytes data;
    BOOL ok = FALSE;
    DWORD error = 0;
    DWORD returned = 0;

    RawCall(const Bytes& cdb, uint32_t flags, uint32_t transfer, size_t buffer) : data(buffer, 0xEE) {
        std::memset(sense, 0xEE, sizeof(sense));
        srb.Size = sizeof(srb);
        srb.SrbFlags = flags;
        srb.CdbLength = uint8_t(cdb.size());
        srb.SenseLength = sizeof(sense);
        srb.TransferLength = transfer;
        std::memcpy(srb.Cdb, cdb.data(), cdb.size() < 16 ? cdb.size() : 16);
        srb.pSrbStatus = &status;
        srb.pSenseBuffer = sense;
    }

    void Run(HANDLE device, DWORD code = kIoctlScsiScanCommand, DWORD inSize = sizeof(ScsiScanCommand)) {
        ok = DeviceIoControl(device, code, &srb, inSize, data.empty() ? nullptr : data.data(), DWORD(data.size()),
                             &returned, nullptr);
        error = ok ? 0 : GetLastError();
    }
};

// The system's own open and control, as the older systems' path uses them.
HANDLE OpenDeviceFile(const char* path, bool olderPath) {
    return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       olderPath ? FILE_FLAG_OVERLAPPED : 0, nullptr);
}

BOOL WINAPI SystemIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                            DWORD* returned, OVERLAPPED* overlapped) {
    return DeviceIoControl(device, code, in, inSize, out, outSize, returned, overlapped);
}

class ScsiOnUnit : public plt470sim::SimulatedUnitTest {
protected:
    void SetUp() override {
        plt470sim::SimulatedUnitTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WaitForScanner(0, true)) << "no \\\\.\\Scanner0 for the unit at number 0";
    }

    HANDLE OpenScanner() {
        return CreateFileA(ScannerPath(0).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    }
};

}  // namespace

TEST_F(ScsiOnUnit, AScannerObjectOnScanner0IdentifiesTheUnitReadsAPageAndTheNvm) {
    // Interface type 1: the SCSI pass-through transport, found by its search.
    kestreltest::OneReaderScanner scanner("", kVendor, kProduct, 1);
    auto* transport = dynamic_cast<CScsiScanTransport*>(scanner.Transport());
    ASSERT_NE(nullptr, transport);
    EXPECT_EQ(0, transport->DeviceNumber());

    kestreltest::ExpectIdentifies(unit(), scanner, "SCSI");
    if (HasFatalFailure()) return;
    kestreltest::ExpectColourPage(unit(), scanner);

    kestreltest::ExpectNvmRoundTrip(scanner, 5);

    // A gamma table of a length the unit refuses: 5/24 comes back as autosense.
    unit().clearCommandLog();
    const uint8_t table[100] = {};
    EXPECT_EQ(FALSE, scanner.Transport()->Send10(0x81, 0, sizeof(table), table));
    EXPECT_EQ(5, scanner.Transport()->GetSenseArea()[2] & 0x0F);
    EXPECT_EQ(0x24, scanner.Transport()->GetSenseArea()[12]);
    const auto sends = unit().commandLog(op::kSend10);
    ASSERT_EQ(1u, sends.size());
    EXPECT_EQ(5, sends[0].sense.key);
    EXPECT_EQ(0x24, sends[0].sense.asc);
    EXPECT_EQ(sizeof(table), sends[0].dataLength);
}

TEST_F(ScsiOnUnit, TheSearchNeedsScanner0) {
    // Unplugged, then back at another number: no \\.\Scanner0, no transport.
    ASSERT_TRUE(fixture().unplug());
    ASSERT_TRUE(WaitForScanner(0, false));
    try {
        CScsiScanTransport transport;
        ADD_FAILURE() << "found a scanner without \\\\.\\Scanner0";
    } catch (const DriverError& e) {
        EXPECT_EQ(kErrNoDevice, e.number);
    }
    ASSERT_TRUE(fixture().replug(2));
    ASSERT_TRUE(WaitForScanner(2, true));
    EXPECT_FALSE(ScannerExists(0));
    EXPECT_THROW(CScsiScanTransport(), DriverError);

    ASSERT_TRUE(fixture().replug(0));
    ASSERT_TRUE(WaitForScanner(0, true));
    CScsiScanTransport transport;
    EXPECT_EQ(0, transport.DeviceNumber());
    EXPECT_EQ(4, transport.GetInterfaceType());
}

TEST_F(ScsiOnUnit, TheDriverWritesStatusAndSenseIntoTheCallerAndCountsTheBytesMoved) {
    HANDLE device = OpenScanner();
    ASSERT_NE(INVALID_HANDLE_VALUE, device);

    // INQUIRY of 96 bytes into a buffer of 512: only the valid bytes move,
    // the rest of the buffer stays as the caller left it.
    RawCall inquiry({op::kInquiry, 0, 0, 0, 96, 0}, 0x48, 512, 512);
    inquiry.Run(device);
    ASSERT_TRUE(inquiry.ok) << inquiry.error;
    EXPECT_EQ(1, inquiry.status);
    EXPECT_EQ(96u, inquiry.returned);
    EXPECT_EQ(6, inquiry.data[0]) << "a scanner";
    EXPECT_EQ(0xEE, inquiry.data[96]);
    EXPECT_EQ(0xEE, inquiry.data[511]);
    EXPECT_EQ(0xEE, inquiry.sense[0]) << "no sense without a check condition";

    // A command the unit does not know: status 0x84 and the sense in the caller.
    RawCall unknown({0xFF, 0, 0, 0, 0, 0}, 0x08, 0, 0);
    unknown.Run(device);
    ASSERT_TRUE(unknown.ok) << unknown.error;
    EXPECT_EQ(0x84, unknown.status);
    EXPECT_EQ(0x70, unknown.sense[0] & 0x7F);
    EXPECT_EQ(5, unknown.sense[2] & 0x0F);
    EXPECT_EQ(0x20, unknown.sense[12]);
    EXPECT_EQ(0u, unknown.returned);
    CloseHandle(device);
}

TEST_F(ScsiOnUnit, AMalformedRequestBlockIsRefusedBeforeTheUnitSeesIt) {
    HANDLE device = OpenScanner();
    ASSERT_NE(INVALID_HANDLE_VALUE, device);
    const Bytes tur = {op::kTestUnitReady, 0, 0, 0, 0, 0};
    struct Case {
        const char* what;
        void (*change)(RawCall&);
        DWORD inSize;
    } cases[] = {
        {"Size 40", [](RawCall& c) { c.srb.Size = 40; }, sizeof(ScsiScanCommand)},
        {"a block of 40 bytes", [](RawCall&) {}, 40},
        {"block length 17", [](RawCall& c) { c.srb.CdbLength = 17; }, sizeof(ScsiScanCommand)},
        {"both directions", [](RawCall& c) { c.srb.SrbFlags = 0xC8; }, sizeof(ScsiScanCommand)},
        {"a length without data", [](RawCall& c) { c.srb.TransferLength = 8; }, sizeof(ScsiScanCommand)},
        {"data in past the buffer", [](RawCall& c) { c.srb.SrbFlags = 0x48; c.srb.TransferLength = 8; },
         sizeof(ScsiScanCommand)},
        {"no status byte", [](RawCall& c) { c.srb.pSrbStatus = nullptr; }, sizeof(ScsiScanCommand)},
        {"no sense buffer", [](RawCall& c) { c.srb.pSenseBuffer = nullptr; }, sizeof(ScsiScanCommand)},
    };
    unit().clearCommandLog();
    for (const Case& c : cases) {
        RawCall call(tur, 0x08, 0, 0);
        c.change(call);
        call.Run(device, kIoctlScsiScanCommand, c.inSize);
        EXPECT_FALSE(call.ok) << c.what;
        EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), call.error) << c.what;
        EXPECT_EQ(0xEE, call.status) << c.what;
    }
    // Another control code is not the SCSI driver's.
    RawCall other(tur, 0x08, 0, 0);
    other.Run(device, 0x190016);
    EXPECT_FALSE(other.ok);
    EXPECT_TRUE(unit().commandLog().empty()) << "a refused block reached the unit";

    // The same handle still serves a sound block.
    RawCall sound(tur, 0x08, 0, 0);
    sound.Run(device);
    EXPECT_TRUE(sound.ok) << sound.error;
    EXPECT_EQ(1, sound.status);
    CloseHandle(device);
}

TEST_F(ScsiOnUnit, TheOlderSystemsPathTakesTheFirstNumberFromTheTopOnAnOverlappedHandle) {
    ASSERT_TRUE(fixture().replug(2));
    ASSERT_TRUE(WaitForScanner(2, true));
    ASSERT_TRUE(WaitForScanner(0, false));
    // No listed device ("ScsiMatchingDeviceIds" is empty): \\.\Scanner50 down to the unit's 2.
    CScsiScanTransport transport(OpenDeviceFile, SystemIoControl, CScsiScanTransport::SearchPath::Older);
    EXPECT_EQ(2, transport.DeviceNumber());

    // The overlapped calls are judged once they have completed.
    unit().clearCommandLog();
    const uint8_t tur[6] = {op::kTestUnitReady, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, transport.Command(tur, sizeof(tur)));
    const uint8_t inquiryBlock[6] = {op::kInquiry, 0, 0, 0, 96, 0};
    uint8_t inquiry[96] = {};
    EXPECT_EQ(0, transport.CommandIn(inquiryBlock, sizeof(inquiryBlock), inquiry, sizeof(inquiry), nullptr));
    EXPECT_EQ(6, inquiry[0]);
    const auto log = unit().commandLog();
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ(2u, log[0].device);
}

// A unit that never answers the data phase: the request is given up at the
// bound (60 s; shortened here, the transport still asks for it) with the
// read error, the driver gives it back, and the next command runs while the
// unit is still silent.
TEST_F(ScsiOnUnit, ASilentUnitFailsTheRequestAtItsBoundWithTheReadError) {
    kestreltest::ShortWait<CScsiScanTransport> transport;
    kestreltest::ExpectSilentCommandGivenUp(unit(), transport);
}

// A page that ends short through the SCSI driver: the unit's end-of-page
// sense carries the bytes it delivered; the transport reports success with
// the driver's last error 184, fills the rest with the fill byte (0xDC) and
// sets the end-of-data flag.
TEST_F(ScsiOnUnit, APageThatEndsShortIsFilledWithTheFillByteAndFlagged) {
    unit().configure([](plt470sim::UnitConfig& c) {
        c.documentLines = 10;
        c.endOfPageCount = plt470sim::EndOfPageCount::Read;
    });
    CGenericScanner scanner("", kVendor, kProduct, 1);
    kestreltest::ExpectReadyToScan(scanner, kestreltest::Param(2, 8, 300, 200, 20));
    if (HasFatalFailure()) return;
    const uint8_t scan[6] = {0x1B, 0, 0, 0, 1, 0};
    ASSERT_EQ(0, scanner.Transport()->Command(scan, 6));
    const auto window = unit().window();
    ASSERT_TRUE(window.has_value());
    ASSERT_EQ(200u, window->bytesPerLine);
    std::vector<uint8_t> page(20 * 200, 0x11);
    uint32_t length = uint32_t(page.size()), residual = 0;
    SetLastDriverError(0);
    EXPECT_EQ(TRUE, scanner.Transport()->Read10(0x00, &length, 0, page.data(), &residual));
    EXPECT_EQ(184, LastDriverError());
    EXPECT_EQ(1u, scanner.Transport()->GetEndOfData());
    const plt470sim::Bytes delivered =
        plt470sim::renderLines(plt470sim::TestPage::instance(), *window, plt470sim::Side::Front, 0, 10);
    EXPECT_TRUE(std::equal(delivered.begin(), delivered.end(), page.begin())) << "the ten lines the unit had";
    EXPECT_EQ(std::vector<uint8_t>(10 * 200, 0xDC), std::vector<uint8_t>(page.begin() + 10 * 200, page.end()));
}
