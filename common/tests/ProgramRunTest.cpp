// The runner of installed programs (ProgramRun.h) against a small program of
// its own that makes a window.
#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <string>
#include <thread>

#include "ProgramRun.h"

namespace {

std::string BesideThisProgram(const char* name) {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of('\\') + 1) + name;
}

// On a desktop of its own no window exists yet: the first process that wants
// one has the desktop's process started. When that was the program, its output
// file stayed open in that process and every later run into the same file
// failed to start (exit 4294967295, sharing violation).
TEST(ProgramRun, RunsIntoOneFileFollowEachOtherOnAFreshDesktop) {
    const std::string name = "orvtest-programrun-" + std::to_string(GetCurrentProcessId());
    HDESK desktop = CreateDesktopA(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    ASSERT_NE(desktop, nullptr) << GetLastError();
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    const std::string output = std::string(temp) + name + ".txt";
    const std::string command = "\"" + BesideThisProgram("windowprobe.exe") + "\"";
    orvtest::ProgramRun runs[3];
    bool moved = false;
    // A thread with no window yet may change its desktop; the program starts on it.
    std::thread([&] {
        moved = SetThreadDesktop(desktop) != 0;
        if (!moved) return;
        for (orvtest::ProgramRun& run : runs) run = orvtest::RunProgram(command, output, 60 * 1000, false);
    }).join();
    ASSERT_TRUE(moved);
    for (const orvtest::ProgramRun& run : runs) {
        EXPECT_EQ(run.exitCode, 0u) << orvtest::Describe(run);
        EXPECT_EQ(run.output, "window made\r\n") << orvtest::Describe(run);
    }
    DeleteFileA(output.c_str());
    CloseDesktop(desktop);
}

std::string TempFile(const std::string& name) {
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + "orvtest-" + name + "-" + std::to_string(GetCurrentProcessId()) + ".txt";
}

// Whether the process has ended (or is gone) within a minute.
bool Ends(DWORD processId) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (process == nullptr) return true;
    const bool ended = WaitForSingleObject(process, 60 * 1000) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// Whether the file (another process writes it) holds `text` within a minute.
bool Says(const std::string& file, const std::string& text) {
    for (int tries = 0; tries < 600; ++tries) {
        HANDLE h = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            char buffer[256] = "";
            DWORD read = 0;
            const BOOL ok = ReadFile(h, buffer, sizeof buffer - 1, &read, nullptr);
            CloseHandle(h);
            if (ok && std::string(buffer, read).find(text) != std::string::npos) return true;
        }
        Sleep(100);
    }
    return false;
}

// The id of the windowprobe.exe that `parent` started (not Wine's console
// host beside it), 0 when none shows within a minute.
DWORD ProbeChildOf(DWORD parent) {
    for (int tries = 0; tries < 600; ++tries) {
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32 entry{};
        entry.dwSize = sizeof entry;
        DWORD child = 0;
        for (BOOL more = Process32First(snapshot, &entry); more && child == 0; more = Process32Next(snapshot, &entry))
            if (entry.th32ParentProcessID == parent && _stricmp(entry.szExeFile, "windowprobe.exe") == 0)
                child = entry.th32ProcessID;
        CloseHandle(snapshot);
        if (child != 0) return child;
        Sleep(100);
    }
    return 0;
}

// A program that stops answering is ended at the limit and reported hung.
TEST(ProgramRun, AHungProgramEndsAtTheLimit) {
    const std::string output = TempFile("hung");
    const orvtest::ProgramRun run =
        orvtest::RunProgram("\"" + BesideThisProgram("windowprobe.exe") + "\" --hang", output, 2000, false);
    EXPECT_TRUE(run.hung) << orvtest::Describe(run);
    EXPECT_EQ(run.exitCode, 99u) << orvtest::Describe(run);
    EXPECT_TRUE(Ends(run.processId));
    DeleteFileA(output.c_str());
}

// A test program ended at its own limit (as CTest ends one) takes the hung
// program it runs with it: none is left running in the prefix.
TEST(ProgramRun, AHungProgramGoesWithTheTestProgramThatRunsIt) {
    const std::string output = TempFile("runner");
    std::string line = "\"" + BesideThisProgram("windowprobe.exe") + "\" --runner \"" + output + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION runner{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &runner))
        << GetLastError();
    const DWORD hung = ProbeChildOf(runner.dwProcessId);
    EXPECT_NE(hung, 0u) << "the runner started no program";
    // The runner starts its program suspended and lets it run once it is in
    // the runner's job: ended before that, the runner would leave it out of
    // the job, suspended. The program's first line says it runs.
    EXPECT_TRUE(Says(output, "window made")) << "the runner's program never ran";
    TerminateProcess(runner.hProcess, 1);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(runner.hProcess, 60 * 1000));
    CloseHandle(runner.hProcess);
    CloseHandle(runner.hThread);
    if (hung != 0) {
        const bool ended = Ends(hung);
        EXPECT_TRUE(ended) << "the hung program outlived its runner";
        if (!ended) {
            HANDLE left = OpenProcess(PROCESS_TERMINATE, FALSE, hung);
            if (left) {
                TerminateProcess(left, 1);
                CloseHandle(left);
            }
        }
    }
    DeleteFileA(output.c_str());
}

}  // namespace
