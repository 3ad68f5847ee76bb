// The driver class, its call-back object and its pieces in this process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BaseDriverCallBack.h"
#include "CoreDouble.h"
#include "InstallFolder.h"
#include "OrvSDKDriverC.h"
#include "ReadDataStream.h"
#include "Registry.h"
#include "RegistryGuard.h"
#include "SDKDriver.h"
#include "ScanCtrlDll.h"
#include "SenseErrorMap.h"
#include "StockTags.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

using namespace orv;
using namespace orv::isis;
using namespace orv::pxn;

namespace {
// The driver's message calls take their arguments as int32_t, so addresses are narrowed here. The
// round trip keeps the whole address only where pointers are 32 bits wide. The step through
// intptr_t is needed because a pointer cannot be cast straight to an integer smaller than itself.
int32_t Ptr(const void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }

// The factory returns a base pointer and the static_cast is unchecked, so this holds only while
// NewSDKDriver really makes an SDK_DRIVERC. The caller owns the result; call-back objects built on
// its raw pointer must not outlive it.
std::unique_ptr<SDK_DRIVERC> MakeDriver() {
    return std::unique_ptr<SDK_DRIVERC>(static_cast<SDK_DRIVERC*>(NewSDKDriver()));
}

// Fixed-format sense bytes with key, ASC/ASCQ and the ILI bit.
void SetSense(SDK_DRIVERC* d, uint8_t key, uint16_t qualifier, bool ili = false, uint32_t information = 0) {
    // Byte 2 carries the key with ILI as 0x20, bytes 3 to 6 the information with the high byte
    // first, byte 7 the count of bytes that follow it (18 - 8 = 10), and bytes 12 and 13 the
    // qualifier. Qualifier 0x3A00 thus puts 0x3A at 12 and 0x00 at 13.
    uint8_t s[18] = {0xF0, 0, static_cast<uint8_t>(key | (ili ? 0x20 : 0)),
                     static_cast<uint8_t>(information >> 24), static_cast<uint8_t>(information >> 16),
                     static_cast<uint8_t>(information >> 8), static_cast<uint8_t>(information), 10, 0, 0, 0, 0,
                     static_cast<uint8_t>(qualifier >> 8), static_cast<uint8_t>(qualifier)};
    std::memcpy(d->m_sense, s, sizeof s);
    d->m_senseLength = sizeof s;
}

// CheckCommandStatus reports a failure by throwing an int. This turns the throw into a return
// value that the tests can compare, with 0 meaning that nothing was thrown.
int StatusCheck(SDK_DRIVERC* d, int result, uint8_t status) {
    try {
        d->CheckCommandStatus(result, &status);
        return 0;
    } catch (int code) {
        return code;
    }
}
}  // namespace

TEST(SenseMap, ConditionsToCodes) {
    // The qualifier holds ASC in its high byte and ASCQ in its low one, and both count: key 5
    // gives -4438 for 0x2C00 but -4408 for 0x2C01. Pairs such as 3/0x9999 show the general code
    // -4523.
    struct Case {
        uint8_t key;
        uint16_t qualifier;
        int code;
    } cases[] = {
        {0, 0x0000, -4523}, {1, 0x3700, -4523}, {1, 0x1234, -4523}, {2, 0x0401, -4400}, {2, 0x0500, -4400},
        {3, 0x3A00, -4401}, {3, 0x3600, -4791}, {3, 0x8105, -4709}, {3, 0x9999, -4523}, {4, 0x8003, -4431},
        {5, 0x2C00, -4438}, {5, 0x2C01, -4408}, {5, 0x5500, -4708}, {6, 0x2900, -4400}, {9, 0x0000, -4523},
        {11, 0x8000, -4410}, {11, 0x1111, -4523}, {14, 0x3B0E, -4762}, {7, 0x0101, -4763}, {7, 0x0103, -4432},
    };
    auto d = MakeDriver();
    // Each row is checked twice, once on the mapping function alone and once through the driver's
    // sense buffer with status 0x02, the SCSI check condition. A wrong byte offset on the second
    // path would show up even with a correct table.
    for (const Case& c : cases) {
        EXPECT_EQ(MapSenseError(c.key, c.qualifier), c.code) << int(c.key) << " " << std::hex << c.qualifier;
        SetSense(d.get(), c.key, c.qualifier);
        EXPECT_EQ(StatusCheck(d.get(), 0, 0x02), c.code) << int(c.key) << " " << std::hex << c.qualifier;
    }
    // The cases above are a sample of the table, so its size is pinned separately: adding or
    // dropping a row has to be matched here.
    EXPECT_EQ(kSenseErrorMapRows, 42u);
}

