// Hopper.dll through its exports, with the real ISIS runtime stand-in, a
// recording host driver double (KS3482V.pxn and its two other names) and a
// recording double of the core's driver adapter.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "CoreDoubles.h"
#include "HostDouble.h"
#include "orv/IsisCore.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/OrvSDKDriver.h"

using namespace orv;
using namespace orv::isis;
using hostdouble::Call;
using namespace feedertest;

namespace {

// Fixture for one feeder control between two doubles: m_adapter plays the core above it and m_host
// the driver below. A test calls Open, sets the host up through the Host helpers, drives the
// control through Scan() or DrvSend, and then reads m_adapter.puts and the host's call log.
class Feeder : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Comes first, so the registry already names the doubles when a control's Init looks for
        // its host. A suite derived from this fixture inherits the function and runs it again,
        // after the first suite has put the old values back.
        PointHostsAtTheDoubles();
        s_hopper = LoadLibraryA((ProgramFolder() + "Hopper.dll").c_str());
        s_qd1 = LoadLibraryA(runtime::kKitRuntimeLibrary);
    }
    static void TearDownTestSuite() { PutHostsBack(); }
    // The installed image registers the simulated host driver under these
    // names; the runtime must find the recording doubles beside this program.
    static constexpr const char* kDriversKey = "SOFTWARE\\ISIS\\Drivers";
    static constexpr const char* kHostNames[3] = {"KS3482V", "KS7356V", "KS6247V"};
    static void PointHostsAtTheDoubles() {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kDriversKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return;
        for (int i = 0; i < 3; ++i) {
            char value[MAX_PATH] = {};
            // One byte is held back from the zeroed buffer, because registry strings need not be
            // stored with a terminator; the text then still ends inside the array.
            DWORD size = sizeof value - 1;
            // A value that could not be read is remembered as an empty string, which PutHostsBack
            // takes as the sign to delete it.
            s_savedHosts[i] = RegQueryValueExA(key, kHostNames[i], nullptr, nullptr, reinterpret_cast<BYTE*>(value),
                                               &size) == ERROR_SUCCESS
                                  ? std::string(value)
                                  : std::string();
            const std::string mine = ProgramFolder() + kHostNames[i] + ".pxn";
            // The size of a REG_SZ value counts the terminator, hence the + 1.
            RegSetValueExA(key, kHostNames[i], 0, REG_SZ, reinterpret_cast<const BYTE*>(mine.c_str()),
                           DWORD(mine.size() + 1));
        }
        RegCloseKey(key);
    }
    static void PutHostsBack() {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDriversKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
        for (int i = 0; i < 3; ++i) {
            // Undoes PointHostsAtTheDoubles value by value: a name that had no value loses the one
            // set for the tests, the others get their old path again.
            if (s_savedHosts[i].empty())
                RegDeleteValueA(key, kHostNames[i]);
            else
                RegSetValueExA(key, kHostNames[i], 0, REG_SZ, reinterpret_cast<const BYTE*>(s_savedHosts[i].c_str()),
                               DWORD(s_savedHosts[i].size() + 1));
        }
        RegCloseKey(key);
    }
    static inline std::string s_savedHosts[3];
    void SetUp() override {
        ASSERT_NE(s_hopper, nullptr);
        m_create = Export<HRESULT(ORV_STDCALL*)(IUnknown**)>(s_hopper, "CreateHopper");
        m_mini = Export<PixEntryFn>(s_hopper, "FeederMiniDrv");
        ASSERT_TRUE(m_create && m_mini);
        HKEY key = nullptr;
        // An interrupted run can leave this value in the user's registry. With it ScanPageLoaded
        // answers without asking the host, which would upset the tests that count sheets or calls,
        // so it is cleared before each test.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Norvi Electronics Inc.\\XB360", 0, KEY_SET_VALUE, &key) ==
            ERROR_SUCCESS) {
            RegDeleteValueA(key, "simulation_flatbed_only");
            RegCloseKey(key);
        }
    }
    void TearDown() override {
        // Both pointers may be null: a test can stop before Open, or release the control and the
        // host itself and clear the members.
        if (m_hopper) {
            // UnInit comes before the last Release, and the host is freed after both, so the
            // control can still reach its driver while it closes down.
            m_hopper->UnInit();
            m_hopper->Release();
        }
        if (m_host) FreeLibrary(m_host);
    }
    // A feeder control on the named host double, which it loads.
    int Open(const char* host = "KS3482V") {
        // Set before Init, which takes the driver's name from the adapter.
        m_adapter.feederName = host;
        IUnknown* unknown = nullptr;
        EXPECT_EQ(m_create(&unknown), S_OK);
        m_hopper = static_cast<IHopper*>(static_cast<IUnknown*>(unknown));
        const int rc = m_hopper->Init(m_adapter.Unknown());
        // After a failed Init m_host stays null, so the Host helpers must not be used then.
        if (rc == 0) BindHost(host);
        return rc;
    }
    void BindHost(const char* name) {
        // Loading a path that is already loaded returns the same module with one more reference.
        // The helpers therefore talk to the very instance that the control uses, and TearDown
        // gives this reference back.
        m_host = LoadLibraryA((ProgramFolder() + name + ".pxn").c_str());
        ASSERT_NE(m_host, nullptr);
        // The reset follows Init, so host values that a test needs must be set after Open, not
        // before it.
        Export<hostdouble::ResetFn>(m_host, "HostReset")();
    }
    IOrvScanCtrl* Scan() {
        IOrvScanCtrl* scan = nullptr;
        EXPECT_EQ(m_hopper->QueryInterface(IID_IOrvScanCtrl, reinterpret_cast<void**>(&scan)), S_OK);
        // The reference is given back at once and the pointer is merely borrowed: it holds as long
        // as m_hopper does, and callers must not release it.
        scan->Release();
        return scan;
    }
    void HostLong(uint16_t tag, int32_t window, int32_t value) {
        Export<hostdouble::SetLongFn>(m_host, "HostSetLong")(tag, window, value);
    }
    int32_t HostLongOf(uint16_t tag, int32_t window = 0) {
        return Export<hostdouble::GetLongFn>(m_host, "HostGetLong")(tag, window);
    }
    void HostInt(const char* fn, int32_t v) { Export<hostdouble::SetIntFn>(m_host, fn)(v); }
    std::vector<Call> HostCalls() {
        auto calls = Export<hostdouble::CallsFn>(m_host, "HostCalls");
        // The first call asks for the number of entries alone. The 16 spare places leave room for
        // calls logged in between, and resize then cuts the vector to what the second call
        // reports.
        std::vector<Call> out(calls(nullptr, 0) + 16);
        out.resize(calls(out.data(), static_cast<int32_t>(out.size())));
        return out;
    }
    // A negative p1 means any first argument, so this cannot search for a negative one. The whole
    // log since the host's reset is counted, not just the latest step.
    size_t CountOf(uint16_t msg, int32_t p1 = -1) {
        size_t n = 0;
        for (const Call& c : HostCalls())
            if (c.msg == msg && (p1 < 0 || c.p1 == p1)) ++n;
        return n;
    }
    // A whole page: start, tags, data to the end of the zone, finish.
    std::vector<uint8_t> ScanPage(int* endCode) {
        IOrvScanCtrl* scan = Scan();
        // The order is fixed: the start makes the host send its tags, ScanForwardTags hands them
        // to the core, and the data is read after that.
        EXPECT_EQ(scan->ScanPageStart(0), 0);
        EXPECT_EQ(scan->ScanForwardTags(0), 0);
        CSink sink;
        int rc = 0;
        // Reads until the first code other than 0. If 100 reads all give 0 the loop stops, and
        // endCode stays 0, which a caller can tell from kEndOfZone.
        for (int guard = 0; guard < 100 && (rc = scan->ScanReadData(&sink, 0)) == 0; ++guard) {
        }
        *endCode = rc;
        EXPECT_EQ(scan->ScanPageFinish(0), 0);
        return sink.bytes;
    }

    static HMODULE s_hopper;
    static HMODULE s_qd1;
    HRESULT(ORV_STDCALL* m_create)(IUnknown**) = nullptr;
    PixEntryFn m_mini = nullptr;
    // The control is released in TearDown, while this member still exists, so it can return its
    // references to a live adapter.
    CAdapter m_adapter;
    IHopper* m_hopper = nullptr;
    HMODULE m_host = nullptr;
};
HMODULE Feeder::s_hopper = nullptr;
HMODULE Feeder::s_qd1 = nullptr;

}  // namespace

