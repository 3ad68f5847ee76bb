// The registry folders and the seven-step search for one of the maker's libraries.
#include <gtest/gtest.h>

#include <memory>

#include "Registry.h"
#include "RegistryGuard.h"
#include "SharedLibrary.h"

using namespace orv;
using namespace orvtest;

namespace {

const std::string kTestRoot = "C:\\orvtest\\search";

class MakerRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(nullptr, GetModuleHandleA("Shell32.dll")) << "these tests expect the shell not to be loaded yet";
        ASSERT_TRUE(m_machine.active());
    }

    std::string ProbeIn(const std::string& folder, const std::string& name) {
        std::string path = folder + "\\" + name;
        CopyFixture("orvprobe.dll", path);
        return path;
    }

    // Loads, reports where from, and frees again so that no later test sees it loaded.
    std::string LoadedFrom(const char* name) {
        HMODULE module = LoadSharedLibrary(name);
        if (!module) return "(null)";
        std::string path = ModulePath(module);
        FreeLibrary(module);
        return path;
    }

    // The maker's keys and the Windows folders, which every process of the
    // prefix reads, changed in a machine key of this process's own.
    RegistryRootOfItsOwn m_machine{HKEY_LOCAL_MACHINE, {kMakerKey, kSharedFilesKey, kHelpKey, kWindowsVersionKey}};
};

// A root of this process's own: the code here reads what the test set there,
// the key every other process sees keeps its values, and once the root is
// gone this process reads the machine's again.
TEST(RegistryRootOfItsOwn, ChangesStayInThisProcess) {
    const char* kProbeKey = "Software\\OrvTestOwnRoot";
    struct Case {
        HKEY root;
        bool (*read)(const char*, const char*, DWORD*);
    } cases[] = {{HKEY_LOCAL_MACHINE, ReadMachineDword}, {HKEY_CURRENT_USER, ReadUserDword}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root == HKEY_LOCAL_MACHINE ? "HKLM" : "HKCU");
        // The key as the other processes see it, opened before the redirection.
        HKEY real = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(c.root, "Software", 0, KEY_READ, &real));
        DWORD value = 0;
        {
            RegistryRootOfItsOwn own(c.root, {kMakerKey});
            ASSERT_TRUE(own.active());
            HKEY probe = nullptr;
            ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(c.root, kProbeKey, 0, nullptr, 0, KEY_WRITE, nullptr, &probe,
                                                     nullptr));
            const DWORD set = 470;
            RegSetValueExA(probe, "Probe", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&set), sizeof set);
            RegCloseKey(probe);
            EXPECT_TRUE(c.read(kProbeKey, "Probe", &value));
            EXPECT_EQ(470u, value);
            HKEY seen = nullptr;
            EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(real, "OrvTestOwnRoot", 0, KEY_READ, &seen)) << "seen outside";
            if (seen) RegCloseKey(seen);
            // A key that was not copied is not there.
            EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(c.root, kWindowsVersionKey, 0, KEY_READ, &seen));
            if (seen) RegCloseKey(seen);
        }
        EXPECT_FALSE(c.read(kProbeKey, "Probe", &value)) << "the machine's again";
        RegCloseKey(real);
    }
    // The values of a copied key are the machine's.
    char machine[MAX_PATH] = {}, copied[MAX_PATH] = {};
    ASSERT_EQ(0, GetRegistryFolder(kFolderInstall, machine, sizeof machine));
    RegistryRootOfItsOwn own(HKEY_LOCAL_MACHINE, {kMakerKey});
    ASSERT_EQ(0, GetRegistryFolder(kFolderInstall, copied, sizeof copied));
    EXPECT_STREQ(machine, copied);
    SetHklmString(kMakerKey, nullptr, "C:\\OwnMaker");
    ASSERT_EQ(0, GetRegistryFolder(kFolderInstall, copied, sizeof copied));
    EXPECT_STREQ("C:\\OwnMaker", copied);
}

