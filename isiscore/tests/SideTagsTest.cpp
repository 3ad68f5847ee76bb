// The side, scan type and identity tags through magpie.dll: one table of
// sets and their effects, with and without a flatbed.
#include <gtest/gtest.h>

#include "TagTestSupport.h"
#include "TestRecorder.h"
#include "orv/IsisErrors.h"

using namespace orvtest;
using namespace orv::isis;

namespace {

using SetCurrentCapabilityFn = LONG_PTR(WINAPI*)(LONG_PTR);

class SideTags : public TagCore {
protected:
    // GetModuleHandleA finds a module but does not load it, so magpie.dll must already be in the
    // process. A failed ASSERT leaves just this helper; the calling test goes on.
    void SetCapability(LONG_PTR value) {
        HMODULE core = GetModuleHandleA("magpie.dll");
        auto set = reinterpret_cast<SetCurrentCapabilityFn>(
            reinterpret_cast<void*>(GetProcAddress(core, "SetCurrentCapability")));
        ASSERT_NE(nullptr, set);
        set(value);
    }
};

TEST_F(SideTags, DocumentPlaceMovesTargetPanelModeAndScanType) {
    Start();
    // Place and panel mode do not share numbers: place 1, the flatbed, goes with mode 2 and scan
    // type 2, while place 2, the feeder, goes with mode 1 and scan type 3.
    struct Case {
        LONG value;
        const char* sideMessage;  // the panel mode the driver module is told
        LONG scanType;
    } cases[] = {{1, "0xffff 2177 2", 2}, {2, "0xffff 2177 1", 3}, {0, "0xffff 2177 0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ClearSent();
        EXPECT_EQ(0, SendLong(TAG_DOCUMENT_PLACE, c.value));
        EXPECT_EQ(c.value, kit.Long(TAG_DOCUMENT_PLACE));
        EXPECT_EQ(1, kit.Count(c.sideMessage));
        EXPECT_EQ(c.scanType, kit.Long(TAG_SCANTYPE));
        // The set is dealt with entirely without the kit's default handling, although the kit's
        // value changes.
        EXPECT_EQ(0, lastDefault->runs);
    }
}

TEST_F(SideTags, TheMaximumPageSizeIsWrittenAgainAfterAPlaceChange) {
    Start();
    for (const char* size : {"Scanner's Maximum", "A4"}) {
        SCOPED_TRACE(size);
        kit.SetText(TAG_PAGESIZE, size);
        // Starts from 0 so that the set to 1 below is a real change. Seeding writes the table
        // directly and records nothing, so a page size message counted later must come from the
        // module.
        kit.SetLong(TAG_DOCUMENT_PLACE, 0);
        ClearSent();
        EXPECT_EQ(0, SendLong(TAG_DOCUMENT_PLACE, 1));
        const bool maximum = std::string(size) != "A4";
        EXPECT_EQ(maximum ? 1 : 0, kit.Count(std::string("0x320 1294 ") + size));
        EXPECT_EQ(maximum ? 1 : 0, feeder.Count(std::string("0x320 1294 ") + size));
    }
}

TEST_F(SideTags, ScanTypeReadsFollowLockAndPlace) {
    Start();
    // The cases show which source wins. With the feeder at 4, its TAG_USER1 forces 0 and the
    // flatbed forces 2; with the feeder chosen, its own value comes through, 4 or 3.
    struct Case {
        const char* what;
        LONG user1, panel, place, feederScanType;
        LONG expected;
    } cases[] = {
        {"locked by the feeder's TAG_USER1", 1, 0, 2, 4, 0},
        {"locked by the panel on the feeder", 0, 1, 2, 4, 4},
        {"flatbed", 0, 0, 1, 4, 2},
        {"feeder duplex", 0, 0, 2, 4, 4},
        {"feeder simplex", 0, 0, 2, 3, 3},
        {"automatic without the bridge", 0, 0, 0, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        feeder.SetLong(TAG_USER1, c.user1);
        kit.SetLong(TAG_INTERNAL_MANUALFEED, c.panel);
        kit.SetLong(TAG_DOCUMENT_PLACE, c.place);
        feeder.SetLong(TAG_SCANTYPE, c.feederScanType);
        // 99 is expected by no case, so a read that failed to write its answer back to the kit
        // would show.
        kit.SetLong(TAG_SCANTYPE, 99);
        EXPECT_EQ(c.expected, GetLong(TAG_SCANTYPE));
        EXPECT_EQ(c.expected, kit.Long(TAG_SCANTYPE)) << "written to the kit";
    }
}

TEST_F(SideTags, ScanTypeSetsUnderTheBridgeMovePlaceOnlyForTheFeederCapability) {
    HMODULE bridge = LoadLibraryA((TestFolder() + "twpix32.dll").c_str());
    ASSERT_NE(nullptr, bridge);
    Start();
    // Both capabilities send scan type 3 to the feeder, but just 0x1002 also moves the place, from
    // 0 to 2. The place is put back to 0 in each pass so the first cannot affect the second.
    for (LONG_PTR capability : {0x1001, 0x1002}) {
        SCOPED_TRACE(capability);
        SetCapability(capability);
        kit.SetLong(TAG_DOCUMENT_PLACE, 0);
        ClearSent();
        EXPECT_EQ(0, SendLong(TAG_SCANTYPE, 3));
        EXPECT_EQ(1, feeder.Count("0x321 1300 3")) << "the feeder's scan type in both cases";
        EXPECT_EQ(capability == 0x1002 ? 2 : 0, kit.Long(TAG_DOCUMENT_PLACE));
    }
    SetCapability(0);
    // Under the lock nothing changes.
    feeder.SetLong(TAG_USER1, 1);
    // Needed because the loop left "0x321 1300 3" in the feeder's record. The prefix checks below
    // then cover long sets of any tag, not just the scan type.
    ClearSent();
    EXPECT_EQ(0, SendLong(TAG_SCANTYPE, 2));
    EXPECT_TRUE(feeder.SentStartingWith("0x321").empty());
    EXPECT_TRUE(kit.SentStartingWith("0x321").empty());
    // The bridge stays loaded until the module has ended.
    End();
    FreeLibrary(bridge);
}

TEST_F(SideTags, ManualFeedThreeParksThePanelUnlessTheFeederIsChosen) {
    Start();
    // With the feeder chosen, value 3 sends the feeder nothing and leaves the panel at 0. With
    // place 0 the feeder's manual feed is set to 0 and the panel's to 2.
    struct Case {
        LONG place;
        int feederSets;
        LONG panel;
    } cases[] = {{2, 0, 0}, {0, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        kit.SetLong(TAG_DOCUMENT_PLACE, c.place);
        kit.SetLong(TAG_INTERNAL_MANUALFEED, 0);
        ClearSent();
        EXPECT_EQ(0, SendLong(TAG_MANUALFEED, 3));
        EXPECT_EQ(c.feederSets, feeder.Count("0x321 4193 0"));
        EXPECT_EQ(c.panel, kit.Long(TAG_INTERNAL_MANUALFEED));
        EXPECT_EQ(0, lastDefault->runs);
    }
    // Any other value: the feeder gets it, the default handling runs it for 2140.
    kit.SetLong(TAG_DOCUMENT_PLACE, 2);
    ClearSent();
    EXPECT_EQ(0, SendLong(TAG_MANUALFEED, 1));
    EXPECT_EQ(1, feeder.Count("0x321 4193 1"));
    // An ASSERT, since the next line reads calls[0]. The second member is the whole p1, which
    // equals the tag number because no index is packed in.
    ASSERT_EQ(1u, lastDefault->calls.size());
    EXPECT_EQ(TAG_INTERNAL_MANUALFEED, lastDefault->calls[0].second);
    EXPECT_EQ(1, kit.Long(TAG_INTERNAL_MANUALFEED));
}

TEST_F(SideTags, FeederBitOnlyWithAFlatbed) {
    for (bool flatbed : {true, false}) {
        SCOPED_TRACE(flatbed);
        feeder.SetLong(TAG_FEEDER, 1);
        Start(flatbed);
        // The feeder reports 1; a flatbed adds bit 2, giving 3.
        EXPECT_EQ(flatbed ? 3 : 1, GetLong(TAG_FEEDER));
        // Passing 0 still gives 3 or 1, so the result is more than the argument with the flatbed's
        // bit added.
        EXPECT_EQ(flatbed ? 3 : 1, Hook()->AdjustFeederValue(0));
        End();
    }
}

TEST_F(SideTags, DeskewResetsTheAreaAroundTheMargin) {
    feeder.SetLong(TAG_MARGIN, 1);
    feeder.SetLong(TAG_XPOSITION, 10);
    feeder.SetLong(TAG_YPOSITION, 20);
    Start();
    // A non-zero start on the kit too, so that its reset to 0 can be seen.
    kit.SetLong(TAG_XPOSITION, 10);
    EXPECT_EQ(0, SendLong(TAG_FILTER_DESKEW, 1));
    EXPECT_EQ(1, feeder.Long(TAG_MARGIN));
    EXPECT_EQ(1, feeder.Long(TAG_FILTER_DESKEW));
    // The margin is 1 before and after, so the final value cannot show that it was switched off in
    // between; the recorded message does.
    EXPECT_EQ(1, feeder.Count("0x321 5316 0")) << "the margin is parked meanwhile";
    for (CScriptedTagTable* side : {&feeder, &kit}) {
        EXPECT_EQ(0, side->Long(TAG_XPOSITION));
        EXPECT_EQ(0, side->Long(TAG_YPOSITION));
    }
    // The two sides get different areas: each is reset to its own size, not to a shared one.
    EXPECT_EQ(2550, feeder.Long(TAG_IMAGEWIDTH));
    EXPECT_EQ(4200, feeder.Long(TAG_IMAGELENGTH));
    EXPECT_EQ(3544, kit.Long(TAG_IMAGEWIDTH));
    EXPECT_EQ(5100, kit.Long(TAG_IMAGELENGTH));
}

TEST_F(SideTags, IdentityAndFlatbedOnlyTags) {
    for (bool flatbed : {true, false}) {
        SCOPED_TRACE(flatbed);
        Start(flatbed);
        kit.SetText(TAG_MANUFACTURER, "Norvi");
        // The set reports success but is swallowed: the kit keeps its name and the default
        // handling does not run.
        EXPECT_EQ(0, Send(PIX_TAG_SET_ASCII, TAG_MANUFACTURER, Arg("Other")));
        EXPECT_EQ("Norvi", kit.Text(TAG_MANUFACTURER));
        EXPECT_EQ(0, lastDefault->runs);

        LONG platen = 0;
        // With a flatbed the read goes through the default handling to the kit; without one it is
        // refused before that, so the run count is 0.
        const int result = Send(PIX_TAG_GET_LONG, TAG_PLATENLENGTH, Arg(&platen));
        EXPECT_EQ(flatbed ? 0 : kNoTagComposed, result);
        EXPECT_EQ(flatbed ? 1 : 0, lastDefault->runs);

        char id[128] = {};
        // The buffer size travels in the index part of the argument and limits how much text is
        // copied.
        EXPECT_EQ(0, Send(PIX_TAG_GET_ASCII, MakeTagArg(TAG_SCANNERID, sizeof id), Arg(id)));
        EXPECT_EQ(flatbed ? "KS-3482V w/flatbed" : "KS-3482V", std::string(id)) << "the kit's with a flatbed";
        End();
    }
}

TEST_F(SideTags, AutomaticSenseMediumAnswersForTheBridge) {
    HMODULE bridge = LoadLibraryA((TestFolder() + "twpix32.dll").c_str());
    ASSERT_NE(nullptr, bridge);
    Start();
    LONG value = -1;
    // Indexes 0xFFFF and 0xFFFE style limits give the range 0 to 1, and index 1 gives the value 1.
    // Index 2 is past the end: it is refused and the value stays -1.
    struct Case {
        WORD msg;
        WORD index;
        int result;
        LONG value;
    } cases[] = {
        {PIX_TAG_GET_TWAININFO, 0, 0, 0x0070103B},
        {PIX_CHOICE_GET_LONG, kChoiceLow, 0, 0},
        {PIX_CHOICE_GET_LONG, kChoiceHigh, 0, 1},
        {PIX_CHOICE_GET_LONG, 1, 0, 1},
        {PIX_CHOICE_GET_LONG, 2, static_cast<int>(0xEE6B1234u), -1},
        {PIX_TAG_GET_LONG_DEF, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Reset before each message, so an answer left over from the previous case cannot pass for
        // a new one.
        value = -1;
        EXPECT_EQ(c.result, Send(c.msg, MakeTagArg(2185, c.index), Arg(&value))) << std::hex << c.msg << " " << c.index;
        EXPECT_EQ(c.value, value) << std::hex << c.msg << " " << c.index;
    }
    LONG type = 0;
    EXPECT_EQ(0, Send(PIX_TAG_GET_TYPE, 2185, Arg(&type)));
    // Only the low 16 bits are compared; the upper half of the answer is left open.
    EXPECT_EQ(4, type & 0xFFFF);
    EXPECT_EQ(1, GetLong(2185)) << "automatic with a flatbed";
    // Switching the automatic choice off moves the place to 2, the feeder, and the tag then reads
    // 0.
    EXPECT_EQ(0, SendLong(2185, 0));
    EXPECT_EQ(2, kit.Long(TAG_DOCUMENT_PLACE));
    EXPECT_EQ(0, GetLong(2185));
    EXPECT_EQ(static_cast<int>(0xEEAF1234u), Send(PIX_TAG_GET_FLAGS, 2185, 0)) << "no answer pointer";
    End();
    FreeLibrary(bridge);
}

}  // namespace

namespace {

TEST_F(SideTags, TagHookListsAndTheirRefusals) {
    Start();
    orv::IEnumLong* first = nullptr;
    orv::IEnumLong* second = nullptr;
    ASSERT_EQ(0, Hook()->GetScanAheadList(&first));
    // Both lists are held at once: had the first been released, the second could have been given
    // the same address and the comparison would mean nothing.
    ASSERT_EQ(0, Hook()->GetScanAheadList(&second));
    ASSERT_NE(first, second) << "a new list on every call";
    LONG current = -1;
    EXPECT_EQ((std::vector<LONG>{0, 1}), Values(first, &current));
    EXPECT_EQ(1, current) << "the feeder's default scan-ahead";
    // Release returning 0 shows that the caller held the sole reference.
    EXPECT_EQ(0u, first->Release());
    EXPECT_EQ(0u, second->Release());

    constexpr int kNullOut = -4408;
    EXPECT_EQ(kNullOut, Hook()->GetDocumentPlaceList(nullptr));
    EXPECT_EQ(kNullOut, Hook()->GetPageSizeList(nullptr));
    EXPECT_EQ(kNullOut, Hook()->GetPageSizeEnum(nullptr));
    EXPECT_EQ(kNullOut, Hook()->GetXResolutionEnum(nullptr));
    // The unsupported slots answer kNotSupported even for a null pointer, not the null error of
    // the methods above.
    EXPECT_EQ(kNotSupported, Hook()->Unsupported5(nullptr));
    EXPECT_EQ(kNotSupported, Hook()->Unsupported11(nullptr));
}

TEST_F(SideTags, WithoutAFlatbedTheFeederAloneIsOffered) {
    Start(false);
    orv::IEnumLong* places = nullptr;
    ASSERT_EQ(0, Hook()->GetDocumentPlaceList(&places));
    // Neither 0, automatic, nor 1, the flatbed, is offered.
    EXPECT_EQ((std::vector<LONG>{2}), Values(places));
    places->Release();
    orv::IEnumPageSize* sizes = nullptr;
    ASSERT_EQ(0, Hook()->GetPageSizeList(&sizes));
    EXPECT_EQ((std::vector<std::string>{"A4", "LETTER", "LEGAL", "TALL", "Scanner's Maximum", "Card"}), Names(sizes))
        << "the feeder's own list";
    sizes->Release();
}

TEST_F(SideTags, AutoResolutionPutsBothResolutionsAt300) {
    // Set before Start, so the feeder already has the tag and its choices when the module comes
    // up.
    feeder.Tag(TAG_AUTO_RESOLUTION).longChoices = {0, 1};
    Start();
    // Both sides begin at 600, so the 300 found below must come from the set.
    kit.SetRational(TAG_XRESOLUTION, 600, 1);
    feeder.SetRational(TAG_XRESOLUTION, 600, 1);
    EXPECT_EQ(0, SendLong(TAG_AUTO_RESOLUTION, 1));
    for (CScriptedTagTable* side : {&feeder, &kit}) {
        EXPECT_EQ(300, side->RationalOf(TAG_XRESOLUTION).numerator);
        // The other resolution is not seeded here and is checked by its message, sent once to each
        // side.
        EXPECT_EQ(1, side->Count("0x322 283 300/1"));
    }
    EXPECT_EQ(1, feeder.Long(TAG_AUTO_RESOLUTION));
    EXPECT_EQ(0, lastDefault->runs);
}

TEST_F(SideTags, DocumentPlaceDefaultsMoveTheScanControlToo) {
    Start();
    // The default, 1, differs from the current 2, so the reset is a visible change.
    kit.Tag(TAG_DOCUMENT_PLACE).longDefault = 1;
    kit.SetLong(TAG_DOCUMENT_PLACE, 2);
    ClearSent();
    EXPECT_EQ(0, Send(PIX_TAG_SET_DEFAULT, TAG_DOCUMENT_PLACE, 0));
    // Unlike a direct set of the place, a reset does run the default handling, which copies the
    // kit's longDefault into its value. The panel mode must then follow the new place, 1, as mode
    // 2.
    EXPECT_EQ(1, lastDefault->runs);
    EXPECT_EQ(1, kit.Long(TAG_DOCUMENT_PLACE));
    EXPECT_EQ(1, kit.Count("0xffff 2177 2")) << "the flatbed's panel mode";
}

}  // namespace
