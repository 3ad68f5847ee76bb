// The source names of the core's log lines carry no build folder.
#include <gtest/gtest.h>

#include <string>

#include "SourceName.h"

using orv::core::SourceName;

TEST(SourceName, KeepsOnlyTheFilesOwnNameWithoutItsExtension) {
    EXPECT_EQ("StiCtrl", std::string(SourceName("/home/build/src/isiscore/StiCtrl.cpp").text));
    EXPECT_EQ("ISIS", std::string(SourceName("C:\\work\\isiscore\\ISIS.cpp").text));
    EXPECT_EQ("Plain", std::string(SourceName("Plain").text));
    EXPECT_EQ("a.b", std::string(SourceName("x/a.b.cpp").text));
    EXPECT_EQ("SourceNameTest", std::string(ORV_SOURCE_NAME));
}