TEST(SenseMap, StatusCheckReadsSenseOnlyForUnknownStatus) {
    auto d = MakeDriver();
    // Without ILI the same key and qualifier map to -4401, as the next test of 3/0x3A00 in the
    // table above shows.
    SetSense(d.get(), 3, 0x3A00, /*ili=*/true);
    EXPECT_EQ(StatusCheck(d.get(), 0, 0x02), -4700);  // incorrect length wins over the key
    SetSense(d.get(), 3, 0x3A00);
    // The sense bytes still describe 3/0x3A00 here, so a result of 0 proves that a good status
    // leaves them unread.
    EXPECT_EQ(StatusCheck(d.get(), 0, 0x00), 0);
    EXPECT_EQ(StatusCheck(d.get(), -4431, 0x02), -4431);  // the kit's own code passes unchanged
    EXPECT_EQ(StatusCheck(d.get(), 0, 0x08), kDeviceInUse);
}

TEST(CallBack, SenseDataAndInformation) {
    auto d = MakeDriver();
    // Declared after the driver it points to, so it is destroyed first.
    COrvSDKDriverC cb(d.get());
    // The information lands in sense bytes 3 to 6 as 01 02 03 04. A copy limited to four bytes
    // ends with the 01, and buffer[4] would become 02 if the limit were ignored.
    SetSense(d.get(), 5, 0x2400, false, 0x01020304);
    uint8_t buffer[8];
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(cb.GetSenseData(buffer, 4), 0);
    EXPECT_EQ(buffer[2], 5);
    EXPECT_EQ(buffer[3], 0x01);
    EXPECT_EQ(buffer[4], 0xEE);  // only 4 bytes copied
    EXPECT_EQ(cb.GetSenseInformation(), 0x01020304u);
}

TEST(CallBack, TagTypeIsAnswered16Bits) {
    auto d = MakeDriver();
    COrvSDKDriverC cb(d.get());
    // The filled upper half shows that the answer writes just the low 16 bits. A caller with a
    // 32-bit variable has to clear or mask it, as the next test does.
    uint32_t out = 0xAAAAAAAAu;
    EXPECT_EQ(cb.DrvSend(PIX_TAG_GET_TYPE, TAG_BRIGHTNESS, Ptr(&out)), 0);
    EXPECT_EQ(out, 0xAAAA0000u | kTagTypeLong);
    // Setting passes the value itself as the last argument, while getting passes the address that
    // receives it.
    EXPECT_EQ(cb.DrvSend(PIX_TAG_SET_LONG, TAG_BRIGHTNESS, 77), 0);
    int32_t value = 0;
    EXPECT_EQ(cb.DrvSend(PIX_TAG_GET_LONG, TAG_BRIGHTNESS, Ptr(&value)), 0);
    EXPECT_EQ(value, 77);
}

