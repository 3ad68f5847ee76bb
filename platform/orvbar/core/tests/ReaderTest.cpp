// The reader on pages with symbols drawn by zint: every symbology in both
// directions, turned, skewed, at 200 and 300 dpi, soft and speckled; several
// symbols among text; pages without a symbol; maximum, type filter, search
// area and options.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>

#include "DetectEntry.h"
#include "Detection.h"
#include "OutlineFont.h"
#include "TestPages.h"
#include "textpages/TestPages.h"

namespace {

using namespace orvbartest;
using orv::bar::TypeEntry;

std::vector<Found> Read(const Page& page, Ask ask = {}, int* rc = nullptr) {
    return Detect(orvbar::DetectBarcodes, orvbar::ReleaseBarcodes, page, ask, rc);
}

int TypeCode(ZintSymbology s) {
    switch (s) {
    case ZintSymbology::Code128: return 12;
    case ZintSymbology::Code39: return 3;
    case ZintSymbology::Interleaved25: return 1;
    case ZintSymbology::Ean13: return 18;
    case ZintSymbology::UpcA: return 13;
    case ZintSymbology::Ean8: return 21;
    }
    return -1;
}

// A case's name as a test's name: letters and digits, the rest one '_'.
std::string NameOf(const std::string& text) {
    std::string name;
    for (char c : text)
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        else if (!name.empty() && name.back() != '_') name += '_';
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

const char* FamilyName(ZintSymbology s) {
    switch (s) {
    case ZintSymbology::Code128: return "Code128";
    case ZintSymbology::Code39: return "Code39";
    case ZintSymbology::Interleaved25: return "Interleaved25";
    case ZintSymbology::Ean13: return "Ean13";
    case ZintSymbology::UpcA: return "UpcA";
    case ZintSymbology::Ean8: return "Ean8";
    }
    return "Unknown";
}

double WidthMm(const ZintSymbol& s, double moduleMm) { return std::strlen(s.modules) * moduleMm; }

// The found rectangle (1/300 inch) lies inside the pasted bars' box (pixels),
// give or take a pixel.
void ExpectInside(const Found& f, const Box& box, int dpi) {
    const double px = 300.0 / dpi;
    EXPECT_GE(f.left, std::floor(box.left * px - px - 1)) << f.text;
    EXPECT_GE(f.top, std::floor(box.top * px - px - 1)) << f.text;
    EXPECT_LE(f.right, std::ceil(box.right * px + px + 1)) << f.text;
    EXPECT_LE(f.bottom, std::ceil(box.bottom * px + px + 1)) << f.text;
    EXPECT_LT(f.left, f.right);
    EXPECT_LT(f.top, f.bottom);
}

struct Pose {
    int dpi;
    double degrees;  // clockwise
    double moduleMm;
    const char* soil;  // "", "speckle" or "blur"
};

// Each symbol alone on a small page in one pose.
void ReadAlone(const ZintSymbol& symbol, const Pose& pose) {
    SCOPED_TRACE(std::string(symbol.text) + " at " + std::to_string(pose.degrees) + " degrees, " +
                 std::to_string(pose.dpi) + " dpi " + pose.soil);
    const double along = WidthMm(symbol, pose.moduleMm) / 25.4 + 0.8, across = 1.0;
    const double turned = std::fmod(std::fabs(pose.degrees) + 45.0, 180.0) >= 90.0;
    const double w = turned ? across : along, h = turned ? along : across;
    Page page(w, h, pose.dpi);
    const Box box = page.PasteSymbol(symbol, w / 2, h / 2, pose.degrees, pose.moduleMm, 12.0);
    if (std::string(pose.soil) == "speckle") page.AddSpeckle(0.01, 7);
    if (std::string(pose.soil) == "blur") page.BlurWithNoise(0.2, 7);
    Ask ask;
    ask.direction = turned ? 2 : 1;
    const std::vector<Found> found = Read(page, ask);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].type, TypeCode(symbol.symbology));
    EXPECT_EQ(found[0].text, symbol.text);
    ExpectInside(found[0], box, pose.dpi);
    // Upright, the bars' full width is found.
    if (std::fmod(pose.degrees, 90.0) == 0.0) {
        const double px = 300.0 / pose.dpi;
        const double alongFound = turned ? found[0].bottom - found[0].top : found[0].right - found[0].left;
        const double alongBox = turned ? (box.bottom - box.top) * px : (box.right - box.left) * px;
        EXPECT_GE(alongFound, alongBox - 2 * px - 1);
    }
    // The other direction sees nothing.
    ask.direction = turned ? 1 : 2;
    EXPECT_TRUE(Read(page, ask).empty());
}

