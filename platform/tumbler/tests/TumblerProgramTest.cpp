// tumbler.exe as the rotation step starts it: from the installed PLT470
// folder, its full path in quotes, one blank and the temporary file's path.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "TurnFile.h"
#include "TurnFixtures.h"

namespace {

using namespace turnfixtures;

constexpr const char* kInstalledTumbler = "C:\\Program Files\\Norvi Electronics\\PLT470\\tumbler.exe";
constexpr DWORD kRunLimit = 60000;  // ms; a hanging program fails the test instead of the run

// Each test gets a folder named after the process id and a path in it. SetUp doesn't create the
// file itself; a test that needs one calls Write before RunOnFile and then looks at it with Read.
class TumblerProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH] = {};
        ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
        // A folder with blanks: the program takes the rest of its command line as the path.
        m_folder = std::string(temp) + "tumbler tests " + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(m_folder.c_str(), nullptr);
        m_path = m_folder + "\\rt 1.tmp";
    }
    // The file goes first, since RemoveDirectoryA removes only an empty folder. Where a test wrote
    // no file, the delete fails without harm.
    void TearDown() override {
        DeleteFileA(m_path.c_str());
        RemoveDirectoryA(m_folder.c_str());
    }

    // Binary mode keeps bytes such as 0x0A as they are. The stream closes at the end of the
    // function, so the bytes are in the file before the program is started.
    void Write(const Bytes& bytes) {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Bytes Read() {
        std::ifstream in(m_path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The exit code, or 0xDEADBEEF when the program did not start or end.
    DWORD Run(const std::string& arguments) {
        // The quotes keep the blanks in the installed path from ending the program's name. The
        // arguments are appended as they are, so a caller brings the separating blank along.
        std::string commandLine = std::string("\"") + kInstalledTumbler + "\"" + arguments;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        // Without an application name Windows takes the program from the command line, which has
        // to be a writable buffer; data() of the non-const string gives one.
        if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                            nullptr, &startup, &process)) {
            ADD_FAILURE() << "cannot start tumbler: " << GetLastError();
            return 0xDEADBEEF;
        }
        CloseHandle(process.hThread);
        DWORD code = 0xDEADBEEF;
        // On a timeout the program is ended and the code stays 0xDEADBEEF, which matches none of
        // the expected exit codes.
        if (WaitForSingleObject(process.hProcess, kRunLimit) == WAIT_OBJECT_0)
            GetExitCodeProcess(process.hProcess, &code);
        else
            TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hProcess);
        return code;
    }
    DWORD RunOnFile() { return Run(" " + m_path); }

    std::string m_folder, m_path;
};

// Output replaces input in the same file, header included: the 40 bytes of a gray case (32 + 8)
// shrink to 8, so a file that was not cut shows as a difference.
TEST_F(TumblerProgram, TurnsTheFileInPlace) {
    for (const TurnCase& c : kTurnCases) {
        Write(c.file);
        EXPECT_EQ(0u, RunOnFile()) << c.what;
        EXPECT_EQ(c.expected, Read()) << c.what << ": exactly sync x length bytes from the first";
    }
}

TEST_F(TumblerProgram, RefusedFilesStayUntouched) {
    struct Case {
        const char* what;
        Bytes file;
        int32_t expected;
    } cases[] = {
        {"angle 180", File(180, 3, 2, 4, 8, kGray), tumbler::kErrAngle},
        {"1 bit", File(90, 3, 2, 4, 1, kGray), tumbler::kErrDepth},
        {"length 0", File(90, 3, 0, 4, 8, {}), tumbler::kErrSize},
        {"sync below the width", File(90, 2, 3, 5, 24, Bytes(15, 0)), tumbler::kErrSync},
        {"one byte over", File(90, 3, 2, 4, 8, Bytes(9, 1)), tumbler::kErrFileSize},
        {"header cut short", Bytes(20, 0), tumbler::kErrShortHeader},
    };
    for (const Case& c : cases) {
        Write(c.file);
        // The codes are negative HRESULTs, while Windows reports an exit code as unsigned; the
        // cast compares the same 32 bits.
        EXPECT_EQ(DWORD(c.expected), RunOnFile()) << c.what;
        EXPECT_EQ(c.file, Read()) << c.what;
    }
}

TEST_F(TumblerProgram, MissingFileOrPath) {
    // Nothing was written in this test, so the folder exists but the file doesn't. The second run
    // has no argument at all.
    EXPECT_EQ(DWORD(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)), RunOnFile());
    EXPECT_EQ(DWORD(tumbler::kErrNoPath), Run(""));
}

TEST_F(TumblerProgram, IsAWindowsSubsystemProgram) {
    // Started without a console; it opens no window either.
    std::ifstream in(kInstalledTumbler, std::ios::binary);
    const Bytes image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(image.size(), 0x200u);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.data());
    // e_lfanew is the offset of the NT headers from the start of the image, so the subsystem is
    // read from the file without loading it.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(image.data() + dos->e_lfanew);
    EXPECT_EQ(IMAGE_SUBSYSTEM_WINDOWS_GUI, nt->OptionalHeader.Subsystem);
}

}  // namespace