// The standard tags the flatbed side reads through the call-back object: the
// kit's types, defaults and choices, and values the application set.
TEST(CallBack, StockTagsOfTheWindow) {
    auto d = MakeDriver();
    COrvSDKDriverC cb(d.get());
    // Each set value differs from its default, so a write that was dropped would be noticed. For a
    // list, low is the choice answered to the first query, 100 for the resolutions.
    struct Case {
        uint16_t tag;
        uint16_t type;
        int32_t defaultValue, low, high;  // high 0: a list, not a range
        int32_t set;
    } cases[] = {
        {TAG_IMAGEWIDTH, kTagTypeLong, 2550, 0, 65535, 2480},
        {TAG_IMAGELENGTH, kTagTypeLong, 3300, 0, 65535, 3508},
        {TAG_XRESOLUTION, kTagTypeRational, 300, 100, 0, 200},
        {TAG_YRESOLUTION, kTagTypeRational, 300, 100, 0, 600},
        {TAG_XPOSITION, kTagTypeLong, 0, 0, 65535, 30},
        {TAG_YPOSITION, kTagTypeLong, 0, 0, 65535, 40},
        {TAG_WINDOW, kTagTypeLong, 0, -3, 3, 2},
        {TAG_WINDOW_COUNT_BACK, kTagTypeLong, 1, 1, 3, 2},
        {TAG_WINDOW_COUNT_FRONT, kTagTypeLong, 1, 1, 3, 2},
    };
    // The row order matters. The resolutions are set while window 0 is still selected, and the
    // TAG_WINDOW row then leaves window 2 selected for the checks after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        uint32_t type = 0;
        ASSERT_EQ(cb.DrvSend(PIX_TAG_GET_TYPE, c.tag, Ptr(&type)), 0);
        EXPECT_EQ(type & 0xFFFF, c.type);
        int32_t value = -1;
        EXPECT_EQ(cb.DrvSend(PIX_TAG_GET_LONG, c.tag, Ptr(&value)), 0);
        EXPECT_EQ(value, c.defaultValue);
        int32_t low = -1, high = -1;
        // The low word names the tag and the high word says what is asked of its choices: 0xFFFF
        // answers the low end here, and 0xFFFE below answers the high end of a range.
        EXPECT_EQ(cb.DrvSend(PIX_CHOICE_GET_LONG, static_cast<int32_t>(0xFFFF0000u | c.tag), Ptr(&low)), 0);
        EXPECT_EQ(low, c.low);
        if (c.high) {
            EXPECT_EQ(cb.DrvSend(PIX_CHOICE_GET_LONG, static_cast<int32_t>(0xFFFE0000u | c.tag), Ptr(&high)), 0);
            EXPECT_EQ(high, c.high);
        }
        EXPECT_EQ(cb.DrvSend(PIX_TAG_SET_LONG, c.tag, c.set), 0);
        EXPECT_EQ(cb.DrvSend(PIX_TAG_GET_LONG, c.tag, Ptr(&value)), 0);
        EXPECT_EQ(value, c.set);
    }
    // The resolutions are kept per window: window 2 reads window 0's until it gets its own.
    int32_t resolution[2] = {0, 0};
    // Window 2 is selected and has no resolution yet, so it answers the 600 stored for window 0. A
    // rational is written as two int32_t, numerator then denominator, so the receiver needs room
    // for both.
    EXPECT_EQ(cb.DrvSend(PIX_TAG_GET_RATIONAL, TAG_YRESOLUTION, Ptr(resolution)), 0);
    EXPECT_EQ(resolution[0], 600);
    EXPECT_EQ(resolution[1], 1);
    // This gives window 2 its own 200. Going back to window 0 must still read 600, which shows
    // that the write did not reach the shared fallback.
    EXPECT_EQ(cb.DrvSend(PIX_TAG_SET_LONG, TAG_YRESOLUTION, 200), 0);
    EXPECT_EQ(cb.DrvSend(PIX_TAG_SET_LONG, TAG_WINDOW, 0), 0);
    EXPECT_EQ(cb.DrvSend(PIX_TAG_GET_RATIONAL, TAG_YRESOLUTION, Ptr(resolution)), 0);
    EXPECT_EQ(resolution[0], 600);
}

TEST(CallBack, GammaFileIntoTheGammaTags) {
    auto d = MakeDriver();
    COrvSDKDriverC cb(d.get());
    uint8_t table[256];
    char path[MAX_PATH];
    GetTempPathA(MAX_PATH, path);
    std::strcat(path, "pxn-gamma.txt");
    std::string text;
    // The file is 256 decimal numbers separated by spaces, falling from 255 to 0, so entry 0 must
    // read 255 and a table left in rising order would fail.
    for (int i = 0; i < 256; ++i) text += std::to_string(255 - i) + " ";
    FILE* f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    // Closing flushes the buffered text, which has to be on disk before the driver opens the file
    // by its path.
    std::fclose(f);
    std::memset(table, 0, sizeof table);
    EXPECT_EQ(cb.DrvSend(PIX_DRV_READGAMMAFILE, Ptr(table), Ptr(path)), 0);
    EXPECT_EQ(table[0], 255);
    EXPECT_EQ(table[255], 0);
    EXPECT_EQ(cb.DrvSend(PIX_DRV_READGAMMAFILE, Ptr(table), Ptr("C:\\nowhere.gam")), kEmptyEntry);
    DeleteFileA(path);
}