TEST_F(MakerRegistry, ReadRegistryStringReportsEachKindOfMiss) {
    const std::string key = "SOFTWARE\\Norvi Electronics Inc.\\OrvTestValues";
    RegistryKeyGuard guard(key);
    SetHklmString(key, "text", "C:\\Folder");
    SetHklmString(key, "empty", "");
    SetHklmDword(key, "number", 7);
    SetHklmString(key, "long", std::string(40, 'x'));

    char buffer[32];
    DWORD size = sizeof(buffer);
    EXPECT_EQ(0, ReadRegistryString(buffer, key.c_str(), "text", &size));
    EXPECT_STREQ("C:\\Folder", buffer);
    EXPECT_EQ(10u, size);

    struct Case {
        const char* key;
        const char* value;
        int expected;
    } cases[] = {
        {"SOFTWARE\\Norvi Electronics Inc.\\NoSuchKey", nullptr, ERROR_PATH_NOT_FOUND},
        {key.c_str(), "missing", ERROR_FILE_NOT_FOUND},
        {key.c_str(), "empty", -1},
        {key.c_str(), "number", -1},
        {key.c_str(), "long", ERROR_MORE_DATA},
    };
    for (const Case& c : cases) {
        size = sizeof(buffer);
        EXPECT_EQ(c.expected, ReadRegistryString(buffer, c.key, c.value, &size)) << (c.value ? c.value : "(default)");
        EXPECT_STREQ("", buffer);
    }
    // A missing key is never left created.
    HKEY probe = nullptr;
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Norvi Electronics Inc.\\NoSuchKey", 0,
                                           KEY_READ, &probe));
}

TEST_F(MakerRegistry, RegistryFolderKindsAndFallbacks) {
    SetHklmString(kMakerKey, nullptr, "C:\\Maker");
    SetHklmString(kSharedFilesKey, nullptr, "C:\\Maker\\Shared");
    DeleteHklmKey(kHelpKey);

    char buffer[MAX_PATH];
    EXPECT_EQ(0, GetRegistryFolder(0, buffer, sizeof(buffer)));
    EXPECT_STREQ("C:\\Maker", buffer);
    EXPECT_EQ(0, GetRegistryFolder(1, buffer, sizeof(buffer)));
    EXPECT_STREQ("C:\\Maker\\Shared", buffer);
    EXPECT_EQ(0, GetRegistryFolder(2, buffer, sizeof(buffer)));
    EXPECT_STREQ("C:\\Maker\\Help", buffer);

    strcpy(buffer, "untouched");
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetRegistryFolder(3, buffer, sizeof(buffer)));
    EXPECT_STREQ("untouched", buffer);

    DeleteHklmKey(kSharedFilesKey);
    EXPECT_EQ(0, GetRegistryFolder(1, buffer, sizeof(buffer)));
    EXPECT_STREQ("C:\\Maker\\Shared Files", buffer);

    DeleteHklmValue(kMakerKey, nullptr);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetRegistryFolder(1, buffer, sizeof(buffer)));
}

TEST_F(MakerRegistry, SharedFilesFolderEndsInOneBackslash) {
    char buffer[MAX_PATH];
    SetHklmString(kSharedFilesKey, nullptr, "C:\\Maker\\Shared");
    EXPECT_EQ(0, GetSharedFilesFolder(buffer));
    EXPECT_STREQ("C:\\Maker\\Shared\\", buffer);

    SetHklmString(kSharedFilesKey, nullptr, "C:\\Maker\\Shared\\");
    EXPECT_EQ(0, GetSharedFilesFolder(buffer));
    EXPECT_STREQ("C:\\Maker\\Shared\\", buffer);

    // Neither the Shared Files nor the install folder: the program files folder.
    DeleteHklmKey(kSharedFilesKey);
    DeleteHklmValue(kMakerKey, nullptr);
    SetHklmString(kWindowsVersionKey, kProgramFilesDirValue, "D:\\Programs");
    EXPECT_EQ(0, GetSharedFilesFolder(buffer));
    EXPECT_STREQ("D:\\Programs\\Norvi Electronics\\Shared Files\\", buffer);
}

TEST_F(MakerRegistry, StepOneTakesTheValueNamedLikeTheLibrary) {
    const char* name = "probe_s1.dll";
    std::string path = ProbeIn(kTestRoot + "\\s1", name);
    ProbeIn(kTestRoot + "\\s2", name);
    SetHklmString(kSharedFilesKey, name, path);
    SetHklmString(kSharedFilesKey, nullptr, kTestRoot + "\\s2");
    EXPECT_STREQ(path.c_str(), LoadedFrom(name).c_str());
}

