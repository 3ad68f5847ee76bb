// The user preference store's rules without a window: names, the section
// list read, the read buffer's size, the driver version and backup paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PreferenceRules.h"

namespace {

using namespace orv::ui;
using Names = std::vector<std::string>;

TEST(PreferenceRules, InvalidNames) {
    for (const char* name : {"", "a=b", "[x", "x]", "a\\b", "="}) EXPECT_TRUE(IsInvalidPreferenceName(name)) << name;
    for (const char* name : {"A", "office 300 dpi", "a/b", "~x", "\xE3\x81\x82"})
        EXPECT_FALSE(IsInvalidPreferenceName(name)) << name;
}

TEST(PreferenceRules, SectionNamesInOrderWithinTheBuffer) {
    const char list[] = "B\0a\0C\0\0";
    EXPECT_EQ((Names{"B", "a", "C"}), SplitSectionNames(list, sizeof list));
    EXPECT_EQ((Names{}), SplitSectionNames("\0\0", 2));
    EXPECT_EQ((Names{}), SplitSectionNames(nullptr, 10));
    // Cut by the buffer's end: the last name as far as it goes, nothing read beyond.
    const char cut[] = {'a', 'b', '\0', 'c', 'd'};
    EXPECT_EQ((Names{"ab", "cd"}), SplitSectionNames(cut, sizeof cut));
}

TEST(PreferenceRules, SectionBufferBytes) {
    const struct {
        int64_t chars, entries;
        uint32_t bytes;
    } cases[] = {
        {32, 100, 6601},                       // the defaults
        {0, 0, 1},
        {-5, 100, 201},                        // a negative length counts as 0
        {32, -1, 1},                           // a negative count too
        {2147483647, 2147483647, 1u << 20},    // beyond 32 bits: capped
        {70000, 70000, 1u << 20},              // a 32-bit product would wrap
        {1023, 512, 1u << 20},                 // exactly (1024 x 512 x 2 + 1) - 1 over: capped
        {1023, 511, 1024u * 511 * 2 + 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.bytes, SectionBufferBytes(c.chars, c.entries)) << c.chars << " " << c.entries;
}

TEST(PreferenceRules, DriverVersionAfterItsLabelInAnyCase) {
    const struct {
        std::string text;
        std::string version;
    } cases[] = {
        {"PLT-470 Driver Version 2.1.0", "2.1.0"},
        {"driver VERSION 3.0", "3.0"},
        {"Version 3.0", "Version 3.0"},  // no label: the whole text
        {"Driver Version ", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        char buffer[128] = {};
        c.text.copy(buffer, c.text.size());
        EXPECT_EQ(c.version, DriverVersionFrom(buffer, sizeof buffer)) << c.text;
    }
    // 128 bytes without a terminator: read up to the buffer's end only.
    char full[128];
    std::string text = "Driver Version 9";
    std::fill(std::begin(full), std::end(full), 'x');
    text.copy(full, text.size());
    EXPECT_EQ("9" + std::string(128 - text.size(), 'x'), DriverVersionFrom(full, sizeof full));
}

TEST(PreferenceRules, NameInMessages) {
    EXPECT_EQ("The 'A' setting", WithName("The '%s' setting", "A"));
    EXPECT_EQ("no place", WithName("no place", "A"));
    // The name itself is never read as a format.
    EXPECT_EQ("Delete '%d%s'?", WithName("Delete '%s'?", "%d%s"));
}

TEST(PreferenceRules, BackupCopyPath) {
    const std::string folder = "C:\\users\\x\\";
    const struct {
        std::string chosen;
        bool ok;
        std::string path;
    } cases[] = {
        {folder + "backup", true, folder + "backup.dat"},
        {folder + "backup.dat", true, folder + "backup.dat"},
        {folder + "backup.txt", true, folder + "backup.txt"},  // another extension stays
        {"C:\\a.b\\backup", true, "C:\\a.b\\backup.dat"},      // a dot in a folder is no extension
        {"C:\\" + std::string(252, 'n'), true, "C:\\" + std::string(252, 'n') + ".dat"},  // 259 characters
        {"C:\\" + std::string(253, 'n'), false, ""},           // 260 with ".dat": too long
        {"C:\\" + std::string(300, 'n') + ".dat", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        std::string path;
        EXPECT_EQ(c.ok, BackupCopyPath(c.chosen, &path)) << c.chosen.size();
        if (c.ok) { EXPECT_EQ(c.path, path); }
    }
}

}  // namespace
