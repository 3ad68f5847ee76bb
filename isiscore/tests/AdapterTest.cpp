// The driver adapter, its clipboard and the settings dialogs' driver object,
// over a double of the driver module's call-back object.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CoreInterfaces.h"
#include "DriverDoubles.h"
#include "FlatbedControl.h"
#include "ISIS.h"
#include "PxnVersionCheck.h"
#include "SDKDriverC.h"
#include "SDKDriverCForUI.h"
#include "ScannerInformation.h"
#include "StiClassKeys.h"
#include "TestRecorder.h"
#include "orv/IsisErrors.h"

using namespace orv;
using namespace orv::core;
using namespace orvtest;

namespace {

// Exercises the adapter alone over a driver double, then the dialogs' driver object inside a
// started CISIS, and last the core and the flatbed wrapper with no flatbed. Calls made on the
// doubles land in one event list shared by the whole process, which tests search by text and by
// position; that is why the fixtures clear it before and after each test. Simulation is
// process-wide as well and is switched off again at the end. In the adapter tests the clipboard
// and the information strings are read after Init.
class Adapter : public ::testing::Test {
protected:
    void SetUp() override {
        ClearEvents();
        // Set before InitSimulated; the name given here comes back later as
        // ORV_INFO_FEEDER_DRIVER_NAME.
        SetSimulation(1, "KS3482V");
        m_information = new COrvScannerInformation();
        ASSERT_EQ(0, m_information->InitSimulated());
        m_adapter = new CSDKDriverC(&m_driver, m_information);
    }
    void TearDown() override {
        // The adapter goes first, while the information object it was built on is still held by
        // the fixture.
        m_adapter->Release();
        m_information->Release();
        SetSimulation(0, "");
        ClearEvents();
    }

