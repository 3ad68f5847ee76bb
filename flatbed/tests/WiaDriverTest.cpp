// The WIA driver object of the staged Glassbed.dll, copied into folders of
// its own beside a scripted core library (named by the folder's PFS.ini), and
// the tag table of its driver adapter.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "FlatbedDriverForWIA.h"
#include "ProcessLog.h"
#include "RegistryGuard.h"
#include "SDKDriverCForWia.h"
#include "StagedCopy.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"
#include "orv/OrvAlmanac.h"
#include "orv/WiaFlatbed.h"

using namespace glassbedtest;
namespace isis = orv::isis;

namespace {

// The file name is appended directly, so kProductFolder has to end in a path separator.
const std::string kStagedGlassbed = std::string(kProductFolder) + "Glassbed.dll";
// The WiaInit tests write and delete the DisableIsFeederConnected value under this key in HKLM,
// and their fixture places its registry guard on the same key.
constexpr const char* kSwitchKey = "SOFTWARE\\Norvi Electronics Inc.\\XB360";

// WiaCopy appends file names directly to this, so the folder has to end in a separator.
std::string Here() { return orvtest::ProgramFolder(); }

// GetTempPathA returns a path that ends in a backslash, so the name can follow at once.
std::string TempFile(const char* name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + name;
}

// A copy of Glassbed.dll with a PFS.ini of the given lines and the chosen files beside it.
class WiaCopy {
public:
    // Everything the library could look for is in place before it is loaded: first the DLLs, then
    // PFS.ini. In each pair the first name is a file in the test program's folder and the second
    // is its name in the copy, so {"coreinfo.dll", "magpie.dll"} puts the double under the name
    // that the CoreDllName line gives. The checks are EXPECT because a fatal gtest assertion
    // returns from its function and cannot be used in a constructor.
    WiaCopy(const char* name, const std::vector<std::string>& pfsLines,
            const std::vector<std::pair<std::string, std::string>>& files = {})
        : m_folder(name) {
        EXPECT_TRUE(m_folder.Copy(kStagedGlassbed, "Glassbed.dll"));
        for (const auto& f : files) EXPECT_TRUE(m_folder.Copy(Here() + f.first, f.second)) << f.first;
        m_ini = m_folder.path() + "PFS.ini";
        // Binary mode keeps the line ends as written; in text mode Windows would turn each \r\n
        // into \r\r\n.
        std::ofstream ini(m_ini, std::ios::binary);
        ini << "[PFS]\r\n";
        for (const std::string& line : pfsLines) ini << line << "\r\n";
        // Closing flushes the text to disk before the library is loaded and can read it.
        ini.close();
        // The full path picks this copy, not another Glassbed.dll that the search order might
        // find.
        m_module = LoadLibraryA((m_folder.path() + "Glassbed.dll").c_str());
        m_create = reinterpret_cast<orv::CreateFlatbedDriverExFn>(
            reinterpret_cast<void*>(GetProcAddress(m_module, "CreateFlatbedDriverEx")));
        m_createBare = reinterpret_cast<orv::CreateFlatbedDriverFn>(
            reinterpret_cast<void*>(GetProcAddress(m_module, "CreateFlatbedDriver")));
    }
    // Objects made by Create run code of this module, so tests must release them before the
    // WiaCopy goes out of scope. The module is unloaded here, before m_folder is destroyed as a
    // member, because Windows does not delete a DLL that is still loaded.
    ~WiaCopy() {
        if (m_module) FreeLibrary(m_module);
        DeleteFileA(m_ini.c_str());
    }
    // Returns null both when the export is missing and when the factory fails, so one ASSERT_NE in
    // the test covers both. The caller owns the single reference; the tests end with a Release
    // that must return 0.
    orv::IOrvFlatbedDriverEx* Create(BOOL simulate = FALSE) {
        orv::IOrvFlatbedDriverEx* object = nullptr;
        return m_create && m_create(&object, simulate) == S_OK ? object : nullptr;
    }

