// A driver instance through magpie.dll's export, with recording doubles of
// the driver module's call-back object, the kit, Glassbed, Hopper, the
// settings UI library and the one-touch library.
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "DriverDoubles.h"
#include "Registry.h"
#include "RegistryGuard.h"
#include "TestRecorder.h"
#include "orv/InfoLogApi.h"
#include "orv/IsisErrors.h"
#include "orv/ScannerInfo.h"

using namespace orvtest;

namespace {

// NewDriver needs these beside magpie.dll; a test below leaves out one at a time to show it.
const std::vector<std::string> kAllLibraries = {"Glassbed.dll", "Hopper.dll", "magpieUI.dll"};

// Drives a core with a recording driver and kit. The registry entry for Pennant.dll is pointed at
// a double, so start and end notices show up among the events. The guard member is constructed
// before SetUp writes that entry and destroyed after TearDown, so it encloses the change.
class CoreLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        ClearEvents();
        ClearValues();
        SetHklmString(orv::kSharedFilesKey, "Pennant.dll", TestFolder() + "PennantDouble.dll");
    }
    void TearDown() override {
        ClearEvents();
        ClearValues();
    }

    // Asserts that the events occur in this order (others may lie between).
    static void ExpectInOrder(const std::vector<std::string>& expected) {
        // A missing event has index -1 and so fails the same comparison as one that came too
        // early. The mark only moves forward: with positions 3, 7 and 5 the last one fails and the
        // mark stays at 7.
        int last = -1;
        for (const std::string& event : expected) {
            int at = IndexOf(event);
            EXPECT_GT(at, last) << event << " missing or out of order";
            if (at > last) last = at;
        }
    }

    static bool MutexExists() {
        HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, orv::kExclusionMutexName);
        // The handle is closed at once, because an open one would itself keep the mutex in
        // existence and make later checks answer true.
        if (mutex) CloseHandle(mutex);
        return mutex != nullptr;
    }

    RegistryValueGuard m_pennant{orv::kSharedFilesKey, "Pennant.dll"};
    CPxnDriverDouble m_driver;
    CInvokerDouble m_invoker;
};