// Each symbol, in every pose. Named by family and text: the first of each
// family as Code128_ORV_4711, the others as Code128More_PLT470_Scan.
class EverySymbol : public testing::TestWithParam<ZintSymbol> {};

TEST_P(EverySymbol, InFourTurnsSkewedAt200And300Dpi) {
    const Pose poses[] = {
        {200, 0.0, 0.33, ""},    {300, 180.0, 0.33, ""},  {200, 90.0, 0.33, ""},   {300, 270.0, 0.33, ""},
        {300, 3.0, 0.3, ""},     {200, 177.0, 0.33, ""},  {300, 93.0, 0.3, ""},    {200, 267.0, 0.33, ""},
        {300, -5.0, 0.3, ""},    {300, 95.0, 0.3, ""},
    };
    for (const Pose& pose : poses) ReadAlone(GetParam(), pose);
}

std::string SymbolName(const testing::TestParamInfo<ZintSymbol>& info) {
    bool first = true;
    for (size_t i = 0; i < info.index; ++i) first = first && ZintSymbols()[i].symbology != info.param.symbology;
    return std::string(FamilyName(info.param.symbology)) + (first ? "_" : "More_") + NameOf(info.param.text);
}

INSTANTIATE_TEST_SUITE_P(Reader, EverySymbol, testing::ValuesIn(ZintSymbols()), SymbolName);

// One symbol of each family, soiled, in each pose.
class SoiledSymbols : public testing::TestWithParam<Pose> {};

TEST_P(SoiledSymbols, StillRead) {
    for (const char* text : {"ORV-4711", "ABC-12", "00470815", "4006381333931", "036000291452", "96385074"})
        ReadAlone(Symbol(text), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Reader, SoiledSymbols,
                         testing::Values(Pose{300, 0.0, 0.33, "speckle"}, Pose{200, 90.0, 0.33, "speckle"},
                                         Pose{300, 183.0, 0.33, "blur"}, Pose{200, 273.0, 0.4, "blur"}),
                         [](const testing::TestParamInfo<Pose>& info) {
                             return std::string(info.param.soil) + "_" + std::to_string(info.param.dpi) + "dpi_" +
                                    std::to_string(int(info.param.degrees)) + "degrees";
                         });

TEST(Reader, SmallModulesAt300Dpi) {
    for (const char* text : {"PLT470 Scan", "SCAN 2024", "9876543210", "9780201379624", "55123457"})
        ReadAlone(Symbol(text), {300, 0.0, 0.25, ""});
}

// Modules of 0.25 mm at 200 dpi are two pixels or one where the module grid
// slips against the pixels; a soft scan with noise then drops or merges
// narrow elements on single lines. A label cleared among text lines, the
// symbol pasted in the pose (its place moves with the seed, so that its
// modules fall differently on the pixels), blurred with noise, the page
// turned: poses in which single lines read none of them.
struct SmallModulePage {
    const char* text;
    int quarters;  // clockwise
    double degrees;
    uint32_t seed;
};

class ModulesOfTwoPixels : public testing::TestWithParam<SmallModulePage> {};

TEST_P(ModulesOfTwoPixels, SoftWithNoiseEveryQuarterTurn) {
    const SmallModulePage& c = GetParam();
    SCOPED_TRACE(std::string(c.text) + " turned " + std::to_string(c.quarters * 90) + " and " +
                 std::to_string(c.degrees) + " degrees");
    Page upright(4.0, 2.4, 200);
    upright.AddTextLines(0.1, 0.1, 3.9, 2.3, 11, c.seed);
    upright.Clear(0.6, 0.6, 3.4, 1.8);
    const Box box =
        upright.PasteSymbol(Symbol(c.text), 2.0 + c.seed * 0.013, 1.2 + c.seed * 0.007, c.degrees, 0.25, 15.0);
    upright.BlurWithNoise(0.2, c.seed);
    const Page page = upright.Turned(c.quarters);
    Ask ask;
    ask.direction = c.quarters % 2 ? 2 : 1;
    const std::vector<Found> found = Read(page, ask);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, c.text);
    EXPECT_EQ(found[0].type, TypeCode(Symbol(c.text).symbology));
    // The bars' box, turned with the page.
    Box turned = box;
    for (int q = 0; q < c.quarters; ++q) {
        const int h = q % 2 ? upright.Width() : upright.Length();  // the length before this quarter
        turned = {h - turned.bottom, turned.left, h - turned.top, turned.right};
    }
    ExpectInside(found[0], turned, 200);
    ask.direction = c.quarters % 2 ? 1 : 2;
    EXPECT_TRUE(Read(page, ask).empty());
}

