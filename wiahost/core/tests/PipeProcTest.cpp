// The command loop over a scripted stream: what the WIA side reads back after
// each header, and how the stream stays in step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CoreDoubles.h"
#include "HostLog.h"
#include "PipeProc.h"

using wiahost::CXB360Proc;
using namespace wiahosttest;
namespace wp = orv::wiapipe;

namespace {

const std::vector<uint8_t> kTestUnitReady = {0x00, 0, 0, 0, 0, 0};
// The status record carries 16 sense bytes while the emulation produces 14, so real sense data
// ends in two zero bytes here.
const std::vector<uint8_t> kNoSense(16, 0);

std::vector<uint8_t> Read10(uint32_t transfer) {
    return {0x28, 0, 0, 0, 0, 0, uint8_t(transfer >> 16), uint8_t(transfer >> 8), uint8_t(transfer), 0};
}

std::vector<uint8_t> SenseOf(const wp::WiaPipeStatus& s) { return std::vector<uint8_t>(s.sense, s.sense + 16); }

// Each test queues all its headers and data, calls Run, then reads the answers in the same order.
// An answer left unread shifts those after it, which is why tests also consume the statuses of the
// port name and the lock.
class Loop : public ::testing::Test {
protected:
    // The announced length includes the terminating zero. This header is answered with a status of
    // its own.
    void PortName(const std::string& name) {
        m_stream.Header(wp::kCodePortName, uint32_t(name.size() + 1));
        std::vector<uint8_t> bytes(name.begin(), name.end());
        bytes.push_back(0);
        m_stream.Bytes(bytes);
    }
    // Nothing is processed until here, so driver flags set after the headers were queued still
    // apply. It can be called again on the same m_proc, which keeps its port name between runs.
    void Run() {
        m_stream.Header(wp::kCodeEnd, 0);
        m_proc.PipeProc();
        EXPECT_EQ(0u, m_stream.unread()) << "the loop ends at the end code, with everything read";
    }

