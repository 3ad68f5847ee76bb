// Transports without a unit: the SCSI pass-through transport against a
// recording double at its DeviceIoControl seam (the request block as the
// driver would get it, and what the driver writes back through its
// pointers), the ASPI transport's refusals, and the scanner's choice of
// transport by interface type.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "AspiTransport.h"
#include "BatchSettings.h"
#include "DriverState.h"
#include "GenericScanner.h"
#include "NetScanTransport.h"
#include "ScsiScanTransport.h"

using namespace kestrel;

namespace {

// What the double saw and what it answers.
struct ScsiDouble {
    DWORD code = 0;
    DWORD inSize = 0;
    DWORD outSize = 0;
    // A copy of the block alone: its pointers still lead into the transport's and the caller's
    // memory.
    ScsiScanCommand request{};
    // The payload is copied during the call, so a test can compare it after the transport has
    // returned.
    std::vector<uint8_t> dataOut;
    // The answer.
    BOOL result = TRUE;
    uint8_t srbStatus = 1;
    std::vector<uint8_t> sense;  // written through pSenseBuffer when not empty
    uint32_t delivered = 0;      // data-in bytes (value 0x11, or `dataIn`)
    std::vector<uint8_t> dataIn;
};
// The seam is a plain function with no context argument, so the double's state has to be global.
// Both fixtures put it back to the defaults in SetUp, which keeps one test's answer out of the
// next.
ScsiDouble g_double;

// Stands in for DeviceIoControl: records the call first, then answers as g_double says. The status
// and sense go back through the pointers inside the request block, the data through `out`, and the
// byte count through `returned`.
BOOL WINAPI RecordingIoControl(HANDLE, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned,
                               OVERLAPPED*) {
    g_double.code = code;
    g_double.inSize = inSize;
    g_double.outSize = outSize;
    std::memcpy(&g_double.request, in, sizeof(ScsiScanCommand));
    const auto& r = g_double.request;
    if (r.SrbFlags == kScsiSrbFlagsDataOut) g_double.dataOut.assign(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + outSize);
    uint32_t moved = 0;
    if (r.SrbFlags == kScsiSrbFlagsDataIn) {
        // Never more than the caller's buffer holds: with 512 set to be delivered and 16 asked, 16
        // are moved.
        moved = std::min<uint32_t>(g_double.delivered, outSize);
        std::memset(out, 0x11, moved);
        // `dataIn` lies over the start of the 0x11 fill. With 96 delivered and dataIn {6}, the
        // buffer gets one 6 and then 95 bytes of 0x11.
        if (!g_double.dataIn.empty()) std::memcpy(out, g_double.dataIn.data(), std::min<size_t>(moved, g_double.dataIn.size()));
    } else if (r.SrbFlags == kScsiSrbFlagsDataOut) {
        moved = outSize;
    }
    *r.pSrbStatus = g_double.srbStatus;
    // Copied without a bound, so a test's sense must fit the transport's sense area; Sense() makes
    // exactly the 22 bytes that the request's SenseLength announces.
    if (!g_double.sense.empty()) std::memcpy(r.pSenseBuffer, g_double.sense.data(), g_double.sense.size());
    *returned = moved;
    // Independent of the status written above, so a test can pair a failed call with a good
    // status.
    return g_double.result;
}

// Fixed-format sense data: 0xF0 is a current error with a valid information field, which lies
// big-endian in bytes 3 to 6. Information 600 (0x258) becomes 00 00 02 58. Byte 7 counts the bytes
// after itself: 22 - 8 = 14.
std::vector<uint8_t> Sense(uint8_t key, uint8_t asc, uint8_t ascq, uint32_t information) {
    std::vector<uint8_t> s(22, 0);
    s[0] = 0xF0;
    s[2] = key;
    s[3] = uint8_t(information >> 24);
    s[4] = uint8_t(information >> 16);
    s[5] = uint8_t(information >> 8);
    s[6] = uint8_t(information);
    s[7] = 14;
    s[12] = asc;
    s[13] = ascq;
    return s;
}

class ScsiTransport : public ::testing::Test {
protected:
    void SetUp() override {
        g_double = ScsiDouble();
        // A value the tests never expect, so a later 0, 129 or 184 must have been written by the
        // call under test.
        SetLastDriverError(-1);
    }
    // The handle is only a number here: the double ignores it, and requests go to
    // RecordingIoControl instead of a device. gtest builds a new fixture, and so a new transport,
    // for each test.
    CScsiScanTransport transport{reinterpret_cast<HANDLE>(0x1234), 0, RecordingIoControl};
};

}  // namespace