    CPxnDriverDouble m_driver;
    COrvScannerInformation* m_information = nullptr;
    CSDKDriverC* m_adapter = nullptr;
};

TEST_F(Adapter, AnswersItsThreeInterfaces) {
    struct Case {
        const IID& iid;
        HRESULT expected;
    } cases[] = {{IID_IUnknown, S_OK},          {IID_IOrvSDKDriverC, S_OK},
                 {IID_IOrvSDKDriverC2, S_OK},   {IID_IOrvCommonInformation, S_OK},
                 {IID_IOrvClipBoard, S_OK},     {IID_IOrvPxnDriver, E_NOINTERFACE}};
    // The driver module's own interface is refused, so a caller cannot get at the kit's object by
    // way of the adapter.
    for (const Case& c : cases) {
        IUnknown* out = nullptr;
        EXPECT_EQ(c.expected, m_adapter->QueryInterface(c.iid, reinterpret_cast<void**>(&out)));
        // A successful query hands out a reference, which has to be given back or the adapter
        // would outlive the fixture.
        if (out) out->Release();
    }
    EXPECT_EQ(E_POINTER, m_adapter->QueryInterface(IID_IUnknown, nullptr));
}

TEST_F(Adapter, ClipboardHoldsThePanelScanControlAfterInit) {
    IUnknown* out = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(isis::kEmptyEntry, m_adapter->get_from_clipboad(5, &out)) << "no clipboard before Init";
    ASSERT_EQ(0, m_adapter->Init());
    // A pointer that is not null to begin with lets the check below prove that a failed lookup
    // clears it.
    out = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(isis::kEmptyEntry, m_adapter->get_from_clipboad(5, &out));
    EXPECT_EQ(nullptr, out);

    ASSERT_EQ(0, m_adapter->get_from_clipboad(CLP_ID_PANELCTRL, &out));
    IOrvPanelScanCtrl* panel = nullptr;
    EXPECT_EQ(S_OK, out->QueryInterface(IID_IOrvPanelScanCtrl, reinterpret_cast<void**>(&panel)));
    // The clipboard holds one reference, the lookup added a second and QueryInterface a third, so
    // this release goes from 3 to 2.
    EXPECT_EQ(2u, panel->Release()) << "the clipboard's and the caller's references remain";
    out->Release();

    // Storing null empties the entry, and the next lookup answers as for an entry that was never
    // set.
    EXPECT_EQ(0, m_adapter->set_to_clipboad(CLP_ID_PANELCTRL, nullptr));
    EXPECT_EQ(isis::kEmptyEntry, m_adapter->get_from_clipboad(CLP_ID_PANELCTRL, &out));
}

TEST_F(Adapter, InformationNumbers) {
    ASSERT_EQ(0, m_adapter->Init());
    EXPECT_STREQ("STI - 0001", m_adapter->GetInformationString(ORV_INFO_STI_DEVICE_NAME));
    EXPECT_STREQ("KS3482V", m_adapter->GetInformationString(ORV_INFO_FEEDER_DRIVER_NAME));
    EXPECT_STREQ("KS-3482V", m_adapter->GetInformationString(ORV_INFO_FEEDER_SCANNER_NAME));
    EXPECT_STREQ("PLT470", m_adapter->GetInformationString(ORV_INFO_HELP_FILE_NAME));
    EXPECT_STREQ("Norvi KS-3482V w/flatbed", m_adapter->GetInformationString(ORV_INFO_NAME_WITH_FLATBED));
    EXPECT_STREQ("Norvi KS-3482V w/flatbed on None", m_adapter->GetInformationString(ORV_INFO_FULL_NAME));
    // An unknown number gives an empty string, not null, and among the long values 0.
    EXPECT_STREQ("", m_adapter->GetInformationString(9));
    EXPECT_EQ(1033, m_adapter->GetInformationLong(ORV_INFO_LANGUAGE_ID));
    EXPECT_EQ(1, m_adapter->GetInformationLong(ORV_INFO_FEEDER_CONNECTED));
    EXPECT_EQ(0, m_adapter->GetInformationLong(0));
}

TEST_F(Adapter, SimulationValueTwoHidesTheDriversSimulation) {
    ASSERT_EQ(0, m_adapter->Init());
    m_driver.simulationMode = true;
    EXPECT_TRUE(m_adapter->IsSimulationMode());
    // The driver reports simulation throughout; the values 1 and 3 let that through and only 2
    // turns it into false. The value takes effect without a new Init.
    SetSimulation(2, "KS3482V");
    EXPECT_FALSE(m_adapter->IsSimulationMode());
    SetSimulation(3, "KS3482V");
    EXPECT_TRUE(m_adapter->IsSimulationMode());
}

TEST_F(Adapter, FeederMessagesNeedAFeeder) {
    // With no feeder attached the message is refused and must not fall through to the kit, hence
    // the empty event list.
    EXPECT_EQ(isis::kOutOfMemory, m_adapter->DrvSendFeeder(0x310, 1, 0));
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(0, m_adapter->DrvSendFlatbed(0x310, 282, 0));
    EXPECT_EQ(0, IndexOf("kit.DrvSend(0x310,282,0)"));
}

TEST_F(Adapter, RationalsReachTheKitUnchanged) {
    // The two numbers share no factor and their ratio lies just under 1.27, so any rounding or
    // reducing on the way would change them.
    int32_t pair[2] = {25400000, 20000001};
    EXPECT_EQ(0, m_adapter->PutBuffer(282, ORV_PUT_RATIONAL, pair));
    EXPECT_EQ(25400000, pair[0]);
    EXPECT_EQ(20000001, pair[1]);
    EXPECT_NE(-1, IndexOf("kit.PutBuffer(282,1)"));
}

// The settings dialogs' driver object over a started core built from the
// core library itself (its own folder is the test program's).
class DialogDriver : public ::testing::Test {
protected:
    void SetUp() override {
        ClearEvents();
        ClearValues();
        m_core = new CISIS();
        ASSERT_EQ(0, m_core->NewDriver(&m_driver, &m_invoker));
        ASSERT_EQ(0, m_core->StartDriver(&m_invoker));
        // Wraps the driver of the started core, so a message sent through it passes the core's own
        // handling before it can reach m_driver.
        m_forUI = new CSDKDriverCForUI(m_core->GetDriver()->AsDriver(), m_core);
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the dialogs' object, then the driver, then the
        // core.
        m_forUI->Release();
        m_core->EndDriver(&m_invoker);
        m_core->Release();
        SetSimulation(0, "");
        ClearEvents();
        ClearValues();
    }

