// The temporary-file redirection of SMP396, seen from a probe module of the
// process that imports GetTempPathA and CreateFileA from kernel32.
#include <cstring>

#include "ProcessLog.h"
#include "RedirectProbeAccess.h"
#include "RegistryGuard.h"
#include "WrapperHarness.h"

namespace dstest {
namespace {

constexpr const char* kRoot = "C:\\TwRedirect4";
constexpr const char* kTemp = "C:\\TwRedirect4\\tmp";
constexpr const char* kRuntime = "C:\\TwRedirect4\\runtime";

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// SetUp loads the probe before the wrapper, so its imports are there to be patched when a test
// opens the source.
class Redirect : public WrapperHarness {
protected:
    Redirect() : WrapperHarness("TWTEST4") {}
    void SetUp() override {
        CreateDirectoryA(kRoot, nullptr);
        m_probe = LoadProbe();
        ASSERT_NE(m_probe.module, nullptr);
    }
    void TearDown() override {
        // The order matters: the modules have to be unloaded before their files can be deleted,
        // and the folders have to be empty before they can be removed, the root last.
        WrapperHarness::TearDown();
        if (m_probe.module) FreeLibrary(m_probe.module);
        for (const char* f : {"a.tmp", "b.dat"}) DeleteFileA((std::string(kTemp) + "\\" + f).c_str());
        DeleteFileA((std::string(kRoot) + "\\plain.tmp").c_str());
        RemoveDirectoryA(kTemp);
        for (const char* f : {"picn20.dll", "pixtiffn.dll"}) DeleteFileA((std::string(kRuntime) + "\\" + f).c_str());
        RemoveDirectoryA(kRuntime);
        RemoveDirectoryA(kRoot);
    }
    // `extra` is appended to the settings as it stands, so each line in it needs its own line end.
    void LoadRedirecting(const std::string& extra = "") {
        Fixture f;
        f.pfs = "SMP396=1\r\nsmp396TempPath=" + std::string(kTemp) + "\r\n" + extra;
        InstallAndLoad(f);
    }
    TW_UINT16 Open() {
        TW_IDENTITY ds{};
        return Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &ds);
    }
    // The function has to be one the probe imports by name, since ImportSlot gives null otherwise.
    bool Patched(const char* function) { return *ImportSlot(m_probe.module, function) != KernelFunction(function); }

