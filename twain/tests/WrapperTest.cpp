// The wrapper's entry, state and capability overrides, over the recording
// data source and the core double.
#include <algorithm>
#include <cstring>

#include "ProcessLog.h"
#include "WrapperHarness.h"

namespace dstest {
namespace {

class Wrapper : public WrapperHarness {
protected:
    // The name becomes the wrapper's file name, its folder and its setscan.ini section, so the
    // tests work on TWTEST1.ds and leave files under the real base name alone.
    Wrapper() : WrapperHarness("TWTEST1") {}
};

TEST_F(Wrapper, ExportsTheEntryAsOrdinal1AndTheStateAs50) {
    InstallAndLoad();
    EXPECT_NE(GetProcAddress(m_wrapper, "DS_Entry"), nullptr);
    // MAKEINTRESOURCEA makes GetProcAddress look up by ordinal; equal addresses prove that number
    // and name lead to the same function.
    EXPECT_EQ(GetProcAddress(m_wrapper, MAKEINTRESOURCEA(1)), GetProcAddress(m_wrapper, "DS_Entry"));
    EXPECT_NE(GetProcAddress(m_wrapper, "GetCurrentState"), nullptr);
    EXPECT_EQ(GetProcAddress(m_wrapper, MAKEINTRESOURCEA(50)), GetProcAddress(m_wrapper, "GetCurrentState"));
}

TEST_F(Wrapper, DoesNotLoadWithoutAWrappedSourceAndItsEntry) {
    for (SourceKind kind : {SourceKind::Missing, SourceKind::WithoutEntry}) {
        Fixture f;
        f.source = kind;
        Install(f);
        EXPECT_EQ(Load(), nullptr) << static_cast<int>(kind);
        EXPECT_EQ(GetModuleHandleA((Folder() + m_name + ".ds.org").c_str()), nullptr)
            << "a source without an entry is freed again";
        // Load failed, so this normally just clears pointers; had a load succeeded, it would free
        // the wrapper so that the next Install can overwrite the file.
        Unload();
    }
}

// The file was built as PLT470.ds but runs here as TWTEST1.ds, so finding TWTEST1.ds.org shows
// that the name comes from the loaded file and is not built in.
TEST_F(Wrapper, FindsItsSourceByItsOwnBaseName) {
    InstallAndLoad();
    char path[MAX_PATH] = "";
    // With a null module this would return the test program's own path, so a source that is not
    // loaded fails the comparison too.
    GetModuleFileNameA(GetModuleHandleA((Folder() + m_name + ".ds.org").c_str()), path, MAX_PATH);
    EXPECT_STRCASEEQ((Folder() + m_name + ".ds.org").c_str(), path);
}

// The steps form one session: each expected state builds on the calls before it, so rows can't be
// reordered or dropped on their own.
TEST_F(Wrapper, TheStateFollowsTheMessageAloneWhateverTheResult) {
    InstallAndLoad();
    // These two calls fail at the source, yet the state must still move: to 4 on the failed open,
    // and from 5 to 4 on the refused disable.
    Answer(DAT_IDENTITY, MSG_OPENDS, TWRC_FAILURE);
    Answer(DAT_USERINTERFACE, MSG_DISABLEDS, TWRC_FAILURE);
    EXPECT_EQ(0, State()) << "before any call";
    TW_IDENTITY ds{};
    TW_USERINTERFACE ui{};
    TW_STATUS status{};
    const struct {
        TW_UINT32 group;
        TW_UINT16 dat;
        TW_UINT16 msg;
        void* data;
        int state;
    } steps[] = {
        {DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &ds, 3},
        {DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &ds, 4},  // the open failed
        {DG_CONTROL, DAT_STATUS, MSG_GET, &status, 4},
        {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui, 5},
        {DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, nullptr, 5},
        {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui, 4},  // refused
        {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, &ui, 5},
        {DG_IMAGE, DAT_NULL, MSG_DISABLEDS, nullptr, 4},  // any group and data type
        {DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &ds, 3},
        {DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &ds, 2},
    };
    // The return code is left unchecked, since only the state matters here. MSG_GET and
    // MSG_PROCESSEVENT show that other messages leave it as it was.
    for (const auto& s : steps) {
        Call(s.group, s.dat, s.msg, s.data);
        EXPECT_EQ(s.state, State()) << "msg " << std::hex << s.msg;
    }
}

// Each case must reach the source exactly once with the same origin, triplet and data pointer, and
// bring back the source's return code.
TEST_F(Wrapper, UnhandledCallsPassOnUnchangedWithTheirResult) {
    InstallAndLoad();
    // Codes other than TWRC_SUCCESS show that the result is the source's and not one the wrapper
    // made up.
    Answer(DAT_STATUS, MSG_GET, TWRC_CHECKSTATUS);
    Answer(DAT_CAPABILITY, MSG_RESET, TWRC_CANCEL);
    TW_STATUS status{};
    TW_CAPABILITY resolution{ICAP_XRESOLUTION, TWON_DONTCARE16, 0};
    const struct {
        TW_UINT32 group;
        TW_UINT16 dat;
        TW_UINT16 msg;
        void* data;
        TW_UINT16 rc;
    } cases[] = {
        {DG_CONTROL, DAT_STATUS, MSG_GET, &status, TWRC_CHECKSTATUS},
        {DG_CONTROL, DAT_CAPABILITY, MSG_RESET, &resolution, TWRC_CANCEL},  // outside the capability map
        {DG_CONTROL, DAT_CAPABILITY, MSG_GET, nullptr, TWRC_SUCCESS},       // a table triplet without data
        {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, nullptr, TWRC_SUCCESS},
        {DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, nullptr, TWRC_SUCCESS},
    };
    for (const auto& c : cases) {
        // Records pile up over the whole test, so the count before the call marks where this
        // case's own records start.
        const int before = Source().callCount;
        EXPECT_EQ(c.rc, Call(c.group, c.dat, c.msg, c.data)) << std::hex << c.dat << "/" << c.msg;
        const auto calls = CallsSince(before);
        ASSERT_EQ(1u, calls.size()) << std::hex << c.dat << "/" << c.msg;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&m_app), calls[0].origin);
        EXPECT_EQ(c.group, calls[0].group);
        EXPECT_EQ(c.dat, calls[0].dat);
        EXPECT_EQ(c.msg, calls[0].msg);
        // The pointer itself is compared, not what it points to: handing the source a copy of the
        // data would fail here.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(c.data), calls[0].data);
    }
    // The capability id must not be left rewritten in the application's structure.
    EXPECT_EQ(ICAP_XRESOLUTION, resolution.Cap);
}

