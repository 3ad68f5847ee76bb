// Where the holders find the outside libraries and which entries they need,
// with stand-in orvip.dll copies built beside the test program (whose folder
// is the library's own here) and the Shared Files registry value.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "ImageLibraries.h"
#include "ModuleFolder.h"

using namespace orv;

void PutStandardLibrariesBeside();
void TakeStandardLibrariesAway();

namespace {

constexpr char kSharedFilesKey[] = "SOFTWARE\\Norvi Electronics Inc.\\Shared Files";

std::string Beside(const char* name) { return FileBesideModule(ThisModule(), name); }

std::string FileOf(HMODULE module) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    return path;
}

// An orvip.dll beside the test program and one named in the Shared Files
// registry value for the time of a test.
class Holders : public ::testing::Test {
protected:
    // The other tests' orvip.dll and Tessit.dll (StandardIpLibrary.cpp) are
    // away meanwhile.
    void SetUp() override { TakeStandardLibrariesAway(); }
    void TearDown() override {
        DeleteFileA(Beside("orvip.dll").c_str());
        PutStandardLibrariesBeside();
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedFilesKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueA(key, "orvip.dll");
            RegCloseKey(key);
        }
    }
    static void PutBeside(const char* copy) {
        ASSERT_TRUE(CopyFileA(Beside(copy).c_str(), Beside("orvip.dll").c_str(), FALSE)) << copy;
    }
    static void PutInSharedFiles(const char* copy) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedFilesKey, 0, nullptr, 0, KEY_SET_VALUE,
                                                 nullptr, &key, nullptr));
        const std::string path = Beside(copy);
        RegSetValueExA(key, "orvip.dll", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>(path.size() + 1));
        RegCloseKey(key);
    }
};

TEST_F(Holders, OrvipBesideTheLibraryBeatsSharedFiles) {
    PutInSharedFiles("orvip_all.dll");
    {
        COrvIPDll ip;
        ASSERT_EQ(0, ip.load()) << "found by name through Shared Files";
        EXPECT_EQ(Beside("orvip_all.dll"), FileOf(ip.module()));
    }
    PutBeside("orvip_no_erasedot.dll");
    COrvIPDll ip;
    ASSERT_EQ(0, ip.load());
    EXPECT_EQ(Beside("orvip.dll"), FileOf(ip.module()));
    EXPECT_EQ(nullptr, ip.EraseDot) << "the copy beside was taken";
}

TEST_F(Holders, OrvipEntriesRequiredAndOptional) {
    PutBeside("orvip_no_erasedot.dll");
    {
        COrvIPDll ip;
        EXPECT_EQ(0, ip.load()) << "an optional entry may be missing";
        EXPECT_NE(nullptr, ip.DetectSlantAndSizeEx);
        EXPECT_NE(nullptr, ip.DetectResolution);
        EXPECT_EQ(nullptr, ip.EraseDot);
    }
    PutBeside("orvip_no_detectwidth.dll");
    COrvIPDll ip;
    EXPECT_EQ(static_cast<int32_t>(0x8007007F), ip.load()) << "a required entry is missing";
    EXPECT_NE(nullptr, ip.ReleaseOutline) << "entries before it were bound";
    EXPECT_EQ(nullptr, ip.DetectSlantAndSizeEx);
}

TEST_F(Holders, OrvjpegOnlyFromTheLibrarysOwnFolder) {
    char buffer[MAX_PATH] = {};
    COrvJpegDll jpeg;
    EXPECT_EQ(Beside("orvjpeg.dll"), jpeg.dll_path(buffer));
    ASSERT_EQ(0, jpeg.load());
    EXPECT_NE(nullptr, jpeg.save_JPEG);
    EXPECT_EQ(Beside("orvjpeg.dll"), FileOf(jpeg.module()));

    // The other holders name their library for the Shared Files search, except
    // Tessit.dll, which is taken from beside the library when it is there.
    COrvBarDll bar;
    CMorrelDll morrel;
    CQuilletDll quillet;
    CGrellinDll grellin;
    CDeleteHoleDll hole;
    EXPECT_STREQ("orvbar.dll", bar.dll_path(buffer));
    EXPECT_STREQ("morrel20.dll", morrel.dll_path(buffer));
    EXPECT_STREQ("quillet.dll", quillet.dll_path(buffer));
    EXPECT_STREQ("Grellin_Ex.dll", grellin.dll_path(buffer));
    EXPECT_STREQ("Tessit.dll", hole.dll_path(buffer)) << "none beside the test program";
}

}  // namespace
