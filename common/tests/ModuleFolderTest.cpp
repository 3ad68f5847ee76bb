// The folder of the module that holds some code, and paths beside it.
#include <gtest/gtest.h>

#include "ModuleFolder.h"
#include "RegistryGuard.h"

using namespace orv;

namespace {

TEST(ModuleFolder, AnAddressInsideALibraryGivesThatLibraryAndItsFolder) {
    HMODULE probe = LoadLibraryA((orvtest::ProgramFolder() + "orvprobe.dll").c_str());
    ASSERT_NE(nullptr, probe);
    void* entry = reinterpret_cast<void*>(GetProcAddress(probe, "ProbeOne"));
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(probe, ModuleOfAddress(entry));
    EXPECT_EQ(GetModuleHandleA(nullptr), ModuleOfAddress(reinterpret_cast<void*>(&ModuleOfAddress)));

    std::string folder = orvtest::ProgramFolder();
    folder.pop_back();  // ProgramFolder ends with a backslash, ModuleFolder does not
    EXPECT_EQ(folder, ModuleFolder(probe));
    EXPECT_EQ(folder + "\\PFS.ini", FileBesideModule(probe, "PFS.ini"));
    FreeLibrary(probe);
}

TEST(ModuleFolder, NoModuleAtTheAddressGivesNothing) {
    static const int kNotCode = 0;
    EXPECT_EQ(nullptr, ModuleOfAddress(reinterpret_cast<const void*>(0x10)));
    EXPECT_NE(nullptr, ModuleOfAddress(&kNotCode)) << "data of the program belongs to the program";
}

}  // namespace
