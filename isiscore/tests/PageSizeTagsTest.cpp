// The page size and resolution tags through magpie.dll: the side lists the
// tag hook hands out, and the values that travel between kit and feeder.
#include <gtest/gtest.h>

#include "TagTestSupport.h"
#include "TestRecorder.h"
#include "orv/IsisErrors.h"

using namespace orvtest;
using namespace orv::isis;

namespace {

const std::vector<std::string> kTableCodes = {"A3", "A4", "A4R", "A5", "A5R", "A6", "A6R", "B4",
                                              "B5", "B5R", "B6", "B6R", "DOUBLE LETTER", "LEGAL", "LETTER", "LETTERR"};

class PageSizeTags : public TagCore {
protected:
    // The page size list of place (tag 2177 value) through the tag hook.
    std::vector<std::string> SizesOf(LONG place, std::string* current = nullptr,
                                     std::vector<LONG>* widths = nullptr) {
        kit.SetLong(TAG_DOCUMENT_PLACE, place);
        orv::IEnumPageSize* list = nullptr;
        EXPECT_EQ(0, Hook()->GetPageSizeEnum(&list));
        std::vector<std::string> names = Names(list, current);
        if (widths && list) {
            for (int i = 0; i < list->GetCount(); ++i) widths->push_back(list->GetWidth(i));
        }
        if (list) list->Release();
        return names;
    }
    std::vector<LONG> ResolutionsOf(LONG place, LONG* current = nullptr) {
        kit.SetLong(TAG_DOCUMENT_PLACE, place);
        orv::IEnumLong* list = nullptr;
        EXPECT_EQ(0, Hook()->GetXResolutionEnum(&list));
        std::vector<LONG> values = Values(list, current);
        if (list) list->Release();
        return values;
    }
};

TEST_F(PageSizeTags, TheThreeSideListsOfPageSizes) {
    Start();
    std::string current;
    std::vector<LONG> widths;
    EXPECT_EQ((std::vector<std::string>{"A4", "LETTER", "LEGAL", "TALL", "Scanner's Maximum", "Card"}),
              SizesOf(2, &current, &widths));
    EXPECT_EQ("A4", current);
    // Measured at 600 dpi: 8.5 in = 5100 pixels over 600.
    EXPECT_EQ(static_cast<LONG>((600u << 16) | 5100u), widths[1]);

    // Automatic: within 14176/1200 x 20400/1200, without the maximum entry;
    // LEGAL (8.5 x 14) is in, TALL (11.9 x 17) is out.
    EXPECT_EQ((std::vector<std::string>{"A4", "LETTER", "LEGAL", "Card"}), SizesOf(0, &current));
    EXPECT_EQ("A4", current);

    // Flatbed: the table in its order, the maximum entry, then the feeder's
    // entries after its own maximum.
    std::vector<std::string> expected = kTableCodes;
    expected.push_back("Scanner's Maximum");
    expected.push_back("Card");
    widths.clear();
    EXPECT_EQ(expected, SizesOf(1, &current, &widths));
    EXPECT_EQ("A3", current);
    EXPECT_EQ(0x000F007C, widths[1]) << "A4: 124/15 in";
    EXPECT_EQ(0x04B03760, widths[16]) << "the maximum packed as configured";

    // The measuring gave the feeder its values back.
    EXPECT_EQ("A4", feeder.Text(TAG_PAGESIZE));
    EXPECT_EQ(300, feeder.RationalOf(TAG_XRESOLUTION).numerator);
    EXPECT_EQ(300, feeder.RationalOf(TAG_YRESOLUTION).numerator);
}

TEST_F(PageSizeTags, SupportedSizesKeepTableOrderAndLongNamesFollowTheFeeder) {
    feeder.Tag(TAG_PAGESIZE).textChoices = {"A4 - 210 x 297 mm", "Scanner's Maximum"};
    feeder.Tag(TAG_PAGESIZE).textDefault = "A4 - 210 x 297 mm";
    WriteTextFile(TestFolder() + "PFS.ini", "[PFS]\r\nSupportedSize=LETTER,A4\r\n");
    Start(true, 0, {"PFS.ini"});
    EXPECT_EQ((std::vector<std::string>{"A4 - 210 x 297 mm", "Letter - 8.5 x 11 in", "Scanner's Maximum"}),
              SizesOf(1));
    End();
    DeleteFileA((TestFolder() + "PFS.ini").c_str());
}

TEST_F(PageSizeTags, AMissingDefaultMarksTheFirstA4AndTellsTheFeeder) {
    struct Case {
        std::vector<std::string> choices;
        std::string mark;
    } cases[] = {{{"LETTER", "My A4 size", "TALL"}, "My A4 size"}, {{"LETTER", "LEGAL"}, "LETTER"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark);
        feeder.Tag(TAG_PAGESIZE).textChoices = c.choices;
        feeder.Tag(TAG_PAGESIZE).textDefault = "B5";
        feeder.SetPageSizeInches("My A4 size", 8.27, 11.69);
        Start();
        std::string current;
        SizesOf(0, &current);
        EXPECT_EQ(c.mark, current);
        EXPECT_EQ(c.mark, feeder.Text(TAG_CONFIG_2));
        End();
    }
}

TEST_F(PageSizeTags, MeasuringRestoresTheFeederOnAFailureToo) {
    feeder.Fail(PIX_TAG_GET_LONG, TAG_IMAGELENGTH, kBadArgument);
    feeder.SetRational(TAG_YRESOLUTION, 200, 1);
    Start();
    EXPECT_EQ("A4", feeder.Text(TAG_PAGESIZE));
    EXPECT_EQ(300, feeder.RationalOf(TAG_XRESOLUTION).numerator);
    EXPECT_EQ(200, feeder.RationalOf(TAG_YRESOLUTION).numerator);
}

TEST_F(PageSizeTags, AHugeHostMaximumKeepsItsSize) {
    feeder.SetPageSizeInches("Scanner's Maximum", 8.5, 150);
    feeder.SetRational(TAG_YRESOLUTION, 600, 1);  // this host measures lengths at 600 dpi too
    Start();
    kit.SetLong(TAG_DOCUMENT_PLACE, 2);
    orv::IEnumPageSize* list = nullptr;
    ASSERT_EQ(0, Hook()->GetPageSizeEnum(&list));
    const LONG length = list->GetLength(4);
    list->Release();
    const double inches = static_cast<double>(length & 0xFFFF) / static_cast<double>((static_cast<ULONG>(length) >> 16));
    EXPECT_NEAR(150.0, inches, 0.01);
}

TEST_F(PageSizeTags, ResolutionListsPerSide) {
    feeder.Tag(TAG_XRESOLUTION).rationalChoices.push_back({600, 0});
    feeder.Tag(TAG_XRESOLUTION).rationalDefault = {400, 1};
    Start();
    LONG current = 0;
    EXPECT_EQ((std::vector<LONG>{100, 150, 200, 300, 400, 500, 600, 600}), ResolutionsOf(2, &current))
        << "600/0 counts as 600";
    EXPECT_EQ(400, current);
    EXPECT_EQ((std::vector<LONG>{100, 150, 200, 300, 400, 600, 600}), ResolutionsOf(0, &current));
    EXPECT_EQ(400, current);
    EXPECT_EQ((std::vector<LONG>{100, 150, 200, 240, 300, 400, 600}), ResolutionsOf(1, &current));
    EXPECT_EQ(300, current);
}

// A host that answers a choice count no real list has (negative, or far
// past the longest list) is asked for none of its page sizes or
// resolutions; the flatbed's configured resolutions stand all the same.
TEST_F(PageSizeTags, ChoiceCountsPastARealListAskTheHostForNoChoice) {
    for (LONG count : {LONG(-1), LONG(0x7FFFFFFF)}) {
        SCOPED_TRACE(count);
        feeder.Tag(TAG_PAGESIZE).choiceCount = count;
        feeder.Tag(TAG_XRESOLUTION).choiceCount = count;
        const size_t sizesAsked = feeder.TotalStartingWith("0x413 1294") + feeder.TotalStartingWith("0x414 1294");
        const size_t resolutionsAsked = feeder.TotalStartingWith("0x412 282");
        Start();
        EXPECT_EQ(sizesAsked, feeder.TotalStartingWith("0x413 1294") + feeder.TotalStartingWith("0x414 1294"));
        EXPECT_EQ(resolutionsAsked, feeder.TotalStartingWith("0x412 282"));
        EXPECT_EQ((std::vector<LONG>{100, 150, 200, 240, 300, 400, 600}), ResolutionsOf(1));
        End();
    }
}

TEST_F(PageSizeTags, ResolutionReadsWriteTheFeederOnlyOffTheFlatbed) {
    Start();
    kit.SetRational(TAG_XRESOLUTION, 600, 2);
    for (LONG place : {1, 2}) {
        SCOPED_TRACE(place);
        kit.SetLong(TAG_DOCUMENT_PLACE, place);
        kit.SetRational(TAG_XRESOLUTION, 200, 1);
        ClearSent();
        Rational value{0, 0};
        EXPECT_EQ(0, Send(PIX_TAG_GET_RATIONAL, TAG_XRESOLUTION, Arg(&value)));
        EXPECT_EQ(200, value.numerator);
        EXPECT_EQ(place == 1 ? 0u : 1u, feeder.SentStartingWith("0x322 282").size());
    }
    // Equal after reduction: nothing to write.
    kit.SetRational(TAG_XRESOLUTION, 600, 2);
    feeder.SetRational(TAG_XRESOLUTION, 300, 1);
    ClearSent();
    Rational value{0, 0};
    EXPECT_EQ(0, Send(PIX_TAG_GET_RATIONAL, TAG_XRESOLUTION, Arg(&value)));
    EXPECT_TRUE(feeder.SentStartingWith("0x322").empty());
}

// A resolution set reaches the feeder and the driver module only when the
// current side offers it; otherwise the application hears -4433 (over the
// driver's identifier) and both keep their value. Before, the set answered 0
// and the driver module read back its list's default (300 for 1200).
TEST_F(PageSizeTags, AResolutionTheSideDoesNotOfferIsRefused) {
    Start();
    constexpr int kRefused = static_cast<int>(0xEEAF1234u);  // -4433 over driver id 0x1234
    // Feeder 100-600 with 500; flatbed 100-600 with 240; automatic both share.
    const struct {
        LONG place;
        LONG numerator, denominator;
        bool offered;
    } cases[] = {
        {1, 240, 1, true},   {1, 600, 2, true},   {1, 1200, 1, false}, {1, 500, 1, false},
        {1, 601, 2, false},  {1, 300, 0, true},   {0, 300, 1, true},   {0, 500, 1, false},
        {0, 240, 1, false},  {2, 500, 1, true},   {2, 240, 1, false},  {2, 1200, 1, false},
    };
    for (const auto& c : cases) {
        for (WORD msg : {PIX_TAG_SET_RATIONAL, PIX_TAG_SET_LONG}) {
            if (msg == PIX_TAG_SET_LONG && c.denominator != 1) continue;
            SCOPED_TRACE(std::to_string(c.place) + ": " + std::to_string(c.numerator) + "/" +
                         std::to_string(c.denominator) + (msg == PIX_TAG_SET_LONG ? " as a long" : ""));
            kit.SetLong(TAG_DOCUMENT_PLACE, c.place);
            kit.SetRational(TAG_XRESOLUTION, 150, 1);
            feeder.SetRational(TAG_XRESOLUTION, 150, 1);
            ClearSent();
            Rational asked{c.numerator, c.denominator};
            const int result = msg == PIX_TAG_SET_LONG ? SendLong(TAG_XRESOLUTION, c.numerator)
                                                       : Send(msg, TAG_XRESOLUTION, Arg(&asked));
            if (c.offered) {
                EXPECT_EQ(0, result);
                EXPECT_EQ(1, lastDefault->runs) << "the driver module takes it";
                EXPECT_EQ(1u, feeder.SentStartingWith(msg == PIX_TAG_SET_LONG ? "0x321 282" : "0x322 282").size());
            } else {
                EXPECT_EQ(kRefused, result);
                EXPECT_EQ(0, lastDefault->runs) << "the driver module keeps its value";
                EXPECT_TRUE(feeder.SentStartingWith("0x32").empty()) << "the feeder keeps its value";
                EXPECT_EQ(150, kit.RationalOf(TAG_XRESOLUTION).numerator);
                EXPECT_EQ(150, feeder.RationalOf(TAG_XRESOLUTION).numerator);
            }
        }
    }
    // A null value is a bad argument too, passed on to no one.
    ClearSent();
    EXPECT_EQ(kRefused, Send(PIX_TAG_SET_RATIONAL, TAG_XRESOLUTION, 0));
    EXPECT_EQ(0, lastDefault->runs);
}

// The flatbed offers what "Resolution(Flatbed)" lists: with 1200 there, a set
// of 1200 on the flatbed's side is taken.
TEST_F(PageSizeTags, AConfiguredFlatbedResolutionIsTaken) {
    WriteTextFile(TestFolder() + "PFS.ini", "[PFS]\r\nResolution(Flatbed)=300,600,1200\r\n");
    Start(true, 0, {"PFS.ini"});
    LONG current = 0;
    EXPECT_EQ((std::vector<LONG>{300, 600, 1200}), ResolutionsOf(1, &current));
    Rational asked{1200, 1};
    EXPECT_EQ(0, Send(PIX_TAG_SET_RATIONAL, TAG_XRESOLUTION, Arg(&asked)));
    EXPECT_EQ(1, lastDefault->runs);
    kit.SetLong(TAG_DOCUMENT_PLACE, 0);
    EXPECT_NE(0, Send(PIX_TAG_SET_RATIONAL, TAG_XRESOLUTION, Arg(&asked))) << "the feeder offers no 1200";
}

// On the flatbed's side the driver module is the master of the page size and
// the resolutions, and the feeder need not offer them: a set the feeder
// refuses still stands in the driver module and answers 0.
TEST_F(PageSizeTags, AFlatbedSettingTheFeederRefusesStandsInTheDriverModule) {
    WriteTextFile(TestFolder() + "PFS.ini", "[PFS]\r\nResolution(Flatbed)=300,600,1200\r\n");
    Start(true, 0, {"PFS.ini"});
    kit.SetLong(TAG_DOCUMENT_PLACE, 1);
    Rational x{1200, 1};
    const struct {
        WORD msg, tag;
        LONG value;
    } cases[] = {
        {PIX_TAG_SET_RATIONAL, TAG_XRESOLUTION, Arg(&x)},
        {PIX_TAG_SET_LONG, TAG_XRESOLUTION, 1200},
        {PIX_TAG_SET_LONG, TAG_YRESOLUTION, 1200},
        {PIX_TAG_SET_ASCII, TAG_PAGESIZE, Arg("A3")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.msg) + " " + std::to_string(c.tag));
        feeder.Fail(c.msg, c.tag, kBadArgument);
        ClearSent();
        EXPECT_EQ(0, Send(c.msg, c.tag, c.value));
        EXPECT_EQ(1, lastDefault->runs) << "the driver module takes it";
    }
    EXPECT_EQ(1200, kit.RationalOf(TAG_XRESOLUTION).numerator);
    EXPECT_EQ("A3", kit.Text(TAG_PAGESIZE));
}