    CPxnDriverDouble m_driver;
    CInvokerDouble m_invoker;
    CISIS* m_core = nullptr;
    CSDKDriverCForUI* m_forUI = nullptr;
};

TEST_F(DialogDriver, OffersNoClipboard) {
    IUnknown* out = nullptr;
    // The adapter itself answers this interface with S_OK; the object given to the dialogs does
    // not pass it on.
    EXPECT_EQ(E_NOINTERFACE, m_forUI->QueryInterface(IID_IOrvClipBoard, reinterpret_cast<void**>(&out)));
    EXPECT_EQ(S_OK, m_forUI->QueryInterface(IID_IOrvCommonInformation, reinterpret_cast<void**>(&out)));
    out->Release();
    EXPECT_FALSE(m_forUI->IsSimulationMode());
    // The default handed in is 7, so the 0 shows that the answer is not simply the fallback.
    EXPECT_EQ(0, m_forUI->GetDriverProfileInt("Simulation", 7));
    EXPECT_STREQ("Norvi KS-3482V w/flatbed on None", m_forUI->GetInformationString(ORV_INFO_FULL_NAME));
}

TEST_F(DialogDriver, MessagesPassTheTableAndComeBackAsPlainCodes) {
    // Swallowed by the table: the kit never sees it.
    EXPECT_EQ(0, m_forUI->DrvSend(0x424, 1, 0));
    EXPECT_TRUE(EventsStartingWith("kit.DrvSend(0x424").empty());

    // The feeder's error, composed by the dispatcher, reaches the dialog plain.
    SetValue("Hopper.DrvSend", -4433);
    EXPECT_EQ(-4433, m_forUI->DrvSend(0x607, 1, 0));

    // The kit's own answer (not composed) also reaches the dialog unchanged:
    // a tag that no tag object knows is the kit's.
    m_driver.drvSendResult = -4502;
    EXPECT_EQ(-4502, m_forUI->DrvSend(0x321, 9999, 1));
    EXPECT_EQ(1u, EventsStartingWith("kit.DrvSend(0x321,9999,1)").size()) << "the kit's handling runs once";
    // The panel mode is refused: the core's -4502 reaches the dialog, the kit never sees it.
    EXPECT_EQ(-4502, m_forUI->DrvSend(0x321, 2140, 1));
    // The kit double is still set to answer -4502 as well, so the result alone cannot tell who
    // refused; the missing event does.
    EXPECT_TRUE(EventsStartingWith("kit.DrvSend(0x321,2140,1)").empty());
}

TEST_F(DialogDriver, MatchStiComparesTheFlatbedsNameWithoutCase) {
    EXPECT_TRUE(m_core->MatchSTI("norvi plt-470"));
    // The whole name has to match, so a longer name that merely begins with the flatbed's is
    // turned down, as is null.
    EXPECT_FALSE(m_core->MatchSTI("NORVI PLT-470 USB"));
    EXPECT_FALSE(m_core->MatchSTI(nullptr));
}

TEST_F(DialogDriver, ScannerInformationObjectIsShared) {
    // A null target is answered with an error code; a successful call gives the caller a reference
    // to release.
    EXPECT_EQ(-4501, m_core->GetScannerInformationObject(nullptr));
    IOrvScannerInformation* information = nullptr;
    ASSERT_EQ(0, m_core->GetScannerInformationObject(&information));
    EXPECT_STREQ("Norvi KS-3482V w/flatbed on None", information->GetFullName());
    EXPECT_TRUE(information->IsFlatbedPresent());
    information->Release();
}

TEST_F(DialogDriver, AreaPaintCallbackIsClearedThroughTheDriversInterface) {
    // Makes the double offer the area paint interface, so the core can clear the callback directly
    // and has no need to compare versions.
    m_driver.offerAreaPaint = true;
    m_core->ClearAreaPaintCallback();
    EXPECT_NE(-1, IndexOf("kit.SetPaintCallback(0)"));
}

TEST(PxnVersionCheck, ADriverModuleThatIsNotLoadedIsUnknown) {
    EXPECT_EQ("", ReadProductVersion(nullptr));
    // Holds only while PLT470.pxn is not loaded in the test process; a test that loads it has to
    // free it again.
    EXPECT_TRUE(IsUnknownPxn());
}

// Answers the box "pxn is modified." of this process with OK, while it lives.
class ModifiedPxnBoxWatcher {
public:
    // A message box blocks the thread that opens it, so the search for it has to run on a thread
    // of its own.
    ModifiedPxnBoxWatcher() : m_thread(CreateThread(nullptr, 0, Run, this, 0, nullptr)) {}
    ~ModifiedPxnBoxWatcher() {
        m_stop = true;
        // Waits until Run has left its loop, at most about one sleep of 50 ms later, since Run
        // uses this object's members up to its last pass.
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
    }
    bool answered() const { return m_answered; }

private:
    static BOOL CALLBACK HasText(HWND child, LPARAM found) {
        char text[64] = "";
        GetWindowTextA(child, text, sizeof text);
        if (std::strcmp(text, "pxn is modified.") == 0) *reinterpret_cast<bool*>(found) = true;
        // Goes on through all the children, since the wanted text may sit in any of them.
        return TRUE;
    }
    static DWORD WINAPI Run(void* self) {
        auto* watcher = static_cast<ModifiedPxnBoxWatcher*>(self);
        while (!watcher->m_stop) {
            // "#32770" is the window class of system dialogs, message boxes included. The search
            // covers the whole desktop, so boxes of other processes turn up and are passed over by
            // process id.
            for (HWND box = FindWindowExA(nullptr, nullptr, "#32770", nullptr); box;
                 box = FindWindowExA(nullptr, box, "#32770", nullptr)) {
                DWORD process = 0;
                GetWindowThreadProcessId(box, &process);
                bool found = false;
                if (process == GetCurrentProcessId()) EnumChildWindows(box, HasText, reinterpret_cast<LPARAM>(&found));
                if (found) {
                    // Set before the box is told to close, so the flag is already true when the
                    // blocked call returns and the test reads it.
                    watcher->m_answered = true;
                    // The same message a click on OK sends; it is posted so that this thread does
                    // not wait for the box.
                    PostMessageA(box, WM_COMMAND, IDOK, 0);
                }
            }
            Sleep(50);
        }
        return 0;
    }
    // Written by the destructor on the test's thread and read by Run on the other.
    volatile bool m_stop = false;
    volatile bool m_answered = false;
    // Declared last so that both flags are initialised before the constructor starts the thread
    // that uses them.
    HANDLE m_thread;
};

// A driver module without IOrvAreaPaint: the core compares the loaded module's
// product version with this build's. The installed PLT470.pxn is this build's:
// no box. Without it loaded the module counts as modified and the box shows.
TEST_F(DialogDriver, AreaPaintOfADriverModuleWithoutTheInterfaceFollowsItsVersion) {
    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, MAX_PATH);
    HMODULE pxn = LoadLibraryA((std::string(windows) + "\\PLT470.pxn").c_str());
    ASSERT_NE(nullptr, pxn);
    EXPECT_EQ("1, 0, 11204, 24001", ReadProductVersion(pxn));
    EXPECT_FALSE(IsUnknownPxn());
    {
        // Were the box to show here, the watcher would close it and the test would fail instead of
        // hanging.
        ModifiedPxnBoxWatcher watcher;
        m_core->ClearAreaPaintCallback();
        EXPECT_FALSE(watcher.answered()) << "this build's module is not modified";
    }
    // This has to drop the last reference to the module, or the second half would still find it
    // loaded.
    FreeLibrary(pxn);
    ModifiedPxnBoxWatcher watcher;
    m_core->ClearAreaPaintCallback();
    EXPECT_TRUE(watcher.answered());
    EXPECT_EQ(-1, IndexOf("kit.SetPaintCallback(0)")) << "the interface is not offered";
}