// The application asks for ICAP_ROTATION, the source must see CCAP_ORV_ORIENTATION, and the
// application's structure must hold ICAP_ROTATION again afterwards. This is checked for each
// message in the list, sets and queries alike.
TEST_F(Wrapper, RotationReachesTheSourceAsItsOwnCapabilityAndComesBack) {
    InstallAndLoad();
    AddCapAnswer(Source(), CCAP_ORV_ORIENTATION, TWON_ONEVALUE, OneValue(TWTY_UINT16, 90));
    for (TW_UINT16 msg : {MSG_SET, MSG_GET, MSG_RESET, MSG_QUERYSUPPORT, MSG_GETCURRENT, MSG_GETDEFAULT,
                          MSG_SETCONSTRAINT}) {
        TW_CAPABILITY cap{ICAP_ROTATION, TWON_DONTCARE16, 0};
        const int before = Source().callCount;
        Call(DG_CONTROL, DAT_CAPABILITY, msg, &cap);
        const auto calls = CallsSince(before);
        ASSERT_EQ(1u, calls.size()) << msg;
        EXPECT_EQ(CCAP_ORV_ORIENTATION, calls[0].cap) << msg;
        EXPECT_EQ(ICAP_ROTATION, cap.Cap) << msg;
        // The scripted container is looked at for these two messages only; its value 90 must
        // arrive without conversion.
        if (msg == MSG_GET || msg == MSG_GETCURRENT) {
            ASSERT_NE(0u, cap.hContainer) << "the source's container comes back as it came";
            EXPECT_EQ(TWON_ONEVALUE, cap.ConType);
            const auto* one = static_cast<const TW_ONEVALUE*>(GlobalLock(TwPtr(cap.hContainer)));
            EXPECT_EQ(90u, one->Item);
            GlobalUnlock(TwPtr(cap.hContainer));
            // Under TWAIN the application owns the container a get returns, so the test frees it.
            GlobalFree(TwPtr(cap.hContainer));
        }
    }
}

