// The flatbed control object with a double of the core's driver adapter (its
// clipboard holding a panel double), a recording scan core, and the robin,
// Almanac and Retouch doubles beside the test program.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ControlDoubles.h"
#include "OrvGlassbed.h"
#include "ProcessLog.h"
#include "RobinDoubleControl.h"
#include "ScanCoreFactory.h"
#include "TestBytes.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"
#include "orv/OrvDeviceInfo.h"

using glassbed::COrvGlassbed;
using kestreltest::ToHex;
using namespace glassbedtest;
namespace isis = orv::isis;

namespace {

// Every test gets a fresh control object over fresh doubles, with the recording core factory
// installed for as long as the test runs.
class ControlObject : public ::testing::Test {
protected:
    void SetUp() override {
        // The event list outlives a test, so whatever the last one left is dropped here.
        TakeEvents();
        // The factory is a setting outside the fixture, so the previous one is kept and put back
        // in TearDown; otherwise later tests would go on making recording cores.
        m_previousFactory = glassbed::SetScanCoreFactory(RecordingCoreFactory);
        m_robin = std::make_unique<RobinDoubleControl>();
        ASSERT_TRUE(m_robin->loaded());
        m_almanac = LoadLibraryA((ProgramFolder() + "Almanac.dll").c_str());
        ASSERT_NE(nullptr, m_almanac);
        m_almanacScript = reinterpret_cast<void(WINAPI*)(LONG, LONG)>(
            reinterpret_cast<void*>(GetProcAddress(m_almanac, "AlmanacDoubleScript")));
        m_almanacCounts = reinterpret_cast<void(WINAPI*)(LONG*, LONG*)>(
            reinterpret_cast<void*>(GetProcAddress(m_almanac, "AlmanacDoubleTakeCounts")));
        ASSERT_TRUE(m_almanacScript && m_almanacCounts);
        // The first value is the number of windows the scan information reports, the second the
        // result with which it starts, 0 for success. Tests that need two windows or a failing
        // start script it again.
        m_almanacScript(1, 0);
        LONG ignored[2];
        // The counts read here are thrown away, so that a test starts its own tally.
        m_almanacCounts(&ignored[0], &ignored[1]);
        m_object = new COrvGlassbed();
    }

    void TearDown() override {
        // GoogleTest runs TearDown even when an ASSERT has ended SetUp early, so the object and
        // the Almanac module may still be null here.
        if (m_object) {
            m_object->UnInit();
            m_object->Release();
        }
        glassbed::SetScanCoreFactory(m_previousFactory);
        if (m_almanac) FreeLibrary(m_almanac);
        // The robin goes last, after UnInit and Release, because the object may still call it
        // while it shuts down.
        m_robin.reset();
    }

    // Init with the adapter; the robin calls and events so far are dropped.
    void InitObject() {
        // A failed ASSERT leaves just this helper, not the test that called it; the failure is
        // recorded all the same.
        ASSERT_EQ(0, m_object->Init(&m_adapter));
        m_robin->TakeCalls();
        TakeEvents();
    }

    std::pair<LONG, LONG> AlmanacCounts() {
        LONG inits = 0, uninits = 0;
        m_almanacCounts(&inits, &uninits);
        return {inits, uninits};
    }

    // One whole page read through the interface; the sizes of its chunks.
    std::vector<UINT> ReadPage() {
        // The caller must have started a page. The stream double gathers the chunk sizes, so a
        // whole page of the recording core comes back as 8192, 8192 and 100.
        StreamDouble stream;
        EXPECT_EQ(0, m_object->ScanForwardTags(0));
        int result = 0;
        // The loop body is empty because the read is in the condition. The limit of ten ends it
        // even if the page never does; result is then still 0 and the check for kEndOfZone fails
        // instead of the test hanging.
        for (int i = 0; i < 10 && (result = m_object->ScanReadData(&stream, 0)) == 0; ++i) {
        }
        EXPECT_EQ(isis::kEndOfZone, result);
        EXPECT_EQ(0, m_object->ScanPageFinish(0));
        return stream.chunks;
    }