TEST(CallBack, ProfileSectionIsCutToItsCache) {
    auto d = MakeDriver();
    COrvSDKDriverC cb(d.get());
    const std::string scanner(200, 'S');
    ASSERT_EQ(cb.DrvSend(PIX_TAG_SET_ASCII, TAG_SCANNERID, Ptr(scanner.c_str())), 0);
    // Kept as a copy, so that the last comparison is made against the earlier text and not against
    // the object's own buffer.
    const std::string section = cb.GetProfileSection();
    EXPECT_EQ(section.size(), COrvSDKDriverC::kCacheBytes - 1);
    // The expected start is 22 characters up to and including the hyphen, plus three of the 200 S
    // characters. The full text would be 222 characters; the cut leaves one byte of the cache for
    // the terminator.
    EXPECT_EQ(section.substr(0, 25), "isisdriver_unit_tests-SSS");
    // Cached: a later ScannerID does not change it.
    ASSERT_EQ(cb.DrvSend(PIX_TAG_SET_ASCII, TAG_SCANNERID, Ptr("other")), 0);
    EXPECT_EQ(std::string(cb.GetProfileSection()), section);
}

TEST(CallBack, OneShotCallBacks) {
    auto d = MakeDriver();
    const int32_t args[4] = {0, PIX_TAG_GET_LONG, 5555, 0};
    int32_t value = 0;
    CBaseHandleMessageCallBack next(d.get(), args);
    // The driver has no tag 5555, so the first message comes back as kNoSuchTag. The identical
    // second message returns 0, which shows that it no longer reaches the driver.
    EXPECT_EQ(next.HandleMessage(PIX_TAG_GET_LONG, 5555, Ptr(&value)), kNoSuchTag);
    EXPECT_EQ(next.HandleMessage(PIX_TAG_GET_LONG, 5555, Ptr(&value)), 0);
    void* out = nullptr;
    EXPECT_EQ(next.QueryInterface(IID_IUnknown, &out), S_OK);
    // A refused query must also null the pointer, since the successful query before it left an
    // address there.
    EXPECT_EQ(next.QueryInterface(IID_IOrvPxnDriver, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(next.QueryInterface(IID_IUnknown, nullptr), E_POINTER);

    CBaseDriverCallBack invoker(d.get());
    EXPECT_EQ(invoker.StartDriver(), 0);
    EXPECT_EQ(invoker.EndDriver(), 0);  // the flag is shared by the three steps
    // AddRef and Release both answer 1: the object does not count references and, living on the
    // stack here, must not delete itself.
    EXPECT_EQ(invoker.AddRef(), 1u);
    EXPECT_EQ(invoker.Release(), 1u);
}

TEST(ReadDataStream, WritesKeepTheLastPiece) {
    // Made with new because the stream is reference counted from 1. The query below raises the
    // count to 2, its Release returns 1, and the last Release returns 0.
    auto* stream = new CReadDataStream();
    EXPECT_EQ(stream->Write(nullptr, 4), kBadArgument);
    EXPECT_EQ(stream->Take(), nullptr);
    // An empty write still leaves a message, with count 0. That differs from the refused null
    // write, after which Take has nothing to give.
    EXPECT_EQ(stream->Write("", 0), 0);
    CReadDataMsg* empty = stream->Take();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_dwCount, 0u);
    EXPECT_EQ(empty->Type(), kit::kMsgData);
    // Take hands the message over, so the taker has to destroy it.
    empty->Destroy();
    EXPECT_EQ(stream->Write("first", 5), 0);
    EXPECT_EQ(stream->Write("second", 6), 0);
    IOrvDataStream* again = nullptr;
    ASSERT_EQ(stream->QueryInterface(IID_IOrvDataStream, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(again->Release(), 1u);
    CReadDataMsg* msg = stream->Take();
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(msg->Bytes()), msg->m_dwCount), "second");
    // The clone is a message of its own with the same bytes, and each of the two gets its own
    // Destroy.
    kit::SDKMsgC* clone = msg->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(static_cast<CReadDataMsg*>(clone)->Bytes()), 6), "second");
    clone->Destroy();
    msg->Destroy();
    EXPECT_EQ(stream->Release(), 0u);
}

// The maker's folders: these tests change the maker's keys and "ProgramFilesDir",
// which every process of the prefix reads, in a machine key of this process's
// own that starts from the machine's values.
class Folders : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test writes to the machine's
    // real keys when the substitute key is not in place.
    void SetUp() override { ASSERT_TRUE(m_machine.active()); }

    orvtest::RegistryRootOfItsOwn m_machine{HKEY_LOCAL_MACHINE,
                                            {kMakerKey, kSharedFilesKey, kHelpKey, kWindowsVersionKey}};
};