TEST_F(ScsiTransport, TheRequestBlockByDirection) {
    const uint8_t tur[6] = {};
    // A READ(10) holds its transfer length in bytes 6 to 8, high byte first: 00 02 00 is 512, the
    // size of `in`. In `send` the same bytes are 00 00 04, the four bytes of `out`.
    const uint8_t read[10] = {0x28, 0, 0x69, 0, 0, 0, 0, 2, 0, 0};
    const uint8_t send[10] = {0x2A, 0, 0x85, 0, 0, 0, 0, 0, 4, 0};
    std::vector<uint8_t> in(512), out = {1, 2, 3, 4};
    // One row per direction: no data, data in, data out. The flags share 0x08; data in adds 0x40
    // and data out 0x80.
    const struct {
        int which;
        uint32_t flags, transfer;
        uint8_t cdbLength;
    } cases[] = {{0, 0x08, 0, 6}, {1, 0x48, 512, 10}, {2, 0x88, 4, 10}};
    for (const auto& c : cases) {
        // Only the data-in row uses this. It must cover the whole 512, because a short delivery
        // without sense counts as a failure.
        g_double.delivered = 512;
        int result = -1;
        if (c.which == 0) result = transport.Command(tur, 6);
        if (c.which == 1) result = transport.CommandIn(read, 10, in.data(), 512, nullptr);
        if (c.which == 2) result = transport.CommandOut(send, 10, out.data(), 4);
        EXPECT_EQ(0, result) << c.which;
        const ScsiScanCommand& r = g_double.request;
        EXPECT_EQ(0x190012u, g_double.code);
        EXPECT_EQ(44u, g_double.inSize);
        EXPECT_EQ(0u, r.Reserved1);
        EXPECT_EQ(44u, r.Size);
        EXPECT_EQ(c.flags, r.SrbFlags) << c.which;
        EXPECT_EQ(c.cdbLength, r.CdbLength);
        EXPECT_EQ(22, r.SenseLength);
        EXPECT_EQ(c.transfer, r.TransferLength);
        EXPECT_EQ(c.transfer, g_double.outSize);
        // The driver writes sense straight into the transport's own area, so GetSenseArea shows it
        // with no further copy.
        EXPECT_EQ(transport.GetSenseArea(), r.pSenseBuffer);
    }
    // Checked after the loop, since the double stores a payload for data-out requests only and
    // that row comes last.
    EXPECT_EQ(out, g_double.dataOut);
    EXPECT_EQ(0x2A, transport.LastRequest().Cdb[0]);
}

