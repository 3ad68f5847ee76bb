// The core's dialog, string and save/restore handlers through magpie.dll,
// with the settings UI double (real dialogs that press their own buttons),
// the feeder double (its host dialog) and scripted feeder and kit tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "ScannerNames.h"
#include "TagTestSupport.h"
#include "TestRecorder.h"
#include "orv/IsisErrors.h"
#include "orv/IsisTags.h"

using namespace orv::isis;

namespace orvtest {
namespace {

// Forms the low 16 bits of each composed error the tests expect.
constexpr WORD kDriverId = 0x1234;
constexpr DWORD kPumpLimitMs = 10000;

// Puts the error code in the upper half and the driver's identifier in the lower: -4408 is 0xEEC8
// in 16 bits and becomes 0xEEC81234. The shift is done unsigned because the codes are negative.
// Success is a plain 0 and must not go through here, or it would turn into 0x1234.
int Composed(int code) { return static_cast<int>((static_cast<uint32_t>(code) << 16) | kDriverId); }

// The same "tags" folder that MakeCoreFolder lays out, here with a closing backslash so that file
// names can be appended directly.
std::string CoreFolder() { return TestFolder() + "tags\\"; }

// Writes into the PFS.ini beside the loaded magpie.dll. The value stays in the file after the
// call, so tests that switch an option on for some steps write "0" again afterwards.
void SetPfs(const char* key, const std::string& value) {
    WritePrivateProfileStringA("PFS", key, value.c_str(), (CoreFolder() + "PFS.ini").c_str());
}

std::string ProfileText(const std::string& file, const char* section, const char* key) {
    char text[256] = {};
    GetPrivateProfileStringA(section, key, "<none>", text, sizeof text, file.c_str());
    return text;
}

// Compares beginnings only, so a test can name the part of an event it cares about and leave out
// the rest.
bool HasEvent(const std::string& prefix) { return !EventsStartingWith(prefix).empty(); }

// Runs the thread's messages until the window is gone (bounded).
bool PumpUntilClosed(HWND window) {
    // The unsigned difference below stays right even if the tick count wraps to 0 during the wait.
    const DWORD start = GetTickCount();
    while (IsWindow(window)) {
        if (GetTickCount() - start > kPumpLimitMs) {
            // The window must not outlive the test: its callbacks use an ExtendedRecord on the
            // test's stack.
            DestroyWindow(window);
            return false;
        }
        MSG msg;
        // PeekMessageA returns when the queue is empty; GetMessageA would block there, and the
        // time limit would never be looked at.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
    return true;
}

// The caller's record of PIX_DRV_EXTENDED_DIALOG.
struct ExtendedRecord {
    // Filled in by the core with the dialog's window. It is 32 bits wide, so the tests widen it
    // through UINT_PTR before using it as an HWND.
    UINT32 window;
    // Shows up as "setup=" in the UI double's recorded call.
    UINT32 setupOnly;
    UINT32 options;
    // Called with the record itself; its result is what the UI double records for the button, 7 in
    // "UI.on_ok(7)". Either function may be null.
    int(__stdcall* confirm)(void*);
    int(__stdcall* cancel)(void*);
};

// The callbacks are plain functions without a fixture, so they leave what they saw in globals.
// Both confirm and cancel write the record here, and SetUp clears it before each test.
void* g_confirmedRecord = nullptr;
DWORD g_confirmThread = 0;

int __stdcall RecordConfirm(void* record) {
    g_confirmedRecord = record;
    g_confirmThread = GetCurrentThreadId();
    OrvTestRecord("record.confirm");
    // An unusual result, so that "UI.on_ok(7)" can only come from this function's answer being
    // passed on.
    return 7;
}

int __stdcall RecordCancel(void* record) {
    g_confirmedRecord = record;
    OrvTestRecord("record.cancel");
    // Differs from the 7 of RecordConfirm, so the recorded result also tells which of the two was
    // called.
    return 9;
}

// Extends TagCore with libraries whose mere presence in the process changes what the core does. A
// test loads them with LoadPresence, as a rule before Start, and the fixture frees them at its
// end.
class DialogHandlers : public TagCore {
protected:
    void SetUp() override {
        TagCore::SetUp();
        driver.offerAreaPaint = true;
        g_confirmedRecord = nullptr;
        g_confirmThread = 0;
    }
    void TearDown() override {
        // The environment belongs to the whole process, so a name left here would reach the tests
        // that follow.
        SetEnvironmentVariableA("ORVTEST_HOST_NAME", nullptr);
        TagCore::TearDown();
    }
    // Loads a library from the test program's folder and keeps its handle for FreePresence. A
    // failed load is reported but does not stop the test.
    HMODULE LoadPresence(const char* name) {
        HMODULE module = LoadLibraryA((TestFolder() + name).c_str());
        EXPECT_NE(nullptr, module) << name;
        m_presence.push_back(module);
        return module;
    }
    void FreePresence() {
        for (HMODULE module : m_presence) FreeLibrary(module);
        // Emptying the list keeps a second call from freeing the same handles again.
        m_presence.clear();
    }
    // gtest runs TearDown before it destroys the fixture, so these libraries are still loaded
    // while TagCore::TearDown does its work.
    ~DialogHandlers() override { FreePresence(); }

private:
    std::vector<HMODULE> m_presence;
};

// The modal dialogs, each pressed OK or Cancel: the block they got and what
// the core does with the UI object afterwards.
TEST_F(DialogHandlers, ModalDialogsAsATable) {
    struct Case {
        WORD msg;
        // The options for the dialog. In the expected events they appear twice, as "options=" and
        // as "flags=".
        LONG p2;
        int press;
        int answer;
        const char* shown;  // the recorded show call, its prefix
        // Whether the core must take its paint callback out of the kit afterwards. The rows expect
        // this for the set and area dialogs, not for the "more" dialog.
        bool paintCleared;
    };
    // The two ShowUI messages differ in "kind=", 0 for PIX_DRV_SET_DIALOG and 1 for
    // PIX_DRV_SET_MORE; the area dialog has a show call of its own.
    const Case cases[] = {
        {PIX_DRV_SET_DIALOG, 0x5, IDOK, 0,
         "UI.ShowUI size=48 window=0 modal=1 setup=1 options=0x5 parent=0x0 flags=0x5 kind=0 user=1", true},
        {PIX_DRV_SET_DIALOG, 0x5, IDCANCEL, Composed(kCancelled), "UI.ShowUI size=48 window=0 modal=1", true},
        {PIX_DRV_SET_MORE, 0x3, IDOK, 0,
         "UI.ShowUI size=48 window=0 modal=1 setup=1 options=0x3 parent=0x0 flags=0x3 kind=1 user=1", false},
        {PIX_DRV_SET_MORE, 0x3, IDCANCEL, Composed(kCancelled), "UI.ShowUI size=48 window=0 modal=1 setup=1", false},
        {PIX_DRV_AREA_DIALOG, 0x9, IDOK, 0, "UI.ShowAreaUI(0x0,0x9)", true},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.msg) + " press " + std::to_string(c.press));
        ClearSent();
        // The UI double opens a real modal dialog, so the button has to be chosen before Send,
        // which returns only after the dialog has closed.
        SetValue("UI.press", c.press);
        EXPECT_EQ(c.answer, Send(c.msg, 0, c.p2));
        EXPECT_TRUE(HasEvent(c.shown));
        EXPECT_EQ(c.answer == 0, HasEvent("UI.UnInit"));  // a cancelled dialog is released without UnInit
        EXPECT_TRUE(HasEvent("UI.Destroy"));
        EXPECT_EQ(c.paintCleared, HasEvent("kit.SetPaintCallback(0)"));
        // The core answers these messages itself; the kit's default handling must not run as well,
        // not even after Cancel.
        EXPECT_EQ(0, lastDefault->runs);
        if (c.msg != PIX_DRV_AREA_DIALOG) {
            // OK runs the switches and the copy of the feeder's values; modal: 0.
            const std::string pressed = c.press == IDOK ? "UI.on_ok(0)" : "UI.on_cancel(0)";
            EXPECT_TRUE(HasEvent(pressed));
        }
    }
    ClearValues();
}

TEST_F(DialogHandlers, WithoutTheUiLibraryTheDialogsFail) {
    Start();
    // Set after Start, so the test passes only if the module name is read when a dialog is asked
    // for.
    SetPfs("UIModuleName", "Missing.dll");
    EXPECT_EQ(Composed(kBadArgument), Send(PIX_DRV_SET_DIALOG, 0, 0));
    EXPECT_EQ(Composed(kBadArgument), Send(PIX_DRV_SET_MORE, 0, 0));
    EXPECT_EQ(Composed(kBadArgument), Send(PIX_DRV_AREA_DIALOG, 0, 0));
    EXPECT_FALSE(HasEvent("UI.ShowUI"));
}

TEST_F(DialogHandlers, CallBacksRefuseANullBlock) {
    Start();
    // Makes the UI double call both callbacks with a null block. Each must refuse with -4408,
    // while the dialog message as a whole still answers 0.
    SetValue("UI.nullBlock", 1);
    EXPECT_EQ(0, Send(PIX_DRV_SET_DIALOG, 0, 0));
    EXPECT_TRUE(HasEvent("UI.null on_ok=-4408 on_cancel=-4408"));
    ClearValues();
}

TEST_F(DialogHandlers, AFailedShowReleasesWithoutUnInit) {
    Start();
    // The scripted failure of ShowUI must come back composed with the driver's identifier. The UI
    // object is then dropped as after Cancel: destroyed, but without UnInit.
    SetValue("UI.ShowUI", kOutOfMemory);
    EXPECT_EQ(Composed(kOutOfMemory), Send(PIX_DRV_SET_DIALOG, 0, 0));
    EXPECT_FALSE(HasEvent("UI.UnInit"));
    EXPECT_TRUE(HasEvent("UI.Destroy"));
    ClearValues();
}

// The modeless dialog: the window goes into field 0, OK runs the switches and
// the copy of the feeder's values, then the caller's confirm on the dialog's
// thread with the caller's record.
TEST_F(DialogHandlers, ModelessDialogConfirmsThroughTheCallersRecord) {
    Start();
    // A value that only the feeder has; finding it in the kit later proves that OK copied it.
    feeder.SetLong(kForwardedTag, 42);
    ClearSent();
    SetValue("UI.press", IDOK);
    ExtendedRecord record = {0, 0, 0x4, RecordConfirm, RecordCancel};
    // Returns while the dialog is still open. The record must therefore stay alive until the
    // window has gone.
    EXPECT_EQ(0, Send(PIX_DRV_EXTENDED_DIALOG, 0, Arg(&record)));
    // Stops the test here, as the steps below need a real window.
    ASSERT_NE(0u, record.window);
    EXPECT_TRUE(HasEvent("UI.ShowUI size=48 window=0 modal=0 setup=0 options=0x4 parent=0x0 flags=0x" +
                         [&] {
                             // For a modeless dialog "flags=" holds the address of the caller's
                             // record instead of option bits, so the expected text is built at run
                             // time.
                             char hex[16];
                             snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(Arg(&record)));
                             return std::string(hex);
                         }() +
                         " kind=0"));
    HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(record.window));
    // The window belongs to the calling thread, so nothing happens in it until this thread pumps
    // its messages.
    EXPECT_EQ(GetCurrentThreadId(), GetWindowThreadProcessId(window, nullptr));
    ASSERT_TRUE(PumpUntilClosed(window));
    EXPECT_EQ(&record, g_confirmedRecord);
    EXPECT_EQ(GetCurrentThreadId(), g_confirmThread);
    EXPECT_TRUE(HasEvent("UI.on_ok(7)"));
    // The feeder's value reached the kit before the caller heard of it.
    const int copied = IndexOf("kit 0x321 9998 42");
    // A missing event has a negative index, which would pass the "less than" check below
    // unnoticed.
    ASSERT_GE(copied, 0);
    EXPECT_LT(copied, IndexOf("record.confirm"));
    // No UnInit is expected after a modeless OK, unlike the modal dialogs, where OK is followed by
    // one.
    EXPECT_FALSE(HasEvent("UI.UnInit"));
    ClearValues();
}