TEST_F(Folders, InstallFolderEndsWithABackslash) {
    char folder[MAX_PATH];
    orvtest::SetHklmString(kMakerKey, nullptr, "C:\\Makers\\Norvi");
    ASSERT_EQ(GetInstallFolder(folder, MAX_PATH, 0), 0);
    EXPECT_STREQ(folder, "C:\\Makers\\Norvi\\");
    // The stored folder may already end in a backslash. It must not be doubled, and callers can
    // append a file name directly in either case.
    orvtest::SetHklmString(kMakerKey, nullptr, "C:\\Makers\\Norvi\\");
    ASSERT_EQ(GetInstallFolder(folder, MAX_PATH, 0), 0);
    EXPECT_STREQ(folder, "C:\\Makers\\Norvi\\");
}

TEST_F(Folders, WithoutTheMakersKeyTheProgramFilesFolderServes) {
    char folder[MAX_PATH];
    orvtest::DeleteHklmValue(kSharedFilesKey, "");
    orvtest::DeleteHklmValue(kMakerKey, "");
    orvtest::SetHklmString(kWindowsVersionKey, kProgramFilesDirValue, "C:\\PF");
    // With the maker's entries gone, the path is built from the program files folder, C:\PF, and
    // selector 1 adds the shared folder. Selector 3 is refused as an invalid parameter.
    ASSERT_EQ(GetInstallFolder(folder, MAX_PATH, 1), 0);
    EXPECT_STREQ(folder, "C:\\PF\\Norvi Electronics\\Shared Files\\");
    EXPECT_EQ(GetInstallFolder(folder, MAX_PATH, 3), ERROR_INVALID_PARAMETER);

    char core[MAX_PATH];
    // The module's directory and extension are dropped and its base name becomes the folder:
    // XB9.pxn leads to ...\XB9\magpie.dll, whatever directory the module itself is in.
    ASSERT_TRUE(CorePathFor("C:\\windows\\XB9.pxn", core, sizeof core));
    EXPECT_STREQ(core, "C:\\PF\\Norvi Electronics\\XB9\\magpie.dll");
}

// Without any install folder the core is not looked for by a relative name.
TEST_F(Folders, WithoutAnyInstallFolderTheCoreCountsAsMissing) {
    orvtest::DeleteHklmValue(kMakerKey, "");
    orvtest::DeleteHklmValue(kWindowsVersionKey, kProgramFilesDirValue);
    char folder[MAX_PATH] = "";
    EXPECT_NE(GetInstallFolder(folder, MAX_PATH, 0), 0);
    CScanCtrlDll core;
    // 0x80070002 is the HRESULT form of Windows error 2, file not found. The driver reports the
    // same situation as kBadArgument and keeps a null core.
    EXPECT_EQ(core.load(), static_cast<int32_t>(0x80070002));
    EXPECT_FALSE(core.loaded());
    auto d = MakeDriver();
    EXPECT_EQ(d->create_isis_core(), kBadArgument);
    EXPECT_EQ(d->Core(), nullptr);
}

namespace {
// The core's scanner information as far as the STI name goes.
class FakeScannerInformation : public IOrvScannerInformation {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override { return *out = nullptr, E_NOINTERFACE; }
    // The counts are constant and Destroy does nothing because the test owns this object on its
    // stack.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    const char* STDMETHODCALLTYPE GetFullName() override { return "Full"; }
    char* STDMETHODCALLTYPE CopyName(char* buffer, int) override { return buffer; }
    const char* STDMETHODCALLTYPE GetFeederDriverName() override { return ""; }
    const char* STDMETHODCALLTYPE GetFeederScannerName() override { return ""; }
    const char* STDMETHODCALLTYPE GetFlatbedName() override { return ""; }
    const char* STDMETHODCALLTYPE GetStiDeviceName() override { return "PLT-470 Flatbed"; }
    const wchar_t* STDMETHODCALLTYPE GetDeviceKey() override { return L"{6BDD1FC6}\\0003"; }
    BOOL STDMETHODCALLTYPE IsFlatbedPresent() override { return TRUE; }
    BOOL STDMETHODCALLTYPE IsFeederConnected() override { return FALSE; }
    void STDMETHODCALLTYPE Destroy() override {}
};

// The rest of the entry is zeroed. The name is copied without a length check, so it must fit
// szName. The key text marks an entry that has not been rewritten.
kit::STIDeviceNameC Entry(const char* name) {
    kit::STIDeviceNameC e{};
    std::strcpy(e.szName, name);
    wcscpy(e.szDeviceKey, L"old key");
    return e;
}
}  // namespace