TEST_F(ScsiTransport, AShortDataInWithSenseFillsTheRestAndSucceedsWithError184) {
    // The double moves 100 bytes and the sense information below says 100 too, so the fill has to
    // begin right behind the delivered data.
    g_double.delivered = 100;
    g_double.srbStatus = 0x84;  // error, with autosense
    g_double.sense = Sense(0, 0x80, 0x04, 100);
    const uint8_t read[10] = {0x28, 0, 0, 0, 0, 0, 0, 2, 0, 0};
    std::vector<uint8_t> buffer(512, 0);
    EXPECT_EQ(0, transport.CommandIn(read, 10, buffer.data(), 512, nullptr));
    EXPECT_EQ(184, LastDriverError());
    EXPECT_EQ(1u, transport.GetEndOfData());
    for (size_t i = 0; i < 100; ++i) ASSERT_EQ(0x11, buffer[i]) << i;
    for (size_t i = 100; i < 512; ++i) ASSERT_EQ(0xDC, buffer[i]) << i;

    // Another fill byte, and information above the length asked: nothing is filled.
    transport.SetFillByte(0x55);
    // Cleared so that the 1 expected below comes from the second call and is not left over from
    // the first.
    transport.SetEndOfData(0);
    g_double.sense = Sense(0, 0x80, 0x04, 600);
    // Zeros tell untouched bytes apart from both the delivered 0x11 and the fill bytes.
    std::fill(buffer.begin(), buffer.end(), 0);
    EXPECT_EQ(0, transport.CommandIn(read, 10, buffer.data(), 512, nullptr));
    EXPECT_EQ(1u, transport.GetEndOfData());
    for (size_t i = 100; i < 512; ++i) ASSERT_EQ(0, buffer[i]) << i;
    transport.SetFillByte(0x55);
    // The fill starts where the information says, not where the delivery stopped: 100 bytes
    // arrive, yet 299 keeps its zero from the call before and 300 is the first to become 0x55.
    g_double.sense = Sense(0, 0x80, 0x04, 300);
    EXPECT_EQ(0, transport.CommandIn(read, 10, buffer.data(), 512, nullptr));
    EXPECT_EQ(0x55, buffer[300]);
    EXPECT_EQ(0, buffer[299]);
}

// A data-in hands out its residue, the bytes asked and not delivered: none
// for a whole READ, the rest of a short one (its sense information counts
// the bytes delivered), none when the information passes the length asked.
TEST_F(ScsiTransport, ADataInHandsOutItsResidue) {
    const uint8_t read[10] = {0x28, 0, 0, 0, 0, 0, 0, 2, 0, 0};
    // Residue is 512 less the information: 100 leaves 412 and 0 leaves 512. Information 600 would
    // pass below zero, and the answer is 0.
    const struct {
        uint32_t delivered;
        bool sense;
        uint32_t information;
        uint32_t residue;
    } cases[] = {{512, false, 0, 0}, {100, true, 100, 412}, {0, true, 0, 512}, {100, true, 600, 0}};
    for (const auto& c : cases) {
        // A full reset per row, so the sense of one row cannot reach the next.
        g_double = ScsiDouble();
        g_double.delivered = c.delivered;
        if (c.sense) {
            g_double.srbStatus = 0x84;  // error, with autosense
            g_double.sense = Sense(0, 0x80, 0x04, c.information);
        }
        std::vector<uint8_t> buffer(512, 0);
        // A marker, so that an expected residue of 0 proves the call wrote it.
        uint32_t residue = 0xDEADBEEF;
        EXPECT_EQ(0, transport.CommandIn(read, 10, buffer.data(), 512, &residue)) << c.information;
        EXPECT_EQ(c.residue, residue) << c.delivered << " delivered, information " << c.information;
    }
}