// Named by turn, text and seed (Quarter3_9876543210_seed3).
INSTANTIATE_TEST_SUITE_P(
    Reader, ModulesOfTwoPixels,
    testing::Values(SmallModulePage{"9876543210", 3, 3.0, 3}, SmallModulePage{"9876543210", 1, -3.0, 2},
                    SmallModulePage{"123456", 2, -3.0, 1}, SmallModulePage{"00470815", 3, -3.0, 2},
                    SmallModulePage{"00470815", 1, 3.0, 5}, SmallModulePage{"PLT470 Scan", 1, 3.0, 1},
                    SmallModulePage{"Order 2024/07-A", 2, -3.0, 4}, SmallModulePage{"ORV-4711", 3, -3.0, 6},
                    SmallModulePage{"12345678", 2, 3.0, 4}, SmallModulePage{"ABC-12", 1, -3.0, 2},
                    SmallModulePage{"SCAN 2024", 2, 3.0, 5}, SmallModulePage{"PLT470", 3, 3.0, 1},
                    SmallModulePage{"4006381333931", 3, 3.0, 3}, SmallModulePage{"9780201379624", 1, -3.0, 6},
                    SmallModulePage{"5901234123457", 2, 3.0, 2}),
    [](const testing::TestParamInfo<SmallModulePage>& info) {
        return "Quarter" + std::to_string(info.param.quarters) + "_" + NameOf(info.param.text) + "_seed" +
               std::to_string(info.param.seed);
    });

// The benchmark's letter page that zbarimg read and single lines did not:
// Interleaved 2 of 5, 0.25 mm, skewed 3 degrees, turned 270 (made as
// bench/orvbar makes its page 131).
TEST(Reader, TheBenchmarksTwoPixelPageThatSingleLinesMissed) {
    Page upright(8.5, 11.0, 200);
    upright.AddTextLines(0.7, 0.7, 7.8, 10.3, 11, 131);
    const double cx = 2.5 + (131 % 4) * 1.0, cy = 2.0 + (131 % 7) * 1.1;
    upright.Clear(cx - 1.4, cy - 0.6, cx + 1.4, cy + 0.6);
    upright.PasteSymbol(Symbol("9876543210"), cx, cy, 3.0, 0.25, 15.0);
    upright.BlurWithNoise(0.2, 131);
    Ask ask;
    ask.direction = 2;
    const std::vector<Found> found = Read(upright.Turned(3), ask);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, "9876543210");
    EXPECT_EQ(found[0].type, 1);
}

// The symbol's text printed under its bars in a real font, as labels carry
// it: the reader gives the symbol once, its rectangle the bars' alone.
TEST(Reader, LabelTextInARealFontUnderTheBarsIsNotRead) {
    morreltest::OutlineFont font;
    ASSERT_TRUE(font.Load(morreltest::FontPath("DejaVuSans.ttf")));
    struct Case {
        const char* text;
        int dpi;
        double degrees;
        double points;
    };
    const Case cases[] = {
        {"ORV-4711", 200, 0.0, 8}, {"SCAN 2024", 300, 0.0, 10}, {"00470815", 200, 3.0, 10},
        {"4006381333931", 300, -3.0, 8}, {"12345678", 200, 90.0, 12}, {"9876543210", 300, 180.0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.dpi) + " dpi, " + std::to_string(c.degrees));
        const bool turned = std::fmod(std::fabs(c.degrees) + 45.0, 180.0) >= 90.0;
        const double w = turned ? 1.6 : 3.5, h = turned ? 3.5 : 1.6;
        Page page(w, h, c.dpi);
        const Box bars = page.PasteSymbol(Symbol(c.text), w / 2, h / 2, c.degrees, 0.33, 10.0);
        const Box label = page.PasteLabelText(font, c.text, c.points, w / 2, h / 2, c.degrees, 6.0 / 25.4);
        ASSERT_LT(label.left, label.right);  // the text was drawn
        Ask ask;
        ask.direction = turned ? 2 : 1;
        const std::vector<Found> found = Read(page, ask);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].text, c.text);
        ExpectInside(found[0], bars, c.dpi);
        ask.direction = turned ? 1 : 2;
        EXPECT_TRUE(Read(page, ask).empty());
    }
}