TEST(StiNames, FirstNameFollowsTheCore) {
    FakeScannerInformation info;
    // The key tells a rewritten entry from an untouched one where the name cannot: an entry
    // already named like the core's keeps "old key", while one differing just in case gets both
    // the core's name and its key.
    struct Case {
        std::vector<const char*> names;
        bool withInfo;
        const char* first;
        const wchar_t* key;
    } cases[] = {
        {{"other"}, false, "other", L"old key"},
        {{"other", "second"}, true, "other", L"old key"},              // two devices: left alone
        {{""}, true, "", L"old key"},
        {{"PLT-470 Flatbed"}, true, "PLT-470 Flatbed", L"old key"},    // already the core's
        {{"plt-470 flatbed"}, true, "PLT-470 Flatbed", L"{6BDD1FC6}\\0003"},  // case counts
        {{"other"}, true, "PLT-470 Flatbed", L"{6BDD1FC6}\\0003"},
    };
    auto d = MakeDriver();
    for (const Case& c : cases) {
        d->STIDeviceNames.clear();
        for (const char* n : c.names) d->STIDeviceNames.push_back(Entry(n));
        ScsiIoTypeSTI2::change(d.get(), c.withInfo ? &info : nullptr);
        EXPECT_STREQ(d->STIDeviceNames[0].szName, c.first) << c.names[0];
        EXPECT_STREQ(d->STIDeviceNames[0].szDeviceKey, c.key) << c.names[0];
    }
    d->STIDeviceNames.clear();
    EXPECT_FALSE(d->MatchSTI("PLT-470 Flatbed"));  // no core
}

// The capability table is adjusted by the core once per loaded module, at the
// first request after a core exists: a request while there is none leaves the
// adjustment for later. The core double is installed where this program's
// driver object looks for its core.
TEST(Capabilities, AdjustedAtTheFirstRequestAfterALateCore) {
    char program[MAX_PATH] = "", core[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    ASSERT_TRUE(CorePathFor(program, core, sizeof core));
    // The core's folder is taken without its last backslash, while the fixture's path below keeps
    // it so that the file name can follow.
    const std::string folder = std::string(core).substr(0, std::string(core).find_last_of('\\'));
    const std::string fixture = std::string(program).substr(0, std::string(program).find_last_of('\\') + 1) +
                                "pxncoredouble.dll";
    CreateDirectoryA(folder.c_str(), nullptr);
    // FALSE allows overwriting, so a copy left by an interrupted run does no harm. The result of
    // creating the folder is not checked because it may exist already; a missing folder fails
    // here.
    ASSERT_TRUE(CopyFileA(fixture.c_str(), core, FALSE)) << GetLastError();

    auto d = MakeDriver();
    EXPECT_EQ(d->GetCapabilities()[0].value, 150u) << "the table, before any core";
    ASSERT_EQ(d->create_isis_core(), kOk);
    // This finds a module that is already loaded and adds no reference. It therefore proves that
    // the driver loaded the core from this very path, and there is nothing to free.
    HMODULE double_ = GetModuleHandleA(core);
    ASSERT_NE(double_, nullptr);
    auto record = reinterpret_cast<CoreDoubleRecordFn>(reinterpret_cast<void*>(GetProcAddress(double_, "CoreDoubleRecord")));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::string(record()).find("adjusted"), std::string::npos) << record();
    // The first call triggers the adjustment and the second must not repeat it; the double's
    // record tells the two apart.
    d->GetCapabilities();
    d->GetCapabilities();
    EXPECT_NE(std::string(record()).find("adjusted 132 rows\n"), std::string::npos) << record();
    EXPECT_EQ(std::string(record()).find("adjusted again"), std::string::npos) << "once per module";
    // The driver goes first, since Windows does not delete a DLL file that is still loaded, and
    // the folder can be removed only once it is empty.
    d.reset();
    DeleteFileA(core);
    RemoveDirectoryA(folder.c_str());
}