TEST_F(CoreLifecycle, CreateISISCoreRefusesNullAndOffersItsInterfaces) {
    CLoadedCore loaded(MakeCoreFolder("full", kAllLibraries));
    auto create = reinterpret_cast<orv::CreateISISCoreFn>(reinterpret_cast<void*>(loaded.Entry("CreateISISCore")));
    EXPECT_EQ(E_INVALIDARG, create(nullptr));

    struct Case {
        const IID& iid;
        HRESULT expected;
    } cases[] = {
        {orv::IID_IISISCore, S_OK},         {orv::IID_IOrvScanCtrlEx, S_OK},       {orv::IID_IOrvUIHook, S_OK},
        {orv::IID_IOrvTagHook, S_OK},       {orv::IID_IOrvSDKDriverC2, E_NOINTERFACE},
        {orv::IID_IOrvGlassbed, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        IUnknown* out = nullptr;
        EXPECT_EQ(c.expected, loaded.core()->QueryInterface(c.iid, reinterpret_cast<void**>(&out)));
        // A successful query adds a reference, which must go back before the core is released; a
        // refused one leaves out null.
        if (out) out->Release();
    }
    EXPECT_EQ(E_POINTER, loaded.core()->QueryInterface(orv::IID_IISISCore, nullptr));
}

TEST_F(CoreLifecycle, StartsAndEndsInOrderHoldingTheExclusionMutex) {
    CLoadedCore loaded(MakeCoreFolder("full", kAllLibraries));
    orv::IISISCore* core = loaded.core();

    ASSERT_EQ(0, core->NewDriver(&m_driver, &m_invoker));
    // The libraries are loaded before the kit's own step runs, so a missing one can stop NewDriver
    // before the kit is touched.
    ExpectInOrder({"Glassbed.attach", "Hopper.attach", "magpieUI.attach", "kit.NewDriver"});

    // It is StartDriver that takes the mutex; a core that has only had NewDriver does not claim
    // the scanner yet.
    ASSERT_FALSE(MutexExists());
    ASSERT_EQ(0, core->StartDriver(&m_invoker));
    EXPECT_TRUE(MutexExists());
    // The notice with 0 goes out before the kit starts, and the feeder and flatbed objects are
    // created only after that start has succeeded.
    ExpectInOrder({"Pennant3(KS-3482V,0)", "kit.DrvSend(0x320,1537,Norvi KS-3482V w/flatbed on None)",
                   "kit.StartDriver", "Hopper.Create", "Hopper.Init", "Glassbed.Create", "Glassbed.Init"});
    EXPECT_EQ(-1, IndexOf("sti.UninitSTI")) << "a flatbed is reported: the STI device stays";

    // Without this the search for the end events would also run over those of the start.
    ClearEvents();
    EXPECT_EQ(0, core->EndDriver(&m_invoker));
    EXPECT_FALSE(MutexExists());
    // The kit ends first, then the device objects, and the libraries go last, since a library's
    // code must stay loaded until its objects are destroyed. The notice with 1 pairs with the 0
    // sent at the start.
    ExpectInOrder({"kit.EndDriver", "Glassbed.UnInit", "Glassbed.Destroy", "Hopper.UnInit", "Pennant3(KS-3482V,1)",
                   "Hopper.Destroy", "Hopper.detach", "Glassbed.detach", "magpieUI.detach"});
}

TEST_F(CoreLifecycle, NewDriverFailsWhenALibraryIsMissing) {
    for (const std::string& missing : kAllLibraries) {
        SCOPED_TRACE(missing);
        ClearEvents();
        std::vector<std::string> present;
        for (const std::string& file : kAllLibraries) {
            if (file != missing) present.push_back(file);
        }
        // The core is a local of the loop body, so it is unloaded before the next round builds the
        // folder of the same name again.
        CLoadedCore loaded(MakeCoreFolder("missing", present));
        EXPECT_EQ(orv::isis::kBadArgument, loaded.core()->NewDriver(&m_driver, &m_invoker));
        EXPECT_EQ(-1, IndexOf("kit.NewDriver"));
        // What the step loaded before the failure is freed again.
        for (const char* name : {"Glassbed", "Hopper", "magpieUI"}) {
            // Counting both sides works whichever library is missing: the missing one gives 0 and
            // 0, and one loaded before the failure must give as many detaches as attaches.
            EXPECT_EQ(EventsStartingWith(std::string(name) + ".attach").size(),
                      EventsStartingWith(std::string(name) + ".detach").size())
                << name;
        }
        // Without its libraries the instance only runs the kit's own start.
        EXPECT_EQ(0, loaded.core()->StartDriver(&m_invoker));
        EXPECT_NE(-1, IndexOf("kit.StartDriver"));
        // A start without a successful NewDriver does not take the mutex, although the kit's start
        // runs and 0 comes back.
        EXPECT_FALSE(MutexExists());
        EXPECT_EQ(0, loaded.core()->EndDriver(&m_invoker));
    }
}

TEST_F(CoreLifecycle, NewDriverChecksItsArgumentsBeforeTouchingTheProfile) {
    CLoadedCore loaded(MakeCoreFolder("full", kAllLibraries));
    EXPECT_EQ(orv::isis::kBadArgument, loaded.core()->NewDriver(&m_driver, nullptr));
    EXPECT_EQ(orv::isis::kBadArgument, loaded.core()->NewDriver(nullptr, &m_invoker));
    // Both refusals come before any profile access, so a bad call leaves no trace there.
    EXPECT_TRUE(EventsStartingWith("profile.").empty());

    // Both pointers are valid now, but the driver does not offer its services, which is refused
    // with the same code.
    m_driver.offerServices = false;
    EXPECT_EQ(orv::isis::kBadArgument, loaded.core()->NewDriver(&m_driver, &m_invoker));
}

TEST_F(CoreLifecycle, KitResultsPassThroughUnchanged) {
    CLoadedCore loaded(MakeCoreFolder("full", kAllLibraries));
    m_invoker.newDriverResult = -4433;
    EXPECT_EQ(-4433, loaded.core()->NewDriver(&m_driver, &m_invoker));
    m_invoker.newDriverResult = 0;
    // The same core accepts a second NewDriver after the kit refused the first one.
    ASSERT_EQ(0, loaded.core()->NewDriver(&m_driver, &m_invoker));
    m_invoker.startDriverResult = -4536;
    // The mutex is taken before the kit's start and the devices are created after it. A failed kit
    // start therefore leaves the mutex held and no feeder object, and EndDriver is still needed.
    EXPECT_EQ(-4536, loaded.core()->StartDriver(&m_invoker));
    EXPECT_TRUE(MutexExists()) << "the mutex stays held until EndDriver";
    EXPECT_EQ(-1, IndexOf("Hopper.Create"));
    m_invoker.endDriverResult = -4500;
    // The end is the exception: the kit's -4500 is dropped, and EndDriver answers 0 after cleaning
    // up.
    EXPECT_EQ(0, loaded.core()->EndDriver(&m_invoker));
    EXPECT_FALSE(MutexExists());
}

TEST_F(CoreLifecycle, EndDriverWithoutStartNotifiesNothing) {
    CLoadedCore loaded(MakeCoreFolder("full", kAllLibraries));
    ASSERT_EQ(0, loaded.core()->NewDriver(&m_driver, &m_invoker));
    EXPECT_EQ(0, loaded.core()->EndDriver(&m_invoker));
    // The notice with 1 is sent only to match an earlier one with 0, which a core that never
    // started did not send.
    EXPECT_TRUE(EventsStartingWith("Pennant3").empty());
    ExpectInOrder({"kit.EndDriver", "Hopper.detach", "Glassbed.detach", "magpieUI.detach"});
}

TEST_F(CoreLifecycle, StartDriverGivesDeviceInUseWhileAnotherProcessHoldsTheMutex) {
    CLoadedCore loaded(MakeCoreFolder("full", kAllLibraries));
    ASSERT_EQ(0, loaded.core()->NewDriver(&m_driver, &m_invoker));

    // The process id in the names keeps test programs that run at the same time from setting each
    // other's events.
    std::string ready = "orvtest_core_ready_" + std::to_string(GetCurrentProcessId());
    std::string done = "orvtest_core_done_" + std::to_string(GetCurrentProcessId());
    // Both are manual-reset events, created before the helper starts so that it can find them by
    // name; once set, they stay set however late the other side waits.
    HANDLE readyEvent = CreateEventA(nullptr, TRUE, FALSE, ready.c_str());
    HANDLE doneEvent = CreateEventA(nullptr, TRUE, FALSE, done.c_str());
    // The path is quoted because the test folder may contain spaces, and no separate application
    // name is passed that would settle where the program name ends.
    std::string command = "\"" + TestFolder() + "mutexholder.exe\" " + ready + " " + done;
    STARTUPINFOA startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process));
    // Only after this signal is the mutex known to be held; a start tried earlier could win the
    // race and succeed.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(readyEvent, 30000));

    EXPECT_EQ(orv::isis::kDeviceInUse, loaded.core()->StartDriver(&m_invoker));
    EXPECT_EQ(-1, IndexOf("kit.StartDriver")) << "the kit's start must not run";

    SetEvent(doneEvent);
    // The helper must be gone before the second start below, or that start could still find the
    // mutex taken.
    WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(readyEvent);
    CloseHandle(doneEvent);
    // EndDriver also answers 0 after a refused start, and it brings the core back to where
    // NewDriver can run again.
    EXPECT_EQ(0, loaded.core()->EndDriver(&m_invoker));

    // Once the other process let go, a new start succeeds.
    ClearEvents();
    ASSERT_EQ(0, loaded.core()->NewDriver(&m_driver, &m_invoker));
    EXPECT_EQ(0, loaded.core()->StartDriver(&m_invoker));
    EXPECT_EQ(0, loaded.core()->EndDriver(&m_invoker));
}