TEST_F(DialogHandlers, ModelessOptionsUnderTheBridgeAndCancel) {
    // Stands for the TWAIN bridge, which the core recognises by this library being in the process.
    LoadPresence("twpix32.dll");
    Start();
    SetValue("UI.press", IDCANCEL);
    ExtendedRecord record = {0, 1, 0x1, RecordConfirm, RecordCancel};
    EXPECT_EQ(0, Send(PIX_DRV_EXTENDED_DIALOG, 0, Arg(&record)));
    // Under the bridge the core adds option bits of its own: the caller's 0x1 becomes 0xb, that is
    // 0x1 with 0x2 and 0x8 set. The caller's setupOnly of 1 arrives as "setup=1".
    EXPECT_TRUE(HasEvent("UI.ShowUI size=48 window=0 modal=0 setup=1 options=0xb"));
    ASSERT_TRUE(PumpUntilClosed(reinterpret_cast<HWND>(static_cast<UINT_PTR>(record.window))));
    EXPECT_TRUE(HasEvent("record.cancel"));
    EXPECT_TRUE(HasEvent("UI.on_cancel(9)"));
    ClearValues();
}

// Mends: a null record shows nothing; null confirm and cancel functions are
// not called.
TEST_F(DialogHandlers, ModelessWithoutRecordOrFunctions) {
    Start();
    // A null record is an error of the caller, answered by the core itself without asking the kit
    // and without opening a window.
    EXPECT_EQ(Composed(kBadArgument), Send(PIX_DRV_EXTENDED_DIALOG, 0, 0));
    EXPECT_EQ(0, lastDefault->runs);
    EXPECT_FALSE(HasEvent("UI.ShowUI"));
    for (int press : {IDOK, IDCANCEL}) {
        ClearEvents();
        SetValue("UI.press", press);
        // With null functions there is no answer to pass on, so both buttons are expected to
        // report 0.
        ExtendedRecord record = {0, 0, 0, nullptr, nullptr};
        EXPECT_EQ(0, Send(PIX_DRV_EXTENDED_DIALOG, 0, Arg(&record)));
        ASSERT_TRUE(PumpUntilClosed(reinterpret_cast<HWND>(static_cast<UINT_PTR>(record.window))));
        EXPECT_TRUE(HasEvent(press == IDOK ? "UI.on_ok(0)" : "UI.on_cancel(0)"));
    }
    ClearValues();
}