// A letter-wide page: text, three symbols among the lines, more text.
struct LabelledPage {
    Page page{8.5, 5.0, 200};
    Box code128, ean13, code39;
    LabelledPage() {
        page.AddTextLines(0.5, 0.3, 8.0, 4.8, 11, 3);
        // Clear the labels' places as a label pasted on paper would.
        code128 = Place("ORV-4711", 2.0, 1.2);
        ean13 = Place("9780201379624", 6.0, 2.5);
        code39 = Place("SCAN 2024", 3.0, 3.9);
    }
    Box Place(const char* text, double cx, double cy) {
        const ZintSymbol& s = Symbol(text);
        const double w = WidthMm(s, 0.33) / 25.4 + 0.6, h = 0.75;
        Erase(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2);
        return page.PasteSymbol(s, cx, cy, 0.0, 0.33, 12.0);
    }
    void Erase(double l, double t, double r, double b) { page.Clear(l, t, r, b); }
};

TEST(Reader, SeveralSymbolsAmongTextLines) {
    LabelledPage p;
    const std::vector<Found> found = Read(p.page);
    ASSERT_EQ(found.size(), 3u);
    // Top to bottom.
    EXPECT_EQ(found[0].text, "ORV-4711");
    EXPECT_EQ(found[0].type, 12);
    EXPECT_EQ(found[1].text, "9780201379624");
    EXPECT_EQ(found[1].type, 18);
    EXPECT_EQ(found[2].text, "SCAN 2024");
    EXPECT_EQ(found[2].type, 3);
    ExpectInside(found[0], p.code128, 200);
    ExpectInside(found[1], p.ean13, 200);
    ExpectInside(found[2], p.code39, 200);
}

