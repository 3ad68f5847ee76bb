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

// One program per mode, all started before the first is waited for: each
// writes a result file of its own and only reads the registry, so the runs
// need not wait for each other (a program's start is most of a run's time).
std::vector<ProgramRun> RunPrograms(const std::vector<std::string>& modes) {
    std::vector<ProgramRun> runs(modes.size());
    std::vector<HANDLE> processes(modes.size(), nullptr);
    for (size_t i = 0; i < modes.size(); ++i) {
        const std::string result = Beside(std::string(kProgram) + "-" + modes[i] + ".txt");
        DeleteFileA(result.c_str());
        SetEnvironmentVariableA("MFCAPP_RESULT", result.c_str());  // the child's copy is taken at its start
        std::string command = "\"" + Beside(std::string(kProgram) + ".exe") + "\" " + modes[i];
        STARTUPINFOA startup{sizeof startup};
        PROCESS_INFORMATION process{};
        if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process)) {
            ADD_FAILURE() << "cannot start " << command << ": " << GetLastError();
            continue;
        }
        CloseHandle(process.hThread);
        processes[i] = process.hProcess;
    }
    SetEnvironmentVariableA("MFCAPP_RESULT", nullptr);
    for (size_t i = 0; i < modes.size(); ++i) {
        if (!processes[i]) continue;
        if (WaitForSingleObject(processes[i], 60000) != WAIT_OBJECT_0) {
            ADD_FAILURE() << kProgram << " " << modes[i] << " did not end";
            TerminateProcess(processes[i], 99);
        }
        GetExitCodeProcess(processes[i], &runs[i].exitCode);
        CloseHandle(processes[i]);
        const std::string result = Beside(std::string(kProgram) + "-" + modes[i] + ".txt");
        std::ifstream in(result);
        for (std::string line; std::getline(in, line);) runs[i].lines.push_back(line);
        in.close();
        DeleteFileA(result.c_str());
    }
    return runs;
}

std::string Init(const std::string& mode) {
    return "init " + mode + " as " + kProgram + " with its instance";
}

// Runs the program once for each case's mode, side by side; the runs in the
// cases' order.
template <typename Case, size_t N>
std::vector<ProgramRun> RunModes(const Case (&cases)[N]) {
    std::vector<std::string> modes;
    for (const Case& c : cases) modes.push_back(c.mode);
    return RunPrograms(modes);
}

TEST(ProgramApplication, WinMainRunsInitInstanceThenExitInstanceForItsExitCode) {
    struct Case {
        const char* mode;
        DWORD exitCode;
        const char* exit;
    };
    const char* kNoMain = "exit without a main window";
    const Case cases[] = {
        {"refuse", 0, kNoMain},         // InitInstance FALSE: ExitInstance's code, 0 by default
        {"exit7", 7, kNoMain},          // an ExitInstance of its own
        {"run", 5, "exit"},             // TRUE: the message loop until WM_QUIT, whose code ExitInstance gives
        {"close-main", 0, kNoMain},     // the main window destroyed: the loop ends, the pointer is cleared
        {"local-main", 0, kNoMain},     // a main window gone with the start-up is not kept (nor destroyed twice)
        {"throw", DWORD(-1), kNoMain},  // an exception: ExitInstance still runs, the program ends with -1
    };
    const std::vector<ProgramRun> runs = RunModes(cases);
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        const ProgramRun& run = runs[i];
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(c.exitCode, run.exitCode);
        const std::vector<std::string> expected = {Init(c.mode), c.exit};
        EXPECT_EQ(expected, run.lines);
    }
}

// The Help command reaches the application object's help handler from a
// dialog that is the main window, by WM_COMMAND or F1 (WM_HELP): the dialog's
// topic (0x20000 plus its help id, HELP_CONTEXT 1) when it has one, else the
// help file's contents (HELP_FINDER 11), in the program's own .HLP file.
// Without a main window F1 asks for nothing.
TEST(ProgramApplication, TheHelpCommandReachesTheHelpHandler) {
    const struct {
        const char* mode;
    } cases[] = {{"help"}};
    const std::vector<ProgramRun> runs = RunModes(cases);
    ASSERT_EQ(1u, runs.size());
    const std::string file = std::string("help ") + kProgram + ".HLP";
    const std::vector<std::string> expected = {
        Init("help"),
        "command without a context", file + " 0x0 11",
        "command", file + " 0x2002a 1",
        "F1", file + " 0x2002a 1",
        "F1 without a main window",
        "exit without a main window",
    };
    EXPECT_EQ(0u, runs[0].exitCode);
    EXPECT_EQ(expected, runs[0].lines);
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
    const std::vector<ProgramRun> runs = RunModes(cases);
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        const ProgramRun& run = runs[i];
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(0u, run.exitCode);
        const std::vector<std::string> expected = {Init(c.mode), none, c.after, "exit without a main window"};
        EXPECT_EQ(expected, run.lines);
    }
}

}  // namespace
