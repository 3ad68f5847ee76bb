// The device-change monitor: WM_DEVICECHANGE sent to its hidden window, found
// by its class name, while the imaging device class keys of the STI layer
// say which devices are plugged in. Once through magpie.dll with the real
// core object and the device doubles, once through the core's library with a
// double of the core's owner interface.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "CoreTestSupport.h"
#include "ISIS.h"
#include "Registry.h"
#include "RegistryGuard.h"
#include "ScannerInformation.h"
#include "StiCtrl.h"
#include "StiMonitorDoubles.h"
#include "TestRecorder.h"
#include "orv/InfoLogApi.h"
#include "orv/IsisErrors.h"
#include "orv/IsisTags.h"

using namespace orvtest;

namespace {

std::vector<HWND> MonitorWindows() {
    std::vector<HWND> windows;
    HWND window = nullptr;
    while ((window = FindWindowExA(nullptr, window, kMonitorClass, nullptr)) != nullptr) windows.push_back(window);
    return windows;
}

// Sends one device change and waits until the monitor has handled it.
void DeviceChange() {
    HWND window = FindWindowA(kMonitorClass, kMonitorTitle);
    ASSERT_NE(window, nullptr) << "no monitor window";
    DWORD_PTR answer = 1;
    ASSERT_NE(0, SendMessageTimeoutA(window, WM_DEVICECHANGE, kDevNodesChanged, 0, SMTO_NORMAL, kDeviceChangeTimeoutMs,
                                     &answer));
    EXPECT_EQ(answer, 0u);
}

// The flatbed's class key without its device description: STI lists no such device.
class UnpluggedFlatbed {
public:
    UnpluggedFlatbed() { DeleteHklmValue(kFlatbedKey, "DriverDesc"); }

private:
    RegistryKeyGuard m_guard{kFlatbedKey};
};

// Asserts that the events occur in this order (others may lie between).
void ExpectInOrder(const std::vector<std::string>& expected) {
    int last = -1;
    for (const std::string& event : expected) {
        int at = -1;
        std::vector<std::string> events = Events();
        for (size_t i = last + 1; i < events.size(); ++i) {
            if (events[i] == event) {
                at = static_cast<int>(i);
                break;
            }
        }
        EXPECT_GT(at, last) << event << " missing or out of order";
        if (at > last) last = at;
    }
}

int Count(const std::string& event) {
    int n = 0;
    for (const std::string& e : Events()) n += e == event;
    return n;
}

// A change put off to a batch's end is posted to the monitor's thread: waits
// (bounded) until that thread has recorded the event.
bool Recorded(const std::string& event) {
    for (DWORD waited = 0; waited < kDeviceChangeTimeoutMs; waited += 20) {
        if (Count(event) != 0) return true;
        Sleep(20);
    }
    return Count(event) != 0;
}

}  // namespace

// --- through magpie.dll: the real core object, its feeder and flatbed ----

class StiMonitorThroughCore : public ::testing::Test {
protected:
    void SetUp() override {
        ClearEvents();
        ClearValues();
        SetHklmString(orv::kSharedFilesKey, "Pennant.dll", TestFolder() + "PennantDouble.dll");
        m_driver.profileInts["Simulation"] = 0;
        m_loaded = std::make_unique<CLoadedCore>(
            MakeCoreFolder("monitor", {"Glassbed.dll", "Hopper.dll", "magpieUI.dll"}));
        ASSERT_EQ(0, m_loaded->core()->NewDriver(&m_driver, &m_invoker));
        ASSERT_EQ(0, m_loaded->core()->StartDriver(&m_invoker));
        ASSERT_EQ(MonitorWindows().size(), 1u) << "StartDriver starts the monitor";
        ClearEvents();
    }
    void TearDown() override {
        if (m_loaded) {
            EXPECT_EQ(0, m_loaded->core()->EndDriver(&m_invoker));
            EXPECT_TRUE(MonitorWindows().empty()) << "EndDriver stops the monitor";
        }
        m_loaded.reset();
        ClearEvents();
        ClearValues();
    }

