// The file dialogs' filter text and the parts of a chosen path.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "FileFilter.h"

namespace {

using mfc::core::FilterPair;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Copies the parser's result into std::pair, which brings the equality that EXPECT_EQ needs and
// lets the tables below spell the expected pairs as plain braces.
Pairs Parse(std::string_view filter) {
    Pairs out;
    for (const auto& pair : mfc::core::ParseFileFilter(filter)) out.emplace_back(pair.description, pair.pattern);
    return out;
}

// An empty field ends the list only where a description is due. In "A||" the first empty field
// stands in the pattern's place and gives {"A", ""}, while "|" and "||" start with one and give no
// pairs.
TEST(FileFilter, SplitsPairsAndStopsAtTheDoubleBar) {
    struct Case {
        const char* filter;
        Pairs pairs;
    };
    const Case cases[] = {
        {"mcs file (*.mcs)|*.mcs||", {{"mcs file (*.mcs)", "*.mcs"}}},
        // The user preference filter: blanks around the bars belong to the fields.
        {"Pref (*.dat) | *.dat | All (*.*) | *.*||",
         {{"Pref (*.dat) ", " *.dat "}, {" All (*.*) ", " *.*"}}},
        {"A|*.a;*.b|B|*.c", {{"A", "*.a;*.b"}, {"B", "*.c"}}},  // without the ending bars
        {"A|*.a||B|*.b||", {{"A", "*.a"}}},                     // nothing after the end
        {"A|*.a|B", {{"A", "*.a"}}},                            // a description without pattern
        {"A||", {{"A", ""}}},                                   // an empty pattern
        {"", {}},
        {"|", {}},
        {"||", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(c.pairs, Parse(c.filter));
    }
}

TEST(FileFilter, JoinsForTheSystemWithNulsAndADoubleNulAtTheEnd) {
    using namespace std::string_literals;
    const auto pairs = mfc::core::ParseFileFilter(std::string_view("mcs file (*.mcs)|*.mcs|All|*.*||"));
    // The s suffix keeps the literal's whole length; as a plain C string the expected text would
    // end at its first NUL. Each field ends in one NUL, and one more closes the list.
    EXPECT_EQ("mcs file (*.mcs)\0*.mcs\0All\0*.*\0\0"s, mfc::core::JoinFilterForSystem(pairs));
    // No pairs give an empty string, without even the closing NUL.
    EXPECT_EQ(""s, mfc::core::JoinFilterForSystem(std::vector<FilterPair<char>>{}));
    const std::u16string wide = u"A|*.a||";
    EXPECT_EQ(u"A\0*.a\0\0"s, mfc::core::JoinFilterForSystem(mfc::core::ParseFileFilter(std::u16string_view(wide))));
}

// The last dot of the name splits title from extension, so "b.tar.gz" gives "b.tar" and "gz", but
// a leading dot does not split. The folder loses its ending separator, even for a root: "C:\"
// gives "C:".
TEST(PathParts, NameExtensionTitleAndFolder) {
    struct Case {
        const char* path;
        const char* name;
        const char* ext;
        const char* title;
        const char* folder;
    };
    const Case cases[] = {
        {"C:\\fw\\image.mcs", "image.mcs", "mcs", "image", "C:\\fw"},
        {"C:\\fw.d\\image", "image", "", "image", "C:\\fw.d"},  // a dot in the folder is not the extension
        {"C:/a/b.tar.gz", "b.tar.gz", "gz", "b.tar", "C:/a"},
        {"C:\\a\\.profile", ".profile", "", ".profile", "C:\\a"},
        {"C:\\a\\name.", "name.", "", "name", "C:\\a"},
        {"plain.dat", "plain.dat", "dat", "plain", ""},
        {"C:\\", "", "", "", "C:"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string_view path(c.path);
        EXPECT_EQ(c.name, mfc::core::FileNameOf(path));
        EXPECT_EQ(c.ext, mfc::core::FileExtOf(path));
        EXPECT_EQ(c.title, mfc::core::FileTitleOf(path));
        EXPECT_EQ(c.folder, mfc::core::FolderOf(path));
    }
}

}  // namespace
