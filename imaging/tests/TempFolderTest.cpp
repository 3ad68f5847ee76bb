// The temporary folder of the image library when PFS.ini beside it says
// "SMP272": read once per process, so this program's first use of the
// folder is the test's own.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "ModuleFolder.h"
#include "PfsConfig.h"

using namespace orv;

namespace {

TEST(Smp272TempFolder, EmptyPathGivesTheRootThenTheFolderIsReadAgain) {
    const std::string pfs = FileBesideModule(ThisModule(), "PFS.ini");
    char win32[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, win32);
    const std::string folder = std::string(win32) + "orv_smp272_test";
    RemoveDirectoryA(folder.c_str());

    WritePrivateProfileStringA("PFS", "SMP272", "1", pfs.c_str());
    WritePrivateProfileStringA("PFS", "SMP272TempPath", "", pfs.c_str());
    char path[MAX_PATH] = {};
    EXPECT_EQ(1u, OrvGetTempPath(path));
    EXPECT_STREQ("\\", path) << "an empty folder is the root of the current drive";

    // An empty text is read again: the folder is made and ends in a backslash.
    WritePrivateProfileStringA("PFS", "SMP272TempPath", folder.c_str(), pfs.c_str());
    EXPECT_NE(0u, OrvGetTempPath(path));
    EXPECT_EQ(folder + "\\", path);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder.c_str()));

    // "SMP272" is read once and a folder once found is kept.
    WritePrivateProfileStringA("PFS", "SMP272", "0", pfs.c_str());
    WritePrivateProfileStringA("PFS", "SMP272TempPath", "C:\\elsewhere", pfs.c_str());
    EXPECT_NE(0u, OrvGetTempPath(path));
    EXPECT_EQ(folder + "\\", path);

    DeleteFileA(pfs.c_str());
    RemoveDirectoryA(folder.c_str());
}

}  // namespace