TEST_F(CoreLifecycle, UIModuleNameOfPfsIniNamesTheSettingsLibrary) {
    std::string folder = MakeCoreFolder("named_ui", {"Glassbed.dll", "Hopper.dll", "UI.dll"});
    // The file has to be in place before NewDriver, which picks the settings library to load.
    WriteTextFile(folder + "\\PFS.ini", "[PFS]\r\nUIModuleName=UI.dll\r\nCoreDllName=magpie.dll\r\n");
    CLoadedCore loaded(folder);
    ASSERT_EQ(0, loaded.core()->NewDriver(&m_driver, &m_invoker));
    EXPECT_NE(-1, IndexOf("UI.attach"));
    EXPECT_EQ(-1, IndexOf("magpieUI.attach"));
    EXPECT_EQ(0, loaded.core()->EndDriver(&m_invoker));
    EXPECT_NE(-1, IndexOf("UI.detach"));
}

// The module's log outlives each core object: a released core must not take
// the logging library away from the objects that are still working.
TEST_F(CoreLifecycle, ReleasingOneCoreKeepsTheModulesLog) {
    CLoadedCore loaded(MakeCoreFolder("full", kAllLibraries));
    auto create = reinterpret_cast<orv::CreateISISCoreFn>(reinterpret_cast<void*>(loaded.Entry("CreateISISCore")));
    orv::IISISCore* second = nullptr;
    ASSERT_EQ(S_OK, create(&second));
    // Only the core object goes here. The module stays loaded, so the second core can go on
    // working.
    loaded.ReleaseCore();

    // GetModuleHandleA adds no reference, so the test does not keep the library loaded itself, and
    // a null answer means that it is really gone.
    HMODULE infolog = GetModuleHandleA("orvinfolog.dll");
    ASSERT_NE(nullptr, infolog) << "the logging library was freed with the first core";
    EXPECT_NE(nullptr, GetModuleHandleA("orvhelp.dll")) << "the help library lives while a core does";
    ASSERT_EQ(0, second->NewDriver(&m_driver, &m_invoker));
    EXPECT_EQ(0, second->EndDriver(&m_invoker));

    // The second core's lines reach the log file after the first core's end.
    auto createHandle = reinterpret_cast<orv::infolog::CreateInfoHandleFn>(
        reinterpret_cast<void*>(GetProcAddress(infolog, "OrvInfoCreateInfoHandle")));
    auto getPath = reinterpret_cast<orv::infolog::GetLogPathAFn>(
        reinterpret_cast<void*>(GetProcAddress(infolog, "OrvInfoGetLogPathA")));
    auto releaseHandle = reinterpret_cast<orv::infolog::ReleaseInfoHandleFn>(
        reinterpret_cast<void*>(GetProcAddress(infolog, "OrvInfoReleaseInfoHandle")));
    ASSERT_TRUE(createHandle && getPath && releaseHandle);
    // The handle is used only to ask for the path of this module's log, and it is released before
    // the file is read.
    orv::infolog::LogHandle handle = createHandle(loaded.module());
    char path[MAX_PATH] = {};
    getPath(handle, path, MAX_PATH);
    releaseHandle(handle);
    std::string text = ReadWholeFile(path);
    // The log may hold earlier runs, so the search starts at the last end mark. The EndDriver line
    // must follow it, which an older line further up cannot fake.
    size_t end = text.rfind("End Log");
    ASSERT_NE(std::string::npos, end) << path;
    EXPECT_NE(std::string::npos, text.find("[CISIS]CISIS::EndDriver() end", end));
    // The last core has to go before the next check, while the module itself is still loaded.
    second->Release();
    EXPECT_EQ(nullptr, GetModuleHandleA("orvhelp.dll")) << "freed with the last core, not at module end";
}

