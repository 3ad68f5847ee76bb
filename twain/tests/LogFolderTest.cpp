// The log library's own CreateFileA and GetTempPathA are redirected too: with
// a log file that cannot be opened, a redirected call writes a log line,
// whose attempt to open the file must reach the kernel, not the hook again.
// A program of its own: its log must never have been opened before.
#include <cstdio>
#include <vector>

#include "RedirectProbeAccess.h"
#include "RegistryGuard.h"
#include "WrapperHarness.h"

namespace dstest {
namespace {

constexpr const char* kTemp = "C:\\TwRedirect5";

class LogFolder : public WrapperHarness {
protected:
    LogFolder() : WrapperHarness("TWTEST5") {}

    // The log library names this process's file by the second it opens it:
    // folders of those names for the next minute keep it from opening.
    void BlockLogFile() {
        char exe[MAX_PATH] = "";
        GetModuleFileNameA(nullptr, exe, MAX_PATH);
        std::string base = exe;
        base = base.substr(base.find_last_of('\\') + 1);
        base = base.substr(0, base.rfind('.'));
        CreateDirectoryA("C:\\NorviLogs", nullptr);
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
        for (int s = -2; s < 60; ++s) {
            ULARGE_INTEGER at;
            at.QuadPart = t.QuadPart + static_cast<LONGLONG>(s) * 10000000LL;
            FILETIME utc{at.LowPart, at.HighPart}, local;
            SYSTEMTIME st;
            FileTimeToLocalFileTime(&utc, &local);
            FileTimeToSystemTime(&local, &st);
            char name[MAX_PATH];
            snprintf(name, sizeof name, "C:\\NorviLogs\\%s_%04u%02u%02u-%02u%02u%02u_%lu.log", base.c_str(),
                     st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, GetCurrentProcessId());
            if (CreateDirectoryA(name, nullptr)) m_blocks.push_back(name);
        }
    }
    void TearDown() override {
        WrapperHarness::TearDown();
        for (const std::string& b : m_blocks) RemoveDirectoryA(b.c_str());
        DeleteFileA((std::string(kTemp) + "\\c.tmp").c_str());
        RemoveDirectoryA(kTemp);
    }
    std::vector<std::string> m_blocks;
};

TEST_F(LogFolder, RedirectedCallsReturnWhenTheLogCannotBeOpened) {
    BlockLogFile();
    const Probe probe = LoadProbe();
    ASSERT_NE(probe.module, nullptr);
    Fixture f;
    f.pfs = "SMP396=1\r\nsmp396TempPath=" + std::string(kTemp) + "\r\n";
    InstallAndLoad(f);
    TW_IDENTITY ds{};
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &ds));
    ASSERT_NE(*ImportSlot(probe.module, "CreateFileA"), KernelFunction("CreateFileA"));

    const HANDLE h = probe.createFile("C:\\Program Files\\Norvi Electronics\\OrvVS\\c.tmp");
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    CloseHandle(h);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((std::string(kTemp) + "\\c.tmp").c_str()));
    char path[MAX_PATH] = "";
    EXPECT_EQ(strlen(kTemp) + 1, probe.getTempPath(MAX_PATH, path));
    Unload();
    FreeLibrary(probe.module);
}

}  // namespace
}  // namespace dstest