    RegistryValueGuard m_pennant{orv::kSharedFilesKey, "Pennant.dll"};
    CStiDriverDouble m_driver;
    CInvokerDouble m_invoker;
    std::unique_ptr<CLoadedCore> m_loaded;
};

TEST_F(StiMonitorThroughCore, UnpluggingDetachesTheDevicesAndRepluggingReconnectsOnce) {
    {
        UnpluggedFlatbed unplugged;
        DeviceChange();
        ExpectInOrder({"sti.UninitSTI", "Hopper.Remove", "Glassbed.UnInit"});
        EXPECT_EQ(Count("sti.InitSTI(STI - 0001)"), 0);
        EXPECT_EQ(Count("Hopper.Arrival"), 0);
        ClearEvents();
    }
    DeviceChange();
    ExpectInOrder({"sti.InitSTI(NULL)", "profile.Write(Connection,)", "sti.UninitSTI", "sti.InitSTI(STI - 0001)",
                   "Hopper.Arrival", "Glassbed.Create", "Glassbed.Init"});
    EXPECT_EQ(Count("Hopper.Remove"), 0);

    // Still plugged in: no second reconnection, the devices stay.
    ClearEvents();
    DeviceChange();
    EXPECT_EQ(Count("sti.InitSTI(STI - 0001)"), 0);
    EXPECT_EQ(Count("sti.UninitSTI"), 0);
    EXPECT_EQ(Count("Glassbed.Create"), 0) << "the flatbed object is still there";
}

TEST_F(StiMonitorThroughCore, AFailedReconnectionIsTriedAgainAtTheNextChange) {
    {
        UnpluggedFlatbed unplugged;
        DeviceChange();
    }
    m_driver.namedInitStiResult = orv::isis::kNoDevice;
    ClearEvents();
    DeviceChange();
    EXPECT_EQ(Count("sti.InitSTI(STI - 0001)"), 1);
    EXPECT_EQ(Count("Hopper.Arrival"), 1) << "the devices are told even so";

    m_driver.namedInitStiResult = 0;
    ClearEvents();
    DeviceChange();
    ExpectInOrder({"profile.Write(Connection,)", "sti.UninitSTI", "sti.InitSTI(STI - 0001)", "Hopper.Arrival"});

    ClearEvents();
    DeviceChange();
    EXPECT_EQ(Count("sti.InitSTI(STI - 0001)"), 0) << "reconnected: nothing left to retry";
}

// The kit ends no batch whose start failed: the core must not stay marked as
// scanning, or every later device change would be dropped.
TEST_F(StiMonitorThroughCore, AFailedBatchStartLeavesDeviceChangesHandled) {
    orv::IOrvScanCtrlEx* scan = nullptr;
    ASSERT_EQ(S_OK, m_loaded->core()->QueryInterface(orv::IID_IOrvScanCtrlEx, reinterpret_cast<void**>(&scan)));
    SetValue("Glassbed.ScanBatchStart", orv::isis::kOutOfMemory);
    EXPECT_EQ(orv::isis::kOutOfMemory, scan->ScanBatchStart(0)) << "no feeder page: the flatbed's start fails";
    scan->Release();
    ClearEvents();
    UnpluggedFlatbed unplugged;
    DeviceChange();
    ExpectInOrder({"sti.UninitSTI", "Hopper.Remove", "Glassbed.UnInit"});
}

