// The device object over a scriptable robin.dll beside the test program (the
// test program holds Glassbed's code, so robin is found in its folder):
// connecting, loading robin, buttons, the scan's end and the unit's facts.
#include "DeviceObjectFixture.h"

using glassbed::BUTTONINFO;
using glassbed::CFlatbedScanner;
using glassbed::FlatbedScanSettings;
using kestreltest::ToHex;
using namespace glassbedtest;
namespace isis = orv::isis;

namespace {

// ---------------------------------------------------------------------------
// Connecting

TEST_F(DeviceObject, ANameConnectsAndIgnoresTheSimulationFlag) {
    // Built by hand instead of through Connect(), which passes FALSE and drops the calls that this
    // test compares.
    m_device = std::make_unique<CFlatbedScanner>(m_clock);
    ASSERT_EQ(0, device().Init(kDeviceName, TRUE));
    EXPECT_FALSE(device().is_simulation());
    EXPECT_EQ((std::vector<std::string>{"FindScannerEx \\\\.\\USBSCAN0", "InitializeDriver", "InitializeScanner"}),
              robin().TakeCalls());
    // The clock is a fake that records the requested pauses. An empty list means the first attempt
    // succeeded without the 3000 ms wait before a second one.
    EXPECT_TRUE(m_clock.sleeps.empty());
}

// Init tries a given name twice, 3000 ms apart, and only then, with the loop set to "1", goes
// through usbscan0, usbscan1 and so on until one is accepted. In the fourth row that makes two
// finds of USBSCAN0, one sleep of 3000, then usbscan0, 1 and 2. An empty name skips both named
// attempts and so the pause too. The searched names are in lower case, which tells them apart from
// the named attempts in the expected lists.
TEST_F(DeviceObject, FindingTheUnit) {
    struct Case {
        const char* name;
        const char* device;       // given to Init
        const char* foundAs;      // the only name FindScannerEx accepts (null: any)
        int findFailures;         // the first calls that fail
        const char* loop;         // "EnableFindScannerLoop"
        int result;
        std::vector<uint32_t> sleeps;
        std::vector<std::string> finds;
    } cases[] = {
        {"found at once", kDeviceName, nullptr, 0, nullptr, 0, {}, {"FindScannerEx \\\\.\\USBSCAN0"}},
        {"found the second time, 3000 ms later", kDeviceName, nullptr, 1, nullptr, 0, {3000},
         {"FindScannerEx \\\\.\\USBSCAN0", "FindScannerEx \\\\.\\USBSCAN0"}},
        {"not found, no search", kDeviceName, "none", 0, nullptr, isis::kNoDevice, {3000},
         {"FindScannerEx \\\\.\\USBSCAN0", "FindScannerEx \\\\.\\USBSCAN0"}},
        {"not found by name, found by the search", kDeviceName, "\\\\.\\usbscan2", 0, "1", 0, {3000},
         {"FindScannerEx \\\\.\\USBSCAN0", "FindScannerEx \\\\.\\USBSCAN0", "FindScannerEx \\\\.\\usbscan0",
          "FindScannerEx \\\\.\\usbscan1", "FindScannerEx \\\\.\\usbscan2"}},
        {"no name: the search alone", "", "\\\\.\\usbscan1", 0, "1", 0, {},
         {"FindScannerEx \\\\.\\usbscan0", "FindScannerEx \\\\.\\usbscan1"}},
    };
    for (const Case& c : cases) {
        SetPfs("EnableFindScannerLoop", c.loop);
        m_clock.sleeps.clear();
        robin().SetFoundName(c.foundAs);
        if (c.findFailures) robin().Fail("FindScannerEx", c.findFailures);
        // Ending the previous row's device makes calls of its own, so End() has to come before
        // TakeCalls(); otherwise they would be mixed into this row's list.
        End();
        robin().TakeCalls();
        m_device = std::make_unique<CFlatbedScanner>(m_clock);
        EXPECT_EQ(c.result, device().Init(c.device, FALSE)) << c.name;
        const std::vector<std::string> calls = robin().TakeCalls();
        std::vector<std::string> finds;
        // Keeps the find calls in their order and drops the start-up calls, which the row does not
        // list.
        for (const std::string& call : calls)
            if (call.rfind("FindScannerEx", 0) == 0) finds.push_back(call);
        EXPECT_EQ(c.finds, finds) << c.name;
        EXPECT_EQ(c.sleeps, m_clock.sleeps) << c.name;
        // The driver is started exactly once when a unit was found and not at all otherwise,
        // however many names were tried.
        EXPECT_EQ(c.result == 0 ? 1 : 0, RobinDoubleControl::Count(calls, "InitializeDriver")) << c.name;
        robin().SetFoundName(nullptr);
        SetPfs("EnableFindScannerLoop", nullptr);
    }
}

TEST_F(DeviceObject, TheSearchTriesEveryNameUpTo127) {
    SetPfs("EnableFindScannerLoop", "1");
    robin().SetFoundName("none");
    m_device = std::make_unique<CFlatbedScanner>(m_clock);
    EXPECT_EQ(isis::kNoDevice, device().Init("", FALSE));
    const std::vector<std::string> calls = robin().TakeCalls();
    // The text given to Count is only the beginning of each call, so it matches usbscan0 to
    // usbscan127: 128 calls. The check for usbscan127 then pins the upper end, since 128 calls
    // alone would also fit a range of 1 to 128.
    EXPECT_EQ(128, RobinDoubleControl::Count(calls, "FindScannerEx \\\\.\\usbscan"));
    EXPECT_EQ(1, RobinDoubleControl::Count(calls, "FindScannerEx \\\\.\\usbscan127"));
}

TEST_F(DeviceObject, AFailedDriverStartGives251) {
    robin().Fail("InitializeDriver");
    // The status differs from the expected 251, which shows that Init answers a fixed code here
    // and does not pass on the driver's status.
    robin().SetStatus(179);
    m_device = std::make_unique<CFlatbedScanner>(m_clock);
    EXPECT_EQ(251, device().Init(kDeviceName, FALSE));
    EXPECT_EQ(0, RobinDoubleControl::Count(robin().TakeCalls(), "InitializeScanner"));
}

// The unit's driver keeps one scanner object per process: of two device
// objects that started it, the one ended first (here the older, ended late)
// leaves it running, and the last one ends it.
TEST_F(DeviceObject, TheLastDeviceObjectThatStartedTheDriverEndsIt) {
    Connect();
    CFlatbedScanner again(m_clock);
    ASSERT_EQ(0, again.Init(kDeviceName, FALSE));
    // Drops the calls of the second Init, so that the counts below cover only what each Uninit
    // does.
    robin().TakeCalls();
    device().lldctrl()->Uninit();
    EXPECT_EQ(0, RobinDoubleControl::Count(robin().TakeCalls(), "TerminateDriver")) << "the older one ended it";
    again.lldctrl()->Uninit();
    EXPECT_EQ(1, RobinDoubleControl::Count(robin().TakeCalls(), "TerminateDriver"));
}

// Without the double loaded beforehand: whether the device object loads robin.
class DeviceObjectAlone : public ::testing::Test {
protected:
    void SetUp() override { ClearPfs(); }
    void TearDown() override {
        if (m_device.lldctrl()) m_device.lldctrl()->Uninit();
        ClearPfs();
    }
    // GetModuleHandleA only looks up modules already in the process and never loads one, so asking
    // does not change the answer. The full path restricts the question to the robin.dll beside the
    // test program.
    static bool RobinLoaded() { return GetModuleHandleA((ProgramFolder() + "robin.dll").c_str()) != nullptr; }