TEST_F(MakerRegistry, StepOneValuePointingAtAMissingFileFallsThroughToStepTwo) {
    const char* name = "probe_s2.dll";
    std::string path = ProbeIn(kTestRoot + "\\s2", name);
    SetHklmString(kSharedFilesKey, name, kTestRoot + "\\nowhere\\probe_s2.dll");
    // A folder without a trailing backslash still yields a good path.
    SetHklmString(kSharedFilesKey, nullptr, kTestRoot + "\\s2");
    EXPECT_STREQ(path.c_str(), LoadedFrom(name).c_str());
}

TEST_F(MakerRegistry, StepsFourAndSixUseTheRegistryWithoutTheShell) {
    DeleteHklmKey(kSharedFilesKey);
    SetHklmString(kWindowsVersionKey, kProgramFilesDirValue, kTestRoot + "\\pf");
    SetHklmString(kWindowsVersionKey, kCommonFilesDirValue, kTestRoot + "\\cf");

    std::string four = ProbeIn(kTestRoot + "\\pf\\Norvi Electronics\\Shared Files", "probe_s4.dll");
    EXPECT_STREQ(four.c_str(), LoadedFrom("probe_s4.dll").c_str());

    std::string six = ProbeIn(kTestRoot + "\\cf\\Norvi Electronics", "probe_s6.dll");
    EXPECT_STREQ(six.c_str(), LoadedFrom("probe_s6.dll").c_str());
}

TEST_F(MakerRegistry, StepSevenIsTheSystemSearchAndAFailureKeepsItsError) {
    DeleteHklmKey(kSharedFilesKey);
    // The test program's own folder holds orvprobe.dll: only the system search finds it there.
    EXPECT_STREQ((ProgramFolder() + "orvprobe.dll").c_str(), LoadedFrom("orvprobe.dll").c_str());

    SetLastError(0);
    EXPECT_EQ(nullptr, LoadSharedLibrary("no_such_library.dll"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError());
}

TEST_F(MakerRegistry, ANameWithABackslashIsNeverSearched) {
    // A search would find "sub\probe_bs.dll" below the Shared Files folder; the name is loaded as it is.
    ProbeIn(kTestRoot + "\\s2\\sub", "probe_bs.dll");
    SetHklmString(kSharedFilesKey, nullptr, kTestRoot + "\\s2");
    SetLastError(0);
    EXPECT_EQ(nullptr, LoadSharedLibrary("sub\\probe_bs.dll"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError());

    std::string full = ProbeIn(kTestRoot + "\\direct", "probe_direct.dll");
    EXPECT_STREQ(full.c_str(), LoadedFrom(full.c_str()).c_str());
}

// Last: once the shell is loaded it stays for the rest of the program.
TEST_F(MakerRegistry, ZZStepsThreeAndFiveAskTheShellWhenItIsLoaded) {
    DeleteHklmKey(kSharedFilesKey);
    HMODULE shell = LoadLibraryA("shell32.dll");
    ASSERT_NE(nullptr, shell);
    using Fn = BOOL(WINAPI*)(HWND, LPSTR, int, BOOL);
    auto shellFolder = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetSpecialFolderPathA")));
    char programFiles[MAX_PATH] = {}, common[MAX_PATH] = {};
    ASSERT_TRUE(shellFolder(nullptr, programFiles, 38, FALSE));
    ASSERT_TRUE(shellFolder(nullptr, common, 43, FALSE));

    std::string three = ProbeIn(std::string(programFiles) + "\\Norvi Electronics\\Shared Files", "probe_s3.dll");
    std::string five = ProbeIn(std::string(common) + "\\Norvi Electronics", "probe_s5.dll");
    std::string found3 = LoadedFrom("probe_s3.dll");
    std::string found5 = LoadedFrom("probe_s5.dll");
    DeleteFileA(three.c_str());
    DeleteFileA(five.c_str());
    EXPECT_STREQ(three.c_str(), found3.c_str());
    EXPECT_STREQ(five.c_str(), found5.c_str());
}

}  // namespace
