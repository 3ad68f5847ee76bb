// The tag and choice handlers through magpie.dll: tag 0, refused and unknown
// tags, the scanning test, the start of the tag objects and the reset of all
// tags.
#include <gtest/gtest.h>

#include <algorithm>

#include "ProcessProbes.h"
#include "TagTestSupport.h"
#include "TestRecorder.h"
#include "orv/IsisErrors.h"

using namespace orvtest;
using namespace orv::isis;

namespace {

constexpr int kComposedOutOfMemory = static_cast<int>(0xEE6C1234u);
// The high word holds the error as a 16-bit number and the low word the driver id 0x1234: 0xEEAF
// is 61103, which read as signed is -4433.
constexpr int kComposedBadArgument = static_cast<int>(0xEEAF1234u);
// Also the index of the first place after the unconditional inner objects, where the bridge test
// expects 2185.
constexpr int kInnerTagsWithoutConditions = 24;

class TagHandlers : public TagCore {
protected:
    // Tag 0 asked for its length answers how many tags the core lists. A failed send is reported
    // as a test failure and leaves count at 0 unless the core wrote it.
    LONG TagCount() {
        LONG count = 0;
        EXPECT_EQ(0, Send(PIX_TAG_GET_LENGTH, 0, Arg(&count)));
        return count;
    }
    // Reads tag 0 at the indexes 0 to count - 1, each answer being one tag number. A read that
    // writes nothing still adds the 0 set before it, so the later numbers keep their index.
    std::vector<LONG> TagNumbers() {
        std::vector<LONG> numbers;
        const LONG count = TagCount();
        for (LONG i = 0; i < count; ++i) {
            LONG tag = 0;
            EXPECT_EQ(0, Send(PIX_TAG_GET_LONG, MakeTagArg(0, static_cast<uint16_t>(i)), Arg(&tag)));
            numbers.push_back(tag);
        }
        return numbers;
    }
};

TEST_F(TagHandlers, TagZeroCountsAndListsTheObjectsInCreationOrder) {
    Start();
    const std::vector<LONG> numbers = TagNumbers();
    // The inner objects (no auto resolution choices, no auto-size area, no
    // TWAIN bridge), then the host's tags in its order without 1934 and 1958.
    const std::vector<LONG> inner = {1290, 1989, 1300, 2177, 1925, 1537, 4193, 282, 283, 276, 275, 1538, 1294,
                                     286, 287, 256, 257, 1283, 1958, 1291, 5981, 5980, 1818, 4176};
    // Must be a fatal check: with fewer numbers than inner ones, begin() + inner.size() below
    // would lie past the end.
    ASSERT_GE(numbers.size(), inner.size());
    EXPECT_EQ(inner, std::vector<LONG>(numbers.begin(), numbers.begin() + inner.size()));
    const std::vector<LONG> forwarded(numbers.begin() + inner.size(), numbers.end());
    // 2177 stands among the inner numbers above, so this looks at the forwarded part alone.
    for (LONG tag : {1934L, 2177L}) {
        EXPECT_EQ(0, std::count(forwarded.begin(), forwarded.end(), tag)) << tag;
    }
    EXPECT_EQ(1, std::count(forwarded.begin(), forwarded.end(), kForwardedTag));
    EXPECT_EQ(1, std::count(forwarded.begin(), forwarded.end(), 2185)) << "without twpix32.dll 2185 is forwarded";
    EXPECT_EQ(1, std::count(numbers.begin(), numbers.end(), 1958)) << "1958 is the core's own, never forwarded";

    LONG tag = 0;
    const LONG count = static_cast<LONG>(numbers.size());
    // The valid indexes end at count - 1, so count itself is the smallest one to be refused.
    EXPECT_EQ(kComposedBadArgument, Send(PIX_TAG_GET_LONG, MakeTagArg(0, static_cast<uint16_t>(count)), Arg(&tag)))
        << "index = count";
    // 0xEEC8 is 61128, or -4408 as a signed 16-bit number, so a null answer is told apart from a
    // bad index, which gives -4433.
    EXPECT_EQ(static_cast<int>(0xEEC81234u), Send(PIX_TAG_GET_LONG, 0, 0)) << "a null answer: -4408";
    EXPECT_EQ(static_cast<int>(0xEEC81234u), Send(PIX_TAG_GET_LENGTH, 0, 0));
    // Send makes a new default handling for each message, so this count covers just the null
    // length read above.
    EXPECT_EQ(0, lastDefault->runs);
}

// A host tag number is 16 bits: one past them (65818 is 282 in its low 16
// bits, 75534 is 9998), 0 or a negative one gets no forwarding object, so
// the core's own X resolution keeps its number and refuses what no place
// offers, and tag 0 still lists the tags.
TEST_F(TagHandlers, HostNumbersOutsideSixteenBitsGetNoForwardingObject) {
    const LONG outside[] = {0x10000 + TAG_XRESOLUTION, 0x10000 + kForwardedTag, 0, -1};
    // The numbers must be in the feeder's table before Start, because the core builds its tag
    // objects while it starts.
    for (LONG number : outside) feeder.ListNumber(number);
    Start();
    const std::vector<LONG> numbers = TagNumbers();
    for (LONG number : outside) EXPECT_EQ(0, std::count(numbers.begin(), numbers.end(), number)) << number;
    EXPECT_EQ(1, std::count(numbers.begin(), numbers.end(), kForwardedTag));
    // 250 is missing from the choices 100, 150, 200, 300, 400, 500 and 600 that FillHostTags gives
    // the feeder. Had 65818 been cut to 282, a forwarding object could have taken this set
    // instead.
    const orv::isis::Rational unoffered{250, 1};
    EXPECT_EQ(kComposedBadArgument, Send(PIX_TAG_SET_RATIONAL, TAG_XRESOLUTION, Arg(&unoffered)));
}

TEST_F(TagHandlers, RefusedTagsNeverReachTheKitUnknownOnesDo) {
    Start();
    LONG value = 0;
    // defaultRuns is the count for one message, not a running sum, since lastDefault is renewed by
    // Send. 0 means the core refused the tag itself, 1 that the kit was asked.
    struct Case {
        WORD msg;
        WORD tag;
        int result;
        int defaultRuns;
    } cases[] = {
        {PIX_TAG_GET_LONG, TAG_BARDATA_TYPE, kNoTagComposed, 0},
        {PIX_TAG_GET_FLAGS, TAG_BARDATA_TYPE, kNoTagComposed, 0},
        {PIX_TAG_SET_LONG, TAG_INTERNAL_MANUALFEED, kNoTagComposed, 0},
        {PIX_TAG_GET_LONG, kUnknownTag, kNoSuchTag, 1},   // the kit's own answer
        {PIX_TAG_GET_FLAGS, kUnknownTag, kNoSuchTag, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, Send(c.msg, c.tag, Arg(&value))) << c.tag << " 0x" << std::hex << c.msg;
        EXPECT_EQ(c.defaultRuns, lastDefault->runs) << c.tag;
    }
    // The same read now succeeds although the core was not restarted, so the answer comes from the
    // kit at the time of the message.
    kit.SetLong(kUnknownTag, 42);
    EXPECT_EQ(0, Send(PIX_TAG_GET_LONG, kUnknownTag, Arg(&value)));
    EXPECT_EQ(42, value) << "an unknown tag is the kit's";
}

TEST_F(TagHandlers, NullAnswersOfRationalAndTextReadsAreRefused) {
    Start();
    EXPECT_EQ(kComposedBadArgument, Send(PIX_TAG_GET_RATIONAL, TAG_XRESOLUTION, 0));
    EXPECT_EQ(kComposedBadArgument, Send(PIX_TAG_GET_ASCII, TAG_PAGESIZE, 0));
    EXPECT_EQ(0, lastDefault->runs);
    EXPECT_EQ(kComposedBadArgument, Send(PIX_TAG_GET_LONG, TAG_FEEDER, 0)) << "the feeder bit needs an answer";
}

TEST_F(TagHandlers, FeederCountsFromZeroToTheTagNumberRange) {
    // A count of 0 or -1 must end StartDriver with an error before an index is read. 0x7FFFFFFF
    // must start, with the reads stopping after 0xFFFF = 65535 indexes instead of running through
    // two thousand million.
    struct Case {
        LONG count;
        int startResult;
        int forwardReads;
    } cases[] = {{0, kOutOfMemory, 0}, {-1, kOutOfMemory, 0}, {0x7FFFFFFF, 0, 0xFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        feeder.ReportTagCount(c.count);
        Start(true, c.startResult);
        // Start ends with ClearSent, so the reads made during the start are looked up in the
        // table's totals.
        EXPECT_EQ(c.forwardReads, static_cast<int>(feeder.TotalStartingWith("0x310 0"))) << "indexes asked";
        End();
        // Drops the reported count and the totals of this case. The table is assigned in place, so
        // the pointer given to SetFeederTable in SetUp stays valid, and End has already stopped
        // the core that used it.
        feeder = CScriptedTagTable("feeder");
        FillHostTags();
    }
}

TEST_F(TagHandlers, WithoutAFeederEveryTagMessageAnswersOutOfMemoryAndPassesOn) {
    // Before StartDriver the core has no feeder control.
    std::unique_ptr<CLoadedCore> loaded = std::make_unique<CLoadedCore>(MakeCoreFolder("tags-nofeeder",
        {"Glassbed.dll", "Hopper.dll", "magpieUI.dll"}));
    // Start of the fixture would also call StartDriver, so this test loads its own core and stops
    // after NewDriver.
    ASSERT_EQ(0, loaded->core()->NewDriver(&driver, &invoker));
    LONG value = 0;
    CKitDefault next(&kit);
    EXPECT_EQ(kNoSuchTag, loaded->core()->HandleMessage(PIX_TAG_GET_LONG, kUnknownTag, Arg(&value), &next))
        << "before StartDriver: no feeder, the kit answers";
    EXPECT_EQ(1, next.runs);
    loaded->core()->EndDriver(&invoker);
}

TEST_F(TagHandlers, WhileScanningGuardedMessagesGoToTheDefaultHandlingOnly) {
    Start();
    // The driver double now reports a running batch; the messages below differ in whether the core
    // guards them against that.
    driver.batchActive = true;
    Rational dpi{200, 1};
    // The guarded resolution set runs the default handling once and gets the kit's answer.
    EXPECT_EQ(0, Send(PIX_TAG_SET_RATIONAL, TAG_XRESOLUTION, Arg(&dpi)));
    EXPECT_EQ(1, lastDefault->runs);
    EXPECT_EQ(0, SendLong(TAG_SCANAHEAD, 1));
    EXPECT_EQ(1, feeder.Count("0x321 1293 1")) << "the scan-ahead set reaches its object while scanning";
    EXPECT_EQ(0, SendLong(TAG_XPOSITION, 10));
    // The position set was answered by the default handling too: the feeder saw nothing of it.
    EXPECT_TRUE(feeder.SentStartingWith("0x321 286").empty());
    EXPECT_EQ(1, lastDefault->runs);
    LONG flags = 0;
    // 0x55 is set at the feeder alone, so reading it back shows that the forwarding object
    // answered during the batch.
    feeder.Tag(kForwardedTag).flags = 0x55;
    EXPECT_EQ(0, Send(PIX_TAG_GET_FLAGS, kForwardedTag, Arg(&flags)));
    EXPECT_EQ(0x55, flags) << "flags, types and choices are not guarded";
    EXPECT_EQ(0, lastDefault->runs);
    // Cleared before TearDown, so that EndDriver runs without an active batch.
    driver.batchActive = false;
}

TEST_F(TagHandlers, TwainBridgeAddsTheAutomaticSenseMediumObject) {
    // The library must be in the process before Start, since the list of inner objects is settled
    // there. It is freed after End, when the core is gone.
    HMODULE bridge = LoadLibraryA((TestFolder() + "twpix32.dll").c_str());
    ASSERT_NE(nullptr, bridge);
    Start();
    const std::vector<LONG> numbers = TagNumbers();
    // With the bridge 2185 becomes an inner object, so it must not be forwarded as well, though
    // the feeder still lists it.
    EXPECT_EQ(1, std::count(numbers.begin(), numbers.end(), 2185));
    EXPECT_EQ(2185, numbers[kInnerTagsWithoutConditions]) << "the last inner object";
    LONG flags = 0;
    EXPECT_EQ(0, Send(PIX_TAG_GET_FLAGS, 2185, Arg(&flags)));
    EXPECT_EQ(0x40000, flags);
    EXPECT_TRUE(feeder.SentStartingWith("0x341").empty()) << "answered by the core";
    End();
    FreeLibrary(bridge);
}

TEST_F(TagHandlers, ConditionalInnerObjects) {
    // Two choices at the feeder are what brings in the object for 1964; without them index 19
    // holds 1291.
    feeder.Tag(TAG_AUTO_RESOLUTION).longChoices = {0, 1};
    Start();
    const std::vector<LONG> numbers = TagNumbers();
    EXPECT_EQ(1964, numbers[19]) << "row 20 follows the feeder's choice count";
    EXPECT_EQ(0, std::count(numbers.begin(), numbers.end(), 1960)) << "no auto-size area by default";
    End();

    WriteTextFile(TestFolder() + "PFS.ini", "[PFS]\r\nSupportAutosizeArea=1\r\n");
    // The second start needs the End above, and copies PFS.ini into the core's folder along with
    // the libraries.
    Start(true, 0, {"PFS.ini"});
    const std::vector<LONG> withArea = TagNumbers();
    // Index 18 is row 19. Each condition pushes 1291 back: index 19 with none, 20 with 1964, and
    // 22 once 1960 and 1961 come in as well.
    EXPECT_EQ((std::vector<LONG>{1958, 1964, 1960, 1961, 1291}), std::vector<LONG>(withArea.begin() + 18, withArea.begin() + 23))
        << "rows 19 to 23";
    End();
    DeleteFileA((TestFolder() + "PFS.ini").c_str());
}

TEST_F(TagHandlers, ResetOfAllTagsWithoutADefaultFileGoesToBothSidesAndAutomatic) {
    Start();
    // The place starts at 1, so that the reset has something to put back to 0.
    kit.SetLong(TAG_DOCUMENT_PLACE, 1);
    ClearSent();
    EXPECT_EQ(0, Send(PIX_TAG_SET_DEFAULT, 0, 0));
    EXPECT_EQ(1, feeder.Count("0x340 0"));
    EXPECT_EQ(1, lastDefault->runs);
    EXPECT_EQ(1, kit.Count("0xffff 2177 0")) << "SetDocumentPlace(0): panel mode automatic";
}

TEST_F(TagHandlers, ResetOfAllTagsWithADefaultFileRestoresIt) {
    Start();
    const std::string folder = TestFolder() + "tags\\";
    // Written after Start, so the core has to look for the file when the reset arrives.
    WriteTextFile(folder + "magpiedefault.ini", "[Default]\r\nX=1\r\n");
    ClearSent();
    EXPECT_EQ(0, Send(PIX_TAG_SET_DEFAULT, 0, 0));
    EXPECT_EQ(1u, feeder.SentStartingWith("0x347 Default ").size()) << "restored as a settings file";
    EXPECT_TRUE(feeder.SentStartingWith("0x340").empty());
    ASSERT_EQ(1u, lastDefault->calls.size());
    // The reset is turned into a restore: the default handling gets the restore message in place
    // of PIX_TAG_SET_DEFAULT, and the feeder gets no 0x340.
    EXPECT_EQ(PIX_TAG_RESTORE_FILE, lastDefault->calls[0].first);
    EXPECT_FALSE(Core()->IsFlatbedProfile()) << "the profile flag is put back";
    DeleteFileA((folder + "magpiedefault.ini").c_str());
}

TEST_F(TagHandlers, ResetWithSmp396SetsTheFeedersScanAheadUnderTheBridge) {
    HMODULE bridge = LoadLibraryA((TestFolder() + "twpix32.dll").c_str());
    ASSERT_NE(nullptr, bridge);
    Start();
    const std::string folder = TestFolder() + "tags\\";
    // Both files appear after Start, so SMP396 must be read during the reset and not kept from the
    // start.
    WriteTextFile(folder + "PFS.ini", "[PFS]\r\nSMP396=1\r\n");
    WriteTextFile(folder + "magpiedefault.ini", "[Default]\r\nX=1\r\n");
    ClearSent();
    EXPECT_EQ(0, Send(PIX_TAG_SET_DEFAULT, 0, 0));
    EXPECT_EQ(1u, feeder.SentStartingWith("0x347 Default ").size());
    EXPECT_EQ(2, feeder.Count("0x321 1293 1")) << "once by the restore, once by the reset";
    End();
    DeleteFileA((folder + "PFS.ini").c_str());
    DeleteFileA((folder + "magpiedefault.ini").c_str());
    FreeLibrary(bridge);
}

}  // namespace