TEST_F(ScsiTransport, SenseOnACommandWithoutDataInGives1AndNoSenseGives129) {
    const uint8_t tur[6] = {};
    g_double.srbStatus = 0x84;
    g_double.sense = Sense(2, 0x04, 0, 0);
    EXPECT_EQ(1, transport.Command(tur, 6));
    // The sense is reported by the return value 1 alone; the driver error is set to 0, no longer
    // the -1 from SetUp.
    EXPECT_EQ(0, LastDriverError());
    const uint8_t send[10] = {0x2A, 0, 0x85, 0, 0, 0, 0, 0, 4, 0};
    const uint8_t data[4] = {};
    EXPECT_EQ(1, transport.CommandOut(send, 10, data, 4));

    g_double.sense.clear();
    // 0x84 without its top bit: an error with no autosense, so there is nothing to interpret and
    // the general 129 results.
    g_double.srbStatus = 0x04;
    EXPECT_EQ(129, transport.Command(tur, 6));
    EXPECT_EQ(129, LastDriverError());
    // The call itself fails while the status still says 1, which shows that a good status does not
    // outweigh a FALSE result.
    g_double.result = FALSE;
    g_double.srbStatus = 1;
    std::vector<uint8_t> buffer(16);
    const uint8_t read[10] = {0x28, 0, 0x69, 0, 0, 0, 0, 0, 16, 0};
    // Clears the status object first, so the 129 read from it below belongs to this command.
    transport.GetStatus()->Reset();
    EXPECT_EQ(129, transport.CommandIn(read, 10, buffer.data(), 16, nullptr));
    EXPECT_EQ(129, transport.GetStatus()->GetErrorCode());
    // Status 1 but fewer bytes than asked, without sense: a failure.
    g_double.result = TRUE;
    g_double.delivered = 8;
    EXPECT_EQ(129, transport.CommandIn(read, 10, buffer.data(), 16, nullptr));
    // The status's two top bits do not count.
    g_double.delivered = 16;
    // 0xC1 without its two top bits is 0x01, the same success status the double gives by default.
    g_double.srbStatus = 0xC1;
    EXPECT_EQ(0, transport.CommandIn(read, 10, buffer.data(), 16, nullptr));
}

TEST(ScsiTransportSearch, DeviceNumbersComeFromCharacters39To42AndWithoutScanner0ThereIsNone) {
    const std::string id = "SCSI\\SCANNER&VEN_NORVI&PROD_PLT470&REV_0012\\0";
    ASSERT_EQ("0012", id.substr(39, 4));
    EXPECT_EQ(12, CScsiScanTransport::DeviceNumberFromId(id));
    // One character short of the four digits at 39 to 42, which gives 0 and not a number read from
    // three digits.
    EXPECT_EQ(0, CScsiScanTransport::DeviceNumberFromId(id.substr(0, 42)));
    EXPECT_EQ(0, CScsiScanTransport::DeviceNumberFromId(""));
    EXPECT_EQ(1234, CScsiScanTransport::DeviceNumberFromId(std::string(39, 'x') + "1234"));
    try {
        // The default constructor searches the real machine, so this holds only where no scanner
        // answers there.
        CScsiScanTransport none;
        FAIL() << "a transport without \\\\.\\Scanner0";
    } catch (const DriverError& e) {
        EXPECT_EQ(129, e.number);
    }
}

namespace {

const HANDLE kFakeDevice = reinterpret_cast<HANDLE>(0x4321);
std::string g_openable;  // the one device file that opens
std::vector<std::string> g_opened;

// Notes each path before answering, so failed tries are recorded as well and a test can check the
// order of the search.
HANDLE FakeOpen(const char* path, bool) {
    g_opened.push_back(path);
    return g_openable == path ? kFakeDevice : INVALID_HANDLE_VALUE;
}

// Registry entries of the search, removed again by the destructor.
struct ClassKeys {
    std::vector<std::string> keys;
    // Writes below HKEY_LOCAL_MACHINE, so the tests need the rights for that. Setting the same
    // value again replaces it.
    void Set(const std::string& key, const char* name, const std::string& text, DWORD type = REG_SZ) {
        HKEY h = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                                                 nullptr));
        // The size counts the terminator. For REG_MULTI_SZ the text brings a NUL after each
        // string, and this last one closes the list.
        RegSetValueExA(h, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() + 1));
        RegCloseKey(h);
        keys.push_back(key);
    }
    ~ClassKeys() {
        // A key set several times is listed several times; the later deletes just fail, and their
        // result is ignored.
        for (const auto& key : keys) RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
        HKEY h = nullptr;
        // RegDeleteKeyA does not delete a key that has subkeys, so the settings key may still
        // exist here; then the tests' value is taken out by itself.
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kBatchSettingsKey, 0, KEY_ALL_ACCESS, &h) == ERROR_SUCCESS) {
            RegDeleteValueA(h, kScsiMatchingIdsValue);
            RegCloseKey(h);
        }
    }
};