// The unit pulled out while a batch that the core's batch start began runs:
// nothing is taken down under the batch, and the removal is handled as soon
// as the batch ends, without another device change.
TEST_F(StiMonitorThroughCore, ARemovalDuringABatchIsHandledWhenTheBatchEnds) {
    orv::IOrvScanCtrlEx* scan = nullptr;
    ASSERT_EQ(S_OK, m_loaded->core()->QueryInterface(orv::IID_IOrvScanCtrlEx, reinterpret_cast<void**>(&scan)));
    ASSERT_EQ(0, scan->ScanBatchStart(0));
    ClearEvents();
    {
        UnpluggedFlatbed unplugged;
        DeviceChange();
        EXPECT_EQ(Count("Hopper.Remove"), 0) << "nothing is taken down under the batch";
        EXPECT_EQ(Count("Glassbed.UnInit"), 0);
        EXPECT_EQ(0, scan->ScanBatchFinish(0));
        EXPECT_TRUE(Recorded("Glassbed.UnInit")) << "the removal waited for the batch's end";
        ExpectInOrder({"sti.UninitSTI", "Hopper.Remove", "Glassbed.UnInit"});
    }
    scan->Release();
}

// --- through the core's library: the monitor with a double of the core ---

class StiMonitorObject : public ::testing::Test {
protected:
    void SetUp() override {
        ClearEvents();
        orv::core::SetSimulation(0, "");
        m_info = new orv::core::COrvScannerInformation();
        ASSERT_EQ(0, m_info->InitLive()) << "the configured host scanner and flatbed are found";
        m_owner.ownerLock = &m_info->Lock();
    }
    void TearDown() override {
        m_info->StopSti();
        m_info->Release();
        orv::core::SetSimulation(0, "");
        EXPECT_TRUE(MonitorWindows().empty());
        ClearEvents();
    }

    CStiDriverDouble m_driver;
    CCoreOwnerDouble m_owner;
    orv::core::COrvScannerInformation* m_info = nullptr;
};

TEST_F(StiMonitorObject, ChangesDuringABatchWaitForItsEndAndTheNextOneIsHandled) {
    ASSERT_EQ(0, m_info->StartSti(&m_driver, &m_owner));
    m_info->SetScanning(true);
    {
        UnpluggedFlatbed unplugged;
        DeviceChange();
        DeviceChange();
        EXPECT_TRUE(Events().empty()) << "put off while scanning, nothing called";
        m_info->SetScanning(false);
        EXPECT_TRUE(Recorded("core.DeviceRemove(held)")) << "under the scanner information's lock";
        DeviceChange();  // handled after the one put off
        EXPECT_EQ(Count("core.DeviceRemove(held)"), 2) << "two changes during the batch make one";
    }
    ClearEvents();
    DeviceChange();
    ExpectInOrder({"sti.UninitSTI", "sti.InitSTI(STI - 0001)", "core.Reconnect(held)", "core.DeviceArrival(held)"});
}

TEST_F(StiMonitorObject, ASecondInitStartsNothing) {
    orv::core::CStiCtrl monitor;
    ASSERT_EQ(0, monitor.Init(m_info));
    EXPECT_EQ(0, monitor.Init(m_info));
    EXPECT_EQ(MonitorWindows().size(), 1u);
    HWND window = FindWindowA(kMonitorClass, kMonitorTitle);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window)) << "never shown";
    monitor.uninit();
    EXPECT_FALSE(monitor.IsThreadStarted());
    EXPECT_TRUE(MonitorWindows().empty());
}

TEST_F(StiMonitorObject, SimulationStartsNoThread) {
    orv::core::SetSimulation(1, "KS3482V");
    orv::core::CStiCtrl monitor;
    EXPECT_EQ(0, monitor.Init(m_info));
    EXPECT_FALSE(monitor.IsThreadStarted());
    EXPECT_TRUE(MonitorWindows().empty());
    monitor.uninit();
}

namespace {
volatile LONG g_throwOnce = 0;
void ThrowOnce() {
    if (InterlockedExchange(&g_throwOnce, 0)) throw std::bad_alloc();
}
}  // namespace