// Without a flatbed StartDriver still succeeds: the STI device is unlocked and
// uninitialised before the devices are built, and the wrapper holds no flatbed.
TEST(CoreWithoutFlatbed, StartDriverLetsTheStiDeviceGo) {
    ClearEvents();
    ClearValues();
    CPxnDriverDouble driver;
    CInvokerDouble invoker;
    CISIS* core = new CISIS();
    ASSERT_EQ(0, core->NewDriver(&driver, &invoker));
    IOrvScannerInformation* information = nullptr;
    ASSERT_EQ(0, core->GetScannerInformationObject(&information));
    ASSERT_TRUE(information->IsFlatbedPresent());
    // The cache as a refresh leaves it when the devices are gone: no flatbed.
    {
        // Lives only for the refresh, so StartDriver below runs without it.
        const orvtest::StiClassKeys noDevices;
        // The object is the one the core itself holds, so losing the flatbed here changes what the
        // core sees at StartDriver. The refresh answers non-zero because it finds no devices.
        EXPECT_NE(0, static_cast<COrvScannerInformation*>(information)->InitLive());
    }
    EXPECT_FALSE(information->IsFlatbedPresent());
    information->Release();

    EXPECT_EQ(0, core->StartDriver(&invoker));
    // IndexOf gives -1 for an event that did not happen. Once started is known to be found, each
    // later EXPECT_GT proves both that its event happened and that it came in order.
    const int started = IndexOf("kit.StartDriver");
    const int unlocked = IndexOf("sti.UnlockDevice");
    const int uninitialised = IndexOf("sti.UninitSTI");
    const int devices = IndexOf("Hopper.Create");
    EXPECT_NE(-1, started);
    EXPECT_GT(unlocked, started);
    EXPECT_GT(uninitialised, unlocked);
    EXPECT_GT(devices, uninitialised);
    EXPECT_FALSE(core->IsFlatbedConnected());
    EXPECT_EQ(-1, IndexOf("Glassbed.Create")) << "the wrapper holds no flatbed object";
    core->EndDriver(&invoker);
    core->Release();
    SetSimulation(0, "");
    ClearEvents();
}

}  // namespace