// The prefix is 39 characters long, so a four-digit `number` lands exactly where
// DeviceNumberFromId reads it.
std::string DeviceId(const char* number) { return std::string("SCSI\\SCANNER&VEN_NORVI&PROD_PLT470&REV_") + number + "\\0"; }

class ScsiSearch : public ::testing::Test {
protected:
    void SetUp() override {
        g_double = ScsiDouble();
        g_double.delivered = 96;
        // The first INQUIRY byte carries the device type, and 6 is the type for scanners.
        g_double.dataIn = {6};  // a scanner
        g_opened.clear();
        g_openable = "\\\\.\\Scanner0";
    }
};

}  // namespace

TEST_F(ScsiSearch, Scanner0AnsweringAsAScannerIsFoundTheClassKeyOnlyGivesItsNumber) {
    ClassKeys keys;
    const std::string cls = std::string(kScsiClassKey) + "\\0003";
    keys.Set(cls, "CreateFileName", "\\\\.\\Scanner0");  // no "DriverDesc": still looked at
    keys.Set(cls, "DeviceID", DeviceId("0007"));
    CScsiScanTransport found(FakeOpen, RecordingIoControl, CScsiScanTransport::SearchPath::Newer);
    EXPECT_EQ(7, found.DeviceNumber());
    // 0x12 is INQUIRY: the search asks the opened device for its type, as a data-in request,
    // before accepting it.
    EXPECT_EQ(0x12, g_double.request.Cdb[0]);
    EXPECT_EQ(0x48u, g_double.request.SrbFlags);

    // A DeviceID too short to hold a number does not spoil the search: the device is still found,
    // with number 0.
    keys.Set(cls, "DeviceID", "SCSI\\SHORT");
    CScsiScanTransport shortId(FakeOpen, RecordingIoControl, CScsiScanTransport::SearchPath::Newer);
    EXPECT_EQ(0, shortId.DeviceNumber());
}

TEST_F(ScsiSearch, NoScanner0OrAnotherDeviceTypeIsNotFound) {
    for (int which = 0; which < 2; ++which) {
        if (which == 0) g_openable.clear();
        if (which == 1) g_double.dataIn = {3};  // a processor, not a scanner
        try {
            CScsiScanTransport none(FakeOpen, RecordingIoControl, CScsiScanTransport::SearchPath::Newer);
            FAIL() << which;
        } catch (const DriverError& e) {
            EXPECT_EQ(129, e.number);
        }
    }
}

TEST_F(ScsiSearch, OlderSystemsTakeTheListedDeviceOrTheFirstNumberFromTheTop) {
    ClassKeys keys;
    // Two strings, of which only the second matches the class key below, so the search has to read
    // past the first.
    keys.Set(kBatchSettingsKey, kScsiMatchingIdsValue, std::string("SCSI\\OTHERSCANNER") + '\0' + "SCSI\\PLT470SCSI" + '\0',
             REG_MULTI_SZ);
    const std::string old = std::string(kScsiOldClassKey) + "\\0001";
    keys.Set(old, "MatchingDeviceId", "scsi\\plt470scsi");  // compared without case
    keys.Set(old, "CreateFileName", "\\\\.\\Scanner4");
    keys.Set(old, "DeviceID", DeviceId("0004"));
    g_openable = "\\\\.\\Scanner4";
    CScsiScanTransport listed(FakeOpen, RecordingIoControl, CScsiScanTransport::SearchPath::Older);
    EXPECT_EQ(4, listed.DeviceNumber());

    // Nothing listed opens: the numbers from 50 down; the first that opens wins.
    g_openable = "\\\\.\\Scanner12";
    // Forgets the first search, so that the record holds the second one alone.
    g_opened.clear();
    CScsiScanTransport numbered(FakeOpen, RecordingIoControl, CScsiScanTransport::SearchPath::Older);
    EXPECT_EQ(12, numbered.DeviceNumber());
    ASSERT_GE(g_opened.size(), 2u);
    // From 50 down to 12 is 50 - 12 + 1 = 39 tries, so the 39th entry from the end is where the
    // numbered run began. Counting from the end leaves out whatever was tried before it.
    EXPECT_EQ("\\\\.\\Scanner50", g_opened[g_opened.size() - 39]);
    EXPECT_EQ("\\\\.\\Scanner12", g_opened.back());
}