    Probe m_probe;
};

TEST_F(Redirect, WithoutTheSwitchNothingIsPatchedOrPreloaded) {
    Fixture f;
    f.pfs = "smp396TempPath=" + std::string(kTemp) + "\r\nsmp396system32=" + kRuntime + "\r\n";
    CreateDirectoryA(kRuntime, nullptr);
    // A loadable module lies in the configured folder, so its absence from the process shows that
    // no preload was tried, not that one failed.
    orvtest::CopyFixture("redirectprobe.dll", std::string(kRuntime) + "\\picn20.dll");
    InstallAndLoad(f);
    EXPECT_EQ(TWRC_SUCCESS, Open());
    EXPECT_FALSE(Patched("GetTempPathA"));
    EXPECT_FALSE(Patched("CreateFileA"));
    EXPECT_EQ(nullptr, GetModuleHandleA((std::string(kRuntime) + "\\picn20.dll").c_str()));
    EXPECT_FALSE(Exists(kTemp));
}

TEST_F(Redirect, AfterTheOpenTempFilesGoToTheConfiguredFolderUntilUnload) {
    LoadRedirecting();
    void** slot = ImportSlot(m_probe.module, "CreateFileA");
    ASSERT_NE(slot, nullptr);
    // Read before the patch, as the value to compare with after the open and again after the
    // unload.
    const DWORD protection = Protection(slot);
    EXPECT_FALSE(Patched("GetTempPathA")) << "nothing before the open";
    ASSERT_EQ(TWRC_SUCCESS, Open());
    EXPECT_TRUE(Patched("GetTempPathA"));
    EXPECT_TRUE(Patched("CreateFileA"));
    EXPECT_EQ(protection, Protection(slot)) << "the page's protection is given back";

    char path[MAX_PATH] = "";
    // As with the kernel's function, the result counts the added backslash but not the terminator:
    // 18 + 1 = 19.
    EXPECT_EQ(strlen(kTemp) + 1, m_probe.getTempPath(MAX_PATH, path));
    EXPECT_EQ(std::string(kTemp) + "\\", path);
    EXPECT_TRUE(Exists(kTemp)) << "the folder is made";

    // A name with the two folders in it, in upper or lower case, keeps just its last part: the one
    // below `sub` opens directly in the temporary folder. Other names are left alone. The long one
    // would become 18 + 1 + 244 = 263 characters, more than MAX_PATH (260) allows.
    const struct {
        std::string name;
        std::string opened;
        DWORD error;
    } cases[] = {
        {"C:\\Program Files\\Norvi Electronics\\OrvVS\\a.tmp", std::string(kTemp) + "\\a.tmp", 0},
        {"C:\\elsewhere\\NORVI ELECTRONICS\\orvvs\\sub\\b.dat", std::string(kTemp) + "\\b.dat", 0},
        {std::string(kRoot) + "\\plain.tmp", std::string(kRoot) + "\\plain.tmp", 0},
        // The redirected name would not fit a path: never opened under a cut name.
        {"C:\\Norvi Electronics\\OrvVS\\" + std::string(240, 'n') + ".tmp", "", ERROR_FILENAME_EXCED_RANGE},
    };
    for (const auto& c : cases) {
        const HANDLE h = m_probe.createFile(c.name.c_str());
        if (c.error) {
            EXPECT_EQ(INVALID_HANDLE_VALUE, h);
            EXPECT_EQ(c.error, GetLastError());
            continue;
        }
        ASSERT_NE(INVALID_HANDLE_VALUE, h) << c.name;
        CloseHandle(h);
        EXPECT_TRUE(Exists(c.opened)) << c.name;
    }
    EXPECT_FALSE(Exists("C:\\Program Files\\Norvi Electronics\\OrvVS\\a.tmp"));

    // The saved addresses must survive this: if the patched ones were taken for the kernel's, the
    // unload below could not restore the slots.
    Open();  // a second open patches nothing more
    EXPECT_TRUE(Patched("CreateFileA"));
    Unload();
    EXPECT_FALSE(Patched("GetTempPathA")) << "the kernel's functions are back";
    EXPECT_FALSE(Patched("CreateFileA"));
    EXPECT_EQ(protection, Protection(slot));
}

TEST_F(Redirect, TheTemporaryPathKeepsTheKernelsContract) {
    LoadRedirecting();
    ASSERT_EQ(TWRC_SUCCESS, Open());
    const DWORD length = static_cast<DWORD>(strlen(kTemp) + 1);  // with the backslash
    // With a length of 19, a size of 19 is one short and returns the 20 needed, terminator
    // included. A size of 20 fits and returns 19.
    const struct {
        DWORD size;
        bool buffer;
        DWORD result;
        bool written;
    } cases[] = {
        {0, false, length + 1, false},   // a size query
        {0, true, length + 1, false},
        {length, true, length + 1, false},  // no room for the terminator
        {length + 1, true, length, true},
        {MAX_PATH, true, length, true},
    };
    for (const auto& c : cases) {
        char buffer[MAX_PATH + 8];
        std::memset(buffer, 'Z', sizeof buffer);
        EXPECT_EQ(c.result, m_probe.getTempPath(c.size, c.buffer ? buffer : nullptr)) << c.size;
        if (c.written) {
            EXPECT_EQ(std::string(kTemp) + "\\", buffer);
            // The terminator is at index 19, so index 20 is the first byte that has to stay
            // untouched.
            EXPECT_EQ('Z', buffer[length + 1]);
        } else {
            EXPECT_EQ('Z', buffer[0]) << c.size << ": nothing written";
        }
    }
}

TEST_F(Redirect, AnEmptyTemporaryFolderIsALoneBackslash) {
    Fixture f;
    f.pfs = "SMP396=1\r\n";
    InstallAndLoad(f);
    ASSERT_EQ(TWRC_SUCCESS, Open());
    char path[MAX_PATH] = "";
    EXPECT_EQ(1u, m_probe.getTempPath(MAX_PATH, path));
    EXPECT_STREQ("\\", path);
}

TEST_F(Redirect, ModulesLoadedAfterTheOpenKeepTheKernelsFunctions) {
    LoadRedirecting();
    // The probe has to be gone during the open, as the patch reaches just the modules loaded at
    // that time. The reloaded probe replaces the old handle, so TearDown frees the right one.
    FreeLibrary(m_probe.module);
    ASSERT_EQ(TWRC_SUCCESS, Open());
    m_probe = LoadProbe();
    EXPECT_FALSE(Patched("CreateFileA"));
}

TEST_F(Redirect, TheRuntimeIsPreloadedFromItsFolderAndMissingModulesAreLogged) {
    orvtest::ProcessLog log;
    CreateDirectoryA(kRuntime, nullptr);
    for (const char* present : {"picn20.dll", "pixtiffn.dll"}) {
        orvtest::CopyFixture("redirectprobe.dll", std::string(kRuntime) + "\\" + present);
    }
    const size_t mark = log.Size();
    LoadRedirecting("smp396system32=" + std::string(kRuntime) + "\r\n");
    // The source has not been opened here, so the preload belongs to the loading of the wrapper.
    const std::string text = log.TextSince(mark);
    const char* names[] = {"qd1.dll",      "pixlocn.dll",  "pixpermn.dll", "pixdfltn.dll", "pixmdln.dll",
                           "twpix32.dll",  "picn20.dll",   "picn1120.dll", "pixn20.dll",   "pixn1120.dll",
                           "pixn1320.dll", "pixn1520.dll", "pixtiffn.dll"};
    for (const char* name : names) {
        const std::string path = std::string(kRuntime) + "\\" + name;
        const bool present = std::strcmp(name, "picn20.dll") == 0 || std::strcmp(name, "pixtiffn.dll") == 0;
        // The full path is asked for, so a module of the same name from another folder does not
        // count.
        EXPECT_EQ(present, GetModuleHandleA(path.c_str()) != nullptr) << name;
        // The carriage return at the end makes the whole path match. Just the eleven missing
        // modules may be logged.
        EXPECT_EQ(!present, text.find("path is " + path + "\r") != std::string::npos) << name;
    }
    // 126 is the Windows error for a module that was not found.
    EXPECT_NE(std::string::npos, text.find("loadlibrary is NULL 126")) << text;
    EXPECT_LT(text.find("smp396_init() start"), text.find("smp396_init() end"));
    Unload();
    EXPECT_EQ(nullptr, GetModuleHandleA((std::string(kRuntime) + "\\picn20.dll").c_str())) << "freed at unload";
}

TEST_F(Redirect, APreloadPathTooLongForAPathIsSkippedNotCut) {
    orvtest::ProcessLog log;
    const size_t mark = log.Size();
    // The folder has 253 characters. Even the shortest name, qd1.dll, makes 253 + 1 + 7 = 261, so
    // none of the paths fits.
    LoadRedirecting("smp396system32=C:\\" + std::string(250, 'r') + "\r\n");
    const std::string text = log.TextSince(mark);
    size_t count = 0;
    for (size_t at = text.find("loadlibrary is NULL 206"); at != std::string::npos;
         at = text.find("loadlibrary is NULL 206", at + 1))
        ++count;
    // One line for each of the thirteen modules, with 206, the Windows error for a name that is
    // too long.
    EXPECT_EQ(13u, count) << text;
}

}  // namespace
}  // namespace dstest