    // Must stay declared before m_device: members are built in this order and destroyed in
    // reverse, so the clock exists for the device's whole life.
    FakeClock m_clock;
    CFlatbedScanner m_device{m_clock};
};

TEST_F(DeviceObjectAlone, NoNameAndNoSimulationCannotFindTheUnitWithoutLoadingRobin) {
    orvtest::ProcessLog log;
    // Only text logged after this mark is searched, so an earlier message in the same log cannot
    // satisfy the check.
    const size_t mark = log.Size();
    EXPECT_EQ(isis::kNoDevice, m_device.Init("", FALSE));
    EXPECT_EQ(isis::kNoDevice, m_device.Init(nullptr, FALSE));
    EXPECT_FALSE(RobinLoaded());
    EXPECT_NE(std::string::npos, log.TextSince(mark).find("PIX_ERR_CANTFIND"));
}

// Runs a whole page in the usual order: parameters, tell, calibration, start, read, end. Each step
// succeeds except read, which answers kNoImageData even for a valid image, while backward_read
// answers 0.
TEST_F(DeviceObjectAlone, ASimulatingObjectAnswersNeutralValuesWithoutRobin) {
    ASSERT_EQ(0, m_device.Init("", TRUE));
    EXPECT_TRUE(m_device.is_simulation());
    const FlatbedScanSettings request = Request();
    orv::CImg* image = NewImage(16, 4, 8);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(0, m_device.set_scanparam(&request));
    EXPECT_EQ(0, m_device.tell_scanner());
    EXPECT_EQ(0, m_device.calibration());
    EXPECT_EQ(0, m_device.scan_start());
    EXPECT_EQ(isis::kNoImageData, m_device.read(image));
    EXPECT_EQ(0, m_device.backward_read(image));
    EXPECT_EQ(0, m_device.scan_end());
    image->Release();
    // The 7s are marker values: the call reports success without writing button2, so a caller must
    // set the record beforehand.
    BUTTONINFO info{7, 7};
    EXPECT_EQ(0, m_device.get_button_info(&info));
    EXPECT_EQ(7, info.button2) << "left untouched";
    char text[24];
    // Filled without a terminator, so that a buffer handed back unwritten could not pass for an
    // empty string.
    std::memset(text, 'x', sizeof(text));
    EXPECT_STREQ("", m_device.get_firmware_version(text));
    EXPECT_STREQ("", m_device.get_firmware_version_v1(text));
    EXPECT_STREQ("", m_device.get_serial_number(text));
    EXPECT_EQ(0u, m_device.get_total_counter());
    EXPECT_EQ(0u, m_device.get_power_off_time());
    EXPECT_EQ(1, m_device.is_power_off_available());
    EXPECT_FALSE(RobinLoaded());
}

// ---------------------------------------------------------------------------
// Buttons, the scan's end and the facts

// A thread that stays alive between its button reads, as a panel wait does.
class ButtonReader {
public:
    // Both events are auto-reset and start unsignalled, so one SetEvent releases one wait and
    // requests and answers strictly alternate. The thread is created last because Run waits on
    // m_request at once; m_stop and m_answer already have their initial values by then.
    explicit ButtonReader(CFlatbedScanner& device) : m_device(device) {
        m_request = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        m_done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        m_thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    // m_stop is set before the wake-up so that Run returns instead of reading the buttons again.
    // The handles are closed after the wait because the thread still uses the events until it
    // ends.
    ~ButtonReader() {
        m_stop = true;
        SetEvent(m_request);
        WaitForSingleObject(m_thread, 10000);
        CloseHandle(m_thread);
        CloseHandle(m_request);
        CloseHandle(m_done);
    }
    // One read on the reader's thread: 10 x button 2 + button 3, or the error.
    int Read() {
        SetEvent(m_request);
        // After 10 seconds without an answer the read gives -1, so a hanging button call shows up
        // as a failed comparison.
        if (WaitForSingleObject(m_done, 10000) != WAIT_OBJECT_0) return -1;
        return m_answer;
    }

private:
    static DWORD WINAPI Run(void* self) {
        auto* reader = static_cast<ButtonReader*>(self);
        for (;;) {
            WaitForSingleObject(reader->m_request, INFINITE);
            if (reader->m_stop) return 0;
            // Starting at 9 makes untouched fields visible: they would give 9 x 10 + 9 = 99, which
            // no expectation accepts. Button 2 alone gives 10, button 3 alone 1, and no press 0.
            BUTTONINFO info{9, 9};
            const int result = reader->m_device.get_button_info(&info);
            // Written before m_done is signalled and read by Read() only after its wait, so the
            // event orders the two accesses and no lock is needed.
            reader->m_answer = result != 0 ? result : info.button2 * 10 + info.button3;
            SetEvent(reader->m_done);
        }
    }

    CFlatbedScanner& m_device;
    HANDLE m_request, m_done, m_thread;
    volatile bool m_stop = false;
    int m_answer = 0;
};

TEST_F(DeviceObject, APressIsSeenByReadsFromTwoThreadsInTurn) {
    Connect();
    // The reader is local to the test, so its thread has ended before TearDown destroys the device
    // it refers to.
    ButtonReader reader(device());
    auto readHere = [&] {
        BUTTONINFO info{9, 9};
        const int result = device().get_button_info(&info);
        return result != 0 ? result : info.button2 * 10 + info.button3;
    };
    robin().PressButton(2);
    EXPECT_EQ(10, reader.Read()) << "button 2 on the reader's thread";
    robin().PressButton(3);
    EXPECT_EQ(1, readHere()) << "button 3 on this thread, while the reader's thread lives on";
    robin().PressButton(2);
    EXPECT_EQ(10, reader.Read()) << "and the reader's thread again";
    EXPECT_EQ(0, readHere()) << "both cleared when nothing was pressed";
    // Four reads, two on each thread, reach the driver as four calls: none is answered from an
    // earlier result.
    EXPECT_EQ(4, RobinDoubleControl::Count(robin().TakeCalls(), "ReadPushButton"));
}

TEST_F(DeviceObject, TheScanEndStopsOnlyAStartedScanAndAlwaysAFailedStart) {
    struct Case {
        const char* name;
        bool start, startFails;
        int stops;
    } cases[] = {
        {"no start", false, false, 0},
        {"started", true, false, 1},
        {"the start failed", true, true, 1},
    };
    for (const Case& c : cases) {
        // Every row gets a fresh device, so a start or stop from the row before cannot influence
        // the count.
        Connect();
        if (c.startFails) {
            robin().Fail("StartScanEx");
            robin().SetStatus(42);
        }
        if (c.start) {
            EXPECT_EQ(c.startFails ? isis::kDeviceParameterError : 0, device().scan_start()) << c.name;
        }
        EXPECT_EQ(0, device().scan_end()) << c.name;
        // The second end must succeed without stopping again: the started row still expects one
        // StopScanEx for two scan_end calls. After a failed start the first end stops the scan all
        // the same.
        EXPECT_EQ(0, device().scan_end()) << c.name;
        EXPECT_EQ(c.stops, RobinDoubleControl::Count(robin().TakeCalls(), "StopScanEx")) << c.name;
        robin().Fail("StartScanEx", 0);
    }
}

TEST_F(DeviceObject, FactsFromTheAbilityRecord) {
    orv::ScannerAbility ability;
    std::memset(&ability, 0, sizeof(ability));
    // Copies the 8 bytes "1.05ABCD". The answer has to fit firmware[8] with its terminator, so
    // only 7 characters, "1.05ABC", remain. In the same way serial[24] leaves room for 23 of the
    // 'S' characters.
    std::memcpy(ability.Revision, "1.05ABCDEF", 8);  // no terminator inside Revision
    std::memset(ability.SerialNumber, 'S', sizeof(ability.SerialNumber));
    ability.TotalCounter = 123456;
    ability.PowerOffTime = 30;
    robin().SetAbility(ability);
    robin().SetExtendedFlags(0x01);
    Connect();
    char firmware[8], serial[24];
    EXPECT_STREQ("1.05ABC", device().get_firmware_version(firmware));
    EXPECT_STREQ(std::string(23, 'S').c_str(), device().get_serial_number(serial));
    EXPECT_EQ(123456u, device().get_total_counter());
    EXPECT_EQ(30u, device().get_power_off_time());
    EXPECT_EQ(1, device().is_power_off_available());
    // Changed after connecting, and the answer turns from 1 to 0: the flags are asked for on each
    // call and not kept from Init.
    robin().SetExtendedFlags(0x00);
    EXPECT_EQ(0, device().is_power_off_available());
    // The counter was 123456 a moment ago, so the 0 below shows that the record is read anew and
    // that no earlier value is used when the read fails.
    robin().Fail("GetScannerAbilityEx");
    EXPECT_EQ(0u, device().get_total_counter()) << "a failed read answers the zeroed record";
    EXPECT_STREQ("", device().get_firmware_version(firmware));
}


}  // namespace