// A change that finds no memory is dropped; the monitor thread goes on, and
// the next change is handled.
TEST_F(StiMonitorObject, AChangeWithoutMemoryIsDroppedAndTheNextIsHandled) {
    ASSERT_EQ(0, m_info->StartSti(&m_driver, &m_owner));
    g_throwOnce = 1;
    orv::core::CStiCtrl::SetChangeHook(ThrowOnce);
    {
        UnpluggedFlatbed unplugged;
        DeviceChange();
        EXPECT_EQ(Count("core.DeviceRemove(held)"), 0) << "the failed change did nothing";
        DeviceChange();
        EXPECT_EQ(Count("core.DeviceRemove(held)"), 1);
    }
    orv::core::CStiCtrl::SetChangeHook(nullptr);
    EXPECT_EQ(MonitorWindows().size(), 1u);
}

namespace {
// A window procedure that refuses to create its window.
LRESULT CALLBACK RefusingProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) return FALSE;
    return DefWindowProcA(window, msg, wParam, lParam);
}
}  // namespace

TEST_F(StiMonitorObject, AWindowThatCannotBeMadeFailsInitAndUninitStillEnds) {
    // A class of the monitor's name registered first: its window cannot be made.
    WNDCLASSA refusing = {};
    refusing.lpfnWndProc = RefusingProc;
    refusing.lpszClassName = kMonitorClass;
    ASSERT_NE(0, RegisterClassA(&refusing));

    orv::core::CStiCtrl monitor;
    EXPECT_EQ(orv::isis::kOutOfMemory, monitor.Init(m_info));
    EXPECT_TRUE(monitor.IsThreadStarted()) << "the handle of the ended thread is kept until uninit";
    EXPECT_EQ(0, monitor.Init(m_info)) << "a thread was started: a second Init starts nothing";
    monitor.uninit();
    EXPECT_FALSE(monitor.IsThreadStarted());
    UnregisterClassA(kMonitorClass, nullptr);
    EXPECT_TRUE(MonitorWindows().empty());
}

namespace {
// Holds the monitor thread in a hook until the test lets it go (or a minute
// has passed: then it records that it was not let go).
struct HeldThread {
    HANDLE entered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = nullptr;  // the monitor thread, once held
    volatile bool timedOut = false;
    ~HeldThread() {
        orv::core::CStiCtrl::SetStartHook(nullptr);
        orv::core::CStiCtrl::SetChangeHook(nullptr);
        orv::core::CStiCtrl::SetWaitBounds(30000, 30000);
        SetEvent(release);
        if (thread) {
            WaitForSingleObject(thread, 60 * 1000);
            CloseHandle(thread);
        }
        CloseHandle(entered);
        CloseHandle(release);
    }
};
HeldThread* g_held = nullptr;

void Hold() {
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &g_held->thread, SYNCHRONIZE, FALSE,
                    0);
    SetEvent(g_held->entered);
    g_held->timedOut = WaitForSingleObject(g_held->release, 60 * 1000) != WAIT_OBJECT_0;
}
}  // namespace

// A monitor thread that does not check in within the bound: Init fails as a
// window that cannot be made does, the owner frees the monitor at once, and
// the thread, let go later, takes down what it made without touching it.
TEST_F(StiMonitorObject, AThreadLateToStartFailsInitAndLaterEndsOnItsOwn) {
    HeldThread held;
    g_held = &held;
    orv::core::CStiCtrl::SetStartHook(Hold);
    orv::core::CStiCtrl::SetWaitBounds(500, 30000);
    auto* monitor = new orv::core::CStiCtrl();
    EXPECT_EQ(orv::isis::kOutOfMemory, monitor->Init(m_info));
    EXPECT_FALSE(monitor->IsThreadStarted()) << "the late thread is not the monitor's";
    delete monitor;
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(held.entered, 60 * 1000));
    SetEvent(held.release);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(held.thread, 60 * 1000));
    EXPECT_FALSE(held.timedOut) << "Init waited for the held thread";
    EXPECT_TRUE(MonitorWindows().empty()) << "the late thread took its window down";

    orv::core::CStiCtrl::SetStartHook(nullptr);
    orv::core::CStiCtrl::SetWaitBounds(30000, 30000);
    orv::core::CStiCtrl again;
    EXPECT_EQ(0, again.Init(m_info)) << "its class and atom were given back";
    EXPECT_EQ(MonitorWindows().size(), 1u);
    again.uninit();
}