    CopyFolder m_folder;
    std::string m_ini;
    HMODULE m_module = nullptr;
    orv::CreateFlatbedDriverExFn m_create = nullptr;
    orv::CreateFlatbedDriverFn m_createBare = nullptr;
};

// A scanner record with spare bytes behind it. Tests fill the whole struct with 0xCC before a
// call, so a field that still reads 0xCC was not written, and a changed guard byte shows a write
// past the record.
struct InfoBytes {
    orv::ORVWIASCANNERINFO info;
    uint8_t guard[16];
};

// Scripts the core library double for one test.
class CoreScript {
public:
    // The double takes its orders from the environment of this process, so a CoreScript has to
    // exist before Init is called. The old mark file is deleted first, so that Calls shows only
    // what this test caused. The variables stay set afterwards, and the next CoreScript overwrites
    // them.
    CoreScript(const char* result, const char* feeder) {
        m_mark = TempFile("wia-core-mark.txt");
        DeleteFileA(m_mark.c_str());
        SetEnvironmentVariableA("WIA_CORE_MARK", m_mark.c_str());
        SetEnvironmentVariableA("WIA_CORE_RESULT", result);
        SetEnvironmentVariableA("WIA_CORE_FEEDER", feeder);
    }
    ~CoreScript() { DeleteFileA(m_mark.c_str()); }
    std::string Calls() { return orvtest::ReadWholeFile(m_mark); }

private:
    std::string m_mark;
};

// A new object holds one reference: QueryInterface raises it to two, the Release through IUnknown
// must return 1, and the last Release 0.
TEST(WiaFactory, ObjectsAnswerIUnknownOnly) {
    WiaCopy copy("wia-factory", {});
    ASSERT_TRUE(copy.m_create && copy.m_createBare);
    EXPECT_EQ(E_INVALIDARG, copy.m_create(nullptr, FALSE));
    EXPECT_EQ(E_INVALIDARG, copy.m_createBare(nullptr));
    // 0x100 is nonzero as a BOOL but has a zero low byte. The check below expects it to give the
    // real driver, so only the low byte of the flag chooses the simulator.
    for (BOOL simulate : {0, 1, 0x100}) {
        orv::IOrvFlatbedDriverEx* object = reinterpret_cast<orv::IOrvFlatbedDriverEx*>(1);
        ASSERT_EQ(S_OK, copy.m_create(&object, simulate));
        IUnknown* unknown = nullptr;
        EXPECT_EQ(S_OK, object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
        EXPECT_EQ(1u, unknown->Release());
        // A nonzero start value shows that a refused QueryInterface really sets the result to
        // null, as COM requires.
        void* other = reinterpret_cast<void*>(1);
        EXPECT_EQ(E_NOINTERFACE, object->QueryInterface(orv::IID_IOrvSDKDriverC, &other));
        EXPECT_EQ(nullptr, other);
        EXPECT_EQ(E_POINTER, object->QueryInterface(IID_IUnknown, nullptr));
        // Only the simulator fills the long form without a device.
        InfoBytes b;
        std::memset(&b, 0xCC, sizeof b);
        b.info.dwSize = 132;
        object->get_scannerinfo(&b.info);
        // The right side is 1 when the firmware text differs from the simulator's. So 1 & 0xFF
        // expects 0 (equal), while 0 and 0x100 expect 1 (different).
        EXPECT_EQ((simulate & 0xFF) ? 0 : 1, strcmp("1.0.0.0", b.info.firmware) != 0) << "simulate " << simulate;
        EXPECT_EQ(0u, object->Release());
    }
    orv::IOrvFlatbedDriver* bare = nullptr;
    ASSERT_EQ(S_OK, copy.m_createBare(&bare));
    // This interface takes a shorter record than the Ex one: its size field must say 32, not 40.
    // It is accepted even before Init; only scan needs the device.
    orv::ORVLLDSCANPARAM p{32, 1200, 1200, 0, 0, 300, 300, 8};
    EXPECT_EQ(S_OK, bare->set_scanparam(&p));
    EXPECT_EQ(S_OK, bare->Reserved7(nullptr));
    // The pointer starts nonzero to prove that a failing scan clears it, so a caller never
    // releases a stale image.
    orv::IOrvImage* image = reinterpret_cast<orv::IOrvImage*>(1);
    EXPECT_EQ(E_OUTOFMEMORY, bare->scan(&image, nullptr)) << "before Init";
    EXPECT_EQ(nullptr, image);
    EXPECT_EQ(0u, bare->Release());
}

// The simulator needs no device, so its Init takes any string and its scan returns a real page.
// The glass width comes from PFS.ini, while the length stays at the default 16800.
TEST(WiaSimulator, FillsItsRecordsAndItsPage) {
    WiaCopy copy("wia-simulator", {"FLATBED_MAX_WIDTH_MUD=9000"});
    orv::IOrvFlatbedDriverEx* sim = copy.Create(TRUE);
    ASSERT_NE(nullptr, sim);
    EXPECT_EQ(S_OK, sim->Init("anything"));
    InfoBytes b;
    std::memset(&b, 0xCC, sizeof b);
    // With 16 bytes the simulator writes nothing at all, whereas the real driver fills its short
    // form at that size.
    b.info.dwSize = 16;
    sim->get_scannerinfo(&b.info);
    EXPECT_EQ(static_cast<int32_t>(0xCCCCCCCC), b.info.unit) << "only the long form is filled";
    b.info.dwSize = 132;
    sim->get_scannerinfo(&b.info);
    EXPECT_EQ(1200, b.info.unit);
    EXPECT_EQ(9000, b.info.max_width);
    EXPECT_EQ(16800, b.info.max_length);
    // The zero that ends the list is part of the comparison.
    const int32_t dpi[] = {100, 150, 200, 240, 300, 400, 600, 0};
    EXPECT_EQ(0, std::memcmp(dpi, b.info.dpi_list, sizeof dpi));
    EXPECT_STREQ("simulation", b.info.serial);
    // Eighteen 32-bit values from byte 60 reach exactly to byte 132, the end of the long form. The
    // third one, at byte 68, must keep its fill, and the two after it repeat the glass size, 9000
    // by 16800.
    const int32_t tail[] = {768, 768, static_cast<int32_t>(0xCCCCCCCC), 9000, 16800, 0, 0, 300, 300, 1, 128, 4,
                            1, 1, 0, 0, 1, 1};
    EXPECT_EQ(0, std::memcmp(tail, &b.info.value60, sizeof tail));
    EXPECT_EQ(0xCC, b.guard[0]);

    // The brightness 0x1A5 does not fit a byte on purpose: the page must be filled with its low
    // byte, 0xA5.
    orv::ORVWIASCANPARAM p{36, 1200, 600, 0, 0, 300, 300, 1, 0x1A5, 4};
    EXPECT_EQ(E_INVALIDARG, sim->set_scanparam(&p));
    p.size = 40;
    ASSERT_EQ(S_OK, sim->set_scanparam(&p));
    orv::IOrvImage* page = nullptr;
    ASSERT_EQ(S_OK, sim->scan(&page));
    ASSERT_NE(nullptr, page);
    // Window sizes are in 1/1200 inch, so 1200 units at 300 dpi give 1200 * 300 / 1200 = 300
    // pixels, and 600 units give 150 lines.
    EXPECT_EQ(300, page->get_width());
    EXPECT_EQ(150, page->get_length());
    EXPECT_EQ(1, page->get_bpp());
    const uint8_t* data = page->get_data();
    size_t other = 0;
    // get_sync is used as the bytes per line, so any padding at the end of a line has to hold the
    // fill value too.
    for (int32_t i = 0; i < page->get_sync() * page->get_length(); ++i) other += data[i] != 0xA5;
    EXPECT_EQ(0u, other) << "every byte is the low byte of the brightness";
    page->Release();
    EXPECT_EQ(0u, sim->Release());
}

TEST(WiaDriver, ScannerInformationByItsSize) {
    // The record is filled in steps, not field by field: below 16 bytes nothing is written, from
    // 16 the size is followed by unit, width and length, and only at 132 the rest. A size of 20
    // therefore gets no more than 16 does. The dpi list here includes its closing zero.
    struct Case {
        const char* name;
        uint32_t size;
        std::vector<std::string> ini;
        bool shortForm, longForm;
        std::vector<int32_t> dpi;
    } cases[] = {
        {"below the short form", 8, {}, false, false, {}},
        {"the short form", 16, {}, true, false, {}},
        {"between the forms: the short one only", 20, {}, true, false, {}},
        {"the long form, default resolutions", 132, {}, true, true, {150, 200, 300, 400, 600, 0}},
        {"the long form, two resolutions", 132, {"SupportedDpi=300,600"}, true, true, {300, 600, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> ini = c.ini;
        // The length differs from the default 16800, which shows that it is read from PFS.ini; the
        // width is not set and must come out as the default 10200.
        ini.push_back("FLATBED_MAX_LENGTH_MUD=14040");
        WiaCopy copy("wia-info", ini);
        orv::IOrvFlatbedDriverEx* object = copy.Create();
        ASSERT_NE(nullptr, object);
        InfoBytes b;
        std::memset(&b, 0xCC, sizeof b);
        b.info.dwSize = c.size;
        object->get_scannerinfo(&b.info);
        EXPECT_EQ(c.shortForm ? 1200 : static_cast<int32_t>(0xCCCCCCCC), b.info.unit);
        EXPECT_EQ(c.shortForm ? 10200 : static_cast<int32_t>(0xCCCCCCCC), b.info.max_width);
        EXPECT_EQ(c.shortForm ? 14040 : static_cast<int32_t>(0xCCCCCCCC), b.info.max_length);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&b.info);
        if (!c.longForm) {
            size_t touched = 0;
            // The loop runs to the end of InfoBytes, so it covers the guard as well as the long
            // form.
            for (size_t i = 16; i < sizeof b; ++i) touched += bytes[i] != 0xCC;
            EXPECT_EQ(0u, touched) << "nothing past byte 16 is written";
        } else {
            std::vector<int32_t> dpi;
            // The walk stops at 16 values, so a list without its closing zero fails the comparison
            // and does not run on through memory.
            for (const int32_t* p = b.info.dpi_list; dpi.size() < 16; ++p) {
                dpi.push_back(*p);
                if (*p == 0) break;
            }
            EXPECT_EQ(c.dpi, dpi);
            EXPECT_STREQ("", b.info.firmware) << "no device";
            EXPECT_EQ(static_cast<int32_t>(0xCCCCCCCC), b.info.default_size) << "byte 68 is not written";
            EXPECT_EQ(1, b.info.default_bpp);
            EXPECT_EQ(0xCC, b.guard[0]);
        }
        // There is no result to check: the call only has to return with a null record.
        object->get_scannerinfo(nullptr);
        EXPECT_EQ(0u, object->Release());
    }
}

// Arguments are judged before the device: a null pointer or a wrong size gives E_INVALIDARG, and
// only a good record gets as far as E_OUTOFMEMORY for the missing device. The two codes thus tell
// which check stopped the call.
TEST(WiaDriver, ScanParametersNeedTheirSizeAndADevice) {
    WiaCopy copy("wia-param", {});
    orv::IOrvFlatbedDriverEx* object = copy.Create();
    ASSERT_NE(nullptr, object);
    orv::ORVWIASCANPARAM p{36, 1200, 600, 0, 0, 300, 300, 8, 128, 4};
    EXPECT_EQ(E_INVALIDARG, object->set_scanparam(nullptr));
    EXPECT_EQ(E_INVALIDARG, object->set_scanparam(&p));
    p.size = 40;
    EXPECT_EQ(E_OUTOFMEMORY, object->set_scanparam(&p)) << "before Init";
    orv::IOrvImage* image = reinterpret_cast<orv::IOrvImage*>(1);
    EXPECT_EQ(E_INVALIDARG, object->scan(nullptr));
    EXPECT_EQ(E_OUTOFMEMORY, object->scan(&image));
    EXPECT_EQ(nullptr, image);
    EXPECT_EQ(0u, object->Release());
}

// A record's window must lie on the glass (PFS.ini's default 10200 by 16800)
// at 1 to 1200 dpi: anything else is refused before it is kept, before the
// device is asked for and before any of it becomes pixels.
TEST(WiaDriver, ScanParametersOffTheGlassAreRefused) {
    WiaCopy copy("wia-glass", {});
    orv::IOrvFlatbedDriverEx* object = copy.Create();
    ASSERT_NE(nullptr, object);
    // After the size, a record holds width, length, left, top, the two resolutions, bits per
    // pixel, brightness and contrast. The 1200 dpi case ends exactly on the edges (9000 + 1200 =
    // 10200, 15600 + 1200 = 16800), so the limits are inclusive. In the wrapping case 0x7FFFFFFF +
    // 1 is negative in signed 32 bits and would pass a plain "end <= 10200" test, so the check
    // must not add that way.
    const struct {
        const char* what;
        orv::ORVWIASCANPARAM record;
        HRESULT expected;  // E_OUTOFMEMORY: taken, and then no device (no Init)
    } cases[] = {
        {"the whole glass", {40, 10200, 16800, 0, 0, 300, 300, 8, 128, 4}, E_OUTOFMEMORY},
        {"1200 dpi", {40, 1200, 1200, 9000, 15600, 1200, 1200, 24, 128, 4}, E_OUTOFMEMORY},
        {"left of the glass", {40, 1200, 1200, -1, 0, 300, 300, 8, 128, 4}, E_INVALIDARG},
        {"above the glass", {40, 1200, 1200, 0, -1, 300, 300, 8, 128, 4}, E_INVALIDARG},
        {"a negative width", {40, -1, 1200, 0, 0, 300, 300, 8, 128, 4}, E_INVALIDARG},
        {"one unit past the width", {40, 10200, 1200, 1, 0, 300, 300, 8, 128, 4}, E_INVALIDARG},
        {"one unit past the length", {40, 1200, 16800, 0, 1, 300, 300, 8, 128, 4}, E_INVALIDARG},
        {"the largest width", {40, 0x7FFFFFFF, 1200, 0, 0, 1200, 1200, 8, 128, 4}, E_INVALIDARG},
        {"an end that wraps 32 bits", {40, 1, 1200, 0x7FFFFFFF, 0, 300, 300, 8, 128, 4}, E_INVALIDARG},
        {"no resolution", {40, 1200, 1200, 0, 0, 0, 300, 8, 128, 4}, E_INVALIDARG},
        {"2400 dpi", {40, 1200, 1200, 0, 0, 300, 2400, 8, 128, 4}, E_INVALIDARG},
    };
    for (const auto& c : cases) {
        // The call gets a copy, so the table stays constant.
        orv::ORVWIASCANPARAM record = c.record;
        EXPECT_EQ(c.expected, object->set_scanparam(&record)) << c.what;
    }
    EXPECT_EQ(0u, object->Release());
}

// The size error names the size and the size it wants (its format once took
// the size for a text pointer).
TEST(WiaDriver, ASizeErrorIsLoggedWithBothSizes) {
    orvtest::ProcessLog log;
    glassbed::CFlatbedDriverForWIA object;  // this module's own, which logs to this process's log
    orv::ORVWIASCANPARAM p{36, 1200, 600, 0, 0, 300, 300, 8, 128, 4};
    // Only text logged after this point is searched, so an earlier entry cannot satisfy the check.
    const size_t mark = log.Size();
    EXPECT_EQ(E_INVALIDARG, object.set_scanparam(&p));
    EXPECT_NE(std::string::npos,
              log.TextSince(mark).find("size error 36 40  FlatbedDriverForWIA(790): CFlatbedDriverForWIA::set_scanparam(): "))
        << log.TextSince(mark);
}

// gtest builds a new fixture for each test, so the guard on the key is set up before the test body
// runs and ends right after it.
class WiaInit : public ::testing::Test {
protected:
    orvtest::RegistryKeyGuard m_guard{kSwitchKey};
};

// The feeder check before the device: 0x80FF0001 when it fails, else the
// device's Init (no robin.dll in the copy: 0x80FF0002).
TEST_F(WiaInit, TheFeederCheckDecidesBeforeTheDevice) {
    // Init fails in each of these cases, since the copy has no device library; which of the two
    // codes comes back tells whether the feeder check passed. The calls column adds whether the
    // core library was loaded and asked at all: with the check switched off it must not even be
    // loaded.
    struct Case {
        const char* name;
        const char* coreDll;  // the double copied in as magpie.dll; null: none
        const char* result;
        const char* feeder;
        bool disable;
        HRESULT init;
        const char* calls;
    } cases[] = {
        {"no core library", nullptr, "", "", false, orv::kWiaFeederCheckFailed, ""},
        {"no feeder scanner", "coreinfo.dll", "", "", false, orv::kWiaDeviceInitFailed,
         "loaded\nGetScannerInformation\n"},
        {"scanner information error", "coreinfo.dll", "0x80004005", "", false, orv::kWiaFeederCheckFailed,
         "loaded\nGetScannerInformation\n"},
        {"a free feeder scanner", "coreinfo.dll", "", "Norvi KS-3482V|KS-3482V-wia1", false,
         orv::kWiaDeviceInitFailed, "loaded\nGetScannerInformation\n"},
        // The flatbed's entry never names the feeder: asking it would skip the mutex.
        {"a library with the flatbed's entry too", "coreinfo2.dll", "", "Norvi KS-3482V|KS-3482V-wia1", false,
         orv::kWiaDeviceInitFailed, "loaded\nGetScannerInformation\n"},
        {"the check switched off", "coreinfo.dll", "0x80004005", "", true, orv::kWiaDeviceInitFailed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The value is either set or deleted for each case, so neither the machine's own setting
        // nor the previous case decides the outcome.
        if (c.disable)
            orvtest::SetHklmDword(kSwitchKey, "DisableIsFeederConnected", 1);
        else
            orvtest::DeleteHklmValue(kSwitchKey, "DisableIsFeederConnected");
        // The script comes before the copy so that the environment is ready for the double.
        // Destruction runs in reverse order: the copy is unloaded first, and the mark file is
        // deleted last.
        CoreScript script(c.result, c.feeder);
        std::vector<std::pair<std::string, std::string>> files;
        // Without a double, PFS.ini still names magpie.dll, but there is no such file in the
        // folder to load.
        if (c.coreDll) files.push_back({c.coreDll, "magpie.dll"});
        WiaCopy copy("wia-init", {"CoreDllName=magpie.dll"}, files);
        orv::IOrvFlatbedDriverEx* object = copy.Create();
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(c.init, object->Init("\\\\.\\USBSCAN9"));
        // Uninit is needed even though Init failed: when only the device fails, the object keeps
        // the feeder's mutex until this call.
        object->Uninit();
        EXPECT_EQ(c.calls, script.Calls());
        EXPECT_EQ(0u, object->Release());
    }
}

// A second process that holds the mutex: this program run with the holder's
// filter and the mutex's name in the environment; it holds the mutex until
// the release event is set (at most 60 s).
constexpr const char* kHolderMutexVar = "WIA_HOLD_MUTEX";
// Both processes must use the same event names. Having no Global prefix, they are local to the
// logon session, which parent and child share.
constexpr const char* kHolderHeld = "wia-holder-held";
constexpr const char* kHolderRelease = "wia-holder-release";

// This is not a test in its own right but the body of the child process. In a normal run the
// variable is not set and it skips.
TEST(WiaHolder, HoldsTheMutexNamedByTheEnvironment) {
    char name[128] = "";
    if (!GetEnvironmentVariableA(kHolderMutexVar, name, sizeof name)) GTEST_SKIP() << "run by the mutex tests only";
    HANDLE mutex = CreateMutexA(nullptr, TRUE, name);
    // The events are opened, not created, because the parent makes them before it starts this
    // process; if they are missing, the assertion below ends the child.
    HANDLE held = OpenEventA(EVENT_MODIFY_STATE, FALSE, kHolderHeld);
    HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, kHolderRelease);
    ASSERT_TRUE(mutex && held && release);
    // Signalled only after the mutex has been taken, so the parent never starts its measurement
    // too early.
    SetEvent(held);
    WaitForSingleObject(release, 60000);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    CloseHandle(held);
    CloseHandle(release);
}

// Starts this program again as the mutex's holder and waits until it reports that it has the
// mutex. A test must check holding() before it relies on that.
class MutexHolderProcess {
public:
    // The order matters: the child only opens the events, so they must exist first, and it
    // inherits the environment, so the mutex name must be set before CreateProcessA.
    explicit MutexHolderProcess(const char* mutexName) {
        m_held = CreateEventA(nullptr, TRUE, FALSE, kHolderHeld);
        m_release = CreateEventA(nullptr, TRUE, FALSE, kHolderRelease);
        SetEnvironmentVariableA(kHolderMutexVar, mutexName);
        char program[MAX_PATH];
        GetModuleFileNameA(nullptr, program, MAX_PATH);
        // The quotes keep a program path with spaces in one piece. The filter limits the child to
        // the holder test; without it the child would run the whole suite, this test included.
        std::string command = std::string("\"") + program + "\" --gtest_filter=WiaHolder.*";
        STARTUPINFOA si{};
        si.cb = sizeof si;
        if (CreateProcessA(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &m_pi))
            m_started = WaitForSingleObject(m_held, 60000) == WAIT_OBJECT_0;
        // Cleared again so that the holder test skips when it runs in this process.
        SetEnvironmentVariableA(kHolderMutexVar, nullptr);
    }
    ~MutexHolderProcess() { Release(); }
    bool holding() const { return m_started; }
    // Waits for the child to exit, not just for the event to be set, so the mutex is normally free
    // on return. Clearing m_pi makes a second call harmless, for example the destructor's after an
    // explicit Release.
    void Release() {
        SetEvent(m_release);
        if (m_pi.hProcess) {
            WaitForSingleObject(m_pi.hProcess, 60000);
            CloseHandle(m_pi.hProcess);
            CloseHandle(m_pi.hThread);
            m_pi = {};
        }
    }

private:
    HANDLE m_held, m_release;
    PROCESS_INFORMATION m_pi{};
    // True only once the child has signalled that it holds the mutex; a process that started but
    // did not report within 60 s leaves it false.
    bool m_started = false;
};

// The text after the bar in the feeder's name is also the end of the mutex name, which ties the
// scripted scanner to the mutex held here.
TEST_F(WiaInit, TheFeederScannersMutexHeldByAnotherProcessFailsAfterHalfASecond) {
    orvtest::DeleteHklmValue(kSwitchKey, "DisableIsFeederConnected");
    CoreScript script("", "Norvi KS-3482V|KS-3482V-wia2");
    WiaCopy copy("wia-mutex", {"CoreDllName=magpie.dll"}, {{"coreinfo.dll", "magpie.dll"}});
    orv::IOrvFlatbedDriverEx* object = copy.Create();
    ASSERT_NE(nullptr, object);
    {
        // The inner block ends the holder: its destructor waits for the child, so the next Init
        // finds the mutex free.
        MutexHolderProcess holder("Global\\ORV_SVC_MUTEX_KS-3482V-wia2");
        ASSERT_TRUE(holder.holding());
        const DWORD start = GetTickCount();
        EXPECT_EQ(orv::kWiaFeederCheckFailed, object->Init("\\\\.\\USBSCAN9"));
        // The bound is 450 and not 500 ms because GetTickCount advances in steps of about 10 to 16
        // ms. The unsigned difference stays right even if the counter wraps in between.
        EXPECT_GE(GetTickCount() - start, 450u);
    }
    // Free again: the check passes and the device decides.
    EXPECT_EQ(orv::kWiaDeviceInitFailed, object->Init("\\\\.\\USBSCAN9"));
    // While this object holds it, a second object on another thread (a mutex
    // is its owner thread's again) fails, until Uninit gives it back.
    orv::IOrvFlatbedDriverEx* second = copy.Create();
    // Each call runs Init on a new thread and joins it before hr is read. On the main thread the
    // wait would succeed at once, since a Windows mutex lets its owner take it again.
    auto initOnAnotherThread = [&] {
        HRESULT hr = S_OK;
        std::thread([&] { hr = second->Init("\\\\.\\USBSCAN9"); }).join();
        return hr;
    };
    // The first object's last Init returned the device error, yet it must still hold the mutex
    // here.
    EXPECT_EQ(orv::kWiaFeederCheckFailed, initOnAnotherThread());
    // Called on the main thread, which also ran this object's Init; only the thread that owns a
    // mutex can release it.
    object->Uninit();
    EXPECT_EQ(orv::kWiaDeviceInitFailed, initOnAnotherThread()) << "Uninit gave it back";
    std::thread([&] { second->Uninit(); }).join();
    EXPECT_EQ(0u, second->Release());
    EXPECT_EQ(0u, object->Release());
}

// The scan information's questions and the driver adapter's answers.
TEST(WiaTagTable, AnswersFromTheScanRecord) {
    // The two axes have different offsets and resolutions, so an answer that mixes up x and y
    // shows.
    const orv::ORVWIASCANPARAM r{40, 10200, 16800, 1200, 2400, 300, 200, 24, 140, 6};
    glassbed::CSDKDriverCForWia adapter(&r);
    // Positions and sizes become pixels at their own axis's resolution: 10200 * 300 / 1200 = 2550
    // wide, 16800 * 200 / 1200 = 2800 long. 24 bits split into 3 samples of 8. At index 0xFFFE the
    // choice is what the glass has left past the window's corner: (10200 - 1200) * 300 / 1200 =
    // 2250 and (16800 - 2400) * 200 / 1200 = 2400. An expected -7 means that the message leaves
    // the value alone.
    struct Case {
        WORD msg;
        WORD tag;
        WORD index;
        LONG expected;
    } cases[] = {
        {isis::PIX_TAG_GET_LONG, isis::TAG_IMAGEWIDTH, 0, 2550},
        {isis::PIX_TAG_GET_LONG, isis::TAG_IMAGELENGTH, 0, 2800},
        {isis::PIX_TAG_GET_LONG, isis::TAG_BITSPERSAMPLE, 0, 8},
        {isis::PIX_TAG_GET_LONG, isis::TAG_SAMPLESPERPIXEL, 0, 3},
        {isis::PIX_TAG_GET_LONG, isis::TAG_XPOSITION, 0, 300},
        {isis::PIX_TAG_GET_LONG, isis::TAG_YPOSITION, 0, 400},
        {isis::PIX_TAG_GET_LONG, isis::TAG_CONTRAST, 0, 6},
        {isis::PIX_TAG_GET_LONG, isis::TAG_BRIGHTNESS, 0, 140},
        {isis::PIX_TAG_GET_LONG, isis::TAG_WINDOW_COUNT_FRONT, 0, 1},
        {isis::PIX_TAG_GET_LONG, isis::TAG_DITHER, 0, -7},  // not a long tag: untouched
        {isis::PIX_CHOICE_GET_LONG, isis::TAG_IMAGEWIDTH, 0xFFFE, 2250},
        {isis::PIX_CHOICE_GET_LONG, isis::TAG_IMAGELENGTH, 0xFFFE, 2400},
        {isis::PIX_CHOICE_GET_LONG, isis::TAG_IMAGEWIDTH, 0, -7},
        {isis::PIX_CHOICE_GET_LONG, isis::TAG_WINDOW_COUNT_FRONT, 3, 1},
        {isis::PIX_TAG_SET_LONG, isis::TAG_IMAGEWIDTH, 0, -7},
    };
    for (const Case& c : cases) {
        LONG value = -7;
        // DrvSend returns 0 whether it answers or not, so only the value tells. The first
        // parameter packs the tag in the low word and the index in the high word; the second
        // carries the address as a LONG, which holds a whole pointer only in a 32-bit build.
        EXPECT_EQ(0, adapter.DrvSend(c.msg, MAKELONG(c.tag, c.index), static_cast<LONG>(reinterpret_cast<INT_PTR>(&value))));
        EXPECT_EQ(c.expected, value) << "message 0x" << std::hex << c.msg << " tag " << std::dec << c.tag;
    }
    // The second element catches an answer that writes more than one rational.
    isis::Rational res[2] = {{-7, -7}, {-7, -7}};
    adapter.DrvSend(isis::PIX_TAG_GET_RATIONAL, isis::TAG_YRESOLUTION, static_cast<LONG>(reinterpret_cast<INT_PTR>(res)));
    EXPECT_EQ(200, res[0].numerator);
    EXPECT_EQ(1, res[0].denominator);
    EXPECT_EQ(-7, res[1].numerator);
    char text[8];
    // Filled with x so that the closing zero must come from the adapter. A buffer size of 3 leaves
    // room for two letters and the zero, "No"; a size of 8 holds all of "None".
    std::memset(text, 'x', sizeof text);
    adapter.DrvSend(isis::PIX_TAG_GET_ASCII, MAKELONG(isis::TAG_DITHER, 3), static_cast<LONG>(reinterpret_cast<INT_PTR>(text)));
    EXPECT_STREQ("No", text) << "cut to the buffer size in p1's high word";
    adapter.DrvSend(isis::PIX_TAG_GET_ASCII, MAKELONG(isis::TAG_DITHER, 8), static_cast<LONG>(reinterpret_cast<INT_PTR>(text)));
    EXPECT_STREQ("None", text);

    // A left edge past the glass leaves no width.
    const orv::ORVWIASCANPARAM beyond{40, 1200, 1200, 12000, 0, 300, 300, 1, 128, 4};
    glassbed::CSDKDriverCForWia edge(&beyond);
    // The left edge 12000 lies past the glass width 10200. The difference, -1800, would give -450
    // pixels, so the limit has to be held at 0.
    LONG limit = -7;
    edge.DrvSend(isis::PIX_CHOICE_GET_LONG, MAKELONG(isis::TAG_IMAGEWIDTH, 0xFFFE),
                 static_cast<LONG>(reinterpret_cast<INT_PTR>(&limit)));
    EXPECT_EQ(0, limit);
    LONG bits = -7;
    // One bit per pixel is reported as 1 bit per sample, unlike the 24-bit record above, which
    // gives 8.
    edge.DrvSend(isis::PIX_TAG_GET_LONG, isis::TAG_BITSPERSAMPLE, static_cast<LONG>(reinterpret_cast<INT_PTR>(&bits)));
    EXPECT_EQ(1, bits);

    // The adapter also answers as the common information object, with fixed replies that do not
    // come from the scan record; an interface it does not have, such as the almanac, is refused.
    orv::IOrvCommonInformation* info = nullptr;
    ASSERT_EQ(S_OK, adapter.QueryInterface(orv::IID_IOrvCommonInformation, reinterpret_cast<void**>(&info)));
    EXPECT_STREQ(" ", info->GetInformationString(4));
    EXPECT_EQ(1, info->GetInformationLong(0));
    EXPECT_EQ(0, info->GetInformationLong(3));
    EXPECT_FALSE(info->IsSimulationMode());
    void* none = nullptr;
    EXPECT_EQ(E_NOINTERFACE, adapter.QueryInterface(orv::IID_IOrvAlmanac, &none));
}

}  // namespace
