// The scan routing: the scan control and the automatic router with recording
// doubles of the feeder, the flatbed wrapper, the driver adapter and the
// panel scan control; then the core's scan interface on a started driver
// instance (Glassbed.dll and Hopper.dll are recording doubles beside this
// program), with the document place and the two feeder switches.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "CorePaths.h"
#include "DriverDoubles.h"
#include "ISIS.h"
#include "RegistryGuard.h"
#include "RoutingDoubles.h"
#include "ScannerInformation.h"
#include "StiClassKeys.h"
#include "ScanCtrl.h"
#include "ScanCtrlAutomatic.h"
#include "TestRecorder.h"
#include "orv/IsisErrors.h"
#include "orv/IsisTags.h"

using namespace orvtest;
using orv::isis::kBadArgument;
using orv::isis::kNoPage;

namespace {

using CFeeder = CRoutingDevice<orv::IOrvHopper>;
using CFlatbed = CRoutingDevice<orv::IOrvGlassbed>;

// The panel scan control: panel scanning on or off, and one scripted answer
// per Wait (result, loaded).
class CPanelDouble final : public orv::IOrvPanelScanCtrl {
public:
    bool panelScan = false;
    struct WaitAnswer {
        int result;
        BYTE loaded;
    };
    std::deque<WaitAnswer> waits;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, orv::IID_IOrvPanelScanCtrl)) return E_NOINTERFACE;
        *out = static_cast<orv::IOrvPanelScanCtrl*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    BOOL STDMETHODCALLTYPE IsPanelScan(int mode) override { return panelScan && mode == 0; }
    int STDMETHODCALLTYPE Wait(int mode, BYTE* loaded) override {
        Record("panel.Wait(%d)", mode);
        // An unscripted wait ends like a cancel, so a faulty loop cannot spin.
        WaitAnswer answer = waits.empty() ? WaitAnswer{kNoPage, 0} : waits.front();
        if (!waits.empty()) waits.pop_front();
        if (loaded) *loaded = answer.loaded;
        return answer.result;
    }
    void STDMETHODCALLTYPE ResetPanel() override { Record("panel.ResetPanel"); }
};

// The driver adapter as the router sees it: a clipboard with the panel scan
// control in entry CLP_ID_PANELCTRL (or an empty entry).
class CAdapterDouble final : public orv::IOrvSDKDriverC2, public orv::IOrvClipBoard {
public:
    orv::IOrvPanelScanCtrl* panel = nullptr;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, orv::IID_IOrvClipBoard)) {
            *out = static_cast<orv::IOrvClipBoard*>(this);
        } else if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, orv::IID_IOrvSDKDriverC2)) {
            *out = static_cast<orv::IOrvSDKDriverC2*>(this);
        } else {
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    int STDMETHODCALLTYPE PutBuffer(WORD, WORD, void*) override { return 0; }
    int STDMETHODCALLTYPE DrvSend(WORD, LONG, LONG) override { return 0; }
    int STDMETHODCALLTYPE DrvSendFeeder(WORD, LONG, LONG) override { return 0; }
    int STDMETHODCALLTYPE DrvSendFlatbed(WORD, LONG, LONG) override { return 0; }
    BOOL STDMETHODCALLTYPE IsCancelRequested() override { return FALSE; }
    BOOL STDMETHODCALLTYPE IsStopRequested() override { return FALSE; }
    BOOL STDMETHODCALLTYPE IsBatchActive() override { return FALSE; }
    int STDMETHODCALLTYPE Reserved10(LONG, LONG) override { return 0; }
    int STDMETHODCALLTYPE Reserved11(LONG) override { return 0; }
    int STDMETHODCALLTYPE get_from_clipboad(int id, IUnknown** out) override {
        *out = id == orv::CLP_ID_PANELCTRL ? panel : nullptr;
        return *out ? 0 : orv::isis::kEmptyEntry;
    }
    int STDMETHODCALLTYPE set_to_clipboad(int, IUnknown*) override { return 0; }
};

// The kit's order of one batch of one page.
std::vector<std::string> RunBatch(orv::IOrvScanCtrl* scan, int flags, std::vector<int>* results = nullptr) {
    UINT32 stack = 0;
    std::vector<int> answers;
    answers.push_back(scan->ScanBatchStart(flags));
    answers.push_back(scan->ScanPageLoaded(flags, &stack));
    answers.push_back(scan->ScanPageStart(flags));
    answers.push_back(scan->ScanForwardTags(flags));
    answers.push_back(scan->ScanReadData(nullptr, flags));
    answers.push_back(scan->ScanPageFinish(flags));
    answers.push_back(scan->ScanBatchFinish(flags));
    if (results) *results = answers;
    return Events();
}

