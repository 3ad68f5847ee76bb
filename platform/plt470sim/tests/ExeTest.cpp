// plt470sim.exe: started as the demo starts it, driven through its control pipe.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "BigEndian.h"
#include "ControlPipe.h"
#include "ProgramRun.h"
#include "SimulatedUnitFixture.h"

using namespace plt470sim;

namespace {
constexpr DWORD kStartWaitMs = 60000;
// Commands of a running unit wait longer than the default: under a loaded
// emulator the unit may take seconds to make its pipe anew between commands.
constexpr DWORD kCommandWaitMs = 30000;

std::string commandLine(const std::string& arguments)
{
    return std::string("\"") + PLT470SIM_EXE_PATH + "\" " + arguments;
}

// The program left running while the test drives it; it inherits no handle.
// A run whose output the test reads goes through orvtest::RunProgram, which
// makes the desktop first so that no process it starts keeps the file open.
class RunningExe {
public:
    explicit RunningExe(const std::string& arguments)
    {
        std::string line = commandLine(arguments);
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        started_ = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &process_)
                   != 0;
    }
    ~RunningExe()
    {
        if (started_ && WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0)
            TerminateProcess(process_.hProcess, 1);
        if (started_) {
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
    }
    bool started() const { return started_; }
    // The exit code, once it ended within the time.
    bool ended(DWORD ms, DWORD& code) const
    {
        return WaitForSingleObject(process_.hProcess, ms) == WAIT_OBJECT_0 && GetExitCodeProcess(process_.hProcess, &code);
    }

private:
    bool started_ = false;
    PROCESS_INFORMATION process_{};
};

std::string control(const std::string& line)
{
    std::string reply;
    EXPECT_TRUE(sendControlCommand(line, reply, kCommandWaitMs)) << line;
    return reply;
}

bool waitUntilServing()
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kStartWaitMs) {
        std::string reply;
        if (sendControlCommand("status", reply))
            return true;
        Sleep(100);
    }
    return false;
}
}  // namespace

TEST(PltSimExe, ServesTheUnitUntilToldToQuit)
{
    RunningExe exe("--number 4 --foreign 1");
    ASSERT_TRUE(exe.started());
    ASSERT_TRUE(waitUntilServing());

    // A second unit cannot serve the prefix at the same time.
    SimulatedUnitFixture second;
    EXPECT_FALSE(second.start());
    EXPECT_NE(second.error().find("served by someone else"), std::string::npos) << second.error();

    DeviceFileClient device("\\\\.\\USBSCAN4");
    const Bytes ready(10, 0);
    EXPECT_EQ(device.run(ready).status, kStatusGood);
    EXPECT_EQ(DeviceFileClient("\\\\.\\USBSCAN1").descriptor()[0], std::uint8_t(kForeignVendorId));

    EXPECT_EQ(control("lock on"), "ok\n");
    auto locked = device.run(ready);
    EXPECT_EQ(locked.status, kStatusCheckCondition);
    EXPECT_EQ(locked.sense[12], 0x15);
    EXPECT_EQ(control("lock off"), "ok\n");

    std::string log = control("log");
    EXPECT_NE(log.find("#1 dev 4 cdb 00 00 00 00 00 00 00 00 00 00 in 0/0 status 0"), std::string::npos) << log;
    EXPECT_NE(log.find("sense 4/15/04"), std::string::npos) << log;
    EXPECT_EQ(control("bogus").rfind("error:", 0), 0u);

    EXPECT_EQ(control("unplug"), "ok\n");
    // The relay removes the name shortly after.
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i, Sleep(50)) {
        HANDLE handle = device.open();
        gone = handle == INVALID_HANDLE_VALUE;
        if (!gone)
            CloseHandle(handle);
    }
    EXPECT_TRUE(gone);

    EXPECT_EQ(control("quit"), "ok\n");
    DWORD code = 1;
    ASSERT_TRUE(exe.ended(30000, code));
    EXPECT_EQ(code, 0u);
}

TEST(PltSimExe, RefusesBadOptions)
{
    RunningExe exe("--number");
    ASSERT_TRUE(exe.started());
    DWORD code = 0;
    ASSERT_TRUE(exe.ended(30000, code));
    EXPECT_EQ(code, 2u);
}

TEST(PltSimExe, KeepsItsStateFolderAndReportsTheFirmware)
{
    TemporaryFolder state("plt470sim_exe_state");
    UnitState stored;
    stored.nvm = defaultNvm();
    stored.firmwareWrites = 3;
    stored.firmware = buildFirmwareImage("1.09", 0x100);
    ASSERT_TRUE(replaceFileWith(unitStatePath(state.path()), encodeUnitState(stored)));
    const unsigned crc = readBe32(&stored.firmware[stored.firmware.size() - 4]);
    char expected[128];
    std::snprintf(expected, sizeof(expected), "stored 1.09 %u bytes crc %08X\nrunning 1.09\nwrites 3\nok\n",
                  unsigned(stored.firmware.size()), crc);
    {
        RunningExe exe("--number 4 --state \"" + state.path() + "\"");
        ASSERT_TRUE(exe.started());
        ASSERT_TRUE(waitUntilServing());
        EXPECT_EQ(control("firmware"), expected);
        EXPECT_EQ(control("quit"), "ok\n");
        DWORD code = 1;
        ASSERT_TRUE(exe.ended(30000, code));
        EXPECT_EQ(code, 0u);
    }

    // One byte of the file changed: the unit does not start and says which file.
    Bytes damaged = encodeUnitState(stored);
    damaged[30] ^= 0x01;
    ASSERT_TRUE(replaceFileWith(unitStatePath(state.path()), damaged));
    const orvtest::ProgramRun run =
        orvtest::RunProgram(commandLine("--number 4 --state \"" + state.path() + "\""), state.file("output.txt"), 30000);
    ASSERT_TRUE(run.notStarted.empty()) << run.notStarted;
    ASSERT_FALSE(run.hung) << orvtest::Describe(run);
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_NE(run.output.find("plt470sim: the state file " + unitStatePath(state.path()) + " is damaged"),
              std::string::npos)
        << run.output;
}
