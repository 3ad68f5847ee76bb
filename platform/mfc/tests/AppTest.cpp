// The application object of a program: mfcapp.exe (single-byte) or
// mfcappw.exe (wide), beside this test program, run in each mode.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

#ifdef UNICODE
constexpr const char* kProgram = "mfcappw";
#else
constexpr const char* kProgram = "mfcapp";
#endif

std::string Beside(const std::string& name) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of('\\') + 1) + name;
}

struct ProgramRun {
    DWORD exitCode = 0xDEAD;
    std::vector<std::string> lines;
};

ProgramRun RunProgram(const std::string& mode) {
    ProgramRun run;
    const std::string result = Beside(std::string(kProgram) + "-" + mode + ".txt");
    DeleteFileA(result.c_str());
    SetEnvironmentVariableA("MFCAPP_RESULT", result.c_str());
    std::string command = "\"" + Beside(std::string(kProgram) + ".exe") + "\" " + mode;
    STARTUPINFOA startup{sizeof startup};
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << "cannot start " << command << ": " << GetLastError();
        return run;
    }
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << command << " did not end";
        TerminateProcess(process.hProcess, 99);
    }
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::ifstream in(result);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    in.close();
    DeleteFileA(result.c_str());
    return run;
}

std::string Init(const std::string& mode) {
    return "init " + mode + " as " + kProgram + " with its instance";
}

TEST(ProgramApplication, WinMainRunsInitInstanceThenExitInstanceForItsExitCode) {
    struct Case {
        const char* mode;
        DWORD exitCode;
    };
    const Case cases[] = {
        {"refuse", 0},           // InitInstance FALSE: ExitInstance's code, 0 by default
        {"exit7", 7},            // an ExitInstance of its own
        {"run", 5},              // TRUE: the message loop until WM_QUIT, whose code ExitInstance gives
        {"throw", DWORD(-1)},    // an exception: ExitInstance still runs, the program ends with -1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const ProgramRun run = RunProgram(c.mode);
        EXPECT_EQ(c.exitCode, run.exitCode);
        const std::vector<std::string> expected = {Init(c.mode), "exit"};
        EXPECT_EQ(expected, run.lines);
    }
}

// HKCU "Software\OrvMfcTest\<program>": this program's own key, removed after.
class ProfileKey {
public:
    ProfileKey() : m_path(std::string("Software\\OrvMfcTest\\") + kProgram) {
        RegDeleteTreeA(HKEY_CURRENT_USER, m_path.c_str());
        HKEY key = nullptr;
        RegCreateKeyExA(HKEY_CURRENT_USER, (m_path + "\\General").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr);
        const DWORD dword = 90000;
        RegSetValueExA(key, "dword", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dword), sizeof dword);
        const DWORD big = 0xFFFFFFFF;
        RegSetValueExA(key, "big", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&big), sizeof big);
        RegSetValueExA(key, "text", 0, REG_SZ, reinterpret_cast<const BYTE*>("5"), 2);
        RegCloseKey(key);
    }
    ~ProfileKey() {
        RegDeleteTreeA(HKEY_CURRENT_USER, m_path.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\OrvMfcTest");  // gone once both builds' keys are
    }

private:
    std::string m_path;
};

TEST(ProgramApplication, TheProfileReadsDwordsOfTheRegistryKeyAndElseTheDefault) {
    ProfileKey key;
    const std::string none = "before the key dword=77 text=77 big=77 missing=77 other=78";
    const std::string read = "after the key dword=90000 text=77 big=4294967295 missing=77 other=78";
    struct Case {
        const char* mode;
        std::string after;
    };
    const Case cases[] = {
        {"profile", read},
        {"profile-short", read},  // "Software\" put before a key without it
        {"profile-none", "after the key dword=77 text=77 big=77 missing=77 other=78"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const ProgramRun run = RunProgram(c.mode);
        EXPECT_EQ(0u, run.exitCode);
        const std::vector<std::string> expected = {Init(c.mode), none, c.after, "exit"};
        EXPECT_EQ(expected, run.lines);
    }
}

}  // namespace