// Parking means telling the core, through SetCurrentCapability, which capability is being handled.
// The source's record shows what was parked during the call, and the core's record shows what
// happened around it.
TEST_F(Wrapper, DuplexAndFeederAreParkedWithTheCoreOnlyAroundTheirMessages) {
    const TW_UINT16 messages[] = {MSG_SET, MSG_GET, MSG_GETCURRENT, MSG_QUERYSUPPORT, MSG_RESET, MSG_GETDEFAULT,
                                  MSG_SETCONSTRAINT};
    // The messages each capability is parked for; for the other ones in the list nothing may be
    // parked. ICAP_XRESOLUTION stands for capabilities that are never parked.
    const struct {
        TW_UINT16 cap;
        std::vector<TW_UINT16> parkedFor;
    } cases[] = {
        {CAP_DUPLEXENABLED, {MSG_SET, MSG_GET, MSG_GETCURRENT}},
        {CAP_FEEDERENABLED, {MSG_SET}},
        {ICAP_XRESOLUTION, {}},
    };
    InstallAndLoad();
    for (const auto& c : cases) {
        for (TW_UINT16 msg : messages) {
            const bool parks = std::find(c.parkedFor.begin(), c.parkedFor.end(), msg) != c.parkedFor.end();
            TW_CAPABILITY cap{c.cap, TWON_DONTCARE16, 0};
            // Starts the count afresh for each call, so that it can be compared with exactly 2 or
            // 0.
            Core().parkCount = 0;
            const int before = Source().callCount;
            Call(DG_CONTROL, DAT_CAPABILITY, msg, &cap);
            const auto calls = CallsSince(before);
            ASSERT_EQ(1u, calls.size());
            EXPECT_EQ(c.cap, calls[0].cap);
            EXPECT_EQ(parks ? c.cap : 0, calls[0].parked) << std::hex << c.cap << " msg " << msg;
            // Two calls to the core make one parking: the id before the source is called and 0
            // after it. MSG_SET on CAP_DUPLEXENABLED therefore gives 2, while MSG_GET on
            // CAP_FEEDERENABLED gives 0.
            EXPECT_EQ(parks ? 2 : 0, Core().parkCount) << std::hex << c.cap << " msg " << msg;
            EXPECT_EQ(0, Core().current) << "nothing stays parked";
        }
    }
}

TEST_F(Wrapper, WithoutACoreInTheProcessNothingIsParkedAndTheCallGoesOn) {
    // None leaves no magpie.dll at all; InFolderOnly puts the file in place but doesn't load it.
    // The wrapper must treat both alike. Core() can't be used here, as m_core stays null.
    for (CoreKind core : {CoreKind::None, CoreKind::InFolderOnly}) {
        Fixture f;
        f.core = core;
        InstallAndLoad(f);
        for (TW_UINT16 id : {CAP_FEEDERENABLED, CAP_DUPLEXENABLED}) {
            TW_CAPABILITY cap{id, TWON_DONTCARE16, 0};
            const int before = Source().callCount;
            EXPECT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap));
            const auto calls = CallsSince(before);
            ASSERT_EQ(1u, calls.size());
            EXPECT_EQ(kNoCore, calls[0].parked);
        }
        EXPECT_EQ(nullptr, GetModuleHandleA("magpie.dll")) << "the wrapper loads no core for parking";
        // Frees the wrapper and removes its files so that the next fixture can be laid out. The
        // framework calls TearDown once more at the end, which works because the handles are null
        // by then.
        TearDown();
    }
}