namespace {

// Without a flatbed the wrapper exists but holds no flatbed object.
TEST(FlatbedWrapper, WithoutAFlatbedItAnswersOutOfMemoryAndCreatesNothing) {
    ClearEvents();
    COrvScannerInformation* information = new COrvScannerInformation();  // empty record: no flatbed
    CFlatbedControl* wrapper = new CFlatbedControl(information);
    // Having no flatbed is not an error for Init; only the calls that need one fail afterwards.
    EXPECT_EQ(0, wrapper->Init(nullptr));
    EXPECT_FALSE(wrapper->HasFlatbedObject());
    EXPECT_EQ(-1, IndexOf("Glassbed.Create"));
    UINT32 state = 0;
    EXPECT_EQ(isis::kOutOfMemory, wrapper->ScanPageLoaded(0, &state));
    EXPECT_EQ(isis::kOutOfMemory, wrapper->ScanBatchStart(0));
    EXPECT_EQ(isis::kOutOfMemory, wrapper->DrvSend(0x310, 1818, 0));
    // Removing succeeds with nothing to remove, so the teardown runs the same with and without a
    // flatbed.
    EXPECT_EQ(0, wrapper->Remove());
    wrapper->UnInit();
    wrapper->Release();
    information->Release();
}

}  // namespace
