// The source names of log lines carry no build folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "SourceName.h"

using orv::SourceName;

// Runs paths with either kind of slash through SourceName and compares the text with the bare file
// name; without the extension only the part from the last dot goes, so "a.b.cpp" gives "a.b".
TEST(SourceName, KeepsOnlyTheFilesOwnName) {
    const struct {
        const char* path;
        bool keepExtension;
        const char* name;
    } cases[] = {
        {"/home/build/src/isiscore/StiCtrl.cpp", false, "StiCtrl"},
        {"C:\\work\\isiscore\\ISIS.cpp", false, "ISIS"},
        {"../isiscore/TagAccess.cpp", false, "TagAccess"},
        {"x/a.b.cpp", false, "a.b"},
        {"../feeder/HopperScan.cpp", true, "HopperScan.cpp"},
        {"..\\device\\DriverState.h", true, "DriverState.h"},
    };
    for (const auto& c : cases) {
        char path[64] = {};
        // Every row shares one array size, so a path of 64 characters or more would lose its end
        // here.
        std::snprintf(path, sizeof path, "%s", c.path);
        EXPECT_EQ(c.name, std::string(SourceName<sizeof path>(path, c.keepExtension).text)) << c.path;
    }
    EXPECT_EQ("Plain", std::string(SourceName("Plain").text));
    // The two macros are held to this file's own name, so renaming the file means changing both
    // strings.
    EXPECT_EQ("SourceNameTest", std::string(ORV_SOURCE_NAME));
    EXPECT_EQ("SourceNameTest.cpp", std::string(ORV_SOURCE_FILE));
}