    // m_proc points at the stream and the loader, so it is declared last and destroyed first.
    MemoryStream m_stream;
    FakeLoader m_loader;
    CXB360Proc m_proc{&m_stream, m_loader};
};

TEST_F(Loop, ScsiBeforeTheLockIsACheckConditionWithZeroSense) {
    m_stream.Header(wp::kCodeNoData, 0, kTestUnitReady);
    m_stream.Header(wp::kCodeLock, 0);  // no port name yet: stays unlocked
    m_stream.Header(wp::kCodeNoData, 0, kTestUnitReady);
    Run();
    for (int i = 0; i < 3; ++i) {
        const wp::WiaPipeStatus s = m_stream.Status();
        // The middle answer is the lock's: 0 although nothing was loaded. The third status, again
        // -1, is what shows that the lock had no effect.
        EXPECT_EQ(i == 1 ? 0 : -1, s.status) << "status " << i;
        EXPECT_EQ(kNoSense, SenseOf(s));
    }
    EXPECT_EQ(0u, m_stream.written()) << "the end code has no status";
    EXPECT_TRUE(m_loader.record.loads.empty());
}

TEST_F(Loop, LockedCommandsRunAndUnlockKeepsTheLastSense) {
    PortName("\\\\.\\USBSCAN0");
    m_stream.Header(wp::kCodeLock, 0);
    m_stream.Header(wp::kCodeLock, 0);  // already loaded: nothing reloaded
    m_stream.Header(wp::kCodeNoData, 0, kTestUnitReady);
    m_stream.Header(wp::kCodeDataIn, 4, Read10(4));  // no page: sequence error
    m_stream.Header(wp::kCodeUnlock, 0);
    m_stream.Header(wp::kCodeNoData, 0, kTestUnitReady);
    Run();
    EXPECT_EQ(std::vector<std::string>{"\\\\.\\USBSCAN0"}, m_loader.record.loads);
    EXPECT_EQ(1, m_loader.record.unloads);
    // Port name, two locks and TEST UNIT READY, in that order.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(0, m_stream.Status().status) << "status " << i;
    EXPECT_EQ(std::vector<uint8_t>(4, 0), m_stream.Take(4)) << "code 2 sends its data length, zeroed";
    const std::vector<uint8_t> sequenceError = {0xF0, 0, 5, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0x2C, 0, 0, 0};
    wp::WiaPipeStatus s = m_stream.Status();
    EXPECT_EQ(-1, s.status);
    EXPECT_EQ(sequenceError, SenseOf(s));
    EXPECT_EQ(0, m_stream.Status().status) << "unlock";
    s = m_stream.Status();
    EXPECT_EQ(-1, s.status) << "after unlock";
    EXPECT_EQ(sequenceError, SenseOf(s)) << "the sense data of the last failed command";
    EXPECT_EQ(0u, m_stream.written());
}

// Both headers announce no data, so there is nothing to skip before the next one.
TEST_F(Loop, UnknownCodesAreAnsweredGoodAndChangeNothing) {
    m_stream.Header(7, 0);
    m_stream.Header(-2, 0);
    Run();
    EXPECT_EQ(0, m_stream.Status().status);
    EXPECT_EQ(0, m_stream.Status().status);
    EXPECT_EQ(0u, m_stream.written());
}

// A refused command has the same status -1 as a check condition; the all-zero sense is what tells
// them apart.
TEST_F(Loop, RefusedCommandsCarryZeroSense) {
    PortName("p");
    m_stream.Header(wp::kCodeLock, 0);
    m_stream.Header(wp::kCodeNoData, 0, {0x1B});  // SCAN without data: not an opcode of that direction
    Run();
    EXPECT_EQ(0, m_stream.Status().status);
    EXPECT_EQ(0, m_stream.Status().status);
    const wp::WiaPipeStatus s = m_stream.Status();
    EXPECT_EQ(-1, s.status);
    EXPECT_EQ(kNoSense, SenseOf(s));
}

// Of the 300 bytes 259 are kept, and the other 41 must still be taken off the stream, or they
// would be parsed as the next header. The final -1 is the ordinary answer to a command sent before
// any lock.
TEST_F(Loop, ANameLongerThanTheFieldIsReadWholeAndKeptTo259Characters) {
    const std::string name(300, 'n');
    m_stream.Header(wp::kCodePortName, 300);  // no terminator at all
    m_stream.Bytes(std::vector<uint8_t>(name.begin(), name.end()));
    m_stream.Header(wp::kCodeNoData, 0, kTestUnitReady);
    Run();
    EXPECT_EQ(std::string(259, 'n'), m_proc.port_name());
    EXPECT_EQ(0, m_stream.Status().status) << "port name";
    EXPECT_EQ(-1, m_stream.Status().status) << "the next header was read as a header";
}

TEST_F(Loop, WithoutABufferTheDataStillTravelsAndTheNextHeaderIsAHeader) {
    PortName("p");
    m_stream.Header(wp::kCodeLock, 0);
    // Low enough that the 5000-byte transfers below get no buffer, while the commands without data
    // still run.
    m_proc.SetAllocationLimit(100);
    // Code 1 with 5000 bytes of data that look like headers (code 3).
    m_stream.Header(wp::kCodeDataOut, 5000, {0x24});
    std::vector<uint8_t> data(5000, 0);
    // Sets just the lowest byte of each pretended code, which is enough in little-endian order.
    // Had the loop failed to drain the data, it would take these as locks and send extra statuses,
    // upsetting the checks below.
    for (size_t i = 0; i + 4 <= data.size(); i += 28) data[i] = wp::kCodeLock;
    m_stream.Bytes(data);
    // Code 2 with 5000 bytes: zeros in their place, then the status.
    m_stream.Header(wp::kCodeDataIn, 5000, {0x12, 0, 0, 0, 0xFF});
    m_stream.Header(wp::kCodeNoData, 0, kTestUnitReady);
    Run();
    EXPECT_EQ(0, m_stream.Status().status);
    EXPECT_EQ(0, m_stream.Status().status);
    EXPECT_EQ(14, m_stream.Status().status) << "code 1";
    // For code 2 the data comes before the status, so it has to be taken first.
    EXPECT_EQ(std::vector<uint8_t>(5000, 0), m_stream.Take(5000));
    EXPECT_EQ(14, m_stream.Status().status) << "code 2";
    EXPECT_EQ(0, m_stream.Status().status) << "the next command";
    EXPECT_EQ(0u, m_stream.written());
    EXPECT_TRUE(m_loader.record.params.empty()) << "the command without a buffer did not run";
}

// The length in the header, not the one in the CDB, decides how much comes back: the READ(10) asks
// for 3 bytes, but its header says 9, so 9 zeros precede the failing status. With length 0 the
// status follows at once.
TEST_F(Loop, CodeTwoSendsExactlyItsLengthAlsoOnCheckCondition) {
    PortName("p");
    m_stream.Header(wp::kCodeLock, 0);
    m_stream.Header(wp::kCodeDataIn, 20, {0x03, 0, 0, 0, 20});  // REQUEST SENSE fills 14 of 20
    m_stream.Header(wp::kCodeDataIn, 9, Read10(3));  // odd: check condition
    m_stream.Header(wp::kCodeDataIn, 0, {0x12});     // no data at all
    Run();
    // Drops the answers to the port name and the lock.
    m_stream.Status();
    m_stream.Status();
    const std::vector<uint8_t> sense = m_stream.Take(20);
    EXPECT_EQ(0xF0, sense[0]);
    EXPECT_EQ(std::vector<uint8_t>(6, 0), std::vector<uint8_t>(sense.begin() + 14, sense.end()))
        << "the bytes the command left are zero, not leftover memory";
    EXPECT_EQ(0, m_stream.Status().status);
    EXPECT_EQ(std::vector<uint8_t>(9, 0), m_stream.Take(9));
    EXPECT_EQ(-1, m_stream.Status().status);
    EXPECT_EQ(0, m_stream.Status().status);
    EXPECT_EQ(0u, m_stream.written());
}

// The log's lines, kept for a test.
struct KeptLog : wiahost::ILogSink {
    // The sink is global, so the destructor has to take it out again; otherwise later tests would
    // log into a destroyed object.
    KeptLog() { wiahost::SetLogSink(this); }
    ~KeptLog() override { wiahost::SetLogSink(nullptr); }
    bool Enabled() override { return true; }
    void Line(const char* text) override { lines.push_back(text); }
    void Dump(const char* text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

TEST_F(Loop, TheCdbDumpTakesAtMostSixteenBytesAndNeverANegativeCount) {
    KeptLog log;
    PortName("p");
    m_stream.Header(wp::kCodeLock, 0);
    m_stream.Header(wp::kCodeNoData, 0, {0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 100000);
    m_stream.Header(wp::kCodeNoData, 0, kTestUnitReady, -5);
    Run();
    std::vector<std::string> dumps;
    for (const std::string& line : log.lines)
        if (line.rfind("CDB : ", 0) == 0) dumps.push_back(line);
    // ASSERT rather than EXPECT, since the lines below index both entries.
    ASSERT_EQ(2u, dumps.size());
    EXPECT_EQ("CDB : 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \r\n", dumps[0]);
    EXPECT_EQ("CDB : \r\n", dumps[1]);
    // Port name, lock and both commands succeed: the odd CDB counts affect the dump but not the
    // execution.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(0, m_stream.Status().status);
}

// A command or a lock that runs out of memory fails alone with status 14
// (no check condition), the stream stays in step and the next command runs.
TEST_F(Loop, ACommandOrALockWithoutMemoryIsStatus14AndTheLoopGoesOn) {
    PortName("p");
    m_stream.Header(wp::kCodeLock, 0);
    m_stream.Header(wp::kCodeDataOut, 0, {0x1B});  // SCAN: no memory for the page
    m_stream.Header(wp::kCodeDataIn, 4, Read10(4));  // nothing was kept of it: sequence error
    m_stream.Header(wp::kCodeUnlock, 0);
    m_loader.driver.scan_without_memory = true;
    Run();
    EXPECT_EQ(0, m_stream.Status().status) << "port name";
    EXPECT_EQ(0, m_stream.Status().status) << "lock";
    // The double counts the call before it throws, so 1 shows that the command did reach the
    // driver.
    EXPECT_EQ(1, m_loader.record.scans);
    EXPECT_EQ(wp::kStatusNoBuffer, m_stream.Status().status) << "SCAN";
    EXPECT_EQ(std::vector<uint8_t>(4, 0), m_stream.Take(4));
    EXPECT_EQ(-1, m_stream.Status().status) << "the next command ran";
    EXPECT_EQ(0, m_stream.Status().status) << "unlock";

    // The second round sends no port name; the one from the first run is still used. The unlock
    // before it matters, because a lock on a loaded driver would not call Load again.
    m_loader.without_memory = true;
    m_stream.Header(wp::kCodeLock, 0);
    m_stream.Header(wp::kCodeNoData, 0, kTestUnitReady);
    Run();
    // The first successful load plus the attempt that threw, which is recorded too.
    EXPECT_EQ(2u, m_loader.record.loads.size());
    EXPECT_EQ(wp::kStatusNoBuffer, m_stream.Status().status) << "lock";
    EXPECT_EQ(-1, m_stream.Status().status) << "not locked";
    EXPECT_EQ(0u, m_stream.written());
}

// The header promises 100 bytes and 10 arrive, so the read fails. PipeProc is called directly
// because Run would queue an end code, whose bytes would count towards the missing data. One
// status is still written before the loop returns.
TEST_F(Loop, ABrokenPipeEndsTheLoop) {
    m_stream.Header(wp::kCodeDataOut, 100, {0x24});
    m_stream.Bytes(std::vector<uint8_t>(10, 0));  // the WIA side went away
    m_proc.PipeProc();
    EXPECT_EQ(wp::kStatusPipeFailed, m_stream.Status().status);
    EXPECT_EQ(0u, m_stream.written());
}

}  // namespace