namespace {
HANDLE g_faultingThread = nullptr;
void FaultOnTheMonitorThread() {
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &g_faultingThread, SYNCHRONIZE,
                    FALSE, 0);
    throw std::bad_alloc();
}
}  // namespace

// A fault on the monitor thread itself (no memory while it makes its window)
// ends that thread, not the application: Init fails as for a window that
// cannot be made, once its wait is over, and a monitor started afterwards
// works.
TEST_F(StiMonitorObject, AMonitorThreadWithoutMemoryEndsItselfNotTheApplication) {
    g_faultingThread = nullptr;
    orv::core::CStiCtrl::SetStartHook(FaultOnTheMonitorThread);
    orv::core::CStiCtrl::SetWaitBounds(500, 30000);
    {
        orv::core::CStiCtrl monitor;
        EXPECT_EQ(orv::isis::kOutOfMemory, monitor.Init(m_info));
        monitor.uninit();
    }
    orv::core::CStiCtrl::SetStartHook(nullptr);
    orv::core::CStiCtrl::SetWaitBounds(30000, 30000);
    ASSERT_NE(g_faultingThread, nullptr) << "the monitor thread never started";
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_faultingThread, 60000)) << "the faulting thread did not end";
    CloseHandle(g_faultingThread);
    EXPECT_TRUE(MonitorWindows().empty()) << "its window died with it";
    orv::core::CStiCtrl again;
    EXPECT_EQ(0, again.Init(m_info));
    EXPECT_EQ(MonitorWindows().size(), 1u);
    again.uninit();
}

// A thread held in a device change at the stop: the stop returns within its
// bound and the thread, let go, finishes the change and frees the monitor.
TEST_F(StiMonitorObject, AStopDoesNotWaitForAHeldChangeAndTheThreadEndsAfterIt) {
    HeldThread held;
    g_held = &held;
    ASSERT_EQ(0, m_info->StartSti(&m_driver, &m_owner));
    orv::core::CStiCtrl::SetChangeHook(Hold);
    orv::core::CStiCtrl::SetWaitBounds(30000, 500);
    HWND window = FindWindowA(kMonitorClass, kMonitorTitle);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PostMessageA(window, WM_DEVICECHANGE, kDevNodesChanged, 0));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(held.entered, 60 * 1000));
    m_info->StopSti();
    SetEvent(held.release);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(held.thread, 60 * 1000));
    EXPECT_FALSE(held.timedOut) << "the stop waited for the held change";
    EXPECT_TRUE(MonitorWindows().empty());
}

namespace {
// A window of the stopping thread that a change sends to (as a device's
// dialog would): answered only while that thread takes sent messages.
constexpr UINT kAskStopper = WM_APP + 7;
HWND g_stopperWindow = nullptr;
volatile LONG g_stopperAnswers = 0;

LRESULT CALLBACK StopperProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kAskStopper) {
        InterlockedIncrement(&g_stopperAnswers);
        return 1;
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

void AskStopper() { SendMessageA(g_stopperWindow, kAskStopper, 0, 0); }
}  // namespace