TEST(AspiTransport, AMissingManagerGives123AndOneWithoutTheEntriesGives129) {
    try {
        CAspiTransport aspi("PLT-470", "\\system32\\orv-no-such-aspi.dll");
        FAIL();
    } catch (const DriverError& e) {
        EXPECT_EQ(123, e.number);
    }
    try {
        // This library loads but has no ASPI entry points, which separates the 129 case from the
        // 123 of a library that cannot be loaded.
        CAspiTransport aspi("PLT-470", "\\system32\\kernel32.dll");
        FAIL();
    } catch (const DriverError& e) {
        EXPECT_EQ(129, e.number);
    }
}

TEST(AspiTransport, TheSecondSetsTransportWithoutAManagerAnswers129) {
    CAspiTransport2 aspi;
    const uint8_t tur[6] = {};
    uint8_t buffer[96];
    uint32_t length = 96, residual = 0;
    EXPECT_EQ(3, aspi.GetInterfaceType());
    EXPECT_EQ(129, aspi.Command(tur, 6));
    EXPECT_EQ(129, aspi.CommandOut(tur, 6, buffer, 1));
    EXPECT_EQ(129, aspi.CommandIn(tur, 6, buffer, 96, &residual));
    EXPECT_EQ(129, aspi.Read10(0x69, &length, 0, buffer, &residual));
    // Send10Ex answers 0 where the four calls before it answer 129, so its result cannot be
    // checked the same way as theirs.
    EXPECT_EQ(0, aspi.Send10Ex(0x85, 0, 0, 1, buffer));
}

TEST(TransportChoice, InterfaceTypesMakeTheirTransportsAndAFailedConnectFailsInitialisation) {
    try {
        // The SCSI search fails inside the constructor, and its DriverError passes through to
        // whoever creates the scanner.
        CGenericScanner scsi("", 0, 0, 1);
        FAIL() << "no SCSI scanner here";
    } catch (const DriverError& e) {
        EXPECT_EQ(129, e.number);
    }
    // Type 2 makes no transport and does not throw, so callers must expect a null Transport();
    // InitializeScanner copes with it and answers FALSE.
    CGenericScanner none("", 0, 0, 2);
    EXPECT_EQ(nullptr, none.Transport());
    EXPECT_FALSE(none.InitializeScanner());

    // Type 4 with no scanner on the network: the probe fails, Connect throws,
    // InitializeScanner answers FALSE instead of letting it through.
    CGenericScanner network("", 0, 0, 4);
    ASSERT_NE(nullptr, dynamic_cast<CNetScanTransport*>(network.Transport()));
    EXPECT_EQ(nullptr, dynamic_cast<CNetScanTransport2*>(network.Transport()));
    // The transport's own number differs from the type asked for: the scanner was made with 4, its
    // transport says 5.
    EXPECT_EQ(5, network.Transport()->GetInterfaceType());
    // 220 is 0xDC, the same fill the SCSI transport used for a short read before a test changed
    // it.
    EXPECT_EQ(220u, network.Transport()->GetFillByte());
    EXPECT_FALSE(network.InitializeScanner());
}
