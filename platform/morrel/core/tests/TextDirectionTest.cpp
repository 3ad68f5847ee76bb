// Text pages of several fonts and sizes, turned by the test itself, give
// exactly the turn; pages without text give 0.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "OutlineFont.h"
#include "TestPages.h"
#include "TextDirection.h"

namespace {

using morreltest::BitPage;

// Text blocks of 6 x 4.5 inches keep the run short under the emulator.
constexpr double kPageWidth = 6.0;
constexpr double kPageLength = 4.5;
constexpr double kMargin = 0.5;

// Loads each file on first use and keeps it for the whole run. The map holds pointers, so a
// returned reference stays good while later calls add fonts.
const morreltest::OutlineFont& Font(const std::string& file) {
    static std::map<std::string, std::unique_ptr<morreltest::OutlineFont>> fonts;
    auto& font = fonts[file];
    if (!font) {
        font = std::make_unique<morreltest::OutlineFont>();
        EXPECT_TRUE(font->Load(morreltest::FontPath(file))) << file;
    }
    return *font;
}

// The view only borrows the page's bits; a temporary page passed in lives until the call is over.
int32_t Recognize(const BitPage& page) {
    return morrel::RecognizeTextDirection({page.bits.data(), page.sync, page.width, page.length, page.dpi});
}

// The measures behind a decision, for the failure messages: they show which of the thresholds in
// TextDirection.cpp an axis missed.
std::string Describe(const BitPage& page) {
    const morrel::DirectionEvidence e =
        morrel::MeasureTextDirection({page.bits.data(), page.sync, page.width, page.length, page.dpi});
    char text[256];
    std::snprintf(text, sizeof text,
                  "rows: %d lines, coverage %.2f, band share %.2f, span %.2f, lean %+.2f; "
                  "columns: %d lines, coverage %.2f, band share %.2f, span %.2f, lean %+.2f",
                  e.rows.lines, e.rows.coverage, e.rows.bandShare, e.rows.bandSpan, e.rows.Lean(), e.columns.lines,
                  e.columns.coverage, e.columns.bandShare, e.columns.bandSpan, e.columns.Lean());
    return text;
}

struct TextCase {
    const char* font;
    double points;
};

// Sans, serif, monospaced (letters in columns too), bold, italic, narrow.
const TextCase kTextCases[] = {
    {"DejaVuSans.ttf", 10},
    {"DejaVuSerif.ttf", 12},
    {"DejaVuSansMono.ttf", 9},
    {"DejaVuSans-Bold.ttf", 14},
    {"LiberationSerif-Regular.ttf", 8},
    {"LiberationSerif-Italic.ttf", 11},
    {"LiberationSans-Regular.ttf", 20},
    {"LiberationMono-Regular.ttf", 12},
    {"LiberationSansNarrow-Regular.ttf", 10},
};

// Each page is drawn once per font and resolution and then turned pixel by pixel, so the four
// turns hold the same ink and differ in nothing but direction. Nine fonts, two resolutions and
// four turns make 72 answers.
TEST(TextDirection, TextPagesGiveTheirTurn) {
    for (const TextCase& c : kTextCases) {
        for (int32_t dpi : {200, 300}) {
            const BitPage upright =
                morreltest::TextPage(Font(c.font), c.points, dpi, kPageWidth, kPageLength, kMargin);
            for (int turn : {0, 90, 180, 270}) {
                const BitPage page = morreltest::Turned(upright, turn);
                EXPECT_EQ(turn, Recognize(page))
                    << c.font << " " << c.points << " pt at " << dpi << " dpi turned " << turn << "\n"
                    << Describe(page);
            }
        }
    }
}

// The height limits of a line follow the resolution: 10 to 120 rows at 200 dpi, 5 to 60 at 100
// dpi. 10 pt text at 100 dpi has a line step of 17 rows.
TEST(TextDirection, LowerResolutionsOfTheDetectionImage) {
    // The detection image may be made below 200 dpi; the measures scale.
    for (int32_t dpi : {100, 150}) {
        const BitPage upright = morreltest::TextPage(Font("DejaVuSerif.ttf"), 10, dpi, kPageWidth, kPageLength, kMargin);
        for (int turn : {0, 90, 180, 270})
            EXPECT_EQ(turn, Recognize(morreltest::Turned(upright, turn))) << dpi << " dpi turned " << turn;
    }
}

TEST(TextDirection, PagesWithoutTextGiveZero) {
    // A quarter turn swaps the row and column profiles, so turns 0 and 90 put each page's content
    // on both axes.
    for (int32_t dpi : {200, 300}) {
        const BitPage pages[] = {
            morreltest::BlankPage(kPageWidth, kPageLength, dpi),
            morreltest::DitheredPhotoPage(kPageWidth, kPageLength, dpi),
            morreltest::RuledFormPage(kPageWidth, kPageLength, dpi),
        };
        // In the order of the pages above; the index is shared.
        const char* names[] = {"blank", "dithered photo", "ruled form"};
        for (int i = 0; i < 3; ++i)
            for (int turn : {0, 90})
                EXPECT_EQ(0, Recognize(morreltest::Turned(pages[i], turn)))
                    << names[i] << " at " << dpi << " dpi turned " << turn << "\n"
                    << Describe(morreltest::Turned(pages[i], turn));
    }
}

TEST(TextDirection, TooLittleTextGivesZero) {
    // Two short lines do not make a page's direction.
    BitPage page = morreltest::TextPage(Font("DejaVuSans.ttf"), 12, 200, kPageWidth, kPageLength, kMargin);
    // 100 + 80 = 180 rows. At 200 dpi 12 pt is 33.3 pixels, and the line step 1.2 times that, 40.
    // Two lines stay below the three that the decision asks for.
    const int32_t keep = int32_t(0.5 * 200) + 2 * 40;  // the margin and about two lines of 12 pt
    // Whole lines are cleared, so the offset counts in sync, padding included.
    std::fill(page.bits.begin() + size_t(keep) * page.sync, page.bits.end(), 0);
    for (int turn : {0, 90, 180, 270}) EXPECT_EQ(0, Recognize(morreltest::Turned(page, turn))) << turn;
}

TEST(TextDirection, BitsBeyondTheWidthAreNotInk) {
    // A width off the byte grid, and every spare bit and padding byte of each
    // line set: the answer is that of the clean page.
    const BitPage clean = morreltest::TextPage(Font("DejaVuSans.ttf"), 10, 200, 5.03, 4.0, kMargin);
    // These two guard the test itself: 5.03 inches at 200 dpi are 1006 pixels, which leaves 2
    // spare bits in byte 126 and 2 padding bytes up to a sync of 128. With a rounder width there
    // would be nothing to set.
    ASSERT_NE(0, clean.width % 8);
    ASSERT_GT(clean.sync, (clean.width + 7) / 8);
    for (int turn : {0, 90, 180, 270}) {
        BitPage page = morreltest::Turned(clean, turn);
        for (int32_t y = 0; y < page.length; ++y) {
            uint8_t* line = &page.bits[size_t(y) * page.sync];
            // The condition matters: at a width of whole bytes, such as the 800 pixels after a
            // quarter turn, the shift would be 0 and the byte written would lie beyond the line's
            // pixels. For 1006 the mask is 0xFF >> 6 = 0x03.
            if (page.width % 8) line[page.width / 8] |= uint8_t(0xFF >> (page.width % 8));
            for (int32_t j = (page.width + 7) / 8; j < page.sync; ++j) line[j] = 0xFF;
        }
        EXPECT_EQ(turn, Recognize(page)) << turn;
    }
    // The same dirt on a white page: if it were counted, it would be the only ink.
    BitPage blank = morreltest::BlankPage(5.03, 4.0, 200);
    for (int32_t y = 0; y < blank.length; ++y)
        for (int32_t x = blank.width; x < blank.sync * 8; ++x) blank.bits[size_t(y) * blank.sync + x / 8] |= 0x80 >> (x % 8);
    EXPECT_EQ(0, Recognize(blank));
}

}  // namespace
