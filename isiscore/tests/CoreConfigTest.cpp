// The core's configuration: PFS.ini keys with and without the file, the
// derived values and the paths composed from folders.
#include <gtest/gtest.h>

#include "CoreConfig.h"
#include "CorePaths.h"
#include "CoreTestSupport.h"
#include "ProcessProbes.h"

using namespace orv::core;

namespace {

const std::string kConfigRoot = "C:\\orvtest\\coreconfig";

// Creates each level of the path from left to right, because CreateDirectoryA makes only the last
// one. For C:\orvtest\coreconfig\values it tries C:, then C:\orvtest, then C:\orvtest\coreconfig.
// Failures are ignored, so levels that already exist do no harm.
void MakeFolder(const std::string& path) {
    size_t at = 0;
    while ((at = path.find('\\', at + 1)) != std::string::npos) CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    // The deepest level has no backslash behind it, so the loop above never reaches it.
    CreateDirectoryA(path.c_str(), nullptr);
}

TEST(CorePaths, JoinPathPutsExactlyOneSeparator) {
    struct Case {
        const char* folder;
        const char* name;
        const char* expected;
    } cases[] = {
        {"C:\\Windows", "setscan.ini", "C:\\Windows\\setscan.ini"},
        {"C:\\Windows\\", "setscan.ini", "C:\\Windows\\setscan.ini"},
        {"C:\\", "setscan.ini", "C:\\setscan.ini"},
        {"C:\\Windows", "\\PFS.ini", "C:\\Windows\\PFS.ini"},
        {"C:\\Windows\\", "\\PFS.ini", "C:\\Windows\\PFS.ini"},
        {"", "setscan.ini", "setscan.ini"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, JoinPath(c.folder, c.name)) << c.folder << " + " << c.name;
}

TEST(CoreConfig, DefaultsWithoutPfsIni) {
    // Nothing in these tests creates the "absent" folder, so each value below has to come from the
    // built-in defaults.
    CCoreConfig config(kConfigRoot + "\\absent\\PFS.ini", kConfigRoot + "\\absent");
    EXPECT_EQ(240, config.GetInt(kPowerOffTime));
    EXPECT_EQ("magpieUI.dll", config.GetString(kUIModuleName));
    // Two years share one number: 0x07E0 is 2016 in the upper 16 bits, 0x07CE is 1998 in the
    // lower.
    EXPECT_EQ(0x07E007CEu, config.NoticeYears());
    // The list carries a closing 0 after its last resolution, also when PFS.ini names a single
    // one.
    EXPECT_EQ((std::vector<int32_t>{100, 150, 200, 240, 300, 400, 600, 0}), config.ResolutionList());
    EXPECT_EQ(20400, config.MaximumLength().numerator);
    EXPECT_EQ("w/flatbed", config.with_flatbed());
    EXPECT_EQ("", config.DriverIniLocation()) << "type 0 with no location lets the caller use its own profile";
    EXPECT_EQ(0, config.GetInt(kAdminCanSave));
    EXPECT_EQ("", config.GetString(kKelvoVersion));
}

TEST(CoreConfig, ValuesOfPfsIni) {
    std::string folder = kConfigRoot + "\\values";
    MakeFolder(folder);
    orvtest::WriteTextFile(folder + "\\PFS.ini",
                           "[PFS]\r\nResolution(Flatbed)=300\r\nUIModuleName=0123456789ABCDEFGHIJ.dll\r\n"
                           "CopyrightYearEnd=2020\r\nDriverINIFileLocationType=2\r\n"
                           "DriverINIFileLocation=D:\\elsewhere.ini\r\nPowerOffTime=15\r\n");
    CCoreConfig config(folder + "\\PFS.ini", folder);
    EXPECT_EQ((std::vector<int32_t>{300, 0}), config.ResolutionList());
    // The name in the file has 24 characters; the ten digits and A to E make up the 15 that are
    // kept.
    EXPECT_EQ("0123456789ABCDE", config.GetString(kUIModuleName)) << "cut to 15 characters";
    EXPECT_EQ(15, config.GetInt(kPowerOffTime));
    EXPECT_EQ((2020u << 16) | 1998u, config.NoticeYears());

    // With type 2 the location key in the file is passed over and the Windows folder is used.
    std::string location = config.DriverIniLocation();
    EXPECT_EQ(JoinPath(WindowsFolder(), "setscan.ini"), location);
    // Catches a folder and a file name put together without a separator.
    EXPECT_EQ(std::string::npos, location.find("Windowssetscan")) << location;
    EXPECT_NE(std::string::npos, location.find("\\setscan.ini")) << location;

    // The file is replaced under the same config object, so this passes only if the location is
    // read anew at the call. With the type key gone, the location is taken as written.
    orvtest::WriteTextFile(folder + "\\PFS.ini", "[PFS]\r\nDriverINIFileLocation=D:\\elsewhere.ini\r\n");
    EXPECT_EQ("D:\\elsewhere.ini", config.DriverIniLocation());
}

TEST(CoreConfig, SharedFilesLocationEndsInOneSeparator) {
    std::string folder = kConfigRoot + "\\shared";
    MakeFolder(folder);
    orvtest::WriteTextFile(folder + "\\PFS.ini", "[PFS]\r\nDriverINIFileLocationType=1\r\n");
    CCoreConfig config(folder + "\\PFS.ini", folder);
    std::string location = config.DriverIniLocation();
    // Guards the substr below: the suffix has 12 characters, and a shorter text would make size()
    // - 12 wrap around.
    ASSERT_GT(location.size(), std::string("\\setscan.ini").size()) << location;
    EXPECT_EQ("\\setscan.ini", location.substr(location.size() - 12));
    EXPECT_EQ(std::string::npos, location.find("\\\\")) << location;
}

TEST(CoreConfig, SuffixNamesThisUnitWhenSeveralFlatbedDriversAreInstalled) {
    std::string install = kConfigRoot + "\\install";
    MakeFolder(install + "\\PLT470");
    // Takes away the neighbour folder an interrupted run may have left; the first expectation
    // needs PLT470 to stand alone.
    RemoveDirectoryA((install + "\\XB360").c_str());
    CCoreConfig alone(install + "\\PLT470\\PFS.ini", install + "\\PLT470");
    EXPECT_EQ("w/flatbed", alone.with_flatbed());

    MakeFolder(install + "\\XB360");
    CCoreConfig beside(install + "\\PLT470\\PFS.ini", install + "\\PLT470");
    // With XB360 beside it, the suffix is made from the unit's own folder name, the last part of
    // the path.
    EXPECT_EQ("w/PLT470", beside.with_flatbed());

    // A withName key wins over the folder name, even while both folders are there.
    orvtest::WriteTextFile(install + "\\PLT470\\PFS.ini", "[PFS]\r\nwithName=with glass\r\n");
    CCoreConfig named(install + "\\PLT470\\PFS.ini", install + "\\PLT470");
    EXPECT_EQ("with glass", named.with_flatbed());
    // The folders outlive the test, so a PFS.ini left here would give the next run's first check
    // "with glass".
    DeleteFileA((install + "\\PLT470\\PFS.ini").c_str());
    RemoveDirectoryA((install + "\\XB360").c_str());
}

TEST(CoreConfig, DefaultIniFileAndChangedDefaults) {
    std::string folder = kConfigRoot + "\\defaults";
    MakeFolder(folder);
    CCoreConfig config(folder + "\\PFS.ini", folder);
    EXPECT_EQ(folder + "\\magpiedefault.ini", config.DefaultIniFile());
    std::string section, path;
    // A defaults file from an earlier run would turn the next expectation around.
    DeleteFileA((folder + "\\magpiedefault.ini").c_str());
    EXPECT_FALSE(config.IsChangeDefault(&section, &path));
    // A bare section header is enough: the file's presence decides, not any key in it.
    orvtest::WriteTextFile(folder + "\\magpiedefault.ini", "[Default]\r\n");
    EXPECT_TRUE(config.IsChangeDefault(&section, &path));
    EXPECT_EQ("Default", section);
    EXPECT_EQ(folder + "\\magpiedefault.ini", path);
}

TEST(ProcessProbes, HostCorePairNeedsBothLibraries) {
    EXPECT_FALSE(IsHostCorePairLoaded());
    HMODULE quarnel = LoadLibraryA((orvtest::TestFolder() + "Quarnel.dll").c_str());
    ASSERT_NE(nullptr, quarnel);
    EXPECT_FALSE(IsHostCorePairLoaded()) << "Quarnel.dll alone";
    HMODULE kelvo = LoadLibraryA((orvtest::TestFolder() + "KelvoCore.dll").c_str());
    ASSERT_NE(nullptr, kelvo);
    EXPECT_TRUE(IsHostCorePairLoaded());
    // Both load counts must be given back, or the last check would still find the pair in the
    // process.
    FreeLibrary(kelvo);
    FreeLibrary(quarnel);
    EXPECT_FALSE(IsHostCorePairLoaded());
}

}  // namespace
