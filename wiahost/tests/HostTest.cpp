// xb360host.exe (a copy beside this test program) driven by the scripted WIA
// side, with a recording Glassbed.dll beside it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CdbCases.h"
#include "RegistryGuard.h"
#include "WiaSession.h"

namespace wp = orv::wiapipe;
using wiaside::CWiaSession;
using wiaside::Reply;

namespace {

// Starts the real host program as a child process, plays the WIA side over a named pipe, and then
// reads the text files the run left in the temp folder. A case sets environment variables first,
// because the child gets its copy when it starts; then come pipe, start, port name, lock, commands
// and the end code. The record of driver calls is read after the host has exited, when it is
// complete. Variables, record file and log files have fixed names shared by the cases, so the
// cases cannot run side by side.
constexpr const char* kHostKey = "Software\\Norvi Electronics Inc.\\XB360\\xb360host";
constexpr DWORD kExitMs = 30000;

std::string HostPath() { return orvtest::ProgramFolder() + "xb360host.exe"; }

// GetTempPathA ends its path with a backslash, so the name can follow directly.
std::string TempPath(const char* name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + name;
}

// A file that does not exist gives an empty list, which is how cases check that no driver call was
// recorded.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Without a pipe name the host only waits its designed twenty seconds: that
// one is started before the first case (when its case is to run) and waited
// for by the last, so that its wait overlaps the other cases instead of adding
// to them. It has a record file of its own.
class EarlyNoPipeHost : public ::testing::Environment {
public:
    // Looks through the registered tests for one of the NoPipeHost suite that the filter lets run.
    // With a filter of Host.* it returns false and no extra process is started. The suite's name
    // here must match the one in the TEST at the end.
    static bool Wanted() {
        const ::testing::UnitTest& all = *::testing::UnitTest::GetInstance();
        for (int i = 0; i < all.total_test_suite_count(); ++i) {
            const ::testing::TestSuite& suite = *all.GetTestSuite(i);
            if (std::string(suite.name()) != "NoPipeHost") continue;
            for (int j = 0; j < suite.total_test_count(); ++j)
                if (suite.GetTestInfo(j)->should_run()) return true;
        }
        return false;
    }
    void SetUp() override {
        if (!Wanted()) return;
        record = TempPath("xb360host-nopipe-record.txt");
        DeleteFileA(record.c_str());
        // The variable is needed only while StartHost creates the process, which takes its copy
        // then; it is removed again right after.
        SetEnvironmentVariableA("WIAHOST_RECORD", record.c_str());
        session = new CWiaSession;
        // The result is only stored here; the case itself asserts it, so that a failed start
        // counts against that case.
        started = session->StartHost(HostPath(), "");
        SetEnvironmentVariableA("WIAHOST_RECORD", nullptr);
    }
    void TearDown() override {
        delete session;  // ends the host if its case did not wait for it
        session = nullptr;
    }