    AdapterDouble m_adapter;
    COrvGlassbed* m_object = nullptr;
    std::unique_ptr<RobinDoubleControl> m_robin;
    HMODULE m_almanac = nullptr;
    void(WINAPI* m_almanacScript)(LONG, LONG) = nullptr;
    void(WINAPI* m_almanacCounts)(LONG*, LONG*) = nullptr;
    glassbed::ScanCoreFactory m_previousFactory = nullptr;
};

TEST_F(ControlObject, TheThreeInterfacesShareOneObject) {
    IUnknown* unknown = nullptr;
    ASSERT_EQ(S_OK, m_object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
    EXPECT_EQ(static_cast<orv::IOrvGlassbed*>(m_object), unknown);
    orv::IOrvScanCtrl* scan = nullptr;
    orv::IOrvDeviceChange* change = nullptr;
    ASSERT_EQ(S_OK, unknown->QueryInterface(orv::IID_IOrvScanCtrl, reinterpret_cast<void**>(&scan)));
    ASSERT_EQ(S_OK, scan->QueryInterface(orv::IID_IOrvDeviceChange, reinterpret_cast<void**>(&change)));
    EXPECT_EQ(static_cast<orv::IOrvScanCtrl*>(m_object), scan);
    EXPECT_EQ(static_cast<orv::IOrvDeviceChange*>(m_object), change);
    // The pointer starts as a non-null value, so the null seen afterwards proves that the refused
    // query cleared it.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, m_object->QueryInterface(orv::IID_IOrvPanelScanCtrl, &other));
    EXPECT_EQ(nullptr, other);
    EXPECT_EQ(E_POINTER, m_object->QueryInterface(IID_IUnknown, nullptr));
    // Creation gave one reference and the three successful queries added three, making four. After
    // these two releases the last one returns 1, the fixture's own reference, which TearDown gives
    // back.
    change->Release();
    scan->Release();
    EXPECT_EQ(1u, unknown->Release()) << "one count for all three";
}

TEST_F(ControlObject, DrvSend) {
    InitObject();
    // The button rows show that bits are added to the caller's LONG and the others kept: 0x100
    // with button 2 becomes 0x101. The next row presses button 3 on 0x102 and expects 0x102, not
    // 0x103, so the press of the row before must not be reported a second time.
    struct Case {
        const char* name;
        WORD message;
        LONG p1;
        LONG value;      // the second argument, or the LONG it points to
        int press;       // button pressed before the call
        int result;
        LONG after;      // the LONG afterwards
        const char* call;  // the robin call it makes, if any
    } cases[] = {
        {"buttons, none pressed", isis::PIX_TAG_GET_LONG, isis::TAG_USER23, 0x100, 0, 0, 0x100, "ReadPushButton"},
        {"button 2 sets bit 0", isis::PIX_TAG_GET_LONG, isis::TAG_USER23, 0x100, 2, 0, 0x101, "ReadPushButton"},
        {"button 3 sets bit 1", isis::PIX_TAG_GET_LONG, isis::TAG_USER23, 0x102, 3, 0, 0x102, "ReadPushButton"},
        {"another tag", isis::PIX_TAG_GET_LONG, isis::TAG_USER1, 7, 0, isis::kNoSuchTag, 7, nullptr},
        {"power-off time", isis::PIX_TAG_SET_LONG, isis::TAG_POWER_OFF_TIME, 30, 0, 0, 30, "SetPowerOffTime 30"},
        {"another tag set", isis::PIX_TAG_SET_LONG, isis::TAG_USER23, 30, 0, isis::kNoSuchTag, 30, nullptr},
        {"another message", isis::PIX_TAG_GET_RATIONAL, isis::TAG_USER23, 5, 0, isis::kBadArgument, 5, nullptr},
    };
    for (const Case& c : cases) {
        if (c.press) m_robin->PressButton(c.press);
        LONG value = c.value;
        // A LONG read passes the address of value inside a LONG, which works because the process
        // is 32-bit. The other messages pass the number itself, so value stays as it was in those
        // rows.
        const LONG p2 = c.message == isis::PIX_TAG_GET_LONG ? static_cast<LONG>(reinterpret_cast<LONG_PTR>(&value))
                                                            : c.value;
        EXPECT_EQ(c.result, m_object->DrvSend(c.message, c.p1, p2)) << c.name;
        EXPECT_EQ(c.after, value) << c.name;
        const std::vector<std::string> calls = m_robin->TakeCalls();
        // A row without a call is held to the stricter rule that the robin was not called at all,
        // so a refused tag or message must not reach the unit.
        if (c.call) {
            EXPECT_EQ(1, RobinDoubleControl::Count(calls, c.call)) << c.name;
        } else {
            EXPECT_TRUE(calls.empty()) << c.name;
        }
    }
}

TEST_F(ControlObject, TheDriverNameOnlyForItsSelector) {
    InitObject();
    struct Case {
        LONG p1;
        int result;
        std::string text;
    } cases[] = {
        {static_cast<LONG>(0xFF7F0000), 0, "Norvi Flatbed Scanner Unit 360 Driver"},
        {static_cast<LONG>(0xFF7E0000), isis::kBadArgument, std::string(255, 'x')},
        {-128, isis::kBadArgument, std::string(255, 'x')},
    };
    for (const Case& c : cases) {
        char buffer[256];
        // The buffer is 255 x's and a terminator, so a refused call has to leave exactly that
        // text. A single byte written by mistake would show in the comparison.
        std::memset(buffer, 'x', sizeof(buffer) - 1);
        buffer[255] = '\0';
        EXPECT_EQ(c.result, m_object->DrvSend(isis::PIX_DRV_GET_STRING, c.p1,
                                              static_cast<LONG>(reinterpret_cast<LONG_PTR>(buffer))))
            << c.p1;
        EXPECT_EQ(c.text, buffer) << c.p1;
    }
}

TEST_F(ControlObject, AButtonReadErrorAndThePowerOffTimeInSimulation) {
    InitObject();
    // The failing call and the status work together: the robin call fails, and status 179 is what
    // the object turns into kLockSwitchOn. The caller's LONG stays 0.
    m_robin->Fail("ReadPushButton");
    m_robin->SetStatus(179);
    LONG bits = 0;
    EXPECT_EQ(isis::kLockSwitchOn,
              m_object->DrvSend(isis::PIX_TAG_GET_LONG, isis::TAG_USER23, static_cast<LONG>(reinterpret_cast<LONG_PTR>(&bits))));
    EXPECT_EQ(0, bits);
    // A count of 0 ends the scripted failure, so that it does not reach the steps below.
    m_robin->Fail("ReadPushButton", 0);

    // The unit's answer to the power-off time is not looked at.
    m_robin->Fail("SetPowerOffTime");
    EXPECT_EQ(0, m_object->DrvSend(isis::PIX_TAG_SET_LONG, isis::TAG_POWER_OFF_TIME, 5));
    m_robin->Fail("SetPowerOffTime", 0);

    // Simulation is switched on between an UnInit and a new Init. The same set call then still
    // answers 0, but no longer reaches the robin.
    m_object->UnInit();
    m_adapter.deviceName = "";
    m_adapter.simulation = TRUE;
    InitObject();
    EXPECT_EQ(0, m_object->DrvSend(isis::PIX_TAG_SET_LONG, isis::TAG_POWER_OFF_TIME, 5));
    EXPECT_EQ(0, RobinDoubleControl::Count(m_robin->TakeCalls(), "SetPowerOffTime"))
        << "nothing is sent in simulation";
}

TEST_F(ControlObject, GetInfoFillsTheRecordByteForByte) {
    orv::ScannerAbility ability;
    std::memset(&ability, 0, sizeof(ability));
    // The two record forms take different parts of this text. The first form expects V1.05 and
    // three zero bytes at record offset 4, the second expects PLT470V and one zero byte at the
    // same place.
    std::memcpy(reinterpret_cast<char*>(&ability) + 32, "PLT470V1.05USB", 14);
    std::memcpy(ability.SerialNumber, "SN0123456789", 12);
    ability.TotalCounter = 0x1234;
    ability.PowerOffTime = 30;
    m_robin->SetAbility(ability);
    m_robin->SetExtendedFlags(0x01);

    // Bytes not written keep the caller's EE.
    const std::string ee8 = "EE EE EE EE EE EE EE EE";
    // The twelve serial characters followed by twelve zero bytes, filling the 24 bytes at record
    // offset 24.
    const std::string serial = "53 4E 30 31 32 33 34 35 36 37 38 39 00 00 00 00 00 00 00 00 00 00 00 00";
    const std::string zero24 = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
    // The sizes 55 and 56 lie on either side of a field's end. The power-off time takes offsets 52
    // to 55, so with 55 bytes it lacks one byte and stays EE as a whole, while with 56 it appears
    // as 1E 00 00 00, which is 30. The flag byte at offset 56 shows up in the 60-byte rows.
    struct Case {
        const char* name;
        bool simulated;
        uint32_t size;
        std::string expected;  // 60 bytes
    } cases[] = {
        {"first form", false, 20,
         "14 00 00 00 56 31 2E 30 35 00 00 00 " + ee8 + " 01 00 00 00 " + ee8 + " " + ee8 + " " + ee8 + " " + ee8 +
             " EE EE EE EE"},
        // No more than the caller's size is written: a field that does not fit whole is left out.
        {"second form, 8 bytes", false, 8,
         "08 00 00 00 EE EE EE EE " + ee8 + " EE EE EE EE " + ee8 + " " + ee8 + " " + ee8 + " " + ee8 + " " + ee8},
        {"second form, 24 bytes", false, 24,
         "18 00 00 00 50 4C 54 34 37 30 56 00 " + ee8 + " 01 00 00 00 " + ee8 + " " + ee8 + " " + ee8 + " " + ee8 +
             " EE EE EE EE"},
        {"second form, 55 bytes", false, 55,
         "37 00 00 00 50 4C 54 34 37 30 56 00 " + ee8 + " 01 00 00 00 " + serial + " 34 12 00 00 EE EE EE EE EE EE EE EE"},
        {"second form, 56 bytes", false, 56,
         "38 00 00 00 50 4C 54 34 37 30 56 00 " + ee8 + " 01 00 00 00 " + serial + " 34 12 00 00 1E 00 00 00 EE EE EE EE"},
        {"second form, 60 bytes", false, 60,
         "3C 00 00 00 50 4C 54 34 37 30 56 00 " + ee8 + " 01 00 00 00 " + serial + " 34 12 00 00 1E 00 00 00 01 EE EE EE"},
        {"simulated, first form", true, 20,
         "14 00 00 00 00 00 00 00 00 00 00 00 " + ee8 + " 01 00 00 00 " + ee8 + " " + ee8 + " " + ee8 + " " + ee8 +
             " EE EE EE EE"},
        {"simulated, 60 bytes", true, 60,
         "3C 00 00 00 00 00 00 00 00 00 00 00 " + ee8 + " 01 00 00 00 " + zero24 + " 00 00 00 00 00 00 00 00 01 EE EE EE"},
    };
    for (const Case& c : cases) {
        // UnInit also runs in the first round, before any Init, so it has to cope with an object
        // that was never started.
        m_object->UnInit();
        m_adapter.deviceName = c.simulated ? "" : "\\\\.\\USBSCAN0";
        m_adapter.simulation = c.simulated ? TRUE : FALSE;
        InitObject();
        orv::ORVDEVICEINFO info;
        // The fill comes before dwSize is set, since the size is an input that GetInfo reads from
        // the record.
        std::memset(&info, 0xEE, sizeof(info));
        info.dwSize = c.size;
        m_object->GetInfo(&info);
        // The whole record is compared, so a byte that should have been left alone counts as much
        // as one that should have been written.
        EXPECT_EQ(c.expected, ToHex(reinterpret_cast<const uint8_t*>(&info), sizeof(info))) << c.name;
    }
}

TEST_F(ControlObject, RemoveTwiceThenArrivalTwiceEndsOnceAndStartsOnce) {
    // The first Arrival after creation does nothing.
    EXPECT_EQ(0, m_object->Arrival(&m_adapter));
    EXPECT_TRUE(m_robin->TakeCalls().empty());
    InitObject();

    // The second Remove finds the unit already gone: it answers 0 again, and the driver is ended
    // once for the two calls.
    EXPECT_EQ(0, m_object->Remove());
    EXPECT_EQ(0, m_object->Remove());
    std::vector<std::string> calls = m_robin->TakeCalls();
    EXPECT_EQ(1, RobinDoubleControl::Count(calls, "TerminateDriver"));
    EXPECT_EQ(isis::kNoDevice, m_object->ScanBatchStart(0)) << "nothing to scan with while the unit is away";

    // The same holds the other way round. The first Arrival connects, the second finds the unit
    // present and does nothing, which is why each initialising call is counted once.
    EXPECT_EQ(0, m_object->Arrival(&m_adapter));
    EXPECT_EQ(0, m_object->Arrival(&m_adapter));
    calls = m_robin->TakeCalls();
    EXPECT_EQ(1, RobinDoubleControl::Count(calls, "InitializeDriver"));
    EXPECT_EQ(1, RobinDoubleControl::Count(calls, "InitializeScanner"));
    EXPECT_EQ(0, RobinDoubleControl::Count(calls, "TerminateDriver"));
    EXPECT_EQ(0, m_object->ScanBatchStart(0)) << "back after the Arrival";
}

TEST_F(ControlObject, AFailedArrivalCanBeRepeated) {
    InitObject();
    m_object->Remove();
    // The count of 1 makes just the next InitializeDriver fail, so the second Arrival meets a unit
    // that answers.
    m_robin->Fail("InitializeDriver", 1);
    EXPECT_EQ(251, m_object->Arrival(&m_adapter));
    EXPECT_EQ(0, m_object->Arrival(&m_adapter)) << "the flag was cleared, so the next Arrival connects";
}

TEST_F(ControlObject, InitNeedsTheAdapterAndItsPanel) {
    // Each row spoils one thing on an otherwise working adapter. The functions are lambdas without
    // captures, which convert to the plain function pointer held in the row.
    struct Case {
        const char* name;
        void (*adapt)(AdapterDouble&);
        int result;
    } cases[] = {
        {"no common information", [](AdapterDouble& a) { a.offersCommonInformation = false; }, isis::kBadArgument},
        {"no clipboard", [](AdapterDouble& a) { a.offersClipBoard = false; }, isis::kBadArgument},
        {"no panel in the clipboard", [](AdapterDouble& a) { a.panelInClipBoard = false; }, isis::kBadArgument},
        {"the unit is not found", [](AdapterDouble& a) { a.deviceName = "\\\\.\\USBSCAN9"; }, isis::kNoDevice},
    };
    EXPECT_EQ(isis::kBadArgument, m_object->Init(nullptr));
    for (const Case& c : cases) {
        // The adapter is made anew for each row, so the change of one row cannot hide the result
        // of the next.
        AdapterDouble adapter;
        c.adapt(adapter);
        // The robin finds USBSCAN0 in every row, so the last row, which asks for USBSCAN9, is the
        // one that fails for want of a unit.
        m_robin->SetFoundName("\\\\.\\USBSCAN0");
        COrvGlassbed* object = new COrvGlassbed();
        EXPECT_EQ(c.result, object->Init(&adapter)) << c.name;
        // UnInit follows even a failed Init, since Init may have taken some references before it
        // gave up. The counts checked below must then be back at 1, the value the doubles start
        // with.
        object->UnInit();
        object->Release();
        EXPECT_EQ(1, adapter.references()) << c.name << ": every reference given back";
        EXPECT_EQ(1, adapter.panel.references()) << c.name;
    }
}

TEST_F(ControlObject, ScanCallsBeforeInitAndWithoutAPage) {
    EXPECT_EQ(isis::kNoDevice, m_object->ScanBatchStart(0));
    EXPECT_EQ(isis::kNoDevice, m_object->ScanPageStart(0));
    StreamDouble stream;
    // A null stream is refused as a bad argument even before Init, whereas the batch and page
    // starts report the missing device.
    EXPECT_EQ(isis::kBadArgument, m_object->ScanReadData(nullptr, 0));
    InitObject();
    // After Init the unit is there but no page has been started, and the tag and data calls answer
    // with a different error from the one before Init.
    EXPECT_EQ(isis::kOutOfMemory, m_object->ScanForwardTags(0));
    EXPECT_EQ(isis::kOutOfMemory, m_object->ScanReadData(&stream, 0));
    EXPECT_EQ(0, m_object->ScanPageFinish(0)) << "a page end never fails";
    UINT32 loaded = 0;
    EXPECT_EQ(0, m_object->ScanPageLoaded(0, &loaded));
    EXPECT_EQ(1u, loaded) << "without panel scanning no page is loaded";
}

TEST_F(ControlObject, OneWindowGivesOnePageThenNoPageAndANewBatchScans) {
    InitObject();
    ASSERT_EQ(0, m_object->ScanBatchStart(0));
    ASSERT_EQ(0, m_object->ScanPageStart(0));
    EXPECT_EQ((std::vector<UINT>{8192, 8192, 100}), ReadPage());
    EXPECT_EQ(isis::kNoPage, m_object->ScanPageStart(0));
    EXPECT_EQ(0, m_object->ScanBatchFinish(0));
    // The order matters at both ends: the feeder's window is read before the core is made and
    // written back after the batch has ended. The core's deletion is not in the list, because the
    // object keeps the core beyond the batch finish.
    EXPECT_EQ((std::vector<std::string>{"feeder TAG_WINDOW read", "core made, one stream", "batchscan_start",
                                        "scan_start", "forward_tags", "backward_tags", "scan_end", "iterator deleted",
                                        "batchscan_end", "feeder TAG_WINDOW = 3"}),
              TakeEvents());
    EXPECT_EQ((std::pair<LONG, LONG>{1, 1}), AlmanacCounts());

    // The kNoPage of the first batch must not stick: a second batch on the same object scans its
    // one window again.
    ASSERT_EQ(0, m_object->ScanBatchStart(0));
    ASSERT_EQ(0, m_object->ScanPageStart(0));
    EXPECT_EQ((std::vector<UINT>{8192, 8192, 100}), ReadPage());
    EXPECT_EQ(isis::kNoPage, m_object->ScanPageStart(0));
    m_object->ScanBatchFinish(0);
}

TEST_F(ControlObject, TwoWindowsGiveTwoPagesFromOneCore) {
    // Two windows are set up on both sides, in the scan information and in the adapter's own tag
    // answers. The test moves the current window itself before each page.
    m_almanacScript(2, 0);
    m_adapter.windowCount = 2;
    InitObject();
    ASSERT_EQ(0, m_object->ScanBatchStart(0));
    m_adapter.window = 1;
    ASSERT_EQ(0, m_object->ScanPageStart(0));
    ReadPage();
    m_adapter.window = 2;
    ASSERT_EQ(0, m_object->ScanPageStart(0));
    ReadPage();
    EXPECT_EQ(isis::kNoPage, m_object->ScanPageStart(0));
    m_object->ScanBatchFinish(0);
    const std::vector<std::string> events = TakeEvents();
    // One core serves the whole batch, while each of the two pages has its own scan_start.
    EXPECT_EQ(1, std::count(events.begin(), events.end(), "core made, several streams"));
    EXPECT_EQ(2, std::count(events.begin(), events.end(), "scan_start"));
}

TEST_F(ControlObject, WithPanelScanningTheBatchGoesOnAfterItsLastPage) {
    m_adapter.panel.panelScan = true;
    InitObject();
    ASSERT_EQ(0, m_object->ScanBatchStart(0));
    ASSERT_EQ(0, m_object->ScanPageStart(0));
    ReadPage();
    // The panel is waited for twice, once in the batch start before the feeder's window is read
    // and once in the page start before scan_start.
    EXPECT_EQ((std::vector<std::string>{"Wait 2", "feeder TAG_WINDOW read", "core made, one stream",
                                        "batchscan_start", "Wait 2", "scan_start", "forward_tags", "backward_tags",
                                        "scan_end", "iterator deleted"}),
              TakeEvents());

    // The page after the last: the batch ends, the panel is waited for, and a new batch starts.
    EXPECT_EQ(0, m_object->ScanPageStart(0));
    // Three waits belong to this one call: the page start's own, one after the panel is reset, and
    // the one with which the new batch start begins. The old core is deleted when its successor is
    // about to be made, not when its batch ends.
    EXPECT_EQ((std::vector<std::string>{"Wait 2", "batchscan_end", "feeder TAG_WINDOW = 3", "ResetPanel", "Wait 2",
                                        "Wait 2", "feeder TAG_WINDOW read", "core deleted", "core made, one stream",
                                        "batchscan_start", "scan_start"}),
              TakeEvents());
    ReadPage();

    // A failed wait ends the call with its error.
    TakeEvents();
    m_adapter.panel.waitResult = isis::kCancelled;
    // The page start and the batch start both pass the panel's error on unchanged, so the result
    // is the same kCancelled the double was given.
    EXPECT_EQ(isis::kCancelled, m_object->ScanPageStart(0));
    EXPECT_EQ(isis::kCancelled, m_object->ScanBatchStart(0));
    m_adapter.panel.waitResult = 0;
    UINT32 loaded = 0;
    EXPECT_EQ(0, m_object->ScanPageLoaded(0, &loaded));
    // With panel scanning the answer is 2, where the same question without it gives 1.
    EXPECT_EQ(2u, loaded);
    EXPECT_EQ(0, m_object->ScanCancel(0));
    EXPECT_EQ("ResetPanel", TakeEvents().back());
}

TEST_F(ControlObject, TheFeederWindowIsGivenBackOnlyWhenItWasRead) {
    struct Case {
        const char* name;
        bool offersDriverC2;
        int readResult;
        // The expected events hold the feeder's part alone; the other doubles' events are filtered
        // out before the comparison.
        std::vector<std::string> feederEvents;
    } cases[] = {
        {"read and restored", true, 0, {"feeder TAG_WINDOW read", "feeder TAG_WINDOW = 3"}},
        {"a failed read writes nothing back", true, isis::kNoSuchTag, {"feeder TAG_WINDOW read"}},
        {"no IOrvSDKDriverC2: untouched", false, 0, {}},
    };
    for (const Case& c : cases) {
        m_object->UnInit();
        m_adapter.offersDriverC2 = c.offersDriverC2;
        m_adapter.feederWindowReadResult = c.readResult;
        // Set afresh in each round, because a round that does not restore the window leaves it at
        // 7.
        m_adapter.feederWindow = 3;
        InitObject();
        ASSERT_EQ(0, m_object->ScanBatchStart(0)) << c.name;
        // The host scanner's window moves while the flatbed scans.
        m_adapter.feederWindow = 7;
        ASSERT_EQ(0, m_object->ScanPageStart(0)) << c.name;
        ReadPage();
        m_object->ScanBatchFinish(0);
        std::vector<std::string> feeder;
        for (const std::string& e : TakeEvents())
            if (e.rfind("feeder", 0) == 0) feeder.push_back(e);
        EXPECT_EQ(c.feederEvents, feeder) << c.name;
        // The value is 3 when the window was read and given back, and otherwise stays at the 7 set
        // during the batch. The && binds tighter than the conditional, so both conditions choose
        // between the two.
        EXPECT_EQ(c.readResult == 0 && c.offersDriverC2 ? 3 : 7, m_adapter.feederWindow) << c.name;
    }
    // A batch after a failed read does not write the value of the batch before it.
    m_object->UnInit();
    m_adapter.offersDriverC2 = true;
    m_adapter.feederWindowReadResult = 0;
    InitObject();
    // This batch reads and gives back 7, the value the last row left. The next batch cannot read
    // the window, which now stands at 9; if the saved 7 were still written, the final check would
    // see 7.
    ASSERT_EQ(0, m_object->ScanBatchStart(0));
    m_object->ScanBatchFinish(0);
    m_adapter.feederWindowReadResult = isis::kNoSuchTag;
    m_adapter.feederWindow = 9;
    ASSERT_EQ(0, m_object->ScanBatchStart(0));
    m_object->ScanBatchFinish(0);
    EXPECT_EQ(9, m_adapter.feederWindow);
}

TEST_F(ControlObject, TheBuiltInCoresFollowTheWindowCount) {
    // A null factory selects the built-in cores. TearDown puts the earlier factory back in any
    // case.
    glassbed::SetScanCoreFactory(nullptr);
    const struct {
        LONG windows;
        const char* core;
    } cases[] = {{1, "Single Stream"}, {2, "Multi Stream"}};
    for (const auto& c : cases) {
        // The adapter's own windowCount stays at 1 in both rounds, so it is the count scripted
        // into the Almanac double that decides between the two cores.
        m_almanacScript(c.windows, 0);
        orvtest::ProcessLog log;
        InitObject();
        // The mark is taken after Init, so the text searched below comes from the batch start
        // alone.
        const size_t mark = log.Size();
        EXPECT_EQ(0, m_object->ScanBatchStart(0)) << c.core;
        const std::string text = log.TextSince(mark);
        EXPECT_NE(std::string::npos, text.find(c.core)) << c.core;
        EXPECT_NE(std::string::npos, text.find("CPageScanCtrl")) << c.core << ": page mode once the windows are read";
        EXPECT_EQ(0, m_object->ScanBatchFinish(0)) << c.core;
    }
    m_almanacScript(1, 0);
}

TEST_F(ControlObject, AScanInformationThatCannotStartEndsTheBatchStart) {
    // The scan information is scripted to fail at its start, and the batch start must return that
    // very error.
    m_almanacScript(1, isis::kOutOfMemory);
    InitObject();
    EXPECT_EQ(isis::kOutOfMemory, m_object->ScanBatchStart(0));
    // Events() looks at the list without emptying it. No core may have been told to start a batch
    // once the scan information has failed.
    EXPECT_TRUE(std::find(Events().begin(), Events().end(), "batchscan_start") == Events().end());
}

}  // namespace