class ScanRouter : public ::testing::Test {
protected:
    void SetUp() override {
        ClearEvents();
        ClearValues();
        m_adapter.panel = &m_panel;
    }
    void TearDown() override {
        m_feeder->Release();
        m_flatbed->Release();
        ClearValues();
    }

    CFeeder* m_feeder = new CFeeder("Hopper", orv::IID_IOrvHopper);
    CFlatbed* m_flatbed = new CFlatbed("Glassbed", orv::IID_IOrvGlassbed);
    CPanelDouble m_panel;
    CAdapterDouble m_adapter;
};

TEST_F(ScanRouter, WithoutPanelTheFeedersAnswerChoosesTheDeviceForTheWholeBatch) {
    struct Case {
        int stack;  // the feeder's ScanPageLoaded answer
        std::vector<std::string> expected;
    } cases[] = {
        // A page on the feeder: the batch is the feeder's; the flatbed is never asked.
        {2,
         {"Hopper.ScanPageLoaded(7)", "Hopper.ScanBatchStart(7)", "Hopper.ScanPageLoaded(7)",
          "Hopper.ScanPageStart(7)", "Hopper.ScanForwardTags(7)", "Hopper.ScanReadData(7)",
          "Hopper.ScanPageFinish(7)", "Hopper.ScanBatchFinish(7)", "panel.ResetPanel"}},
        // No page on the feeder: the flatbed scans, whatever lies on it.
        {1,
         {"Hopper.ScanPageLoaded(7)", "Glassbed.ScanBatchStart(7)", "Hopper.ScanPageLoaded(7)",
          "Glassbed.ScanPageStart(7)", "Glassbed.ScanForwardTags(7)", "Glassbed.ScanReadData(7)",
          "Glassbed.ScanPageFinish(7)", "Glassbed.ScanBatchFinish(7)", "panel.ResetPanel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stack);
        ClearEvents();
        SetValue("Hopper.stack", c.stack);
        orv::core::CScanCtrl* scan = new orv::core::CScanCtrl(m_feeder, m_flatbed, &m_adapter);
        std::vector<int> results;
        EXPECT_EQ(c.expected, RunBatch(scan, 7, &results));
        EXPECT_EQ(std::vector<int>(7, 0), results);
        scan->Release();
    }
}

TEST_F(ScanRouter, ResultsOfTheChosenDevicePassThrough) {
    SetValue("Hopper.stack", 1);
    SetValue("Glassbed.ScanPageStart", kNoPage);
    SetValue("Glassbed.ScanReadData", orv::isis::kEndOfZone);
    SetValue("Glassbed.ScanBatchFinish", -4500);
    orv::core::CScanCtrl* scan = new orv::core::CScanCtrl(m_feeder, m_flatbed, &m_adapter);
    std::vector<int> results;
    RunBatch(scan, 0, &results);
    EXPECT_EQ((std::vector<int>{0, 0, kNoPage, 0, orv::isis::kEndOfZone, 0, -4500}), results);
    scan->Release();

    // The feeder's failure to answer ends the batch start before any device starts.
    ClearEvents();
    SetValue("Hopper.ScanPageLoaded", -4433);
    scan = new orv::core::CScanCtrl(m_feeder, m_flatbed, &m_adapter);
    EXPECT_EQ(-4433, scan->ScanBatchStart(0));
    UINT32 stack = 0;
    EXPECT_EQ(-4433, scan->ScanPageLoaded(0, &stack));
    EXPECT_EQ((std::vector<std::string>{"Hopper.ScanPageLoaded(0)", "Hopper.ScanPageLoaded(0)"}), Events());
    scan->Release();
}

TEST_F(ScanRouter, DocumentPlaceSelectsTheTarget) {
    struct Case {
        int place;  // argument of SetDocumentPlace
        std::vector<std::string> expected;
    } cases[] = {
        {2, {"Glassbed.ScanBatchStart(0)"}},
        {3, {"Hopper.ScanBatchStart(0)"}},
        {0, {"Hopper.ScanPageLoaded(0)", "Glassbed.ScanBatchStart(0)"}},
        {1, {"Hopper.ScanPageLoaded(0)", "Glassbed.ScanBatchStart(0)"}},  // the tag's value, not a place
        {4, {"Hopper.ScanPageLoaded(0)", "Glassbed.ScanBatchStart(0)"}},
    };
    orv::core::CScanCtrl* scan = new orv::core::CScanCtrl(m_feeder, m_flatbed, &m_adapter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        ClearEvents();
        scan->SelectTarget(c.place);
        EXPECT_EQ(0, scan->ScanBatchStart(0));
        EXPECT_EQ(c.expected, Events());
    }
    scan->Release();
}

TEST_F(ScanRouter, InterfacesAndReferences) {
    orv::core::CScanCtrl* scan = new orv::core::CScanCtrl(m_feeder, m_flatbed, &m_adapter);
    orv::core::CScanCtrlAutomatic* automatic = new orv::core::CScanCtrlAutomatic(m_feeder, m_flatbed, &m_adapter);
    for (IUnknown* object : {static_cast<IUnknown*>(scan), static_cast<IUnknown*>(automatic)}) {
        struct Case {
            const IID& iid;
            HRESULT expected;
        } cases[] = {
            {IID_IUnknown, S_OK},
            {orv::IID_IOrvScanCtrl, S_OK},
            {orv::IID_IOrvGlassbed, E_NOINTERFACE},
            {orv::IID_IOrvPanelScanCtrl, E_NOINTERFACE},
        };
        for (const Case& c : cases) {
            void* out = reinterpret_cast<void*>(1);
            EXPECT_EQ(c.expected, object->QueryInterface(c.iid, &out));
            if (c.expected == S_OK) {
                EXPECT_EQ(object, out);
                EXPECT_EQ(1u, object->Release()) << "the query added one reference";
            } else {
                EXPECT_EQ(nullptr, out);
            }
        }
        EXPECT_EQ(E_POINTER, object->QueryInterface(orv::IID_IOrvScanCtrl, nullptr));
    }
    // Each holds the devices (as themselves and their scan interfaces) until its end.
    EXPECT_LT(1, m_feeder->References());
    automatic->Release();
    scan->Release();
    EXPECT_EQ(1, m_feeder->References());
    EXPECT_EQ(1, m_flatbed->References());
}

TEST_F(ScanRouter, ADeviceWithoutScanInterfaceAnswersMissingInterface) {
    CFeeder* bare = new CFeeder("Hopper", orv::IID_IOrvHopper, false);
    orv::core::CScanCtrl* scan = new orv::core::CScanCtrl(bare, m_flatbed, &m_adapter);
    UINT32 stack = 0;
    // The router starts out on the feeder's scan interface: without it no
    // device is chosen.
    EXPECT_EQ(kBadArgument, scan->ScanBatchStart(0));
    EXPECT_EQ(kBadArgument, scan->ScanPageLoaded(0, &stack));
    EXPECT_EQ(kBadArgument, scan->ScanPageStart(0));
    EXPECT_EQ(kBadArgument, scan->ScanBatchFinish(0));
    scan->SelectTarget(3);
    EXPECT_EQ(kBadArgument, scan->ScanBatchStart(0));
    scan->SelectTarget(2);
    EXPECT_EQ(0, scan->ScanBatchStart(0));
    EXPECT_EQ((std::vector<std::string>{"Glassbed.ScanBatchStart(0)"}), Events());
    scan->Release();
    bare->Release();
}

TEST_F(ScanRouter, WithPanelScanningTheWaitChoosesTheDevice) {
    m_panel.panelScan = true;
    struct Case {
        BYTE loaded;
        const char* device;
    } cases[] = {{1, "Hopper"}, {0, "Glassbed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        ClearEvents();
        // The batch start's wait decides; the page's wait answers the same
        // at once (the panel keeps the decision).
        m_panel.waits = {{0, c.loaded}, {0, c.loaded}, {0, c.loaded}};
        orv::core::CScanCtrl* scan = new orv::core::CScanCtrl(m_feeder, m_flatbed, &m_adapter);
        EXPECT_EQ(0, scan->ScanBatchStart(3));
        UINT32 stack = 0;
        EXPECT_EQ(0, scan->ScanPageLoaded(3, &stack));
        EXPECT_EQ(2u, stack) << "with panel scanning the kit always sees a page";
        EXPECT_EQ(0, scan->ScanPageStart(3));
        EXPECT_EQ(0, scan->ScanBatchFinish(3));
        std::string d = c.device;
        EXPECT_EQ((std::vector<std::string>{"panel.Wait(0)", d + ".ScanBatchStart(3)", "panel.Wait(0)", "panel.Wait(0)",
                                            d + ".ScanPageStart(3)", d + ".ScanBatchFinish(3)", "panel.ResetPanel"}),
                  Events());
        scan->Release();
    }
}

TEST_F(ScanRouter, WithPanelScanningASideWithoutPageStartsANewBatchAfterANewWait) {
    m_panel.panelScan = true;
    SetValue("Glassbed.ScanPageStart#1", kNoPage);
    m_panel.waits = {{0, 0}, {0, 0}, {0, 1}, {0, 1}};
    orv::core::CScanCtrl* scan = new orv::core::CScanCtrl(m_feeder, m_flatbed, &m_adapter);
    EXPECT_EQ(0, scan->ScanBatchStart(0));
    EXPECT_EQ(0, scan->ScanPageStart(0));
    EXPECT_EQ((std::vector<std::string>{
                  "panel.Wait(0)", "Glassbed.ScanBatchStart(0)",            // the first press: the flatbed
                  "panel.Wait(0)", "Glassbed.ScanPageStart(0)",             // which has no page
                  "Glassbed.ScanBatchFinish(0)", "panel.ResetPanel",        // its batch ends
                  "panel.Wait(0)", "Hopper.ScanBatchStart(0)",              // the next press: the feeder
                  "panel.Wait(0)", "Hopper.ScanPageStart(0)"}),             // whose page starts
              Events());

    // A stop press or a cancel during the wait ends the page start with "no page".
    ClearEvents();
    SetValue("Hopper.ScanPageStart", kNoPage);
    m_panel.waits = {{0, 1}, {kNoPage, 1}};
    EXPECT_EQ(kNoPage, scan->ScanPageStart(0));
    EXPECT_EQ((std::vector<std::string>{"panel.Wait(0)", "Hopper.ScanPageStart(0)", "Hopper.ScanBatchFinish(0)",
                                        "panel.ResetPanel", "panel.Wait(0)"}),
              Events());
    scan->Release();
}

TEST_F(ScanRouter, AnEmptyPanelEntryRoutesAsWithoutPanelScanning) {
    m_panel.panelScan = true;
    m_adapter.panel = nullptr;
    SetValue("Hopper.stack", 2);
    orv::core::CScanCtrl* scan = new orv::core::CScanCtrl(m_feeder, m_flatbed, &m_adapter);
    EXPECT_EQ(0, scan->ScanBatchStart(0));
    EXPECT_EQ(0, scan->ScanCancel(0));
    EXPECT_EQ((std::vector<std::string>{"Hopper.ScanPageLoaded(0)", "Hopper.ScanBatchStart(0)", "Hopper.ScanCancel(0)"}),
              Events());
    scan->Release();
}

// A data sink that takes nothing (the doubles write no page data).
class CNullStream final : public orv::IOrvDataStream {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    int STDMETHODCALLTYPE Write(const void*, UINT) override { return 0; }
    void STDMETHODCALLTYPE Destroy() override {}
};

// The panel parks the feeder's manual feed (tag 4193) over every batch; its
// own tests cover that, so the routing's lists leave it out.
bool IsManualFeedPark(const std::string& event) { return event.find("DrvSend(0x310,4193,") != std::string::npos ||
                                                        event.find("DrvSend(0x321,4193,") != std::string::npos; }

// The events of the two devices, without the kit's.
std::vector<std::string> DeviceEvents() {
    std::vector<std::string> found;
    for (const std::string& event : Events()) {
        if (IsManualFeedPark(event)) continue;
        if (event.rfind("Hopper.", 0) == 0 || event.rfind("Glassbed.", 0) == 0) found.push_back(event);
    }
    return found;
}

// The feeder settings written, without the manual-feed park.
std::vector<std::string> FeederSets() {
    std::vector<std::string> found;
    for (const std::string& event : EventsStartingWith("Hopper.DrvSend(0x321")) {
        if (!IsManualFeedPark(event)) found.push_back(event);
    }
    return found;
}

// One driver instance of the core's own objects in this process, started in
// simulation (a host scanner with flatbed).
class CoreScan : public ::testing::Test {
protected:
    void SetUp() override {
        ClearEvents();
        ClearValues();
        m_core = new orv::core::CISIS();
        ASSERT_EQ(0, m_core->NewDriver(&m_driver, &m_invoker));
        ASSERT_EQ(0, m_core->StartDriver(&m_invoker));
        m_started = true;
        ClearEvents();
    }
    void TearDown() override {
        if (m_started) m_core->EndDriver(&m_invoker);
        m_core->Release();
        ClearValues();
        ClearEvents();
    }

    orv::IOrvScanCtrlEx* Scan() { return m_core; }

    // The kit's order of one batch of one page through the core.
    std::vector<int> RunCoreBatch() {
        UINT32 stack = 0;
        std::vector<int> answers;
        answers.push_back(Scan()->ScanBatchStart(0));
        answers.push_back(Scan()->ScanPageLoaded(0, &stack));
        answers.push_back(Scan()->ScanPageStart(0));
        answers.push_back(Scan()->ScanForwardTags(0));
        answers.push_back(Scan()->ScanReadData(&m_stream, 0));
        answers.push_back(Scan()->ScanPageFinish(0));
        answers.push_back(Scan()->ScanPageToAppFinish(0));
        answers.push_back(Scan()->ScanBatchFinish(0));
        return answers;
    }

    CPxnDriverDouble m_driver;
    CInvokerDouble m_invoker;
    CNullStream m_stream;
    orv::core::CISIS* m_core = nullptr;
    bool m_started = false;
};

const std::vector<int> kCleanBatch(8, 0);

TEST_F(CoreScan, AnAutomaticBatchGoesWhereTheFeedersAnswerSays) {
    struct Case {
        int stack;
        const char* device;
    } cases[] = {{2, "Hopper"}, {1, "Glassbed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        ClearEvents();
        SetValue("Hopper.stack", c.stack);
        EXPECT_EQ(kCleanBatch, RunCoreBatch());
        std::string d = c.device;
        std::vector<std::string> steps;
        for (const std::string& event : DeviceEvents()) {
            if (event.rfind("Hopper.ScanPageLoaded", 0) != 0) steps.push_back(event);
        }
        EXPECT_EQ((std::vector<std::string>{d + ".ScanBatchStart(0)", d + ".ScanPageStart(0)",
                                            d + ".ScanForwardTags(0)", d + ".ScanReadData(0)",
                                            d + ".ScanPageFinish(0)", d + ".ScanBatchFinish(0)"}),
                  steps);
    }
}

// An automatic feeder batch keeps the feeder to its end: after the last
// sheet the feeder's "no page" goes with a page start and the batch finish to
// the feeder (the flatbed holds no batch to start a page in).
TEST_F(CoreScan, AnAutomaticFeederBatchEndsOnTheFeeder) {
    SetValue("Hopper.stack", 2);
    ASSERT_EQ(0, Scan()->ScanBatchStart(0));
    UINT32 stack = 0;
    ASSERT_EQ(0, Scan()->ScanPageLoaded(0, &stack));
    EXPECT_EQ(2u, stack);
    ASSERT_EQ(0, Scan()->ScanPageStart(0));
    ASSERT_EQ(0, Scan()->ScanPageFinish(0));
    ClearEvents();
    SetValue("Hopper.stack", 1);
    SetValue("Hopper.ScanPageStart", orv::isis::kNoPage);
    ASSERT_EQ(0, Scan()->ScanPageLoaded(0, &stack));
    EXPECT_EQ(1u, stack);
    EXPECT_EQ(orv::isis::kNoPage, Scan()->ScanPageStart(0));
    EXPECT_EQ(0, Scan()->ScanBatchFinish(0));
    EXPECT_EQ((std::vector<std::string>{"Hopper.ScanPageLoaded(0)", "Hopper.ScanPageStart(0)", "Hopper.ScanBatchFinish(0)"}),
              DeviceEvents());
    // The next batch chooses afresh: the empty feeder gives it to the flatbed.
    SetValue("Hopper.ScanPageStart", 0);
    ClearEvents();
    ASSERT_EQ(0, Scan()->ScanBatchStart(0));
    EXPECT_EQ((std::vector<std::string>{"Hopper.ScanPageLoaded(0)", "Glassbed.ScanBatchStart(0)"}), DeviceEvents());
    EXPECT_EQ(0, Scan()->ScanBatchFinish(0));
}

TEST_F(CoreScan, DocumentPlaceRoutesAndTellsTheDriverModule) {
    struct Case {
        int place;
        const char* sideMessage;  // the private message 0xFFFF with the panel mode
        std::vector<std::string> batchStart;
    } cases[] = {
        {2, "kit.DrvSend(0xffff,2177,2)", {"Glassbed.ScanBatchStart(0)"}},
        {3, "kit.DrvSend(0xffff,2177,1)", {"Hopper.ScanBatchStart(0)"}},
        {0, "kit.DrvSend(0xffff,2177,0)", {"Hopper.ScanPageLoaded(0)", "Glassbed.ScanBatchStart(0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        ClearEvents();
        EXPECT_EQ(0, m_core->SetDocumentPlace(c.place));
        EXPECT_EQ((std::vector<std::string>{c.sideMessage}), EventsStartingWith("kit.DrvSend(0xffff"));
        EXPECT_EQ(0, Scan()->ScanBatchStart(0));
        EXPECT_EQ(c.batchStart, DeviceEvents());
        EXPECT_EQ(0, Scan()->ScanBatchFinish(0));
    }
    // The driver module's answer is the result.
    m_driver.drvSendResult = -4433;
    EXPECT_EQ(-4433, m_core->SetDocumentPlace(2));
}

TEST_F(CoreScan, CancelStopAndTheFinishingStepsAnswerAsTheKitExpects) {
    EXPECT_EQ(orv::isis::kCancelled, Scan()->ScanCancel(4));
    EXPECT_EQ((std::vector<std::string>{"Hopper.ScanCancel(4)"}), DeviceEvents());
    SetValue("Hopper.ScanCancel", -4433);
    EXPECT_EQ(-4433, Scan()->ScanCancel(4));

    ClearEvents();
    EXPECT_EQ(0, Scan()->ScanStop(4));
    // Without a started page or batch the finishing steps reach no device.
    EXPECT_EQ(0, Scan()->ScanPageFinish(4));
    EXPECT_EQ(0, Scan()->ScanBatchFinish(4));
    EXPECT_EQ(0, Scan()->ScanPageToAppFinish(4));
    EXPECT_EQ(kBadArgument, Scan()->ScanPageLoaded(4, nullptr));
    EXPECT_EQ(kBadArgument, Scan()->ScanReadData(nullptr, 4));
    EXPECT_TRUE(DeviceEvents().empty());
}

TEST_F(CoreScan, PageAndBatchFlagsFollowTheStartsThatSucceeded) {
    SetValue("Hopper.stack", 1);
    SetValue("Glassbed.ScanPageStart", kNoPage);
    SetValue("Glassbed.ScanBatchFinish", -4500);
    ASSERT_EQ(0, Scan()->ScanBatchStart(0));
    EXPECT_EQ(kNoPage, Scan()->ScanPageStart(0));
    EXPECT_EQ(0, Scan()->ScanPageFinish(0));
    EXPECT_EQ(0, Scan()->ScanBatchFinish(0)) << "the device's failure is only logged";
    EXPECT_EQ(0, Scan()->ScanBatchFinish(0));
    EXPECT_EQ((std::vector<std::string>{"Hopper.ScanPageLoaded(0)", "Glassbed.ScanBatchStart(0)",
                                        "Glassbed.ScanPageStart(0)", "Glassbed.ScanBatchFinish(0)"}),
              DeviceEvents());

    // A batch whose start failed is not finished on the device.
    ClearEvents();
    SetValue("Glassbed.ScanBatchStart", -4536);
    EXPECT_EQ(-4536, Scan()->ScanBatchStart(0));
    EXPECT_EQ(0, Scan()->ScanBatchFinish(0));
    EXPECT_EQ((std::vector<std::string>{"Hopper.ScanPageLoaded(0)", "Glassbed.ScanBatchStart(0)"}), DeviceEvents());
}

TEST_F(CoreScan, WithoutAStartedDriverEveryScanStepAnswersOutOfMemory) {
    m_core->EndDriver(&m_invoker);
    m_started = false;
    UINT32 stack = 0;
    struct Case {
        const char* step;
        int result;
    } cases[] = {
        {"ScanPageLoaded", Scan()->ScanPageLoaded(0, &stack)},
        {"ScanCancel", Scan()->ScanCancel(0)},
        {"ScanStop", Scan()->ScanStop(0)},
        {"ScanBatchStart", Scan()->ScanBatchStart(0)},
        {"ScanForwardTags", Scan()->ScanForwardTags(0)},
        {"ScanPageStart", Scan()->ScanPageStart(0)},
        {"ScanReadData", Scan()->ScanReadData(&m_stream, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(orv::isis::kOutOfMemory, c.result) << c.step;
    EXPECT_EQ(0, Scan()->ScanPageFinish(0));
    EXPECT_EQ(0, Scan()->ScanBatchFinish(0));
    EXPECT_TRUE(DeviceEvents().empty());
}

TEST_F(CoreScan, AFeederThatWentAwayRefusesTheBatch) {
    // The scanner information is detected again live, with no imaging
    // device in the class keys: the host scanner is gone.
    StiClassKeys noDevices;
    orv::IOrvScannerInformation* information = nullptr;
    ASSERT_EQ(0, m_core->GetScannerInformationObject(&information));
    static_cast<orv::core::COrvScannerInformation*>(information)->Refresh();
    ASSERT_FALSE(information->IsFeederConnected());
    information->Release();
    ClearEvents();

    UINT32 stack = 0;
    EXPECT_EQ(orv::isis::kFeederNotConnected, Scan()->ScanPageLoaded(0, &stack));
    EXPECT_EQ(orv::isis::kFeederNotConnected, Scan()->ScanBatchStart(0));
    EXPECT_EQ(0, Scan()->ScanBatchFinish(0));
    EXPECT_TRUE(DeviceEvents().empty());
}

// What ORVCHKAP.dll's stand-in answers for this program, and the TWAIN bridge.
class CoreSwitches : public CoreScan {
protected:
    void TearDown() override {
        if (m_bridge) FreeLibrary(m_bridge);
        CoreScan::TearDown();
    }

    const std::string m_programKey = "SOFTWARE\\Norvi Electronics Inc.\\ORVCHKAP\\isiscore_routing_tests.exe";
    RegistryKeyGuard m_guard{m_programKey};
    HMODULE m_bridge = nullptr;
};

TEST_F(CoreSwitches, BatchSeparationAndMarginFollowTheApplicationRecord) {
    struct Case {
        const char* what;
        bool twainBridge;
        DWORD batchSeparation;  // the record's fields for this program
        DWORD margin;
        LONG place;             // tag 2177 in the kit
        int mode;               // 0 batch start, 2 after a settings dialog
        std::vector<std::string> feederSets;
    } cases[] = {
        {"nothing flagged, no bridge", false, 0, 0, 0, 0, {}},
        {"bridge: batch separation off", true, 0, 0, 0, 0, {"Hopper.DrvSend(0x321,1447,0)"}},
        {"bridge, application separates itself", true, 1, 0, 0, 0, {}},
        {"margin flagged", false, 0, 1, 0, 0, {"Hopper.DrvSend(0x321,5316,0)"}},
        {"both, flatbed place", true, 0, 1, 1, 0, {"Hopper.DrvSend(0x321,1447,0)", "Hopper.DrvSend(0x321,5316,0)"}},
        {"margin flagged, feeder place, batch", false, 0, 1, 2, 0, {}},
        {"feeder place after the dialog", false, 0, 0, 2, 2, {"Hopper.DrvSend(0x321,5316,1)"}},
        {"automatic after the dialog, not flagged", false, 0, 0, 0, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetHklmDword(m_programKey, "BatchSeparation", c.batchSeparation);
        SetHklmDword(m_programKey, "Margin", c.margin);
        m_driver.tagLongs[orv::isis::TAG_DOCUMENT_PLACE] = c.place;
        if (c.twainBridge && m_bridge == nullptr) m_bridge = LoadLibraryA((ProgramFolder() + "twpix32.dll").c_str());
        if (!c.twainBridge && m_bridge) {
            FreeLibrary(m_bridge);
            m_bridge = nullptr;
        }
        ASSERT_EQ(c.twainBridge, GetModuleHandleA("twpix32.dll") != nullptr);
        ClearEvents();
        if (c.mode == orv::core::CISIS::kSwitchAtBatchStart) {
            ASSERT_EQ(0, Scan()->ScanBatchStart(0));
            ASSERT_EQ(0, Scan()->ScanBatchFinish(0));
        } else {
            m_core->Switch_BatchSep();
            m_core->Switch_Margin(c.mode);
        }
        EXPECT_EQ(c.feederSets, FeederSets());
    }
}

}  // namespace
