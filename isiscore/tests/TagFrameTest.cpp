// The tag frame: the choice lists handed out through IOrvTagHook, and the
// forwarding objects of the host scanner's tags with the mirror after a get.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TagEnums.h"
#include "TagTestSupport.h"
#include "TestRecorder.h"
#include "orv/IsisErrors.h"

using namespace orvtest;
using namespace orv::isis;

namespace {

// --- the lists themselves ---------------------------------------------------

TEST(TagLists, IndexesOutsideTheListLeaveIsCurrentAlone) {
    orv::core::CEnumLong* values = orv::core::CEnumLong::Create({0, 1, 2}, 1);
    orv::core::CEnumPageSize* sizes = orv::core::CEnumPageSize::Create(
        {{"A4", 0x000F007C, 0x00640491}, {"a4", 1, 2}}, "A4");
    ASSERT_NE(nullptr, values);
    ASSERT_NE(nullptr, sizes);
    for (int index : {-1, 3}) {
        BYTE isCurrent = 7;
        EXPECT_EQ(0, values->GetAt(index, &isCurrent)) << index;
        EXPECT_EQ(7, isCurrent) << index;
    }
    for (int index : {-1, 2}) {
        BYTE isCurrent = 7;
        EXPECT_STREQ(" ", sizes->GetName(index, &isCurrent)) << index;
        EXPECT_EQ(7, isCurrent);
        EXPECT_EQ(0, sizes->GetWidth(index));
        EXPECT_EQ(0, sizes->GetLength(index));
    }
    EXPECT_EQ(2, values->GetAt(2, nullptr)) << "a null isCurrent still gives the value";
    BYTE isCurrent = 7;
    EXPECT_EQ(1, values->GetAt(1, &isCurrent));
    EXPECT_EQ(1, isCurrent);
    EXPECT_STREQ("a4", sizes->GetName(1, &isCurrent));
    EXPECT_EQ(0, isCurrent) << "a name differing only in case is not current";
    EXPECT_STREQ("A4", sizes->GetName(0, &isCurrent));
    EXPECT_EQ(1, isCurrent);
    EXPECT_EQ(0x000F007C, sizes->GetWidth(0));

    IUnknown* unknown = nullptr;
    EXPECT_EQ(S_OK, values->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
    EXPECT_EQ(values, static_cast<orv::IEnumLong*>(static_cast<orv::core::CEnumLong*>(static_cast<void*>(unknown))));
    EXPECT_EQ(1u, unknown->Release()) << "the added reference";
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, sizes->QueryInterface(orv::IID_IOrvTagHook, &other));
    EXPECT_EQ(nullptr, other);
    EXPECT_EQ(E_POINTER, sizes->QueryInterface(IID_IUnknown, nullptr));
    EXPECT_EQ(0u, values->Release());
    EXPECT_EQ(0u, sizes->Release());
}

// --- through magpie.dll -------------------------------------------------------

class TagFrame : public TagCore {};

TEST_F(TagFrame, ListsHandedOutOutliveTheirTagObjects) {
    Start();
    orv::IEnumLong* places = nullptr;
    orv::IEnumPageSize* sizes = nullptr;
    orv::IEnumLong* resolutions = nullptr;
    ASSERT_EQ(0, Hook()->GetDocumentPlaceList(&places));
    ASSERT_EQ(0, Hook()->GetPageSizeList(&sizes));
    ASSERT_EQ(0, Hook()->GetXResolutionEnum(&resolutions));
    ASSERT_NE(nullptr, places);
    ASSERT_NE(nullptr, sizes);
    ASSERT_NE(nullptr, resolutions);
    EndDriver();  // deletes the tag objects
    EXPECT_EQ((std::vector<LONG>{0, 1, 2}), Values(places));
    EXPECT_FALSE(Names(sizes).empty());
    EXPECT_EQ(6, resolutions->GetCount()) << "the automatic resolutions";
    EXPECT_EQ(0u, places->Release()) << "the last reference frees the list";
    EXPECT_EQ(0u, sizes->Release());
    EXPECT_EQ(0u, resolutions->Release());
}

TEST_F(TagFrame, TheFeederIsTheMasterOfAForwardedLong) {
    Start();
    int result = -1;
    EXPECT_EQ(5, GetLong(kForwardedTag, &result));
    EXPECT_EQ(0, result);
    EXPECT_EQ(5, kit.Long(kForwardedTag)) << "the kit follows the feeder";
    EXPECT_EQ(1, kit.Count("0x321 9998 5"));
    kit.ClearSent();
    EXPECT_EQ(5, GetLong(kForwardedTag));
    EXPECT_TRUE(kit.SentStartingWith("0x321").empty()) << "equal values: no set";
    EXPECT_EQ(0, lastDefault->runs);

    // A failing feeder: its error is the answer (composed with the driver's
    // identifier), and the caller's value stays.
    feeder.Fail(PIX_TAG_GET_LONG, kForwardedTag, kBadArgument);
    LONG value = 77;
    EXPECT_EQ(static_cast<int>(0xEEAF1234u), Send(PIX_TAG_GET_LONG, kForwardedTag, Arg(&value)));
    EXPECT_EQ(77, value);
    // Nothing to write to: the get refuses a null answer before touching it.
    feeder.ClearFailures();
    EXPECT_EQ(static_cast<int>(0xEEAF1234u), Send(PIX_TAG_GET_LONG, kForwardedTag, 0));
}

TEST_F(TagFrame, AForwardedTagIsLongAndNeverMirrorsRationalsOrTexts) {
    feeder.Tag(kForwardedTag).rational = {600, 1};
    feeder.Tag(kForwardedTag).text = "host";
    Start();
    orv::isis::Rational pair{0, 0};
    EXPECT_EQ(0, Send(PIX_TAG_GET_RATIONAL, kForwardedTag, Arg(&pair)));
    EXPECT_EQ(600, pair.numerator);
    char text[64] = {};
    EXPECT_EQ(0, Send(PIX_TAG_GET_ASCII, MakeTagArg(kForwardedTag, sizeof text), Arg(text)));
    EXPECT_STREQ("host", text);
    EXPECT_TRUE(kit.Sent().empty()) << "the type is LONG: the kit is not asked";
}

// A feeder read that fails leaves in the caller's buffer what the caller
// put there: none of it reaches the kit, whatever the tag's type (a
// forwarded tag is a LONG; the data and scan orientation take the type the
// host gives them).
TEST_F(TagFrame, AFailedFeederReadMirrorsNothing) {
    constexpr WORD kRational = TAG_DATAORIENTATION, kText = TAG_SCANORIENTATION;
    feeder.SetLong(kForwardedTag, 5);
    feeder.Tag(kRational).type = kTagTypeRational;
    feeder.SetRational(kRational, 300, 1);
    feeder.Tag(kText).type = kTagTypeAscii;
    feeder.SetText(kText, "host");
    Start();
    kit.SetLong(kForwardedTag, 5);
    kit.SetRational(kRational, 300, 1);
    kit.SetText(kText, "host");
    feeder.Fail(PIX_TAG_GET_LONG, kForwardedTag, kBadArgument);
    feeder.Fail(PIX_TAG_GET_RATIONAL, kRational, kBadArgument);
    feeder.Fail(PIX_TAG_GET_ASCII, kText, kBadArgument);
    kit.ClearSent();
    LONG value = 777;
    Send(PIX_TAG_GET_LONG, kForwardedTag, Arg(&value));
    orv::isis::Rational pair{123, 7};
    Send(PIX_TAG_GET_RATIONAL, kRational, Arg(&pair));
    char text[64] = "the caller's";
    Send(PIX_TAG_GET_ASCII, MakeTagArg(kText, sizeof text), Arg(text));
    EXPECT_TRUE(kit.SentStartingWith("0x32").empty());
    EXPECT_EQ(5, kit.Long(kForwardedTag));
    EXPECT_EQ(300, kit.RationalOf(kRational).numerator);
    EXPECT_EQ("host", kit.Text(kText));
}

// A host text not ended within the room the caller announced (none
// announced: the kit's 514 bytes) is refused and not mirrored: the core
// reads no further than that room.
TEST_F(TagFrame, AHostTextNotEndedWithinTheCallersRoomIsRefused) {
    constexpr WORD kText = TAG_SCANORIENTATION;
    feeder.Tag(kText).type = kTagTypeAscii;
    feeder.SetText(kText, std::string(600, 'T'));
    Start();
    kit.SetText(kText, "kit");
    kit.ClearSent();
    std::vector<char> buffer(1024, '\0');
    EXPECT_EQ(static_cast<int>(0xEEAF1234u), Send(PIX_TAG_GET_ASCII, kText, Arg(buffer.data())));
    EXPECT_TRUE(kit.SentStartingWith("0x32").empty());
    EXPECT_EQ("kit", kit.Text(kText));
}

// The feeder is the master of a forwarded value, and of the data and scan
// orientation: a value it refuses is refused, with its error, and reaches
// neither side, so the driver module keeps what the feeder kept. A value it
// takes reaches the default handling too and answers 0.
class FeederMastered : public TagFrame {
protected:
    bool SidesEqual(WORD tag) {
        const ScriptedTag &host = feeder.Tag(tag), &store = kit.Tag(tag);
        return host.value == store.value && host.rational.numerator == store.rational.numerator &&
               host.rational.denominator == store.rational.denominator && host.text == store.text;
    }
};

TEST_F(FeederMastered, ASetTheFeederRefusesIsRefusedAndTheSidesStayEqual) {
    constexpr WORD kRational = TAG_DATAORIENTATION, kText = TAG_SCANORIENTATION;
    feeder.SetLong(kForwardedTag, 5);
    feeder.Tag(kRational).type = kTagTypeRational;
    feeder.SetRational(kRational, 300, 1);
    feeder.Tag(kText).type = kTagTypeAscii;
    feeder.SetText(kText, "host");
    Start();
    kit.SetLong(kForwardedTag, 5);
    kit.SetRational(kRational, 300, 1);
    kit.SetText(kText, "host");
    orv::isis::Rational pair{600, 1};
    const struct {
        WORD msg, tag;
        LONG value;
        const char* sent;  // the feeder's record of the set
    } cases[] = {
        {PIX_TAG_SET_LONG, kForwardedTag, 8, "0x321 9998 8"},
        {PIX_TAG_SET_RATIONAL, kRational, Arg(&pair), "0x322 276 600/1"},
        {PIX_TAG_SET_ASCII, kText, Arg("other"), "0x320 275 other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        feeder.Fail(c.msg, c.tag, kBadArgument);
        ClearSent();
        EXPECT_EQ(static_cast<int>(0xEEAF1234u), Send(c.msg, c.tag, c.value)) << "the feeder's refusal";
        EXPECT_EQ(1, feeder.Count(c.sent));
        EXPECT_EQ(0, lastDefault->runs) << "a refused value reached the driver module";
        EXPECT_TRUE(SidesEqual(c.tag)) << "the driver module's value parted from the feeder's";
        feeder.ClearFailures();
        ClearSent();
        EXPECT_EQ(0, Send(c.msg, c.tag, c.value));
        EXPECT_EQ(1, lastDefault->runs) << "a value the feeder takes goes to the driver module too";
    }
    // After each refusal the two sides held the same value; then both took the new one.
    EXPECT_EQ(8, feeder.Long(kForwardedTag));
    EXPECT_EQ(8, kit.Long(kForwardedTag));
    EXPECT_EQ(600, kit.RationalOf(kRational).numerator);
    EXPECT_EQ("other", kit.Text(kText));
}

}  // namespace