    // Static, because the case has no pointer to the environment object, which googletest owns.
    static CWiaSession* session;
    static bool started;
    static std::string record;
};
CWiaSession* EarlyNoPipeHost::session = nullptr;
bool EarlyNoPipeHost::started = false;
std::string EarlyNoPipeHost::record;
// The variable exists so that the call runs during static initialization, before RUN_ALL_TESTS,
// which is when an environment has to be registered.
const ::testing::Environment* const g_earlyNoPipeHost = ::testing::AddGlobalTestEnvironment(new EarlyNoPipeHost);

const std::vector<uint8_t> kZeroSense(14, 0);
// Sense key 5 (illegal request) with code 0x2C (command sequence error), such as a READ gets when
// there is no page.
const std::vector<uint8_t> kSequenceError = {0xF0, 0, 5, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0x2C, 0};

class Host : public ::testing::Test {
protected:
    // The last two variables may be left over from an earlier case in this process, and the next
    // host would inherit them. A case that wants its own values sets them after this and before
    // Start.
    void SetUp() override {
        m_record = TempPath("xb360host-record.txt");
        DeleteFileA(m_record.c_str());
        SetEnvironmentVariableA("WIAHOST_RECORD", m_record.c_str());
        SetEnvironmentVariableA("WIAHOST_INIT", nullptr);
        SetEnvironmentVariableA("WIAHOST_PAGE", nullptr);
    }
    // The pipe has to exist before the host starts, since the host is given its name and connects
    // to it.
    void Start(CWiaSession& s) {
        ASSERT_TRUE(s.CreatePipe());
        ASSERT_TRUE(s.StartHost(HostPath()));
        ASSERT_TRUE(s.WaitConnected(30000));
    }
    // The port name goes first because the lock opens the driver object on it. Status 0 does not
    // prove that anything was loaded, because a failed Init is answered in the same way.
    void Locked(CWiaSession& s, const std::string& port = "\\\\.\\USBSCAN0") {
        Start(s);
        ASSERT_TRUE(s.PortName(port).ok);
        const Reply lock = s.Lock();
        ASSERT_TRUE(lock.ok);
        EXPECT_EQ(0, lock.status.status);
    }
    // code begins as 1, so an exit code that was never filled in cannot pass for 0. Waiting for
    // the exit also completes the record and the log.
    void EndAndExit(CWiaSession& s) {
        ASSERT_TRUE(s.End());
        wp::WiaPipeStatus none{};
        EXPECT_FALSE(s.ReadStatus(&none, 5000)) << "the end code has no status; the pipe is closed";
        DWORD code = 1;
        EXPECT_TRUE(s.WaitHostExit(kExitMs, &code));
        EXPECT_EQ(0u, code);
    }
    std::vector<std::string> Record() { return Lines(m_record); }

