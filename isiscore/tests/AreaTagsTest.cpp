// The scan area tags through magpie.dll: the side of each request and the
// fixed area while the host scanner sizes or straightens the page.
#include <gtest/gtest.h>

#include "TagTestSupport.h"
#include "TestRecorder.h"
#include "orv/IsisErrors.h"

using namespace orvtest;
using namespace orv::isis;

namespace {

// Sets the feeder's page tags before Start and the kit's side and resolution after it, then sends
// area requests and compares the answers with the messages each double received.
// TAG_DOCUMENT_PLACE picks the side: with 1 the feeder is left out, with 2 it answers alone, and
// with 0 a set goes to both.
class AreaTags : public TagCore {};

TEST_F(AreaTags, PageDetectionPinsTheAreaToTheMaximum) {
    feeder.SetLong(TAG_DETECTPAGESIZE, 1);
    Start();
    kit.SetLong(TAG_DOCUMENT_PLACE, 1);
    kit.SetRational(TAG_YRESOLUTION, 400, 1);
    EXPECT_EQ(3544, GetLong(TAG_IMAGEWIDTH)) << "14176/1200 in at 300 dpi";
    EXPECT_EQ(6800, GetLong(TAG_IMAGELENGTH)) << "20400/1200 in at 400 dpi";
    EXPECT_EQ(0, GetLong(TAG_XPOSITION));
    ClearSent();
    // The set is answered as a success but dropped: neither double receives it and the default
    // handling does not run.
    EXPECT_EQ(0, SendLong(TAG_IMAGEWIDTH, 100));
    EXPECT_TRUE(kit.Sent().empty());
    EXPECT_TRUE(feeder.SentStartingWith("0x321").empty());
    EXPECT_EQ(0, lastDefault->runs);
    // On the feeder side the maximum is the feeder's current value.
    kit.SetLong(TAG_DOCUMENT_PLACE, 2);
    EXPECT_EQ(feeder.Long(TAG_IMAGEWIDTH), GetLong(TAG_IMAGEWIDTH));
}

TEST_F(AreaTags, DeskewGivesThePositionPlusTheLargestWidth) {
    feeder.SetLong(TAG_FILTER_DESKEW, 1);
    Start();
    kit.SetLong(TAG_DOCUMENT_PLACE, 1);
    kit.SetLong(TAG_XPOSITION, 100);
    // The position is added to the largest width: 100 + 3544 = 3644.
    EXPECT_EQ(3644, GetLong(TAG_IMAGEWIDTH));
    LONG value = 0;
    EXPECT_EQ(0, Send(PIX_TAG_GET_LONG_DEF, TAG_IMAGEWIDTH, Arg(&value)));
    EXPECT_EQ(3644, value) << "the default is the current value";
}

TEST_F(AreaTags, FixedAreaChoicesAreOneValue) {
    feeder.SetLong(1840, 1);  // TAG_USER41
    Start();
    kit.SetLong(TAG_DOCUMENT_PLACE, 1);
    LONG count = 0;
    EXPECT_EQ(0, Send(PIX_CHOICE_GET_COUNT, TAG_IMAGELENGTH, Arg(&count)));
    // Only the low word is compared; the high word is left unchecked.
    EXPECT_EQ(1, count & 0xFFFF);
    LONG low = 0, high = 0, step = 0;
    EXPECT_EQ(0, Send(PIX_CHOICE_GET_LONG, MakeTagArg(TAG_IMAGELENGTH, kChoiceLow), Arg(&low)));
    EXPECT_EQ(0, Send(PIX_CHOICE_GET_LONG, MakeTagArg(TAG_IMAGELENGTH, kChoiceHigh), Arg(&high)));
    EXPECT_EQ(0, Send(PIX_CHOICE_GET_LONG, MakeTagArg(TAG_IMAGELENGTH, kChoiceStep), Arg(&step)));
    // 20400/1200 inch at 300 dpi is 5100, and low and high are both pinned to it.
    EXPECT_EQ(5100, low);
    EXPECT_EQ(low, high);
    EXPECT_EQ(1, step);
    EXPECT_EQ(static_cast<int>(0xEEAF1234u), Send(PIX_TAG_GET_LONG, TAG_IMAGELENGTH, 0)) << "no answer pointer";
}

TEST_F(AreaTags, RequestsGoToTheChosenSide) {
    Start();
    struct Case {
        LONG place;
        int feederSets;
        int defaultRuns;
        LONG read;  // what GetLong of 287 answers
    } cases[] = {{0, 1, 1, 20}, {1, 0, 1, 7}, {2, 1, 0, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        kit.SetLong(TAG_DOCUMENT_PLACE, c.place);
        // The feeder is made to fail so that the result shows whose answer is returned: for place
        // 0 the success of the default must not hide the feeder's failure.
        feeder.Fail(PIX_TAG_SET_LONG, TAG_YPOSITION, kBadArgument);
        ClearSent();
        const int result = SendLong(TAG_YPOSITION, 20);
        EXPECT_EQ(c.feederSets, feeder.Count("0x321 287 20"));
        EXPECT_EQ(c.defaultRuns, lastDefault->runs);
        EXPECT_EQ(c.place == 1 ? 0 : static_cast<int>(0xEEAF1234u), result) << "the feeder's failure, composed";
        if (c.place == 0) {
            EXPECT_LT(IndexOf("kit 0x321 287 20"), IndexOf("feeder 0x321 287 20")) << "default first";
        }
        feeder.ClearFailures();
        // Different values on the two sides, 20 and 7, show which one the read came from.
        feeder.SetLong(TAG_YPOSITION, 20);
        kit.SetLong(TAG_YPOSITION, 7);
        EXPECT_EQ(c.read, GetLong(TAG_YPOSITION));
    }
}

TEST_F(AreaTags, AZeroResolutionCountsAsWholeDots) {
    feeder.SetLong(TAG_DETECTPAGESIZE, 1);
    Start();
    kit.SetLong(TAG_DOCUMENT_PLACE, 1);
    // A denominator of zero must not lead to a division by zero: it counts as 1, so 14176/1200
    // inch at 300 dpi again gives 3544.
    kit.SetRational(TAG_XRESOLUTION, 300, 0);
    EXPECT_EQ(3544, GetLong(TAG_IMAGEWIDTH)) << "300/0 is 300";
}

}  // namespace