TEST_F(Wrapper, Smp417AnswersDuplexSetsItselfAndPassesTheRestUnparked) {
    orvtest::ProcessLog log;
    // Taken before the load, so the constructor's line is found whether it is written while
    // loading or at the first call.
    const size_t mark = log.Size();
    Fixture f;
    f.pfs = "SMP417=1\r\n";
    InstallAndLoad(f);
    AddCapAnswer(Source(), CAP_DUPLEXENABLED, TWON_ONEVALUE, OneValue(TWTY_BOOL, 0));
    // The source would refuse any capability set, so the success expected below can only come from
    // the wrapper itself.
    Answer(DAT_CAPABILITY, MSG_SET, TWRC_FAILURE);
    TW_CAPABILITY set{CAP_DUPLEXENABLED, TWON_ONEVALUE, 0};
    int before = Source().callCount;
    EXPECT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &set));
    EXPECT_TRUE(CallsSince(before).empty()) << "the source never sees the set";
    const std::string text = log.TextSince(mark);
    EXPECT_NE(std::string::npos, text.find("[SMP417]constructer CCAP_DUPLEXENABLED_SMP417()")) << text;
    EXPECT_NE(std::string::npos, text.find("[SMP417]ignore SetCapability.")) << text;

    // A get still goes to the source and returns its value 0, but without the parking that MSG_GET
    // on this capability has when SMP417 is off.
    TW_CAPABILITY get{CAP_DUPLEXENABLED, TWON_DONTCARE16, 0};
    before = Source().callCount;
    EXPECT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &get));
    const auto calls = CallsSince(before);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(0, calls[0].parked);
    ASSERT_NE(0u, get.hContainer);
    EXPECT_EQ(0u, static_cast<const TW_ONEVALUE*>(GlobalLock(TwPtr(get.hContainer)))->Item);
    GlobalUnlock(TwPtr(get.hContainer));
    GlobalFree(TwPtr(get.hContainer));

    // The feeder set reaches the source and gets the scripted failure, so the override is not
    // wider than duplex.
    TW_CAPABILITY feeder{CAP_FEEDERENABLED, TWON_ONEVALUE, 0};
    EXPECT_EQ(TWRC_FAILURE, Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &feeder)) << "only duplex is answered";
}

// Every call is traced through the wrapper, the event loop's only by its entry line.
TEST_F(Wrapper, CallsAreTracedWithWhatTheyCarriedAndTheirResult) {
    orvtest::ProcessLog log;
    InstallAndLoad();
    AddCapAnswer(Source(), ICAP_PIXELTYPE, TWON_ONEVALUE, OneValue(TWTY_UINT16, TWPT_RGB));
    // Marked after loading, so the lines searched below belong to this one call.
    size_t mark = log.Size();
    TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_DONTCARE16, 0};
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap));
    GlobalFree(TwPtr(cap.hContainer));
    std::string text = log.TextSince(mark);
    size_t at = 0;
    // Each search starts where the previous line was found, so the lines must appear in this order
    // and not just somewhere in the text.
    for (const char* line : {"DS_Entry [pOrigin = ", "Operation: ", "DG_CONTROL / DAT_CAPABILITY / MSG_GET",
                             "  Capability: ICAP_PIXELTYPE, ConType: TWON_ONEVALUE",
                             "  ItemType: TWTY_UINT16, Value: TWPT_RGB (2)", "  Return Code: TWRC_SUCCESS"}) {
        at = text.find(line, at);
        EXPECT_NE(std::string::npos, at) << line << "\n" << text;
        // Searching on from npos would make each remaining line fail as well and hide the one that
        // is really absent.
        if (at == std::string::npos) return;
    }

    Answer(DAT_STATUS, MSG_GET, TWRC_FAILURE);
    mark = log.Size();
    TW_STATUS status{};
    Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    EXPECT_NE(std::string::npos, log.TextSince(mark).find("  Return Code: TWRC_FAILURE"));

    // For an event the entry line must be there, but neither the operation nor the return code,
    // which would otherwise flood the log from the message loop.
    mark = log.Size();
    TW_EVENT event{};
    Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    text = log.TextSince(mark);
    EXPECT_NE(std::string::npos, text.find("DS_Entry [pOrigin = ")) << text;
    EXPECT_EQ(std::string::npos, text.find("Operation: ")) << text;
    EXPECT_EQ(std::string::npos, text.find("Return Code")) << text;
}

}  // namespace
}  // namespace dstest