TEST_F(Feeder, ExportsAndInterfaces) {
    // Both exports must also be reachable by number, CreateHopper as 1 and FeederMiniDrv as 100,
    // so those ordinals are part of the interface.
    EXPECT_EQ(reinterpret_cast<void*>(m_create), reinterpret_cast<void*>(GetProcAddress(s_hopper, MAKEINTRESOURCEA(1))));
    EXPECT_EQ(reinterpret_cast<void*>(m_mini), reinterpret_cast<void*>(GetProcAddress(s_hopper, MAKEINTRESOURCEA(100))));
    EXPECT_EQ(m_create(nullptr), E_INVALIDARG);

    IUnknown* unknown = nullptr;
    ASSERT_EQ(m_create(&unknown), S_OK);
    auto* hopper = static_cast<IHopper*>(unknown);
    // Without a host the control refuses the message with a code; the same answer is expected
    // again after UnInit.
    EXPECT_EQ(hopper->DrvSend(PIX_TAG_GET_LONG, 256, 0), kBadArgument) << "before Init";
    EXPECT_EQ(hopper->GetInfo(nullptr), 0);
    EXPECT_EQ(hopper->Init(nullptr), kBadArgument);
    struct Case {
        const IID* iid;
        HRESULT hr;
    } cases[] = {{&IID_IUnknown, S_OK},        {&IID_IOrvHopper, S_OK},          {&IID_IOrvScanCtrl, S_OK},
                 {&IID_IOrvDeviceChange, S_OK}, {&IID_IOrvGlassbed, E_NOINTERFACE}, {&IID_IOrvPanelScanCtrl, E_NOINTERFACE}};
    for (const Case& c : cases) {
        // Starts as a non-null value, so the check for a refused interface proves that the control
        // itself wrote the null.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(hopper->QueryInterface(*c.iid, &out), c.hr);
        if (c.hr == S_OK) static_cast<IUnknown*>(out)->Release();
        else EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(hopper->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    IOrvDeviceChange* change = nullptr;
    ASSERT_EQ(hopper->QueryInterface(IID_IOrvDeviceChange, reinterpret_cast<void**>(&change)), S_OK);
    EXPECT_EQ(change->Arrival(nullptr), 0);
    EXPECT_EQ(change->Remove(), 0);
    // The interfaces share one count: this gives back the reference of the query and leaves the
    // creator's 1, which the next Release takes to 0.
    EXPECT_EQ(change->Release(), 1u);
    EXPECT_EQ(hopper->Release(), 0u);
}

TEST_F(Feeder, InitFindsTheHostDriverByNameOrProfile) {
    // An empty feeder name is an error unless simulation is on; then the profile's name is used,
    // or KS3482V if there is none. A path or two dots in the profile is refused, and a plain name
    // that leads to no driver gives kEmptyEntry.
    struct Case {
        const char* feederName;
        BOOL simulation;
        const char* profile;
        int result;
    } cases[] = {
        {"", FALSE, "", kFeederNotConnected},
        {"", TRUE, "", 0},                         // "KS3482V" by default
        {"", TRUE, "KS6247V", 0},
        {"", TRUE, "C:\\windows\\KS3482V", kBadArgument},  // a bare name only
        {"", TRUE, "..", kBadArgument},
        {"NOSUCHDRV", FALSE, "", kEmptyEntry},
    };
    for (const Case& c : cases) {
        // A fresh adapter for each case makes the final check on refs start from 1.
        CAdapter adapter;
        adapter.feederName = c.feederName;
        adapter.simulation = c.simulation;
        adapter.profileName = c.profile;
        IUnknown* unknown = nullptr;
        ASSERT_EQ(m_create(&unknown), S_OK);
        auto* hopper = static_cast<IHopper*>(unknown);
        EXPECT_EQ(hopper->Init(adapter.Unknown()), c.result) << c.feederName << "/" << c.profile;
        if (c.result == 0) {
            // Successful cases have either no profile name or KS6247V, so a non-empty profile is
            // enough to choose the module.
            const char* module = *c.profile ? "KS6247V.pxn" : "KS3482V.pxn";
            EXPECT_NE(GetModuleHandleA(module), nullptr) << module;
            int32_t width = 0;
            EXPECT_EQ(hopper->DrvSend(PIX_TAG_GET_LONG, 256, Ptr(&width)), 0);
            EXPECT_GT(width, 0);
        }
        // Called after a failed Init too, which must leave nothing that UnInit or the reference
        // check would trip over.
        hopper->UnInit();
        EXPECT_EQ(hopper->DrvSend(PIX_TAG_GET_LONG, 256, 0), kBadArgument) << "after UnInit";
        hopper->Release();
        EXPECT_EQ(adapter.refs, 1) << "no reference of the adapter is kept";
    }
}

TEST_F(Feeder, EachHostLoadIsAllowedThroughTheKitRuntime) {
    ASSERT_NE(s_qd1, nullptr);
    auto calls = Export<int32_t(ORV_STDCALL*)()>(s_qd1, "Qd1AllowAllCalls");
    ASSERT_NE(calls, nullptr);
    // Earlier tests in the same process have raised the counter already, so the difference is
    // compared, not the total.
    const int32_t before = calls();
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(calls(), before + 1) << "no SMP272 beside Hopper.dll";
}

TEST_F(Feeder, SetscanIniIsNeverPassedToTheHost) {
    ASSERT_EQ(Open(), 0);
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string full = std::string(windows) + "\\SETSCAN.INI";
    char other[] = "C:\\profiles\\setscan.ini";
    // The name is matched without regard to case, bare or with the Windows directory. The same
    // file name in another directory is passed on, as is any other name.
    struct Case {
        WORD msg;
        const char* file;
        bool nulled;
    } cases[] = {{PIX_TAG_SAVE_FILE, "SetScan.INI", true}, {PIX_TAG_RESTORE_FILE, full.c_str(), true},
                 {PIX_TAG_SAVE_FILE, other, false},        {PIX_TAG_RESTORE_FILE, "mine.ini", false}};
    for (const Case& c : cases) {
        const size_t before = HostCalls().size();
        EXPECT_EQ(m_hopper->DrvSend(c.msg, 7, Ptr(c.file)), 0);
        const std::vector<Call> calls = HostCalls();
        ASSERT_EQ(calls.size(), before + 1);
        EXPECT_EQ(calls.back().msg, c.msg);
        EXPECT_EQ(calls.back().p1, 7);
        // The message still reaches the host with its first argument intact, and just the file
        // name becomes null. A name that is passed on arrives as the very same address.
        EXPECT_EQ(calls.back().p2, c.nulled ? 0 : Ptr(c.file)) << c.file;
    }
}

TEST_F(Feeder, ScansSheetsAndForwardsTheHostsTagsToTheCore) {
    ASSERT_EQ(Open(), 0);
    HostInt("HostSetSheets", 2);
    IOrvScanCtrl* scan = Scan();
    UINT32 loaded = 0;
    EXPECT_EQ(scan->ScanPageLoaded(0, &loaded), 0);
    EXPECT_EQ(loaded, 2u);
    ASSERT_EQ(scan->ScanBatchStart(0), 0);
    HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, "FeederScanning");
    EXPECT_NE(event, nullptr) << "FeederScanning during the batch";
    // The test must close its own handle. A named event lives until its last handle is closed, so
    // a kept one would make the check after the batch find the event.
    if (event) CloseHandle(event);
    for (int sheet = 1; sheet <= 2; ++sheet) {
        // Drops the puts of the sheet before, so the indexes below count from the current sheet's
        // first tag.
        m_adapter.puts.clear();
        int end = 0;
        const std::vector<uint8_t> bytes = ScanPage(&end);
        EXPECT_EQ(end, kEndOfZone);
        // The host fills each page with its sheet number, so a page that is delivered twice or out
        // of order would differ here.
        EXPECT_EQ(bytes, std::vector<uint8_t>(hostdouble::kPageBytes, static_cast<uint8_t>(sheet)));
        ASSERT_EQ(m_adapter.puts.size(), 4u) << "width, length, x-resolution, text; the window is skipped";
        EXPECT_EQ(m_adapter.puts[0].tag, 256);
        EXPECT_EQ(m_adapter.puts[0].kind, 0);
        EXPECT_EQ(m_adapter.puts[0].value, 2480);
        EXPECT_EQ(m_adapter.puts[1].tag, 257);
        EXPECT_EQ(m_adapter.puts[1].value, 3508);
        EXPECT_EQ(m_adapter.puts[2].tag, 282);
        EXPECT_EQ(m_adapter.puts[2].kind, 1);
        EXPECT_EQ(m_adapter.puts[2].value, 300);
        EXPECT_EQ(m_adapter.puts[2].denominator, 1);
        EXPECT_EQ(m_adapter.puts[3].tag, 1280);
        EXPECT_EQ(m_adapter.puts[3].kind, 2);
        EXPECT_EQ(m_adapter.puts[3].text, "Sheet");
    }
    // Two sheets were set and both are used up, so the third start is refused while the batch
    // itself is still open.
    EXPECT_EQ(scan->ScanPageStart(0), kNoPage) << "the hopper is empty";
    EXPECT_EQ(scan->ScanBatchFinish(0), 0);
    event = OpenEventA(SYNCHRONIZE, FALSE, "FeederScanning");
    EXPECT_EQ(event, nullptr) << "no FeederScanning after the batch";
    if (event) CloseHandle(event);
    // A SETNEXT whose first argument is 0 is the unlinking one; the linking call has another
    // argument and is not counted.
    EXPECT_EQ(CountOf(PIX_DRV_SETNEXT, 0), 1u) << "the mini driver was unlinked once";
    EXPECT_GE(CountOf(PIX_DRV_SCANAHEADCLEAR), 1u);
    EXPECT_GE(m_adapter.panel.resets, 1);
}

TEST_F(Feeder, ReadDataPassesOnlyWhatFitsAndConvertsCodes) {
    ASSERT_EQ(Open(), 0);
    HostInt("HostSetSheets", 1);
    IOrvScanCtrl* scan = Scan();
    ASSERT_EQ(scan->ScanBatchStart(0), 0);
    ASSERT_EQ(scan->ScanPageStart(0), 0);
    // A host result above 0 is a byte count, which must fit the buffer of 8192. Codes made by
    // DataError sit in the upper half and must come back plain, whatever the lower half holds: the
    // case with | 5 still gives kEndOfZone.
    struct Case {
        int32_t host;
        int result;
        size_t written;
    } cases[] = {
        {9000, kBadArgument, 0},                  // above the 8192-byte buffer: nothing written
        {8192, 0, 8192},
        {0, 0, 0},
        {DataError(kEndOfZone) | 5, kEndOfZone, 0},
        {DataError(-4429), -4429, 0},
        {kBadArgument, kBadArgument, 0},          // a plain code stays itself
    };
    for (const Case& c : cases) {
        HostInt("HostSetDataCount", c.host);
        // A new sink for each case lets written be the count of that read alone. A read of 0 bytes
        // is no end: it returns 0 and writes nothing.
        CSink sink;
        EXPECT_EQ(scan->ScanReadData(&sink, 0), c.result) << c.host;
        EXPECT_EQ(sink.bytes.size(), c.written) << c.host;
    }
    EXPECT_EQ(scan->ScanReadData(nullptr, 0), kOutOfMemory);
    scan->ScanBatchFinish(0);
}

TEST_F(Feeder, AJobSeparatorReachesTheCoreAndIsResetOnTheHost) {
    ASSERT_EQ(Open(), 0);
    HostInt("HostSetSheets", 2);
    // The separator belongs to sheet 2, so the first page serves as the counter-check.
    HostInt("HostSetJobSepSheet", 2);
    IOrvScanCtrl* scan = Scan();
    ASSERT_EQ(scan->ScanBatchStart(0), 0);
    int end = 0;
    ScanPage(&end);
    for (const Put& p : m_adapter.puts) EXPECT_NE(p.tag, 1448) << "sheet 1 has none";
    m_adapter.puts.clear();
    ScanPage(&end);
    ASSERT_FALSE(m_adapter.puts.empty());
    // The separator's tag arrives behind the page's own tags, so it is looked for at the end.
    EXPECT_EQ(m_adapter.puts.back().tag, 1448);
    EXPECT_EQ(m_adapter.puts.back().kind, 0);
    EXPECT_EQ(m_adapter.puts.back().value, 1);
    // The host's value must be back at 0, or the next page would report the same separator again.
    EXPECT_EQ(HostLongOf(1448), 0);
    scan->ScanBatchFinish(0);
}

// Scan-ahead off and duplex: the first batch finish leaves the host scan open.
TEST_F(Feeder, BatchFinishWithScanAheadOff) {
    // The counts add up over both batches. Type 3 clears at each finish, giving 1 and then 2. Type
    // 4 skips the first finish and clears at the second, giving 0 and 1. With manual feed or the
    // third setting on, neither finish clears.
    struct Case {
        int32_t scanType, manual, white;
        size_t clearsAfterFirst, clearsAfterSecond;
    } cases[] = {{3, 0, 0, 1, 2}, {4, 0, 0, 0, 1}, {3, 1, 0, 0, 0}, {4, 0, 1, 0, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(Open(), 0);
        // Written after Open, because Open resets the host, and before the batch start, so that
        // both batches run with them.
        HostLong(1300, 0, c.scanType);
        HostLong(4193, 0, c.manual);
        HostLong(5440, 0, c.white);
        IOrvScanCtrl* scan = Scan();
        ASSERT_EQ(scan->ScanBatchStart(0), 0);
        scan->ScanBatchFinish(0);
        EXPECT_EQ(CountOf(PIX_DRV_SCANAHEADCLEAR), c.clearsAfterFirst) << c.scanType << c.manual << c.white;
        ASSERT_EQ(scan->ScanBatchStart(0), 0);
        scan->ScanBatchFinish(0);
        EXPECT_EQ(CountOf(PIX_DRV_SCANAHEADCLEAR), c.clearsAfterSecond) << c.scanType << c.manual << c.white;
        m_hopper->UnInit();
        m_hopper->Release();
        // Cleared so that neither the next Open nor TearDown meets a control or module that was
        // already given back.
        m_hopper = nullptr;
        FreeLibrary(m_host);
        m_host = nullptr;
    }
}

TEST_F(Feeder, ScanAheadOnNeedsAPage) {
    ASSERT_EQ(Open(), 0);
    // Turns scan-ahead on, under which a batch start needs paper at once.
    HostLong(1293, 0, 1);
    IOrvScanCtrl* scan = Scan();
    EXPECT_EQ(scan->ScanBatchStart(0), kNoPage);
    EXPECT_EQ(CountOf(PIX_DRV_SETNEXT), 0u) << "nothing linked";
    HostInt("HostSetSheets", 1);
    // The same control must be able to start after the refusal, and the count of 1 shows that the
    // failed try linked nothing.
    EXPECT_EQ(scan->ScanBatchStart(0), 0);
    EXPECT_EQ(CountOf(PIX_DRV_SETNEXT), 1u);
    scan->ScanBatchFinish(0);
}

// A failed batch start leaves its panel record; the next batch start must
// dispose of it before installing its own call-back.
TEST_F(Feeder, PanelCallbackAfterAFailedBatchStartAndANewBatch) {
    ASSERT_EQ(Open(), 0);
    HostLong(1293, 0, 1);  // scan-ahead: without paper the start fails
    HostLong(4193, 0, 1);  // manual feed: panel scanning
    auto callback = Export<hostdouble::CallCallbackFn>(m_host, "HostCallCallback");
    IOrvScanCtrl* scan = Scan();
    EXPECT_EQ(scan->ScanBatchStart(0), kNoPage);
    HostInt("HostSetSheets", 1);
    ASSERT_EQ(scan->ScanBatchStart(0), 0);
    // 0x1234 is the host's own value of the tag, so any other value here is the control's
    // call-back.
    EXPECT_NE(HostLongOf(2176), 0x1234) << "the new call-back is installed";
    m_adapter.cancel = FALSE;
    // The host double runs the installed call-back. Its answer follows the adapter's cancel flag
    // at the time of the call, 0 to go on and 1 to stop.
    EXPECT_EQ(callback(), 0);
    m_adapter.cancel = TRUE;
    EXPECT_EQ(callback(), 1) << "a cancel through the adapter reaches the host";
    EXPECT_EQ(scan->ScanBatchFinish(0), 0);
    // This would fail if the second start had saved the first one's call-back as the value to
    // restore, since the finish would then put that back.
    EXPECT_EQ(HostLongOf(2176), 0x1234) << "restored to the host's own value";
}

TEST_F(Feeder, TheMiniDriverQueuesWhatTheForwardingPassesOn) {
    ASSERT_EQ(Open(), 0);
    IOrvScanCtrl* scan = Scan();
    UINT32 loaded = 0;
    // The queue treats the thread that pops differently from the others, and this call makes the
    // test's thread the popping one.
    scan->ScanPageLoaded(0, &loaded);  // this thread pops
    HINSTANCE instance = nullptr;
    EXPECT_EQ(m_mini(0, PIX_DRV_GETINST, 0, Ptr(&instance)), 0);
    EXPECT_EQ(instance, s_hopper);
    // This tag names the window and is of no use to the core, so it must leave no trace in puts.
    m_mini(0, PIX_TAG_SET_LONG, MakeTagArg(1690, 2), 5);  // never queued
    // A null text must reach the adapter as an empty string, and a null rational as 0/0, because
    // PutBuffer reads both through the pointer.
    m_mini(0, PIX_TAG_SET_ASCII, 1280, 0);
    m_mini(0, PIX_TAG_SET_RATIONAL, 283, 0);
    m_mini(0, PIX_DRV_NZONE, 0, 0);
    m_mini(0, PIX_DRV_BARDATAREADY, 0, 0);
    char buffer[16] = "";
    m_mini(0, PIX_DRV_DATA, MakeDataArg(16, 42), Ptr(buffer));  // image data is never queued
    // Marks the end of the tags: forwarding stops here, and what is pushed later waits for the
    // next call.
    m_mini(0, PIX_DRV_NDATA, 0, 0);
    m_mini(0, PIX_TAG_SET_LONG, 256, 99);  // behind the end: stays queued
    EXPECT_EQ(scan->ScanForwardTags(0), 0);
    // Text and rational give one put each, and NZONE and BARDATAREADY together just one more, of
    // kind 3.
    ASSERT_EQ(m_adapter.puts.size(), 3u);
    EXPECT_EQ(m_adapter.puts[0].kind, 2);
    EXPECT_EQ(m_adapter.puts[0].text, "");
    EXPECT_EQ(m_adapter.puts[1].kind, 1);
    EXPECT_EQ(m_adapter.puts[1].value, 0);
    EXPECT_EQ(m_adapter.puts[1].denominator, 0);
    EXPECT_EQ(m_adapter.puts[2].kind, 3);
    // A failing PutBuffer stops the forwarding with its code.
    m_mini(0, PIX_DRV_NDATA, 0, 0);
    // The put that fails is tag 256, left over from the first forwarding. The adapter answers with
    // a packed code, and the caller gets the plain one.
    m_adapter.putResult = static_cast<int>(DataError(-4500));
    EXPECT_EQ(scan->ScanForwardTags(0), kOutOfMemory);
    m_adapter.putResult = 0;
    // The failure took out the tag but not the NDATA behind it, so this call finds the end at once
    // and leaves the queue empty.
    EXPECT_EQ(scan->ScanForwardTags(0), 0) << "the end behind it is still queued";
}

// A second feeder control's Init keeps the process's queue: what is queued stays poppable.
TEST_F(Feeder, ASecondInitKeepsTheQueue) {
    ASSERT_EQ(Open(), 0);
    m_mini(0, PIX_TAG_SET_LONG, 256, 1);
    // No NDATA is sent in this test, yet the forwarding below ends with 0, so ESTACK serves as its
    // end.
    m_mini(0, PIX_DRV_ESTACK, 0, 0);
    CAdapter other;
    IUnknown* unknown = nullptr;
    ASSERT_EQ(m_create(&unknown), S_OK);
    auto* second = static_cast<IHopper*>(unknown);
    EXPECT_EQ(second->Init(other.Unknown()), 0);
    EXPECT_EQ(Scan()->ScanForwardTags(0), 0);
    // The first control pops what was queued before the second Init, and it goes to the first
    // control's adapter, not to other.
    ASSERT_EQ(m_adapter.puts.size(), 1u);
    EXPECT_EQ(m_adapter.puts[0].value, 1);
    // The second control is closed before its adapter, a local of this test, goes out of scope.
    second->UnInit();
    second->Release();
}

// Shared between the test and its pushing thread. It lies on the test's stack, so the thread must
// have ended before the test returns.
struct PushJob {
    PixEntryFn mini;
    int count;
    // Written by the thread through an interlocked call and polled by the test; volatile makes
    // each poll read it anew.
    volatile LONG pushed;
};

DWORD WINAPI PushMany(LPVOID p) {
    auto* job = static_cast<PushJob*>(p);
    for (int i = 0; i < job->count; ++i) {
        // The last round sends the end mark and the others a tag: with a count of 501 that is 500
        // tags with the values 0 to 499, then NDATA.
        job->mini(0, i + 1 == job->count ? PIX_DRV_NDATA : PIX_TAG_SET_LONG, 256, i);
        // Counted after the push has returned, so a push that is still waiting is not included.
        InterlockedIncrement(&job->pushed);
    }
    return 0;
}

TEST_F(Feeder, TheQueueHoldsFiveHundredAndBlocksOnlyOtherThreads) {
    ASSERT_EQ(Open(), 0);
    IOrvScanCtrl* scan = Scan();
    UINT32 loaded = 0;
    scan->ScanPageLoaded(0, &loaded);  // this thread pops
    PushJob job{m_mini, 501, 0};
    HANDLE thread = CreateThread(nullptr, 0, PushMany, &job, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // Waits for up to 20 seconds, 2000 times 10 ms, and leaves as soon as the queue is full.
    for (int i = 0; i < 2000 && job.pushed < 500; ++i) Sleep(10);
    ASSERT_EQ(job.pushed, 500);
    EXPECT_EQ(WaitForSingleObject(thread, 300), static_cast<DWORD>(WAIT_TIMEOUT)) << "the 501st push waits";
    // Popping the first tag makes room for the waiting NDATA, so one call drains all 500 tags and
    // still finds its end.
    EXPECT_EQ(scan->ScanForwardTags(0), 0);
    // The thread must be through before its handle is closed and job goes out of scope.
    EXPECT_EQ(WaitForSingleObject(thread, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(thread);
    EXPECT_EQ(m_adapter.puts.size(), 500u);

    // On the popping thread a full queue drops the message instead of waiting for itself.
    m_adapter.puts.clear();
    // 499 tags and the NDATA fill the 500 places exactly, so the next message is the first without
    // room.
    for (int i = 0; i < 499; ++i) m_mini(0, PIX_TAG_SET_LONG, 257, i);
    m_mini(0, PIX_DRV_NDATA, 0, 0);
    m_mini(0, PIX_TAG_SET_LONG, 258, 1);  // the 501st: dropped
    // The loss is reported by the forwarding, not by the push. The 499 tags still reach the core
    // before the code comes back.
    EXPECT_EQ(scan->ScanForwardTags(0), kOutOfMemory);
    EXPECT_EQ(m_adapter.puts.size(), 499u);
    m_mini(0, PIX_DRV_NDATA, 0, 0);
    // The report is given once: the loss must not be remembered into a second call.
    EXPECT_EQ(scan->ScanForwardTags(0), 0) << "the next forwarding is clean";
}

TEST_F(Feeder, ForwardingGivesUpWhenTheHostNeverEndsTheData) {
    ASSERT_EQ(Open(), 0);
    HostInt("HostSetSheets", 1);
    // Makes the host leave out its NDATA, so the forwarding meets an empty queue and no end.
    HostInt("HostSetPassNData", 0);
    IOrvScanCtrl* scan = Scan();
    ASSERT_EQ(scan->ScanBatchStart(0), 0);
    ASSERT_EQ(scan->ScanPageStart(0), 0);
    // The call must come back with a code instead of waiting for an end that nobody will push.
    EXPECT_EQ(scan->ScanForwardTags(0), kBadArgument);
    EXPECT_EQ(m_adapter.puts.size(), 4u) << "the page's tags still went on";
    scan->ScanBatchFinish(0);
}

TEST_F(Feeder, FlatbedOnlySimulationAnswersNoPageWithoutAHostCall) {
    ASSERT_EQ(Open(), 0);
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Norvi Electronics Inc.\\XB360", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    DWORD one = 1;
    // Written after Open, so the control has to look at the value when it is asked, not just at
    // its Init.
    RegSetValueExA(key, "simulation_flatbed_only", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    HostInt("HostSetSheets", 1);
    // One sheet is in the host as well, so loaded alone could not show who answered; the unchanged
    // length of the call log does.
    const size_t before = HostCalls().size();
    UINT32 loaded = 0;
    EXPECT_EQ(Scan()->ScanPageLoaded(0, &loaded), 0);
    EXPECT_EQ(loaded, 1u);
    EXPECT_EQ(HostCalls().size(), before);
    // The value outlives the process in the user's registry, so it is removed here, and SetUp
    // clears it again in case this line is not reached.
    RegDeleteValueA(key, "simulation_flatbed_only");
    RegCloseKey(key);
    EXPECT_EQ(Scan()->ScanPageLoaded(0, nullptr), kBadArgument);
}

// The TWAIN data source's state comes from PLT470.ds, or from XB360.org when
// PLT470.ds is not loaded or lacks GetCurrentState (the bare double in
// bare\ exports only SetTestState); 1 to 4 keep manual feed off for the query.
TEST_F(Feeder, ATwainHostBeforeEnableAsksWithoutManualFeed) {
    HMODULE twpix = LoadLibraryA("twpix32.dll");
    ASSERT_NE(twpix, nullptr);
    ASSERT_EQ(Open(), 0);
    using SetStateFn = void(WINAPI*)(int);
    // Values are single bits so that a case can combine them. The two PLT470 doubles share one
    // file name and one variable, so a case uses at most one of them.
    enum Source { kNone = 0, kPlt470 = 1, kXb360 = 2, kBarePlt470 = 4 };
    // States 1 to 4 guard the query, 0 and 5 do not. If both sources have a state, PLT470.ds
    // decides: 5 with 4 is unguarded, 4 with 5 is guarded. The bare double has none to give, so
    // XB360.org's counts.
    struct Case {
        int sources;
        int plt470State, xb360State;
        bool guarded;
    } cases[] = {
        {kPlt470, 4, 0, true},           {kPlt470, 1, 0, true},           {kPlt470, 5, 0, false},
        {kPlt470, 0, 0, false},          {kXb360, 0, 4, true},            {kXb360, 0, 5, false},
        {kPlt470 | kXb360, 5, 4, false}, {kPlt470 | kXb360, 4, 5, true},  {kBarePlt470 | kXb360, 0, 4, true},
        {kBarePlt470 | kXb360, 0, 5, false}, {kNone, 0, 0, false},
    };
    for (const Case& c : cases) {
        const std::string label = "sources " + std::to_string(c.sources) + " states " + std::to_string(c.plt470State) +
                                  "/" + std::to_string(c.xb360State);
        HMODULE plt470 = nullptr, xb360 = nullptr;
        if (c.sources & kPlt470) plt470 = LoadLibraryA((ProgramFolder() + "PLT470.ds").c_str());
        if (c.sources & kBarePlt470) plt470 = LoadLibraryA((ProgramFolder() + "bare\\PLT470.ds").c_str());
        if (c.sources & kXb360) xb360 = LoadLibraryA((ProgramFolder() + "XB360.org").c_str());
        ASSERT_EQ(plt470 != nullptr, (c.sources & (kPlt470 | kBarePlt470)) != 0) << label;
        ASSERT_EQ(xb360 != nullptr, (c.sources & kXb360) != 0) << label;
        if (plt470) Export<SetStateFn>(plt470, "SetTestState")(c.plt470State);
        if (xb360) Export<SetStateFn>(xb360, "SetTestState")(c.xb360State);
        if (c.sources & kBarePlt470) {
            EXPECT_EQ(GetProcAddress(plt470, "GetCurrentState"), nullptr) << "the bare double has no state";
        }

        // A value other than 0 and 1 shows that the control puts back what it found and not merely
        // some "on".
        HostLong(4193, 0, 7);
        const size_t before = HostCalls().size();
        UINT32 loaded = 0;
        EXPECT_EQ(Scan()->ScanPageLoaded(0, &loaded), 0) << label;
        const std::vector<Call> calls = HostCalls();
        std::vector<int32_t> manualSets;
        bool stackSeenWithManualOff = false;
        int32_t manualNow = 7;
        // Replays the calls of this query in order, keeping track of the manual feed value the
        // host has at each point. It is not enough that 0 was set: the STACK query must fall
        // between the 0 and the restoring 7.
        for (size_t i = before; i < calls.size(); ++i) {
            if (calls[i].msg == PIX_TAG_SET_LONG && calls[i].p1 == 4193) {
                manualSets.push_back(calls[i].p2);
                manualNow = calls[i].p2;
            }
            if (calls[i].msg == PIX_DRV_STACK && manualNow == 0) stackSeenWithManualOff = true;
        }
        if (c.guarded) {
            // Exactly two writes are expected, off and back to the old value.
            EXPECT_EQ(manualSets, (std::vector<int32_t>{0, 7})) << label;
            EXPECT_TRUE(stackSeenWithManualOff) << label;
        } else {
            EXPECT_TRUE(manualSets.empty()) << label;
        }
        EXPECT_EQ(HostLongOf(4193), 7) << label;
        if (plt470) FreeLibrary(plt470);
        if (xb360) FreeLibrary(xb360);
        // The control finds these modules by being loaded in the process, so one left over would
        // decide the next case.
        EXPECT_EQ(GetModuleHandleA("PLT470.ds"), nullptr);
        EXPECT_EQ(GetModuleHandleA("XB360.org"), nullptr);
    }
    FreeLibrary(twpix);
}

TEST_F(Feeder, PageTypeWorkaroundOfTheSecondHost) {
    ASSERT_EQ(Open("KS6247V"), 0);
    // The selected window is 3, which is neither of the two windows compared below, so a control
    // that forgets to put it back is noticed.
    HostLong(1690, 0, 3);
    HostLong(5792, 1, 1);
    HostLong(277, 1, 3);
    HostLong(258, 1, 8);
    ASSERT_EQ(Scan()->ScanBatchStart(0), 0);
    // Window 1 holds 3 and 8 in these tags, yet window 2 gets 1 and 1; the third tag is copied as
    // it stands. The values are thus set for the second window and not taken over from the first.
    EXPECT_EQ(HostLongOf(277, 2), 1);
    EXPECT_EQ(HostLongOf(258, 2), 1);
    EXPECT_EQ(HostLongOf(5792, 2), 1);
    EXPECT_EQ(HostLongOf(277, 1), 3) << "window 1 untouched";
    EXPECT_EQ(HostLongOf(258, 1), 8);
    EXPECT_EQ(HostLongOf(277, -1), 0) << "simplex: no back window";
    EXPECT_EQ(HostLongOf(1690), 3) << "the window as it was";
    Scan()->ScanBatchFinish(0);
}

TEST_F(Feeder, NoWorkaroundForOtherHosts) {
    ASSERT_EQ(Open(), 0);
    HostLong(5792, 1, 1);
    ASSERT_EQ(Scan()->ScanBatchStart(0), 0);
    // Neither is a window selected nor the page type tag asked for, so other hosts see no extra
    // calls at the start.
    EXPECT_EQ(CountOf(PIX_TAG_SET_LONG, 1690), 0u);
    EXPECT_EQ(CountOf(PIX_TAG_GET_LONG, 5792), 0u);
    Scan()->ScanBatchFinish(0);
}

TEST_F(Feeder, ResolutionWorkaroundOfTheFirstHost) {
    // With a front count of 1, windows 2 and 3 take over the 300 of window 1; with 2 they keep
    // their 200. The third case has the host claim 100000 windows, where the start must still get
    // by with at most 200 window changes.
    struct Case {
        int32_t frontCount, limit;
        bool aligned;
        size_t windowSetsAtMost;
    } cases[] = {{1, 3, true, 100}, {2, 3, false, 100}, {1, 100000, true, 200}};
    for (const Case& c : cases) {
        ASSERT_EQ(Open("KS7356V"), 0);
        auto setRational = Export<void(ORV_STDCALL*)(uint16_t, int32_t, int32_t)>(m_host, "HostSetRational");
        auto rational = Export<int32_t(ORV_STDCALL*)(uint16_t, int32_t)>(m_host, "HostGetRational");
        HostLong(257, 0, 12000);
        HostLong(1708, 0, c.frontCount);
        // The same tag is used twice: index 0 holds the front count, index 0xFFFE the host's
        // limit.
        HostLong(1708, 0xFFFE, c.limit);
        setRational(282, 1, 300);
        setRational(282, 2, 200);
        setRational(282, 3, 200);
        ASSERT_EQ(Scan()->ScanBatchStart(0), 0);
        EXPECT_EQ(rational(282, 2), c.aligned ? 300 : 200);
        EXPECT_EQ(rational(282, 3), c.aligned ? 300 : 200);
        EXPECT_LE(CountOf(PIX_TAG_SET_LONG, 1690), c.windowSetsAtMost) << "the host's limit is capped";
        EXPECT_EQ(HostLongOf(1690), 1) << "the window as it was";
        Scan()->ScanBatchFinish(0);
        // Each case needs a fresh control and host, so all is given back here and the members
        // cleared, as TearDown would otherwise do it a second time.
        m_hopper->UnInit();
        m_hopper->Release();
        m_hopper = nullptr;
        FreeLibrary(m_host);
        m_host = nullptr;
    }
}

namespace {

// Hopper.dll built with an operator new that fails on request
// (common/tests/FailingAllocation.cpp), beside the program.
class FeederWithoutMemory : public Feeder {
protected:
    void SetUp() override {
        // The base still checks the ordinary Hopper.dll. After that m_create and m_mini are
        // replaced, so Open and the other inherited helpers work on the failing build.
        Feeder::SetUp();
        m_failing = LoadLibraryA((ProgramFolder() + "Hopper_failing.dll").c_str());
        ASSERT_NE(m_failing, nullptr);
        m_create = Export<HRESULT(ORV_STDCALL*)(IUnknown**)>(m_failing, "CreateHopper");
        m_mini = Export<PixEntryFn>(m_failing, "FeederMiniDrv");
        m_failAfter = Export<void(__cdecl*)(long)>(m_failing, "OrvFailAllocationAfter");
        m_failed = Export<long(__cdecl*)()>(m_failing, "OrvFailedAllocations");
        ASSERT_TRUE(m_create && m_mini && m_failAfter && m_failed);
    }
    void TearDown() override {
        // The control's code lies in m_failing, so the base must release it before the module is
        // freed; the other order would call into unloaded code.
        Feeder::TearDown();
        m_hopper = nullptr;
        if (m_failing) FreeLibrary(m_failing);
    }

    HMODULE m_failing = nullptr;
    // Takes the number of allocations that still succeed before all others fail; -1 turns the
    // failing off.
    void(__cdecl* m_failAfter)(long) = nullptr;
    long(__cdecl* m_failed)() = nullptr;
};

}  // namespace

// A text from the host while Hopper has no memory to keep it: each allocation
// of the message in turn fails, and all after it. FeederMiniDrv answers -4500
// instead of letting std::bad_alloc into the host driver, and the core is
// given the whole text or nothing.
TEST_F(FeederWithoutMemory, AHostTextWithoutMemoryIsAnsweredWithMinus4500) {
    ASSERT_EQ(Open(), 0);
    IOrvScanCtrl* scan = Scan();
    UINT32 loaded = 0;
    scan->ScanPageLoaded(0, &loaded);  // this thread pops
    // At 34 characters the text exceeds the small buffer inside common std::string
    // implementations, so keeping it in one needs memory from the heap.
    static const char kText[] = "Error diffusion, the host's dither";
    int refused = 0;
    // Moves the point of failure on by one allocation each round: 0 fails the first, 1 the second,
    // and so on until the message needs no more than n.
    for (long n = 0;; ++n) {
        ASSERT_LT(n, 200) << "the message never got through";
        m_adapter.puts.clear();
        m_failAfter(n);
        const int rc = m_mini(0, PIX_TAG_SET_ASCII, 1280, Ptr(kText));
        // Read before the failing is switched off. Only the message itself runs short of memory;
        // the NDATA and the forwarding after it have enough.
        const long failed = m_failed();
        m_failAfter(-1);
        // Sent in refused rounds too, so each forwarding finds its end and the next round starts
        // with an empty queue.
        m_mini(0, PIX_DRV_NDATA, 0, 0);
        EXPECT_EQ(scan->ScanForwardTags(0), 0) << "allocation " << n;
        // The two outcomes must agree with the answer: a message not refused yields exactly one
        // put, and any put that does arrive must hold the whole text.
        if (rc == kOutOfMemory) ++refused;
        else EXPECT_EQ(m_adapter.puts.size(), 1u) << "allocation " << n << ": a text that was not refused is kept";
        for (const auto& put : m_adapter.puts) EXPECT_EQ(put.text, kText) << "allocation " << n;
        // No allocation failed in this round, so the message has been tried with each of its
        // allocations failing and the loop is done.
        if (failed == 0) break;
    }
    // Without this the test would also pass if the failing allocator had no effect, as the loop
    // would then end in its first round.
    EXPECT_GT(refused, 0) << "no allocation of the message failed";
}