// A change that sends to a window of the thread that stops the monitor: the
// stop answers it while it waits, so the thread ends and the monitor with it.
TEST_F(StiMonitorObject, AStopAnswersWhatTheChangeSendsToItsThread) {
    WNDCLASSA stopperClass = {};
    stopperClass.lpfnWndProc = StopperProc;
    stopperClass.lpszClassName = "StiMonitorTestStopper";
    ASSERT_NE(0, RegisterClassA(&stopperClass));
    g_stopperWindow = CreateWindowExA(0, stopperClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      nullptr, nullptr);
    ASSERT_NE(g_stopperWindow, nullptr);
    g_stopperAnswers = 0;

    ASSERT_EQ(0, m_info->StartSti(&m_driver, &m_owner));
    orv::core::CStiCtrl::SetChangeHook(AskStopper);
    orv::core::CStiCtrl::SetWaitBounds(30000, 5000);
    HWND window = FindWindowA(kMonitorClass, kMonitorTitle);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PostMessageA(window, WM_DEVICECHANGE, kDevNodesChanged, 0));
    EXPECT_TRUE(m_info->StopSti()) << "the monitor thread ended within the stop's wait";
    EXPECT_EQ(g_stopperAnswers, 1);
    EXPECT_TRUE(Events().empty()) << "the change found the driver ending and called nothing";

    orv::core::CStiCtrl::SetChangeHook(nullptr);
    orv::core::CStiCtrl::SetWaitBounds(30000, 30000);
    DestroyWindow(g_stopperWindow);
    UnregisterClassA(stopperClass.lpszClassName, nullptr);
}

namespace {
DWORD WINAPI StopThread(LPVOID information) {
    static_cast<orv::core::COrvScannerInformation*>(information)->StopSti();
    OrvTestRecord("stop returned");
    return 0;
}
}  // namespace

// The driver module frees its objects as soon as its driver has ended. A
// change that is inside a call of the driver module when the driver ends
// (the refresh's InitSTI, the reconnection's UninitSTI, held here as a slow
// device would hold them) holds the end until that call returns, past the
// stop's own wait for the thread; and it calls nothing in the driver module
// after the end.
TEST_F(StiMonitorObject, TheEndWaitsForACallIntoTheDriverModuleAndNoneFollows) {
    for (const std::string point : {"sti.InitSTI", "sti.UninitSTI"}) {
        SCOPED_TRACE(point);
        ASSERT_EQ(0, m_info->StartSti(&m_driver, &m_owner));
        {
            UnpluggedFlatbed unplugged;
            DeviceChange();  // the flatbed comes back in the next change
        }
        ClearEvents();
        orv::core::CStiCtrl::SetWaitBounds(30000, 500);
        ArmHold(point);
        HWND window = FindWindowA(kMonitorClass, kMonitorTitle);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(PostMessageA(window, WM_DEVICECHANGE, kDevNodesChanged, 0));
        ASSERT_TRUE(WaitHeld(kDeviceChangeTimeoutMs)) << "the change never called " << point;
        HANDLE stopper = CreateThread(nullptr, 0, StopThread, m_info, 0, nullptr);
        ASSERT_NE(stopper, nullptr);
        const bool endedWhileHeld = WaitForSingleObject(stopper, 3000) == WAIT_OBJECT_0;
        EXPECT_TRUE(ReleaseHold(kDeviceChangeTimeoutMs)) << "the monitor thread ends after its change";
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(stopper, kDeviceChangeTimeoutMs));
        CloseHandle(stopper);
        orv::core::CStiCtrl::SetWaitBounds(30000, 30000);
        EXPECT_FALSE(endedWhileHeld) << "the driver ended while the change was inside its driver module";
        const int stopped = IndexOf("stop returned");
        ASSERT_GE(stopped, 0);
        EXPECT_LT(IndexOf(point + " end"), stopped);
        const std::vector<std::string> events = Events();
        for (size_t i = static_cast<size_t>(stopped) + 1; i < events.size(); ++i)
            EXPECT_NE(0u, events[i].rfind("sti.", 0)) << events[i] << " after the driver's end";
    }
}

// --- a device change that outlives the driver's end ------------------------

