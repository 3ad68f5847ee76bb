// The runner of installed programs (ProgramRun.h) against a small program of
// its own that makes a window.
#include <gtest/gtest.h>

#include <windows.h>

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

}  // namespace
