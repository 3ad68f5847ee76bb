// A batch start and a device change of the monitor exclude each other: a
// batch that starts while the monitor is taking the devices down waits for
// the removal to end, instead of running on objects being deleted. A seam
// holds the monitor between its scanning check and the removal.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "ScannerInformation.h"
#include "Registry.h"
#include "RegistryGuard.h"
#include "StiCtrl.h"
#include "StiMonitorDoubles.h"
#include "TestRecorder.h"
#include "orv/IsisCore.h"
#include "orv/IsisErrors.h"

using namespace orvtest;

namespace {

// How long the held monitor gives the batch start to get through; a start
// that is not kept out gets through in far less (a thread's start, some
// milliseconds even under emulation). A kept-out start always waits all of it.
constexpr DWORD kHoldMs = 2000;
constexpr DWORD kBatchEndTimeoutMs = 120000;

orv::core::COrvScannerInformation* g_info = nullptr;
HANDLE g_batch = nullptr;
volatile LONG g_startedDuringHold = 0;

// What the core's ScanBatchStart does first: mark the scanner information scanning.
DWORD WINAPI StartBatch(void*) {
    g_info->SetScanning(true);
    OrvTestRecord("batch.started");
    return 0;
}

// On the monitor thread, past its scanning check: a batch starts now.
void HoldMonitor() {
    g_batch = CreateThread(nullptr, 0, StartBatch, nullptr, 0, nullptr);
    if (g_batch && WaitForSingleObject(g_batch, kHoldMs) == WAIT_OBJECT_0) InterlockedExchange(&g_startedDuringHold, 1);
    OrvTestRecord("monitor.released");
}

}  // namespace

// The monitor with a double of the core, through the core's library.
class StiBatchExclusion : public ::testing::Test {
protected:
    void SetUp() override {
        ClearEvents();
        orv::core::SetSimulation(0, "");
        m_info = new orv::core::COrvScannerInformation();
        ASSERT_EQ(0, m_info->InitLive()) << "the configured host scanner and flatbed are found";
        m_owner.ownerLock = &m_info->Lock();
        g_info = m_info;
    }
    void TearDown() override {
        orv::core::CStiCtrl::SetChangeHook(nullptr);
        if (g_batch) {
            WaitForSingleObject(g_batch, kBatchEndTimeoutMs);
            CloseHandle(g_batch);
            g_batch = nullptr;
        }
        m_info->SetScanning(false);
        m_info->StopSti();
        m_info->Release();
        g_info = nullptr;
        orv::core::SetSimulation(0, "");
        ClearEvents();
    }

    RegistryKeyGuard m_flatbed{kFlatbedKey};
    CStiDriverDouble m_driver;
    CCoreOwnerDouble m_owner;
    orv::core::COrvScannerInformation* m_info = nullptr;
};

TEST_F(StiBatchExclusion, ABatchStartingDuringARemovalWaitsForItsEnd) {
    ASSERT_EQ(0, m_info->StartSti(&m_driver, &m_owner));
    DeleteHklmValue(kFlatbedKey, "DriverDesc");  // unplugged
    orv::core::CStiCtrl::SetChangeHook(HoldMonitor);
    HWND window = FindWindowA(kMonitorClass, kMonitorTitle);
    ASSERT_NE(window, nullptr) << "no monitor window";
    DWORD_PTR answer = 1;
    ASSERT_NE(0, SendMessageTimeoutA(window, WM_DEVICECHANGE, kDevNodesChanged, 0, SMTO_NORMAL, kDeviceChangeTimeoutMs,
                                     &answer));
    orv::core::CStiCtrl::SetChangeHook(nullptr);
    ASSERT_NE(nullptr, g_batch) << "the monitor passed its check";
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_batch, kBatchEndTimeoutMs));
    EXPECT_EQ(0, g_startedDuringHold) << "the batch started while the monitor was removing the devices";

    // The removal came first, whole; the batch only after it.
    std::vector<std::string> events = Events();
    auto at = [&](const std::string& event) {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i] == event) return static_cast<int>(i);
        return -1;
    };
    ASSERT_GE(at("core.DeviceRemove(held)"), 0);
    EXPECT_LT(at("monitor.released"), at("core.DeviceRemove(held)"));
    EXPECT_LT(at("core.DeviceRemove(held)"), at("batch.started"));

    // During the batch a change is dropped, as before.
    ClearEvents();
    SendMessageTimeoutA(window, WM_DEVICECHANGE, kDevNodesChanged, 0, SMTO_NORMAL, kDeviceChangeTimeoutMs, &answer);
    EXPECT_EQ(-1, [&] {
        for (const std::string& e : Events())
            if (e.rfind("core.", 0) == 0) return 0;
        return -1;
    }()) << "nothing reaches the core while the batch runs";
}