namespace {
DWORD WINAPI EndDriverThread(LPVOID argument) {
    auto* call = static_cast<std::pair<orv::core::CISIS*, CInvokerDouble*>*>(argument);
    return static_cast<DWORD>(call->first->EndDriver(call->second));
}
}  // namespace

// The core's own objects (the core's library) over the recording Glassbed.dll
// and Hopper.dll beside this program, with a short stop so that a change
// outlives it.
class StiMonitorInCoreLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        ClearEvents();
        ClearValues();
        orv::core::SetSimulation(0, "");
        SetHklmString(orv::kSharedFilesKey, "Pennant.dll", TestFolder() + "PennantDouble.dll");
        m_driver.profileInts["Simulation"] = 0;
        m_core = new orv::core::CISIS();
        ASSERT_EQ(0, m_core->NewDriver(&m_driver, &m_invoker));
        ASSERT_EQ(0, m_core->StartDriver(&m_invoker));
        ASSERT_EQ(MonitorWindows().size(), 1u);
    }
    void TearDown() override {
        orv::core::CStiCtrl::SetWaitBounds(30000, 30000);
        if (m_core) {
            m_core->EndDriver(&m_invoker);
            m_core->Release();
        }
        ClearEvents();
        ClearValues();
    }

    RegistryValueGuard m_pennant{orv::kSharedFilesKey, "Pennant.dll"};
    CStiDriverDouble m_driver;
    CInvokerDouble m_invoker;
    orv::core::CISIS* m_core = nullptr;
};

// The flatbed plugged in again while the driver ends: the arrival is held
// past the stop's wait at point (in the feeder's Arrival, or in the flatbed's
// Init, where the unit's commands may each take a minute). The driver ends
// and the driver module drops the core meanwhile; nothing the change works in
// may be ended or freed before it returns, and it is let go only then (in an
// unloaded library it would end the program). False when it was not.
namespace {
bool EndWhileAChangeIsHeld(orv::core::CISIS** core, CInvokerDouble* invoker, const char* point,
                           const std::function<void()>& whileHeld = nullptr) {
    {
        UnpluggedFlatbed unplugged;
        DeviceChange();
    }
    ClearEvents();
    orv::core::CStiCtrl::SetWaitBounds(30000, 500);
    ArmHold(point);
    HWND window = FindWindowA(kMonitorClass, kMonitorTitle);
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(PostMessageA(window, WM_DEVICECHANGE, kDevNodesChanged, 0));
    if (!WaitHeld(kDeviceChangeTimeoutMs)) {
        ADD_FAILURE() << "the arrival does not reach " << point;
        return false;
    }

    std::pair<orv::core::CISIS*, CInvokerDouble*> call{*core, invoker};
    HANDLE ender = CreateThread(nullptr, 0, EndDriverThread, &call, 0, nullptr);
    EXPECT_NE(ender, nullptr);
    const bool ended = ender != nullptr && WaitForSingleObject(ender, kDeviceChangeTimeoutMs) == WAIT_OBJECT_0;
    if (ender) CloseHandle(ender);
    if (!ended) {
        ADD_FAILURE() << "EndDriver waited for the change";
        *core = nullptr;  // left to the held threads: the program ends them
        return false;
    }
    (*core)->Release();  // the driver module's last reference
    *core = nullptr;

    bool untouched = true;
    for (const char* gone : {"Glassbed.UnInit", "Glassbed.Destroy", "Glassbed.detach", "Hopper.UnInit",
                             "Hopper.Destroy", "Hopper.detach"}) {
        EXPECT_EQ(IndexOf(gone), -1) << gone << " while the change still works at " << point;
        untouched = untouched && IndexOf(gone) == -1;
    }
    if (!untouched) return false;
    if (whileHeld) whileHeld();
    EXPECT_TRUE(ReleaseHold(kDeviceChangeTimeoutMs)) << "the monitor thread ends after its change";
    if (!whileHeld) {
        EXPECT_TRUE(MonitorWindows().empty());
    }
    return true;
}
}  // namespace