TEST_F(PageSizeTags, PageSizeReadsMakeTheFeederFollowTheKit) {
    Start();
    kit.SetLong(TAG_DOCUMENT_PLACE, 2);
    kit.SetText(TAG_PAGESIZE, "LETTER");
    ClearSent();
    char text[64] = {};
    EXPECT_EQ(0, Send(PIX_TAG_GET_ASCII, MakeTagArg(TAG_PAGESIZE, sizeof text), Arg(text)));
    EXPECT_STREQ("LETTER", text);
    EXPECT_EQ("LETTER", feeder.Text(TAG_PAGESIZE));
    ClearSent();
    EXPECT_EQ(0, Send(PIX_TAG_GET_ASCII, MakeTagArg(TAG_PAGESIZE, sizeof text), Arg(text)));
    EXPECT_TRUE(feeder.SentStartingWith("0x320").empty());
}

TEST_F(PageSizeTags, DefaultPageSizeMovesTheCurrentMark) {
    Start();
    feeder.Tag(TAG_PAGESIZE).textDefault = "LETTER";
    EXPECT_EQ(0, Send(PIX_TAG_SET_ASCII, TAG_CONFIG_2, Arg("LETTER")));
    std::string current;
    SizesOf(2, &current);
    EXPECT_EQ("LETTER", current);
    SizesOf(0, &current);
    EXPECT_EQ("LETTER", current);
}

}  // namespace