// The host scanner's own dialog under the TWAIN bridge: its "Scan" button
// reads "OK" while it is open, and the kit takes over what was chosen there.
TEST_F(DialogHandlers, HostDialogUnderTheBridge) {
    LoadPresence("twpix32.dll");
    // Built with the core's own naming function, so the title expected below, "Properties for "
    // and this name, follows any change to those texts.
    const std::string name = orv::core::SimulatedScannerTexts("KS3482V", "w/flatbed").nameOnNone;
    SetEnvironmentVariableA("ORVTEST_HOST_NAME", name.c_str());
    // Makes the feeder double open its dialog when PIX_DRV_SET_MORE arrives with 0x80000000 as its
    // second argument.
    SetValue("Hopper.showDialog", 1);
    kit.SetLong(TAG_INTERNAL_MANUALFEED, 0);
    Start();
    // 0x80000000 asks for the host driver's own dialog instead of the core's. The constant does
    // not fit a signed LONG, hence the cast.
    EXPECT_EQ(0, Send(PIX_DRV_SET_MORE, 0, static_cast<LONG>(0x80000000u)));
    EXPECT_TRUE(HasEvent("Hopper.hostDialog title=Properties for " + name));
    EXPECT_TRUE(HasEvent("Hopper.hostDialog button=OK"));
    EXPECT_EQ(0, lastDefault->runs);

    // Held open for a user: seen as a window, captured and pressed.
    ClearEvents();
    SetEnvironmentVariableA("ORVTEST_HOST_HOLD", "1");
    std::string button;
    orvtest::DialogDriver driver;
    // Starts at 1, so that the 0 expected below must come from Send.
    int32_t answer = 1;
    // Send does not return while the dialog is open, so the second function has to find the window
    // and press its button.
    driver.Drive([&] { answer = Send(PIX_DRV_SET_MORE, 0, static_cast<LONG>(0x80000000u)); },
                 [&](orvtest::DialogDriver& d) {
                     HWND dialog = d.WaitWindow(("Properties for " + name).c_str());
                     if (!dialog) return;
                     // The watcher renames the button while the dialog is open.
                     for (int i = 0; i < 100 && button != "OK"; ++i, Sleep(50))
                         button = orvtest::DialogDriver::Text(orvtest::DialogDriver::Item(dialog, IDOK));
                     // Taken only after the wait above, which looks for the new button text up to
                     // 100 times, 50 ms apart, about five seconds in all.
                     d.Screenshot(dialog, "host_dialog_double");
                     d.Click(dialog, IDOK);
                 });
    // TearDown does not clear this variable; left set, it would hold open the host dialogs of
    // later tests.
    SetEnvironmentVariableA("ORVTEST_HOST_HOLD", nullptr);
    EXPECT_EQ(0, answer);
    EXPECT_EQ("OK", button);
    EXPECT_TRUE(HasEvent("Hopper.hostDialog button=OK"));
    ClearValues();
}