TEST_F(CoreLifecycle, GetScannerInformationFillsTheSimulatedRecord) {
    CLoadedCore loaded(MakeCoreFolder("full", kAllLibraries));
    // The feeder driver name in the record depends on this call, so it has to come before the
    // query.
    ASSERT_EQ(0, loaded.core()->NewDriver(&m_driver, &m_invoker));  // reads "FeederDriverName"
    using Fn = HRESULT(WINAPI*)(orv::ORVSCANNERINFO*);
    auto get = reinterpret_cast<Fn>(reinterpret_cast<void*>(loaded.Entry("GetScannerInformation")));
    ASSERT_NE(nullptr, get);
    EXPECT_EQ(E_INVALIDARG, get(nullptr));
    orv::ORVSCANNERINFO info = {};
    // A size one byte too small is refused, and the name stays empty, so nothing is written before
    // the size has been checked.
    info.size = orv::kScannerInfoSize - 1;
    info.simulation = 1;
    EXPECT_EQ(E_INVALIDARG, get(&info));
    EXPECT_STREQ("", info.full_name);
    info.size = orv::kScannerInfoSize;
    // With simulation still set to 1 the record is filled with fixed values, so the strings below
    // do not depend on a connected scanner.
    EXPECT_EQ(S_OK, get(&info));
    EXPECT_STREQ("Norvi KS-3482V w/flatbed on None", info.full_name);
    EXPECT_STREQ("Norvi KS-3482V w/flatbed TWAIN", info.twain_name_with_flatbed);
    EXPECT_STREQ("KS3482V", info.feeder_driver_name);
    EXPECT_EQ(std::wstring(L"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0003"), info.device_key);
    EXPECT_EQ(0, loaded.core()->EndDriver(&m_invoker));
}

TEST_F(CoreLifecycle, CurrentCapabilityIsParkedProcessWide) {
    CLoadedCore loaded(MakeCoreFolder("full", kAllLibraries));
    auto set = reinterpret_cast<orv::SetCurrentCapabilityFn>(reinterpret_cast<void*>(loaded.Entry("SetCurrentCapability")));
    auto get = reinterpret_cast<orv::GetCurrentCapabilityFn>(reinterpret_cast<void*>(loaded.Entry("GetCurrentCapability")));
    ASSERT_TRUE(set && get);
    EXPECT_EQ(0, get());
    // The setter answers the value just stored, not the previous one: 0x1013 comes back here
    // although 0 was stored, and the last call gives 0.
    EXPECT_EQ(0x1013, set(0x1013));
    EXPECT_EQ(0x1013, get());
    // The value belongs to the process and not to a core, so it is put back to 0 at the end.
    EXPECT_EQ(0, set(0));
}

}  // namespace