    std::string m_record;
};

TEST_F(Host, ScsiBeforeTheLockAndUnknownCodes) {
    CWiaSession s;
    Start(s);
    Reply r = s.Command(wp::kCodeNoData, wiaside::CdbTestUnitReady());
    ASSERT_TRUE(r.ok);
    // No driver object is loaded yet, so the command fails without any sense to explain it.
    EXPECT_EQ(-1, r.status.status);
    EXPECT_EQ(kZeroSense, r.Sense());
    r = s.Lock();  // no port name yet
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(0, r.status.status);
    // An unknown code still gets a status, so both sides stay in step on the pipe.
    r = s.Command(55, {});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(0, r.status.status);
    r = s.Command(wp::kCodeDataIn, wiaside::CdbInquiry(36), {}, 36);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(-1, r.status.status);
    EXPECT_EQ(std::vector<uint8_t>(36, 0), r.data) << "code 2 sends its length also on check condition";
    EndAndExit(s);
    // The lock without a port name was answered with 0 but loaded nothing.
    EXPECT_TRUE(Record().empty());
}

TEST_F(Host, APageThroughTheRecordingDriverObject) {
    // Makes a page of 3 x 10 = 30 bytes: the first READ of 20 is filled, the second finds 10 and
    // reports 20 - 10 = 10 missing.
    SetEnvironmentVariableA("WIAHOST_PAGE", "3,10");
    CWiaSession s;
    Locked(s);
    Reply r = s.Lock();  // already loaded
    EXPECT_EQ(0, r.status.status);
    r = s.Command(wp::kCodeDataIn, wiaside::CdbInquiry(64, true, 0xF0), {}, 64);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(0, r.status.status);
    // Bytes 24 to 27 hold the glass length, high byte first: 0x36D8 is 14040.
    EXPECT_EQ(std::vector<uint8_t>({0, 0, 0x36, 0xD8}), std::vector<uint8_t>(r.data.begin() + 24, r.data.begin() + 28));
    wiaside::Window w;
    w.xres = 240;
    w.yres = 240;
    w.left = 5;
    w.top = 7;
    w.width = 1200;
    w.length = 600;
    w.composition = 5;
    const std::vector<uint8_t> window = wiaside::WindowParameters(w);
    r = s.Command(wp::kCodeDataOut, wiaside::CdbSetWindow(48), window);
    EXPECT_EQ(0, r.status.status);
    r = s.Command(wp::kCodeDataOut, wiaside::CdbScan(), {});
    EXPECT_EQ(0, r.status.status);
    r = s.Command(wp::kCodeDataIn, wiaside::CdbRead10(20), {}, 20);
    EXPECT_EQ(0, r.status.status);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(i, r.data[i]);
    r = s.Command(wp::kCodeDataIn, wiaside::CdbRead10(20), {}, 20);
    EXPECT_EQ(-1, r.status.status);
    EXPECT_EQ(std::vector<uint8_t>({0xF0, 0, 0x20, 0, 0, 0, 10, 6, 0, 0, 0, 0, 0, 0}), r.Sense());
    for (int i = 0; i < 10; ++i) ASSERT_EQ(20 + i, r.data[i]);
    EXPECT_EQ(std::vector<uint8_t>(10, 0), std::vector<uint8_t>(r.data.begin() + 10, r.data.end()))
        << "what the command did not fill is zero";
    // Once, then the initial form.
    r = s.Command(wp::kCodeDataIn, wiaside::CdbRequestSense(14), {}, 14);
    // The same sense already came with the failed READ's status. Sending it there does not use it
    // up; REQUEST SENSE does.
    EXPECT_EQ(std::vector<uint8_t>({0xF0, 0, 0x20, 0, 0, 0, 10, 6, 0, 0, 0, 0, 0, 0}), r.data);
    // The short READ above released the page, so this one finds none.
    r = s.Command(wp::kCodeDataIn, wiaside::CdbRead10(2), {}, 2);
    EXPECT_EQ(kSequenceError, r.Sense());
    r = s.Unlock();
    EXPECT_EQ(0, r.status.status);
    r = s.Command(wp::kCodeNoData, wiaside::CdbTestUnitReady());
    EXPECT_EQ(-1, r.status.status) << "after unlock";
    EXPECT_EQ(kSequenceError, r.Sense()) << "the sense data of the last failed command";
    EndAndExit(s);
    // The second lock leaves no line here, so it did not load again. The page is released by the
    // short READ, well before the unlock brings Uninit and Release. The depth of 24 follows from
    // composition 5.
    const std::vector<std::string> expected = {"CreateFlatbedDriverEx 0",
                                               "Init \\\\.\\USBSCAN0",
                                               "get_scannerinfo 16",
                                               "get_scannerinfo 16",  // SET WINDOW's glass
                                               "set_scanparam 40 1200 600 5 7 240 240 24 128 4",
                                               "scan",
                                               "page released",
                                               "Uninit",
                                               "Release"};
    EXPECT_EQ(expected, Record());
}

// The emulation's table of commands, each on a freshly loaded driver object
// (unlock and lock drop the page): good is status 0, a check condition status
// -1 with the row's sense, a refusal status -1 with zero sense.
TEST_F(Host, TheTableOfCommandsThroughTheProgram) {
    // 4 x 10 = 40 bytes, the size of the page in the core tests, so the residues in the shared
    // table hold here too.
    SetEnvironmentVariableA("WIAHOST_PAGE", "4,10");
    CWiaSession s;
    Locked(s);
    for (const cdbcases::Case& c : cdbcases::Cases()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(0, s.Unlock().status.status);
        ASSERT_EQ(0, s.Lock().status.status);
        if (c.page) {
            ASSERT_EQ(0, s.Command(wp::kCodeDataOut, wiaside::CdbScan()).status.status);
        }
        Reply r;
        switch (c.dir) {
        case cdbcases::Dir::None: r = s.Command(wp::kCodeNoData, c.cdb); break;
        case cdbcases::Dir::Out: r = s.Command(wp::kCodeDataOut, c.cdb, c.data); break;
        // An In row sends only the length it expects; the contents of its data stay on this side.
        case cdbcases::Dir::In: r = s.Command(wp::kCodeDataIn, c.cdb, {}, uint32_t(c.data.size())); break;
        }
        ASSERT_TRUE(r.ok);
        if (c.result == orv::scsiemu::kGood) {
            EXPECT_EQ(0, r.status.status);
        } else {
            EXPECT_EQ(-1, r.status.status);
            // The pipe knows only 0 and -1, so a check condition and a refusal can be told apart
            // by the sense alone.
            const std::vector<uint8_t> sense = c.result == orv::scsiemu::kCheckCondition
                                                   ? std::vector<uint8_t>(c.sense.begin(), c.sense.end())
                                                   : kZeroSense;
            EXPECT_EQ(sense, r.Sense());
        }
        // The status has room for 16 sense bytes, of which 14 are used; the OR is 0 only if both
        // spare bytes are.
        EXPECT_EQ(0, r.status.sense[14] | r.status.sense[15]);
    }
    EndAndExit(s);
}

TEST_F(Host, AFailedInitLeavesTheDeviceUnlocked) {
    // The high bit makes this a failure code for the driver object's Init.
    SetEnvironmentVariableA("WIAHOST_INIT", "0x80FF0001");
    CWiaSession s;
    Start(s);
    ASSERT_TRUE(s.PortName("\\\\.\\USBSCAN0").ok);
    // The lock is answered with 0 all the same; only the next command shows that no device is
    // there.
    EXPECT_EQ(0, s.Lock().status.status);
    const Reply r = s.Command(wp::kCodeNoData, wiaside::CdbTestUnitReady());
    EXPECT_EQ(-1, r.status.status);
    EXPECT_EQ(kZeroSense, r.Sense());
    EndAndExit(s);
    // Even after a failed Init the object gets its Uninit and Release.
    const std::vector<std::string> expected = {"CreateFlatbedDriverEx 0", "Init \\\\.\\USBSCAN0", "Uninit", "Release"};
    EXPECT_EQ(expected, Record());
}

TEST_F(Host, APortNameOf300CharactersIsReadWholeAndCutTo259) {
    CWiaSession s;
    Start(s);
    const std::string name(300, 'p');
    // Header and name are sent separately, so that exactly 300 bytes are announced and none of
    // them is a terminator.
    ASSERT_TRUE(s.SendHeader(wp::kCodePortName, 300));
    ASSERT_TRUE(s.Write(name.data(), name.size()));  // no terminator
    wp::WiaPipeStatus status{};
    ASSERT_TRUE(s.ReadStatus(&status));
    EXPECT_EQ(0, status.status);
    const Reply r = s.Lock();
    // Had the host read only the 259 characters it keeps, the other 41 would have been taken for
    // the start of the next header.
    ASSERT_TRUE(r.ok) << "the next header was read as a header";
    EndAndExit(s);
    const std::vector<std::string> record = Record();
    ASSERT_GE(record.size(), 2u);
    EXPECT_EQ("Init " + std::string(259, 'p'), record[1]);
}

TEST_F(Host, DataWithoutABufferIsReadAndNotTakenForHeaders) {
    CWiaSession s;
    Start(s);
    // Far more than a 32-bit process can allocate; the data that follows looks like lock headers.
    ASSERT_TRUE(s.SendHeader(wp::kCodeDataOut, 0xF0000000u, {0x24}));
    // 64 pieces of 28 bytes, the size of a header, each beginning with the lock code. A host that
    // dropped out of the data would take them for locks and answer.
    std::vector<uint8_t> fake(28 * 64, 0);
    for (size_t i = 0; i < fake.size(); i += 28) fake[i] = wp::kCodeLock;
    ASSERT_TRUE(s.Write(fake.data(), fake.size()));
    wp::WiaPipeStatus status{};
    EXPECT_FALSE(s.ReadStatus(&status, 3000)) << "no status before all announced data has arrived";
    // The end code cannot be used here, as its bytes would count as more of the announced data.
    // Closing the pipe in the middle of a transfer must also lead to a normal exit.
    s.ClosePipe();
    DWORD code = 1;
    EXPECT_TRUE(s.WaitHostExit(kExitMs, &code));
    EXPECT_EQ(0u, code);
}

class HostLog : public Host {
protected:
    void SetUp() override {
        // The base call is needed for the record file and the cleared variables.
        Host::SetUp();
        m_log = TempPath("xb360host.log");
        orvtest::SetHklmDword(kHostKey, "WriteLog", 1);
    }
    std::string Older(int n) { return TempPath(("xb360host" + std::to_string(n) + ".log").c_str()); }
    // The host has exited when this returns, so the log can be read or deleted afterwards.
    void Session() {
        CWiaSession s;
        Locked(s);
        // Its CDB is six zeros, the dump that LinesCarryTheirPrefix looks for.
        s.Command(wp::kCodeNoData, wiaside::CdbTestUnitReady());
        EndAndExit(s);
    }

