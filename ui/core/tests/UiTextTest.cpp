// The translated font text and the user preference folder's name.
#include <gtest/gtest.h>

#include "UiText.h"

namespace {

TEST(ParseFontSpec, FaceBeforeTheFirstSlashSizeAfterIt) {
    struct Case {
        const char* text;
        const char* face;
        int32_t points;
    } cases[] = {
        {"Tahoma/10", "Tahoma", 10},
        {"MS Sans Serif/8", "MS Sans Serif", 8},
        {"Tahoma", "", 0},            // no slash: the whole text is the size
        {"9", "", 9},
        {"A/B/12", "A", 0},           // split at the first slash; "B/12" reads as 0
        {"Face/ 11pt", "Face", 11},   // leading blank and trailing text as atol reads them
        {"/7", "", 7},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        const orv::ui::DialogFont font = orv::ui::ParseFontSpec(c.text);
        EXPECT_EQ(c.face, font.face) << c.text;
        EXPECT_EQ(c.points, font.points) << c.text;
    }
}

TEST(PreferenceFolderName, WithFlatbedFirstElseEveryWSlash) {
    struct Case {
        const char* name;
        const char* folder;
    } cases[] = {
        {"PLT470 w/flatbed", "PLT470 WithFlatbed"},
        {"w/b w/flatbed", "w/b WithFlatbed"},  // "w/flatbed" present: other "w/" stay
        {"A w/b w/c", "A Withb Withc"},
        {"plain", "plain"},
        {"w/flatbed w/flatbed", "WithFlatbed WithFlatbed"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.folder, orv::ui::PreferenceFolderName(c.name)) << c.name;
}

TEST(WithoutSection, TextBeforeTheTilde) {
    EXPECT_EQ("&Mode :", orv::ui::WithoutSection("&Mode :~XB360"));
    EXPECT_EQ("Dots pe&r inch :", orv::ui::WithoutSection("Dots pe&r inch :"));
    EXPECT_EQ("", orv::ui::WithoutSection("~PFS"));
    EXPECT_EQ("a", orv::ui::WithoutSection("a~b~c"));
}

}  // namespace