// Steps after the host dialog, one case each.
TEST_F(DialogHandlers, HostDialogStepsAsCases) {
    struct Case {
        const char* name;
        // Runs before Start, on freshly filled tables, so the core begins with these values. What
        // must change only while the dialog is open goes into onHostDialog instead.
        void (*prepare)(CScriptedTagTable& feeder, CScriptedTagTable& kit);
        // Runs after the dialog message and before End. Entries such as "0x321 4193 1" read as
        // message, tag and value.
        void (*check)(CScriptedTagTable& feeder, CScriptedTagTable& kit);
    };
    // The number at the start of each name is the step of the core's work after the host dialog
    // that the row covers.
    const Case cases[] = {
        {"2: panel mode to the feeder, 1934 cleared",
         [](CScriptedTagTable&, CScriptedTagTable& kit) { kit.SetLong(TAG_INTERNAL_MANUALFEED, 1); },
         [](CScriptedTagTable& feeder, CScriptedTagTable&) {
             EXPECT_EQ(1, feeder.Count("0x321 4193 1"));
             EXPECT_EQ(1, feeder.Count("0x321 1934 0"));
         }},
        {"5: a new orientation reaches the kit",
         [](CScriptedTagTable& feeder, CScriptedTagTable&) {
             // Plays the user's choice: the value changes while the dialog is open, so the core
             // can tell it from the one before.
             feeder.onHostDialog = [&feeder] { feeder.SetLong(TAG_DATAORIENTATION, 90); };
         },
         [](CScriptedTagTable&, CScriptedTagTable& kit) { EXPECT_EQ(90, kit.Long(TAG_DATAORIENTATION)); }},
        {"5: an unchanged orientation is left alone",
         [](CScriptedTagTable&, CScriptedTagTable&) {},
         [](CScriptedTagTable&, CScriptedTagTable& kit) { EXPECT_TRUE(kit.SentStartingWith("0x321 276").empty()); }},
        {"6: manual feed 3 makes panel scanning",
         [](CScriptedTagTable& feeder, CScriptedTagTable&) {
             feeder.onHostDialog = [&feeder] { feeder.SetLong(TAG_MANUALFEED, 3); };
         },
         [](CScriptedTagTable& feeder, CScriptedTagTable& kit) {
             // A manual feed of 3 chosen in the feeder's dialog becomes 2 in the kit, and the
             // feeder's own setting goes back to 0.
             EXPECT_EQ(2, kit.Long(TAG_INTERNAL_MANUALFEED));
             EXPECT_EQ(0, feeder.Long(TAG_MANUALFEED));
         }},
        {"6: with the place fixed to the feeder the feeder keeps its manual feed",
         [](CScriptedTagTable& feeder, CScriptedTagTable& kit) {
             feeder.onHostDialog = [&feeder] { feeder.SetLong(TAG_MANUALFEED, 3); };
             // The same choice of 3, but with the document place at 2 it is copied to the kit
             // unchanged and the feeder keeps it.
             kit.SetLong(TAG_DOCUMENT_PLACE, 2);
         },
         [](CScriptedTagTable& feeder, CScriptedTagTable& kit) {
             EXPECT_EQ(3, kit.Long(TAG_INTERNAL_MANUALFEED));
             EXPECT_EQ(3, feeder.Long(TAG_MANUALFEED));
         }},
        {"7: page type detection makes the kit colour",
         [](CScriptedTagTable& feeder, CScriptedTagTable& kit) {
             // Both sides begin with one sample of one bit; detection alone must bring the kit to
             // three samples of eight bits.
             feeder.SetLong(TAG_SAMPLESPERPIXEL, 1);
             feeder.SetLong(TAG_BITSPERSAMPLE, 1);
             feeder.SetLong(TAG_DETECTPAGETYPE, 1);
             kit.SetLong(TAG_SAMPLESPERPIXEL, 1);
             kit.SetLong(TAG_BITSPERSAMPLE, 1);
         },
         [](CScriptedTagTable& feeder, CScriptedTagTable& kit) {
             EXPECT_EQ(3, kit.Long(TAG_SAMPLESPERPIXEL));
             EXPECT_EQ(8, kit.Long(TAG_BITSPERSAMPLE));
             EXPECT_EQ(3, feeder.Long(TAG_SAMPLESPERPIXEL));
         }},
        {"7: without detection the feeder gets its values back",
         [](CScriptedTagTable& feeder, CScriptedTagTable& kit) {
             feeder.SetLong(TAG_SAMPLESPERPIXEL, 1);
             feeder.SetLong(TAG_BITSPERSAMPLE, 1);
             feeder.SetLong(TAG_DETECTPAGETYPE, 0);
             kit.SetLong(TAG_SAMPLESPERPIXEL, 1);
         },
         [](CScriptedTagTable& feeder, CScriptedTagTable& kit) {
             EXPECT_EQ(1, kit.Long(TAG_SAMPLESPERPIXEL));
             EXPECT_EQ(1, feeder.Long(TAG_SAMPLESPERPIXEL));
             EXPECT_EQ(1, feeder.Long(TAG_BITSPERSAMPLE));
             // The feeder ends with one sample, yet its log must hold one write of 3 to tag 277.
             // So the core did switch it to colour for a time and then put the old value back.
             EXPECT_EQ(1, feeder.Count("0x321 277 3"));
         }},
        {"8: a feeder deskew opens the area to the largest on both sides",
         [](CScriptedTagTable& feeder, CScriptedTagTable&) {
             feeder.SetLong(TAG_FILTER_DESKEW, 1);
             feeder.SetLong(TAG_MARGIN, 1);
         },
         [](CScriptedTagTable& feeder, CScriptedTagTable& kit) {
             // Each side is opened to a largest area of its own: 2550 by 4200 in the feeder, 3544
             // by 5100 in the kit.
             EXPECT_EQ(2550, feeder.Long(TAG_IMAGEWIDTH));
             EXPECT_EQ(4200, feeder.Long(TAG_IMAGELENGTH));
             EXPECT_EQ(3544, kit.Long(TAG_IMAGEWIDTH));
             EXPECT_EQ(5100, kit.Long(TAG_IMAGELENGTH));
             // Deskew and margin must both read 1 again at the end, although the log shows tag
             // 4176 written as 0 on the way.
             EXPECT_EQ(1, feeder.Long(TAG_FILTER_DESKEW));
             EXPECT_EQ(1, feeder.Long(TAG_MARGIN));
             EXPECT_EQ(1, feeder.Count("0x321 4176 0"));
         }},
        {"9: automatic resolution sets 300 dpi on both sides",
         [](CScriptedTagTable& feeder, CScriptedTagTable&) {
             // The resolutions begin at 200, so the 300 found afterwards must have been set by the
             // core.
             feeder.SetLong(TAG_AUTO_RESOLUTION, 1);
             feeder.SetRational(TAG_XRESOLUTION, 200, 1);
             feeder.SetRational(TAG_YRESOLUTION, 200, 1);
         },
         [](CScriptedTagTable& feeder, CScriptedTagTable& kit) {
             EXPECT_EQ(300, feeder.RationalOf(TAG_YRESOLUTION).numerator);
             // Tags 282 and 283 are the X and Y resolutions, sent to the kit as the fraction
             // 300/1.
             EXPECT_EQ(1, kit.Count("0x322 282 300/1"));
             EXPECT_EQ(1, kit.Count("0x322 283 300/1"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share the two tables, so they are filled anew for each; otherwise values set by
        // one row would decide the next.
        FillHostTags();
        FillKitTags();
        for (WORD tag : {TAG_SAMPLESPERPIXEL, TAG_BITSPERSAMPLE, TAG_DETECTPAGETYPE, TAG_AUTO_RESOLUTION}) {
            // Added only where the filling left the tag out, so that values it did set are kept.
            if (!feeder.Has(tag)) feeder.SetLong(tag, 0);
            if (!kit.Has(tag)) kit.SetLong(tag, 0);
        }
        c.prepare(feeder, kit);
        Start();
        EXPECT_EQ(0, Send(PIX_DRV_SET_MORE, 0, static_cast<LONG>(0x80000000u)));
        // Whatever a row checks, the dialog message must have reached the feeder exactly once.
        EXPECT_EQ(1u, feeder.SentStartingWith("0x123").size());
        c.check(feeder, kit);
        // Otherwise the next row's dialog would repeat this row's choice.
        feeder.onHostDialog = nullptr;
        // Each row needs a core started after its own prepare, so this one is ended before the
        // next begins.
        End();
    }
}

// Strings.
TEST_F(DialogHandlers, ModelNameInSimulation) {
    Start();
    char buffer[160];
    // A buffer without any null shows that the core writes the closing one itself.
    std::memset(buffer, 'x', sizeof buffer);
    // The answer is the length of the text without its closing null: "Norvi KS-3482V w/flatbed"
    // has 24 characters.
    EXPECT_EQ(24, Send(PIX_DRV_GET_STRING, -150, Arg(buffer)));
    EXPECT_STREQ("Norvi KS-3482V w/flatbed", buffer);
    EXPECT_EQ(0, lastDefault->runs);
}

// Mend: a long host driver name is cut to the 128-character buffer.
TEST_F(DialogHandlers, ALongFeederDriverNameStaysInsideTheBuffer) {
    // With the prefix "Norvi " this name is far longer than the 128 characters a caller provides.
    driver.profileStrings["FeederDriverName"] = std::string(200, 'K');
    Start();
    // Larger than the 128 characters the core may use, so that writing too far would land in bytes
    // the test can look at.
    char buffer[200];
    std::memset(buffer, 'x', sizeof buffer);
    // 127 characters and the closing null fill the 128 exactly.
    EXPECT_EQ(127, Send(PIX_DRV_GET_STRING, -150, Arg(buffer)));
    EXPECT_EQ(127u, std::strlen(buffer));
    EXPECT_EQ(0, std::strncmp(buffer, "Norvi K", 7));
    // Index 127 holds the null; from 128 on the filling must be untouched.
    for (size_t i = 128; i < sizeof buffer; ++i) ASSERT_EQ('x', buffer[i]) << i;
}

TEST_F(DialogHandlers, ModelNameWithoutScannerInformation) {
    // Before NewDriver there is no scanner information.
    Start();
    End();
    // Loads a core of its own and sends the message without NewDriver. Laying out the folder also
    // deletes its PFS.ini, and with it the settings made there. End comes first because a library
    // still loaded from this folder could not be replaced.
    CLoadedCore loaded(MakeCoreFolder("tags", {"Glassbed.dll", "Hopper.dll", "magpieUI.dll"}));
    char buffer[128] = "x";
    // Passed as the next handler in the chain, the place the kit's default handling has in a
    // normal call.
    CKitDefault next(&kit);
    // In simulation the name does not need the information; outside it does.
    EXPECT_EQ(kNoDevice, loaded.core()->HandleMessage(PIX_DRV_GET_STRING, -150, Arg(buffer), &next));
}

TEST_F(DialogHandlers, ErrorTextsFromTheFeeder) {
    Start();
    // The same error in its two forms: with the driver's identifier in the low half, and the bare
    // code.
    const LONG composed = Composed(kFeederNotConnected);
    const LONG plain = kFeederNotConnected;
    struct Case {
        const char* name;
        // What the feeder double knows, by the exact code it is asked for.
        std::map<LONG, std::string> texts;
        LONG p1;
        const char* expected;
        int kitRuns;
        // A composed code may cost two questions, first as given and then as the plain code. A
        // plain code costs one, since a retry would ask the same thing.
        int feederAsks;
    };
    const Case cases[] = {
        {"the feeder knows the composed code", {{composed, "Host unplugged"}}, composed, "Host unplugged", 0, 1},
        {"retry with the plain code", {{plain, "Plain text"}}, composed, "Plain text", 0, 2},
        {"a plain code is asked once", {}, plain, "", 1, 1},
        {"nobody knows it: the kit answers", {}, composed, "", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feeder.strings = c.texts;
        feeder.ClearSent();
        char buffer[128];
        std::strcpy(buffer, "stale");  // mend: never taken for the feeder's text
        EXPECT_EQ(0, Send(PIX_DRV_GET_STRING, c.p1, Arg(buffer)));
        // Where the kit has to answer, the text is its business; only the number of runs is
        // checked.
        if (c.kitRuns == 0) {
            EXPECT_STREQ(c.expected, buffer);
        }
        EXPECT_EQ(c.kitRuns, lastDefault->runs);
        EXPECT_EQ(static_cast<size_t>(c.feederAsks), feeder.SentStartingWith("0x220").size());
    }
    // A failing feeder leaves the text to the kit.
    feeder.Fail(PIX_DRV_GET_STRING, 0xFFFF, kOutOfMemory);
    char buffer[128] = "";
    EXPECT_EQ(0, Send(PIX_DRV_GET_STRING, composed, Arg(buffer)));
    // The feeder's failure does not become the answer: the message still returns 0, with the kit
    // handling it.
    EXPECT_EQ(1, lastDefault->runs);
}

TEST_F(DialogHandlers, KitStringsAndStringsWhileScanning) {
    Start();
    // Fixed string numbers other than the core's own -150 belong to the kit, and the feeder must
    // not be asked for them.
    for (LONG id : {-128L, -130L, -149L}) {
        char buffer[128] = "";
        Send(PIX_DRV_GET_STRING, id, Arg(buffer));
        EXPECT_EQ(1, lastDefault->runs) << id;
    }
    EXPECT_TRUE(feeder.SentStartingWith("0x220").empty());
    // During a batch even -150 and the feeder's error codes go to the kit, so that no string
    // question reaches the feeder while it scans.
    driver.batchActive = true;
    char buffer[128] = "";
    Send(PIX_DRV_GET_STRING, -150, Arg(buffer));
    EXPECT_EQ(1, lastDefault->runs);
    Send(PIX_DRV_GET_STRING, Composed(kFeederNotConnected), Arg(buffer));
    EXPECT_EQ(1, lastDefault->runs);
    EXPECT_TRUE(feeder.SentStartingWith("0x220").empty());
    driver.batchActive = false;
}

// Save, flush and restore of values.
TEST_F(DialogHandlers, SaveFlushRestoreOfAllTags) {
    Start();
    // For the whole set of values, tag 0, both sides have to act: the feeder gets the message
    // once, and the kit's default handling runs as well.
    for (WORD msg : {PIX_TAG_SAVE_VALUE, PIX_TAG_FLUSH_VALUE, PIX_TAG_RESTORE_VALUE}) {
        ClearSent();
        EXPECT_EQ(0, Send(msg, 0, 0));
        // The expected entry is built from the message number, for example "0x343 0" for
        // PIX_TAG_SAVE_VALUE.
        EXPECT_EQ(1, feeder.Count([&] {
                      char text[16];
                      snprintf(text, sizeof text, "0x%x 0", msg);
                      return std::string(text);
                  }()));
        EXPECT_EQ(1, lastDefault->runs);
    }
    // The place follows the restored tag 2177 at once.
    kit.SetLong(TAG_DOCUMENT_PLACE, 1);
    ClearSent();
    EXPECT_EQ(0, Send(PIX_TAG_RESTORE_VALUE, 0, 0));
    EXPECT_EQ(1, kit.Count("0xffff 2177 2"));
    // One tag through its object; a tag without object goes to the kit.
    ClearSent();
    EXPECT_EQ(0, Send(PIX_TAG_SAVE_VALUE, kForwardedTag, 0));
    EXPECT_EQ(1, feeder.Count("0x343 9998"));
    // The core has no object for this tag, so the kit's default handling must run for it.
    Send(PIX_TAG_SAVE_VALUE, kUnknownTag, 0);
    EXPECT_EQ(1, lastDefault->runs);
}

// Profile files: section and file as chosen; the kit writes through the
// core's writer under that section while the flatbed flag is set.
TEST_F(DialogHandlers, SaveFileSectionAndFileAsATable) {
    Start();
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string own = CoreFolder() + "own.ini";
    struct Case {
        const char* name;
        int locationType;
        // A null section or file leaves the choice to the core: the section becomes "PLT470-", and
        // the file follows the location keys of PFS.ini.
        const char* section;
        const char* file;
        std::string expectedSection;
        std::string expectedFile;
    };
    // Type 0 without a location ends in the bare name "setscan.ini", with no folder before it.
    const Case cases[] = {
        {"arguments", 0, "MySection", "C:\\mine.ini", "MySection", "C:\\mine.ini"},
        {"null arguments, type 0 without location", 0, nullptr, nullptr, "PLT470-", "setscan.ini"},
        {"null arguments, type 0 with location", 0, nullptr, nullptr, "PLT470-", own},
        {"null arguments, type 2", 2, nullptr, nullptr, "PLT470-", std::string(windows) + "\\setscan.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPfs("DriverINIFileLocationType", std::to_string(c.locationType));
        // Written for each row, also when empty, so that the location of one row does not stay in
        // force for the next.
        SetPfs("DriverINIFileLocation", c.expectedFile == own ? own : "");
        std::string writtenSection;
        BOOL flagWhileWriting = FALSE;
        // Runs inside Send in place of the kit's own saving, the one moment at which the flatbed
        // flag can be seen set.
        kit.onSaveFileEx = [&](ProfileWriterFn writer, const char* file) {
            flagWhileWriting = Core()->IsFlatbedProfile();
            EXPECT_EQ(c.expectedFile, file ? file : "");
            writtenSection = c.expectedSection;
            ASSERT_NE(nullptr, writer);
            // Names a section of its own on purpose: the core's writer must put the key under the
            // section chosen for the save instead.
            writer("KitOwnSection", "Probe_flatbed", "5", (CoreFolder() + "probe.ini").c_str());
        };
        ClearSent();
        EXPECT_EQ(0, Send(PIX_TAG_SAVE_FILE, Arg(c.section), Arg(c.file)));
        EXPECT_EQ(1, feeder.Count("0x346 " + c.expectedSection + " " + c.expectedFile));
        EXPECT_TRUE(flagWhileWriting);
        // The flag holds only for the length of the save; left on, it would affect later profile
        // calls.
        EXPECT_FALSE(Core()->IsFlatbedProfile());
        EXPECT_EQ("5", ProfileText(CoreFolder() + "probe.ini", c.expectedSection.c_str(), "Probe_flatbed"));
        EXPECT_EQ("<none>", ProfileText(CoreFolder() + "probe.ini", "KitOwnSection", "Probe_flatbed"));
        // Three of the rows share a section, so a file left here would let one pass on the value
        // written by the row before.
        DeleteFileA((CoreFolder() + "probe.ini").c_str());
    }
    // The function refers to locals of the loop above and must not be called once they are gone.
    kit.onSaveFileEx = nullptr;
    SetPfs("DriverINIFileLocationType", "0");
    SetPfs("DriverINIFileLocation", "");
}

TEST_F(DialogHandlers, RestoreFileChoicesAndSwitches) {
    Start();
    // SMP396: the defaults file of the core's folder, then scan-ahead on.
    SetPfs("SMP396", "1");
    // Under SMP396 the caller's section and file are passed over: the feeder is told to restore
    // "Default" from magpiedefault.ini.
    EXPECT_EQ(0, Send(PIX_TAG_RESTORE_FILE, Arg("Mine"), Arg("C:\\mine.ini")));
    EXPECT_EQ(1, feeder.Count("0x347 Default " + CoreFolder() + "magpiedefault.ini"));
    EXPECT_EQ(1, feeder.Long(TAG_SCANAHEAD));
    EXPECT_FALSE(Core()->IsFlatbedProfile());
    // Switched off again so that the second half shows the effect of SMP417 alone.
    SetPfs("SMP396", "0");
    // SMP417 under the bridge: the place goes to automatic.
    LoadPresence("twpix32.dll");
    SetPfs("SMP417", "1");
    // Begins at 1, so the 0 found after the restore is the core's doing.
    kit.SetLong(TAG_DOCUMENT_PLACE, 1);
    EXPECT_EQ(0, Send(PIX_TAG_RESTORE_FILE, Arg("Mine"), Arg("C:\\mine.ini")));
    EXPECT_EQ(0, kit.Long(TAG_DOCUMENT_PLACE));
    SetPfs("SMP417", "0");
}

TEST_F(DialogHandlers, HostCoreKeysBesideTheTagValues) {
    // KelvoCore.dll and Quarnel.dll count only as a pair; twpix32.dll adds the bridge, which the
    // expected keys carry as "_Twain" in their names.
    LoadPresence("KelvoCore.dll");
    LoadPresence("Quarnel.dll");
    LoadPresence("twpix32.dll");
    // Two different values, so that keys mixed up with each other would show.
    feeder.SetLong(TAG_SCANAHEAD, 4);
    feeder.SetLong(TAG_TWAIN_SCANMODE, 6);
    Start();
    SetPfs("ScanningOption", "1");
    const std::string file = CoreFolder() + "keys.ini";
    EXPECT_EQ(0, Send(PIX_TAG_SAVE_FILE, Arg("Keys"), Arg(file.c_str())));
    EXPECT_EQ("4", ProfileText(file, "Keys", "ScanAhead_XB360_Twain"));
    EXPECT_EQ("6", ProfileText(file, "Keys", "TwainScanMode_XB360_Twain"));
    // The file now differs from what the feeder holds, so the values below can only have come from
    // reading it back.
    WritePrivateProfileStringA("Keys", "ScanAhead_XB360_Twain", "2", file.c_str());
    WritePrivateProfileStringA("Keys", "TwainScanMode_XB360_Twain", "1", file.c_str());
    EXPECT_EQ(0, Send(PIX_TAG_RESTORE_FILE, Arg("Keys"), Arg(file.c_str())));
    EXPECT_EQ(2, feeder.Long(TAG_SCANAHEAD));
    EXPECT_EQ(1, feeder.Long(TAG_TWAIN_SCANMODE));
    SetPfs("ScanningOption", "0");
}

// A save to a file that a side could not write answers that side's error
// (composed with the driver's identifier), and the other side still saves:
// the feeder's or the kit's, and the core's own keys beside them (-4509 when
// the file cannot take them).
TEST_F(DialogHandlers, ASaveThatASideCouldNotWriteAnswersItsError) {
    LoadPresence("KelvoCore.dll");
    LoadPresence("Quarnel.dll");
    Start();
    SetPfs("ScanningOption", "1");
    const std::string file = CoreFolder() + "saved.ini";
    // The folder in this path does not exist, and the profile functions do not create one, so
    // writing there fails.
    const std::string unwritable = CoreFolder() + "no such folder\\saved.ini";
    const struct {
        const char* name;
        WORD msg;
        // The side made to refuse its save; the error expected is the same whichever it is.
        CScriptedTagTable* failing;  // null: neither side fails
        const std::string* file;
    } cases[] = {
        {"the kit cannot write", PIX_TAG_SAVE_FILE, &kit, &file},
        {"the feeder cannot write", PIX_TAG_SAVE_FILE, &feeder, &file},
        {"the core's keys cannot be written", PIX_TAG_SAVE_FILE, nullptr, &unwritable},
        {"the kit cannot write (extended)", PIX_TAG_SAVE_FILEEX, &kit, &file},
        {"the feeder cannot write (extended)", PIX_TAG_SAVE_FILEEX, &feeder, &file},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The kit writes through 0x348 in either case.
        if (c.failing) c.failing->Fail(c.failing == &kit ? WORD{PIX_TAG_SAVE_FILEEX} : c.msg, 0xFFFF, kDiskFull);
        ClearSent();
        // One answer for all rows: a failure of the feeder, the kit or the core's own keys comes
        // back as the same composed code.
        EXPECT_EQ(Composed(kDiskFull), Send(c.msg, Arg("S"), Arg(c.file->c_str())));
        // The feeder gets the message as it was sent, 0x346 or 0x348, and must get it even when
        // the kit is the side that fails.
        EXPECT_EQ(1u, feeder.SentStartingWith(c.msg == PIX_TAG_SAVE_FILE ? "0x346" : "0x348").size());
        EXPECT_EQ(1u, kit.SentStartingWith("0x348").size()) << "the kit saves too";
        EXPECT_FALSE(Core()->IsFlatbedProfile());
        feeder.ClearFailures();
        kit.ClearFailures();
    }
    // Checks that the failures were really cleared and that a good save answers a plain 0.
    EXPECT_EQ(0, Send(PIX_TAG_SAVE_FILE, Arg("S"), Arg(file.c_str()))) << "a save both sides write";
    SetPfs("ScanningOption", "0");
}

// The flag is put back also when every step fails; a save answers the error
// of the side that could not write, a restore that a side refused, which
// changed nothing, -4433; the extended restore answers 0.
TEST_F(DialogHandlers, TheFlagComesBackAfterFailingSteps) {
    Start();
    feeder.Fail(0xFFFF, 0xFFFF, kOutOfMemory);
    for (WORD msg : {PIX_TAG_SAVE_FILE, PIX_TAG_RESTORE_FILE, PIX_TAG_SAVE_FILEEX, PIX_TAG_RESTORE_FILEEX}) {
        // The second pass also fails the extended save, because that is the message the kit gets
        // even for a plain PIX_TAG_SAVE_FILE.
        for (WORD failing : {static_cast<WORD>(msg), static_cast<WORD>(PIX_TAG_SAVE_FILEEX)}) {
            feeder.ClearFailures();
            kit.ClearFailures();
            feeder.Fail(failing, 0xFFFF, kOutOfMemory);
            kit.Fail(failing, 0xFFFF, kOutOfMemory);
            kit.Fail(msg, 0xFFFF, kOutOfMemory);
            const std::string file = CoreFolder() + "fail.ini";
            // Three outcomes: the plain restore answers the bad-argument error, the extended
            // restore 0, and both saves the error of the failing side.
            const int expected = msg == PIX_TAG_RESTORE_FILE     ? Composed(kBadArgument)
                                 : msg == PIX_TAG_RESTORE_FILEEX ? 0
                                                                 : Composed(kOutOfMemory);
            EXPECT_EQ(expected, Send(msg, Arg("S"), Arg(file.c_str()))) << msg;
            EXPECT_FALSE(Core()->IsFlatbedProfile()) << msg;
        }
    }
}

// Without a feeder the kit answers the profile messages alone.
TEST_F(DialogHandlers, WithoutFeederTheKitAnswers) {
    Start(true, 0);
    EndDriver();  // the feeder is released
    for (WORD msg : {PIX_TAG_SAVE_VALUE, PIX_TAG_FLUSH_VALUE, PIX_TAG_RESTORE_VALUE, PIX_TAG_SAVE_FILE,
                     PIX_TAG_RESTORE_FILE, PIX_TAG_SAVE_FILEEX, PIX_TAG_RESTORE_FILEEX}) {
        // Null section and file are allowed here, and with no feeder to tell, the kit's handling
        // must run exactly once.
        Send(msg, 0, 0);
        EXPECT_EQ(1, lastDefault->runs) << msg;
        EXPECT_FALSE(Core()->IsFlatbedProfile());
    }
}

// A user outside the Administrators group saves nothing under AdminCanSave:
// the test thread impersonates a token with the group disabled.
TEST_F(DialogHandlers, NonAdministratorSavesNothing) {
    Start();
    SetPfs("AdminCanSave", "1");
    HANDLE process = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &process));
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                         0, &administrators));
    // Listed as a group to disable; its attributes stay 0, as CreateRestrictedToken makes no use
    // of them.
    SID_AND_ATTRIBUTES disabled = {administrators, 0};
    HANDLE restricted = nullptr;
    const BOOL made = CreateRestrictedToken(process, 0, 1, &disabled, 0, nullptr, 0, nullptr, &restricted);
    HANDLE impersonation = nullptr;
    // A thread can take on only an impersonation token, and CreateRestrictedToken gave a primary
    // one here, so it is duplicated.
    if (made) DuplicateToken(restricted, SecurityImpersonation, &impersonation);
    // Begins as TRUE, so that a membership check that fails does not pass for "not a member".
    BOOL member = TRUE;
    // With a null token CheckTokenMembership looks at the one the thread is impersonating, so
    // SetThreadToken has to come before it in this chain.
    const bool honoured = impersonation && SetThreadToken(nullptr, impersonation) &&
                          CheckTokenMembership(nullptr, administrators, &member) && !member;
    if (!honoured) {
        // The thread may already carry the other token, which would follow it into later tests.
        RevertToSelf();
        FreeSid(administrators);
        CloseHandle(process);
        SetPfs("AdminCanSave", "0");
        GTEST_SKIP() << "this system does not disable the Administrators group in a token";
    }
    const std::string file = CoreFolder() + "admin.ini";
    // Writes one key if the kit is ever asked to save, so the file itself shows whether anything
    // got through.
    kit.onSaveFileEx = [&](ProfileWriterFn writer, const char*) { writer("X", "Probe", "1", file.c_str()); };
    ClearSent();
    // The refusal is silent: the caller gets 0, but neither the feeder nor the kit is asked and no
    // file appears.
    EXPECT_EQ(0, Send(PIX_TAG_SAVE_FILE, Arg("S"), Arg(file.c_str())));
    EXPECT_TRUE(feeder.SentStartingWith("0x346").empty());
    EXPECT_EQ(0, lastDefault->runs);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(file.c_str()));
    // Gives the thread its own rights again; the next save must differ from the last in nothing
    // but the user's group.
    RevertToSelf();
    // An administrator saves.
    EXPECT_EQ(0, Send(PIX_TAG_SAVE_FILE, Arg("S"), Arg(file.c_str())));
    EXPECT_EQ(1u, feeder.SentStartingWith("0x346").size());
    EXPECT_EQ("1", ProfileText(file, "S", "Probe"));
    // The function refers to the local file name, so it is taken out before the test returns.
    kit.onSaveFileEx = nullptr;
    SetPfs("AdminCanSave", "0");
    FreeSid(administrators);
    CloseHandle(impersonation);
    CloseHandle(restricted);
    CloseHandle(process);
}

}  // namespace
}  // namespace orvtest