    // As a member it is constructed before SetUp writes the value and destroyed after the case is
    // over.
    orvtest::RegistryKeyGuard m_guard{kHostKey};
    std::string m_log;
};

TEST_F(HostLog, LinesCarryTheirPrefix) {
    // Every line is checked below, so none may come from an earlier run.
    DeleteFileA(m_log.c_str());
    Session();
    const std::vector<std::string> lines = Lines(m_log);
    ASSERT_FALSE(lines.empty());
    bool commandLine = false, cdb = false;
    for (const std::string& line : lines) {
        int y, mo, d, h, mi, sec, ms;
        unsigned tid;
        char colon;
        // Seven numbers for date and time, the thread id in hex and the colon make nine
        // conversions. A line without the full prefix gives fewer and ends the case.
        ASSERT_EQ(9, sscanf(line.c_str(), "%4d/%d/%d %2d:%2d:%2d.%3d [%8X] %c", &y, &mo, &d, &h, &mi, &sec, &ms, &tid,
                            &colon))
            << line;
        EXPECT_EQ(':', colon);
        commandLine |= line.find("CommandLine = \\\\.\\pipe\\wiaside-") != std::string::npos;
        cdb |= line.find(": CDB : 00 00 00 00 00 00 ") != std::string::npos;
    }
    EXPECT_TRUE(commandLine);
    EXPECT_TRUE(cdb) << "the CDB dump";
}

TEST_F(HostLog, AFullLogMovesToTheOlderLogsAndTenAreKept) {
    {
        // 0x80000 is 524288 bytes, enough for the log to count as full. The inner block closes the
        // file before the host opens it.
        std::ofstream big(m_log, std::ios::binary);
        big << std::string(0x80000, 'x');
    }
    for (int n = 0; n < 10; ++n) std::ofstream(Older(n), std::ios::binary) << "older " << n;
    Session();
    // Position 0 means the file begins with the full log; text after it would not matter.
    EXPECT_EQ(0u, orvtest::ReadWholeFile(Older(0)).find(std::string(0x80000, 'x'))) << "xb360host0.log is the full log";
    EXPECT_EQ("older 0", orvtest::ReadWholeFile(Older(1)));
    // Each older log moves up by one: 0 to 1, and so on to 8 to 9. The text "older 9" is lost,
    // which keeps the number at ten.
    EXPECT_EQ("older 8", orvtest::ReadWholeFile(Older(9)));
    EXPECT_LT(orvtest::ReadWholeFile(m_log).size(), 0x80000u) << "a new log";
    for (int n = 0; n < 10; ++n) DeleteFileA(Older(n).c_str());
}

// Defined last, so that it runs last (see EarlyNoPipeHost).
TEST(NoPipeHost, WithoutAPipeNameItWaitsAboutTwentySecondsAndEnds) {
    ASSERT_NE(nullptr, EarlyNoPipeHost::session);
    ASSERT_TRUE(EarlyNoPipeHost::started);
    CWiaSession& s = *EarlyNoPipeHost::session;
    DWORD code = 1;
    ASSERT_TRUE(s.WaitHostExit(60000, &code));
    // Its own lifetime, not the time since the first case: the other cases
    // alone may take that long.
    FILETIME created{}, ended{}, kernel{}, user{};
    // The exit time is defined only once the process has ended, so this has to follow the wait.
    // The session still holds the process handle, which keeps the times readable.
    ASSERT_TRUE(GetProcessTimes(s.host(), &created, &ended, &kernel, &user));
    const auto ticks = [](const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    // FILETIME counts steps of 100 ns, so 10000 of them are a millisecond: 200000000 steps give
    // 20000 ms.
    const uint64_t lifetimeMs = (ticks(ended) - ticks(created)) / 10000;
    EXPECT_EQ(0u, code);
    // The lower limit leaves one second of tolerance under the twenty; the upper one is wide, for
    // a busy machine.
    EXPECT_GE(lifetimeMs, 19000u);
    EXPECT_LT(lifetimeMs, 60000u);
    EXPECT_TRUE(Lines(EarlyNoPipeHost::record).empty()) << "no library was loaded";
}

}  // namespace