TEST(Reader, MaximumTypeFilterAndSearchArea) {
    LabelledPage p;
    struct Case {
        const char* what;
        int maximum;
        std::vector<TypeEntry> types;
        bool area;
        int left, top, right, bottom;  // 1/300 inch
        std::vector<std::string> texts;
    };
    const std::vector<TypeEntry> all = Ask{}.types;
    const Case cases[] = {
        {"maximum 2 keeps the first two", 2, all, false, 0, 0, 0, 0, {"ORV-4711", "9780201379624"}},
        {"maximum 0 finds none", 0, all, false, 0, 0, 0, 0, {}},
        {"Code 39 only", 10, {{3, 0, 0}}, false, 0, 0, 0, 0, {"SCAN 2024"}},
        {"EAN-13 and Code 128", 10, {{18, 0, 0}, {12, 0, 0}}, false, 0, 0, 0, 0, {"ORV-4711", "9780201379624"}},
        {"UPC-A does not take an EAN-13 of another country", 10, {{13, 0, 0}}, false, 0, 0, 0, 0, {}},
        {"types without a decoder or 0", 10, {{0, 0, 0}, {4, 0, 0}, {22, 0, 0}, {31, 0, 0}, {38, 0, 0}, {40, 0, 0}},
         false, 0, 0, 0, 0, {}},
        {"no types", 10, {}, false, 0, 0, 0, 0, {}},
        {"area around the EAN-13", 10, all, true, 1200, 450, 2400, 1050, {"9780201379624"}},
        {"area cutting the EAN-13 in half", 10, all, true, 1200, 450, 1800, 1050, {}},
        {"area past the page's bottom right, clipped", 10, all, true, 300, 1050, 9000, 9000, {"SCAN 2024"}},
        {"area wholly outside the page", 10, all, true, 3000, 3000, 3300, 3300, {}},
        {"empty area", 10, all, true, 600, 600, 600, 600, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ask ask;
        ask.maximum = c.maximum;
        ask.types = c.types;
        ask.area = c.area;
        ask.left = c.left, ask.top = c.top, ask.right = c.right, ask.bottom = c.bottom;
        int rc = -99;
        const std::vector<Found> found = Read(p.page, ask, &rc);
        EXPECT_EQ(rc, 0);
        std::vector<std::string> texts;
        for (const Found& f : found) texts.push_back(f.text);
        EXPECT_EQ(texts, c.texts);
    }
}

struct PageWithoutSymbol {
    const char* what;
    int dpi;
    void (*make)(Page&);
};

class PagesWithoutASymbol : public testing::TestWithParam<PageWithoutSymbol> {};

TEST_P(PagesWithoutASymbol, GiveNone) {
    const PageWithoutSymbol& c = GetParam();
    Page page(6.0, 4.0, c.dpi);
    c.make(page);
    for (int direction : {1, 2}) {
        Ask ask;
        ask.direction = direction;
        EXPECT_TRUE(Read(page, ask).empty()) << "direction " << direction;
    }
}

const PageWithoutSymbol kPagesWithoutSymbol[] = {
    {"blank", 300, [](Page&) {}},
    {"text", 300, [](Page& p) { p.AddTextLines(0.3, 0.3, 5.7, 3.7, 11, 11); }},
    {"small text", 200, [](Page& p) { p.AddTextLines(0.3, 0.3, 5.7, 3.7, 8, 12); }},
    {"large text", 200, [](Page& p) { p.AddTextLines(0.3, 0.3, 5.7, 3.7, 20, 13); }},
    {"ruled form", 200, [](Page& p) { p.AddRuledForm(0.3, 0.3, 5.7, 3.7, 14); }},
    {"dithered photo", 300, [](Page& p) { p.AddDitheredPhoto(0.2, 0.2, 5.8, 3.8, 15); }},
    {"speckle", 200, [](Page& p) { p.AddSpeckle(0.05, 16); }},
    {"soft text", 300, [](Page& p) { p.AddTextLines(0.3, 0.3, 5.7, 3.7, 10, 17); p.BlurWithNoise(0.25, 18); }},
};

INSTANTIATE_TEST_SUITE_P(Reader, PagesWithoutASymbol, testing::ValuesIn(kPagesWithoutSymbol),
                         [](const testing::TestParamInfo<PageWithoutSymbol>& info) { return NameOf(info.param.what); });

TEST(Reader, CheckCharacterAndFullAsciiOptions) {
    struct Case {
        const char* symbol;
        TypeEntry type;
        const char* text;  // "" finds nothing
    };
    const Case cases[] = {
        {"PLT4700", {3, 0, 0}, "PLT4700"},            // the check character is the symbol's business
        {"PLT4700", {3, 0x01, 0}, "PLT470"},          // verified and taken off
        {"PLT4700", {3, 0x03, 0}, "PLT4700"},         // verified and kept
        {"PLT4700", {3, 0x83, 5}, "PLT4700"},         // unused bits and the level ignored
        {"ABC-12", {3, 0x01, 0}, ""},                 // '2' is not ABC-1's check character ('R')
        {"O+R+V-1", {3, 0, 0}, "O+R+V-1"},
        {"O+R+V-1", {3, 0x40, 0}, "Orv-1"},
        {"12345670", {1, 0, 0}, "12345670"},
        {"12345670", {1, 0x01, 0}, "1234567"},
        {"00470815", {1, 0x01, 0}, ""},               // 5 is not 0047081's check digit (1)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " with options " + std::to_string(c.type.option_bits));
        const ZintSymbol& s = Symbol(c.symbol);
        Page page(WidthMm(s, 0.33) / 25.4 + 1.0, 1.0, 300);
        page.PasteSymbol(s, page.Width() / 600.0, 0.5, 0.0, 0.33, 12.0);
        Ask ask;
        ask.types = {c.type};
        const std::vector<Found> found = Read(page, ask);
        if (*c.text == '\0') {
            EXPECT_TRUE(found.empty());
        } else {
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].text, c.text);
        }
    }
}

TEST(Reader, UpcASymbolAsEan13WhenOnlyEan13IsAsked) {
    const ZintSymbol& s = Symbol("036000291452");
    Page page(2.2, 1.0, 300);
    page.PasteSymbol(s, 1.1, 0.5, 0.0, 0.33, 12.0);
    Ask ask;
    ask.types = {{18, 0, 0}};
    const std::vector<Found> found = Read(page, ask);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].type, 18);
    EXPECT_EQ(found[0].text, "0036000291452");
}

}  // namespace