TEST_F(StiMonitorInCoreLibrary, TheDriversEndFreesNothingAChangeStillWorksIn) {
    if (!EndWhileAChangeIsHeld(&m_core, &m_invoker, "Glassbed.Init")) return;
    EXPECT_EQ(IndexOf("Glassbed.Init went on in a freed object"), -1);
    // The devices are ended and freed, and their libraries unloaded, after it.
    ExpectInOrder({"Glassbed.Init end", "Glassbed.UnInit", "Glassbed.Destroy", "Glassbed.detach"});
    ExpectInOrder({"Glassbed.Init end", "Hopper.UnInit", "Hopper.Destroy", "Hopper.detach"});
}

// Held in the feeder's arrival: once let go, the change finds the driver
// ended and does not open the flatbed for it.
TEST_F(StiMonitorInCoreLibrary, AChangeLetGoAfterTheEndOpensNothing) {
    if (!EndWhileAChangeIsHeld(&m_core, &m_invoker, "Hopper.Arrival")) return;
    EXPECT_EQ(IndexOf("Glassbed.Create"), -1) << "no flatbed object for an ended driver";
    EXPECT_EQ(IndexOf("Glassbed.Init"), -1);
    ExpectInOrder({"Hopper.Arrival end", "Hopper.UnInit", "Hopper.Destroy", "Hopper.detach"});
}

// The application begins the driver again while a change of the old driver
// instance outlives that instance's end (held in the flatbed's Init). The old
// instance's devices are ended after the change, and the instance begun
// again keeps its own: its device changes reach its own driver module and
// devices, and the old driver module is called no more.
TEST_F(StiMonitorInCoreLibrary, ADriverBegunAgainWhileAChangeOutlivesTheOldOnesEnd) {
    CStiDriverDouble driver;
    driver.stiName = "again";
    driver.profileInts["Simulation"] = 0;
    CInvokerDouble invoker;
    orv::core::CISIS* again = nullptr;
    const bool held = EndWhileAChangeIsHeld(&m_core, &m_invoker, "Glassbed.Init", [&] {
        again = new orv::core::CISIS();
        EXPECT_EQ(0, again->NewDriver(&driver, &invoker));
        EXPECT_EQ(0, again->StartDriver(&invoker));
        EXPECT_EQ(MonitorWindows().size(), 2u) << "the new instance's monitor beside the old one's";
        OrvTestRecord("begun again");
    });
    if (held) {
        ExpectInOrder({"begun again", "Glassbed.Init end", "Glassbed.UnInit", "Hopper.UnInit"});
        EXPECT_EQ(MonitorWindows().size(), 1u) << "the old monitor is gone, the new one stays";
        ClearEvents();
        {
            UnpluggedFlatbed unplugged;
            DeviceChange();
        }
        ExpectInOrder({"again.UninitSTI", "Hopper.Remove", "Glassbed.UnInit"});
        EXPECT_TRUE(EventsStartingWith("sti.").empty()) << "the old driver module was called";
    }
    if (again) {
        again->EndDriver(&invoker);
        again->Release();
    }
}

// A batch start that meets a fault after it has put device changes off (here
// the document place read for the margin switch finds no memory) answers
// -4500, and device changes are handled again at once: the kit finishes no
// batch whose start failed.
TEST_F(StiMonitorInCoreLibrary, ABatchStartThatFaultsLeavesDeviceChangesHandled) {
    m_driver.failingTag = orv::isis::TAG_DOCUMENT_PLACE;
    orv::IOrvScanCtrlEx* scan = m_core;
    EXPECT_EQ(orv::isis::kOutOfMemory, scan->ScanBatchStart(0));
    m_driver.failingTag = 0;
    ClearEvents();
    DeviceChange();
    EXPECT_EQ(Count("Hopper.Arrival"), 1) << "the device change was put off";
}
