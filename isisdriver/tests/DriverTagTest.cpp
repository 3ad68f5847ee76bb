// The driver's tag objects through the kit's message handling (the call-back
// object's DrvSend), with the core double loaded as this program's magpie.dll
// for the tag hook, the scanner information and the flatbed-profile answer.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CoreDouble.h"
#include "OrvSDKDriverC.h"
#include "SDKDriver.h"
#include "ScanCtrlDll.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

using namespace orv;
using namespace orv::isis;
using namespace orv::pxn;

namespace {
// Message parameters are 32-bit LONGs, so addresses travel through them as integers. The narrowing
// keeps the whole address only in a 32-bit process, and the object pointed to must stay alive
// until the message returns.
int32_t Ptr(const void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }
int32_t Arg(uint16_t tag, uint16_t index) { return MakeTagArg(tag, index); }

// The downcast is unchecked and relies on NewSDKDriver creating an SDK_DRIVERC. The driver is
// returned unstarted: Start calls NewDriver and then StartDriver, while the test without a core
// uses it as it is.
std::unique_ptr<SDK_DRIVERC> MakeDriver() {
    return std::unique_ptr<SDK_DRIVERC>(static_cast<SDK_DRIVERC*>(NewSDKDriver()));
}

// Fn must match the exported function's real signature, since nothing checks it. GetProcAddress
// gives null for a name the module does not export, and that null is passed on to the caller.
template <typename Fn>
Fn Export(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The 103 tags in their order of registration.
const char* const kNames[] = {
    "DocumentPlace", "Configurations", "Config_1", "ScannerID", "Rescan", "DefaultPageSize", "Feeder", "ScanType",
    "TwainScanMode", "ManualTimeout", "NopageTimeout", "MaxPages", "ScanAhead", "ScanAheadMaxPages",
    "ScanAheadPages", "Window", "SubWindow", "SubWindowCount", "WindowCountFront", "WindowCountBack", "PageSize",
    "XResolution", "YResolution", "ScanOrientation", "DataOrientation", "PageOrientation", "FeedOrientation",
    "TotalOrientation", "SnapCoords", "Units", "XPositionInch", "YPositionInch", "ImageWidthInch",
    "ImageLengthInch", "XPosition", "YPosition", "ImageWidth", "ImageLength", "Mode", "SamplesPerPixel",
    "BitsPerSample", "PhotoMetric", "ScanBitsPerPixel", "ModeLimit", "Compression", "Group3Options", "KFactor",
    "PlanarConfiguration", "FillOrder", "Dither", "ColorReductMethod", "ColorMap", "BrightnessAuto",
    "BrightnessManual", "Brightness", "ContrastAuto", "ContrastManual", "Contrast", "PreviewResolution",
    "PreviewMode", "PreviewSpeed", "PreviewCallback", "MoreSettings", "ExtendedDialog", "YieldProc",
    "UseOldAffects", "Bufsize", "MaxTime", "Bell", "InteralManualFeed", "FeederAutomaticOption", "PageSizeUI",
    "DisableTimer", "DetectJobSep", "GammaTableBuffer", "GammaTableBufferLength", "Manufacturer", "ScannerModel",
    "DropOut", "ColorEnhance", "DropOutRGB", "DropOutRange", "TextEnhance", "TextEnhanceMode",
    "TextEnhanceBrightness", "TextEnhanceContrast", "DetectPageType", "PlatenLength", "CoverOpenedScan",
    "FlatbedScannerID", "JobSepDetected", "LastPageSide", "LastPageEndorser", "BarDataType", "BarDataXPosition",
    "BarDataYPosition", "BarDataWidth", "BarDataLength", "BarDataText", "DetectedImagePositionXOffset",
    "RecognizedAngle", "ScannedPageCount", "FeedCount",
};

// The numbers the driver reports, in order, with its capability table
// (11100 = 7357: a window bit, not both manual-timeout bits; no Group 3).
const int32_t kNumbers[] = {
    2177, 1536, 1537, 1290, 1538, 1283, 1300, 5363, 5361, 1284, 1293, 1404, 1301, 1690, 1709, 1711, 1708, 1707,
    1294, 282,  283,  275,  276,  296,  286,  287,  256,  257,  277,  258,  262,  5412, 5371, 259,  1292, 284,
    266,  1280, 4159, 320,  1282, 1281, 5373, 5411, 1681, 1298, 1680, 1299, 5374, 1287, 1285, 1288, 2140, 1925,
    5632, 1447, 5980, 5981, 1410, 1823, 1892, 1893, 4880, 1848, 1850, 1902, 5792, 1291, 1958, 1989, 1448, 1791,
    5086, 1730, 1731, 1732, 1733, 1734, 1735, 1926, 1841, 1829, 1830,
};

// The keys of a section of a settings file.
std::set<std::string> Keys(const std::string& file, const char* section) {
    std::vector<char> buffer(32768);
    // A null key name makes the call return the names of the section's keys instead of a value.
    // Each name ends in a null and one more null ends the list.
    const DWORD n = GetPrivateProfileStringA(section, nullptr, "", buffer.data(), static_cast<DWORD>(buffer.size()),
                                             file.c_str());
    std::set<std::string> keys;
    // Steps over one name and its terminator at a time. For the keys A and BC the names start at
    // offsets 0 and 2, and the empty string at 5 ends the walk. A missing section leaves the
    // buffer empty and gives an empty set.
    for (const char* p = buffer.data(); p < buffer.data() + n && *p; p += std::strlen(p) + 1) keys.insert(p);
    return keys;
}

// A missing key and a key with an empty value both come back as an empty string, so a comparison
// with a non-empty text also proves that the key exists. Values are cut at 255 characters.
std::string Profile(const std::string& file, const char* section, const char* key) {
    char value[256] = "";
    GetPrivateProfileStringA(section, key, "", value, sizeof value, file.c_str());
    return value;
}

std::string TempFile(const char* name) {
    char folder[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, folder);
    // GetTempPathA ends its result with a backslash, so the name is appended directly. The full
    // path matters, because the profile functions look for a bare file name in the Windows folder.
    const std::string path = std::string(folder) + name;
    // Removes a file left by an earlier run, whose old keys would otherwise turn up in the key
    // sets that the tests compare.
    DeleteFileA(path.c_str());
    return path;
}

// Messages to one driver through its call-back object.
class TagClient {
public:
    // The call-back object is borrowed, not owned: it has to outlive this client, and the client
    // never releases it.
    explicit TagClient(IOrvPxnDriver* cb) : m_cb(cb) {}
    int Send(WORD msg, LONG p1, LONG p2) { return m_cb->DrvSend(msg, p1, p2); }
    int32_t Long(uint16_t tag, uint16_t index = 0) {
        // An unlikely start value, so that a handler which returns 0 without storing anything
        // shows up as a wrong number. The check is an EXPECT because gtest's ASSERT macros cannot
        // be used in a function that returns a value.
        int32_t v = 0x7EEEEEEE;
        EXPECT_EQ(Send(PIX_TAG_GET_LONG, Arg(tag, index), Ptr(&v)), 0) << tag;
        return v;
    }
    Rational Rat(uint16_t tag) {
        // A rational is passed as two consecutive 32-bit integers, numerator first.
        int32_t v[2] = {0, 0};
        EXPECT_EQ(Send(PIX_TAG_GET_RATIONAL, tag, Ptr(v)), 0) << tag;
        return {v[0], v[1]};
    }
    std::string Ascii(uint16_t tag) {
        char text[600] = "";
        EXPECT_EQ(Send(PIX_TAG_GET_ASCII, tag, Ptr(text)), 0) << tag;
        return text;
    }
    int Count(uint16_t tag) {
        uint16_t n[2] = {0, 0};
        EXPECT_EQ(Send(PIX_CHOICE_GET_COUNT, tag, Ptr(n)), 0) << tag;
        return n[0];
    }
    std::string ChoiceText(uint16_t tag, uint16_t i) {
        char text[600] = "";
        EXPECT_EQ(Send(PIX_CHOICE_GET_ASCII, Arg(tag, i), Ptr(text)), 0) << tag << " " << i;
        return text;
    }
    // Asks for the count first and then for the text of each index from 0. If the count request
    // fails, the count stays 0 and the result is an empty list besides the reported failure.
    std::vector<std::string> ChoiceTexts(uint16_t tag) {
        std::vector<std::string> out;
        const int n = Count(tag);
        for (int i = 0; i < n; ++i) out.push_back(ChoiceText(tag, static_cast<uint16_t>(i)));
        return out;
    }
    std::vector<int32_t> ChoiceLongs(uint16_t tag) {
        std::vector<int32_t> out;
        const int n = Count(tag);
        for (int i = 0; i < n; ++i) {
            int32_t v = 0;
            EXPECT_EQ(Send(PIX_CHOICE_GET_LONG, Arg(tag, static_cast<uint16_t>(i)), Ptr(&v)), 0);
            out.push_back(v);
        }
        return out;
    }

private:
    IOrvPxnDriver* m_cb;
};

// A driver started with the core double as its core.
class DriverTags : public ::testing::Test {
protected:
    void SetUp() override {
        char program[MAX_PATH] = "", core[MAX_PATH] = "";
        GetModuleFileNameA(nullptr, program, MAX_PATH);
        // Gives the path at which the driver looks for its core, derived from this program's own
        // path. The double is copied to that place so that the driver loads it as its core.
        ASSERT_TRUE(CorePathFor(program, core, sizeof core));
        m_core = core;
        m_folder = m_core.substr(0, m_core.find_last_of('\\'));
        // The fixture DLL is expected in the test program's own folder. The + 1 keeps the trailing
        // backslash, so the file name can be appended directly.
        const std::string fixture =
            std::string(program).substr(0, std::string(program).find_last_of('\\') + 1) + "pxncoredouble.dll";
        // The result is ignored because the folder may remain from an earlier run. A folder that
        // really could not be made shows up in the copy below, which also overwrites an old core
        // file.
        CreateDirectoryA(m_folder.c_str(), nullptr);
        ASSERT_TRUE(CopyFileA(fixture.c_str(), core, FALSE)) << GetLastError();
        // The driver loads the same path and therefore gets the same module instance. What the
        // tests store through m_set and m_text is thus what the driver is answered with, and
        // m_calls counts the driver's own requests.
        m_double = LoadLibraryA(core);  // the double's lists outlive the driver's use of it
        ASSERT_NE(m_double, nullptr);
        // Clears the double's state before the test stores its own texts and numbers, so that
        // nothing set earlier can leak into the answers.
        Export<CoreDoubleResetFn>(m_double, "CoreDoubleReset")();
        m_set = Export<CoreDoubleSetFn>(m_double, "CoreDoubleSet");
        m_text = Export<CoreDoubleSetTextFn>(m_double, "CoreDoubleSetText");
        m_calls = Export<CoreDoubleHookCallsFn>(m_double, "CoreDoubleHookCalls");
        m_live = Export<CoreDoubleLiveObjectsFn>(m_double, "CoreDoubleLiveObjects");
    }
    // Kept apart from SetUp so that a test can give the double its lists and bits before the
    // driver starts. The client is created last, since it needs the started driver's call-back
    // object, and the check on TagHook shows that the driver has connected to its core.
    void Start() {
        d = MakeDriver();
        d->NewDriver();
        d->StartDriver();
        ASSERT_NE(d->TagHook(), nullptr);
        tags = std::make_unique<TagClient>(d->CallBack());
    }
    // The order matters: the driver is ended and destroyed before the double's live objects are
    // counted, and the double is unloaded before its file is deleted, because Windows does not
    // delete a loaded DLL. gtest runs this even after a fatal failure in SetUp, hence the null
    // checks.
    void TearDown() override {
        if (d) {
            d->EndDriver();
            d.reset();
        }
        if (m_live) {
            EXPECT_EQ(m_live(), 0) << "every enumeration released";
        }
        if (m_double) FreeLibrary(m_double);
        DeleteFileA(m_core.c_str());
        RemoveDirectoryA(m_folder.c_str());
    }
    // Reaches the tag object itself, past the message handling. Tags that have no number, such as
    // SnapCoords, can be tested only this way, and so can object state that no message exposes.
    kit::SDKTagBaseC* Tag(const char* name) { return d->FindTagByName(name); }

    std::unique_ptr<SDK_DRIVERC> d;
    std::unique_ptr<TagClient> tags;
    HMODULE m_double = nullptr;
    CoreDoubleSetFn m_set = nullptr;
    CoreDoubleSetTextFn m_text = nullptr;
    CoreDoubleHookCallsFn m_calls = nullptr;
    CoreDoubleLiveObjectsFn m_live = nullptr;
    std::string m_core, m_folder;
};
}  // namespace

// --- the set ---

TEST_F(DriverTags, NamesAndNumbersInRegistrationOrder) {
    Start();
    const auto& entries = d->Tags();
    ASSERT_EQ(entries.size(), 103u);
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_STREQ(entries[i].tag->GetName(), kNames[i]) << i + 1;

    // Tag 0 stands for the list of tag numbers: its length is the number of entries, and reading
    // it at index i gives the i-th number. The list is shorter than the table of names because
    // tags without a number are left out.
    int32_t count = 0;
    ASSERT_EQ(tags->Send(PIX_TAG_GET_LENGTH, 0, Ptr(&count)), 0);
    ASSERT_EQ(count, static_cast<int32_t>(std::size(kNumbers)));
    std::vector<int32_t> numbers;
    for (int32_t i = 0; i < count; ++i) numbers.push_back(tags->Long(0, static_cast<uint16_t>(i)));
    EXPECT_EQ(numbers, std::vector<int32_t>(std::begin(kNumbers), std::end(kNumbers)));

    // Window has its number; ManualTimeout and Group3Options are reached by name only.
    EXPECT_EQ(Tag("Window")->TagNumber(), TAG_WINDOW);
    EXPECT_EQ(Tag("ManualTimeout")->TagNumber(), 0);
    EXPECT_EQ(Tag("Group3Options")->TagNumber(), 0);
    int32_t value = 0;
    // A constant exists for this tag, but its object reports number 0, so a lookup by number does
    // not find it.
    EXPECT_EQ(tags->Send(PIX_TAG_GET_LONG, TAG_MANUAL_TIMEOUT, Ptr(&value)), kNoSuchTag);
    // Identities of the tags without a number.
    EXPECT_EQ(Tag("SnapCoords")->TagId(), 0x00100010u);
    EXPECT_EQ(Tag("ImageLengthInch")->TagId(), 0x00100014u);
}

// Saves a section, compares its keys and texts, changes the values and restores them, then saves
// again under the core's flatbed answer. The thirteen tags give 25 keys: eleven have one key each,
// and the two resolutions have one for each of the seven windows from -3 to 3, which makes 11 +
// 14.
TEST_F(DriverTags, SettingsFileHoldsTheThirteenSavedTags) {
    Start();
    ASSERT_EQ(tags->Send(PIX_TAG_SET_LONG, TAG_XPOSITION, 100), 0);   // 1/3 inch at 300 dpi
    // XResolution is indexed by Window, so selecting window 2 directs the next write to that
    // window's value alone. Window then goes back to 0, which lets the check after the save prove
    // that saving leaves the selection as it was.
    ASSERT_EQ(tags->Send(PIX_TAG_SET_LONG, TAG_WINDOW, 2), 0);
    int32_t res[2] = {150, 1};
    ASSERT_EQ(tags->Send(PIX_TAG_SET_RATIONAL, TAG_XRESOLUTION, Ptr(res)), 0);
    ASSERT_EQ(tags->Send(PIX_TAG_SET_LONG, TAG_WINDOW, 0), 0);
    const std::string file = TempFile("pxn-tags.ini");
    // The section name and the file path are passed as addresses in the two parameters.
    ASSERT_EQ(tags->Send(PIX_TAG_SAVE_FILE, Ptr("Saved"), Ptr(file.c_str())), 0);

    std::set<std::string> expected = {"DocumentPlace", "PageSize", "ScanOrientation", "DataOrientation",
                                      "XPositionInch", "YPositionInch", "ImageWidthInch", "ImageLengthInch",
                                      "InteralManualFeed", "FeederAutomaticOption", "CoverOpenedScan"};
    for (int w = -3; w <= 3; ++w) {
        expected.insert("XResolution(" + std::to_string(w) + ")");
        expected.insert("YResolution(" + std::to_string(w) + ")");
    }
    EXPECT_EQ(Keys(file, "Saved"), expected);
    // A rational with denominator 1 is written as a plain number, so 150/1 becomes 150. Others are
    // written as reduced fractions: 100 pixels at 300 dpi are 1/3 inch, and 2550 pixels are 8.5
    // inches, or 17/2.
    EXPECT_EQ(Profile(file, "Saved", "XResolution(2)"), "150");
    EXPECT_EQ(Profile(file, "Saved", "XResolution(0)"), "300");
    EXPECT_EQ(Profile(file, "Saved", "XPositionInch"), "1/3");
    EXPECT_EQ(Profile(file, "Saved", "ImageWidthInch"), "17/2");  // 2550 pixels
    EXPECT_EQ(tags->Long(TAG_WINDOW), 0) << "the index tag is put back";

    // Round trip: other values, then the file again.
    ASSERT_EQ(tags->Send(PIX_TAG_SET_LONG, TAG_XPOSITION, 7), 0);
    // Window 2 gets another resolution as well, so that the restore has to bring back an indexed
    // value and not just the one for window 0.
    ASSERT_EQ(tags->Send(PIX_TAG_SET_LONG, TAG_WINDOW, 2), 0);
    ASSERT_EQ(tags->Send(PIX_TAG_SET_LONG, TAG_XRESOLUTION, 600), 0);
    ASSERT_EQ(tags->Send(PIX_TAG_SET_LONG, TAG_WINDOW, 0), 0);
    ASSERT_EQ(tags->Send(PIX_TAG_SET_LONG, TAG_COVER_OPENED_SCAN, 1), 0);
    ASSERT_EQ(tags->Send(PIX_TAG_RESTORE_FILE, Ptr("Saved"), Ptr(file.c_str())), 0);
    // XPosition has no key of its own in the file. Its 100 pixels come back through XPositionInch:
    // 1/3 inch at the 300 dpi of window 0.
    EXPECT_EQ(tags->Long(TAG_XPOSITION), 100);
    EXPECT_EQ(tags->Long(TAG_COVER_OPENED_SCAN), 0);
    ASSERT_EQ(tags->Send(PIX_TAG_SET_LONG, TAG_WINDOW, 2), 0);
    EXPECT_EQ(tags->Rat(TAG_XRESOLUTION).numerator, 150);

    // The flatbed's copy: every key ends "_flatbed" while the core says so.
    m_set("flatbedProfile", 1);
    ASSERT_EQ(tags->Send(PIX_TAG_SAVE_FILE, Ptr("Flatbed"), Ptr(file.c_str())), 0);
    m_set("flatbedProfile", 0);
    const std::set<std::string> flatbed = Keys(file, "Flatbed");
    // Equal sizes, together with every expected key being found below, prove that no plain key was
    // written beside the flatbed ones.
    EXPECT_EQ(flatbed.size(), expected.size());
    for (const std::string& key : expected) {
        // The suffix goes between the name and the window index: XResolution(2) becomes
        // XResolution_flatbed(2). A key without a parenthesis makes find return npos, so base is
        // the whole key and PageSize becomes PageSize_flatbed.
        const std::string base = key.substr(0, key.find('('));
        EXPECT_EQ(flatbed.count(base + "_flatbed" + key.substr(base.size())), 1u) << key;
    }
    DeleteFileA(file.c_str());
}

// The driver is neither started nor given a core here, so the tags have to answer from the kit's
// own stock values and from what was stored.
TEST(DriverTagsWithoutCore, PlainKeysAndStockFallbacks) {
    auto d = std::unique_ptr<SDK_DRIVERC>(static_cast<SDK_DRIVERC*>(NewSDKDriver()));
    // The call-back object is built by hand around the unstarted driver. It is declared after the
    // driver and is therefore destroyed before it.
    COrvSDKDriverC cb(d.get());
    TagClient tags(&cb);
    const std::string file = TempFile("pxn-nocore.ini");
    ASSERT_EQ(tags.Send(PIX_TAG_SAVE_FILE, Ptr("Plain"), Ptr(file.c_str())), 0);
    const std::set<std::string> keys = Keys(file, "Plain");
    // The same 25 keys as with a core: eleven single ones and seven windows for each of the two
    // resolutions.
    EXPECT_EQ(keys.size(), 25u);
    for (const std::string& key : keys) EXPECT_EQ(key.find("_flatbed"), std::string::npos) << key;
    DeleteFileA(file.c_str());

    // Without the core's lists: DocumentPlace any value, ScanAhead {0, 1}
    // default 0, PageSize the kit's stock sizes.
    EXPECT_EQ(tags.Count(TAG_DOCUMENT_PLACE), 0);
    // With no list there is nothing to check a value against, so even 77 is kept, and the default
    // request below follows it.
    ASSERT_EQ(tags.Send(PIX_TAG_SET_LONG, TAG_DOCUMENT_PLACE, 77), 0);
    EXPECT_EQ(tags.Long(TAG_DOCUMENT_PLACE), 77);
    int32_t def = -1;
    ASSERT_EQ(tags.Send(PIX_TAG_GET_LONG_DEF, TAG_DOCUMENT_PLACE, Ptr(&def)), 0);
    EXPECT_EQ(def, 77) << "the current raw value";
    EXPECT_EQ(tags.ChoiceLongs(TAG_SCANAHEAD), (std::vector<int32_t>{0, 1}));
    ASSERT_EQ(tags.Send(PIX_TAG_GET_LONG_DEF, TAG_SCANAHEAD, Ptr(&def)), 0);
    EXPECT_EQ(def, 0);
    EXPECT_EQ(tags.ChoiceTexts(TAG_PAGESIZE), std::vector<std::string>{"Scanner's Maximum"});
    EXPECT_EQ(tags.Long(TAG_FEEDER), 1) << "the capability value, unadjusted";
}

// --- tables ---

TEST_F(DriverTags, ChoicesOfTheDriversOwnTags) {
    Start();
    // One row per tag. For a range, values holds the low and high ends and step is compared; for a
    // list, the whole sequence is compared, order included, and step is not looked at. plainFlags
    // marks tags whose choices leave the tag's choice flags out.
    struct Case {
        const char* name;
        std::vector<int32_t> values;  // the list, or low and high of a range
        bool range;
        int32_t step, def;
        bool plainFlags;
    } cases[] = {
        {"Feeder", {1}, false, 0, 1, false},
        {"MaxPages", {500}, false, 0, 500, false},
        {"ScanAheadMaxPages", {0, 500}, true, 1, 0, false},
        {"Window", {-3, 3}, true, 1, 0, true},
        {"SubWindow", {0}, false, 0, 0, false},
        {"WindowCountFront", {1, 3}, true, 1, 1, true},
        {"WindowCountBack", {1, 3}, true, 1, 1, true},
        {"ScanOrientation", {1}, false, 0, 1, false},
        {"DataOrientation", {1, 2, 3, 4}, false, 0, 1, false},
        {"Units", {0, 1, 2}, false, 0, 2, false},
        {"Compression", {1, 2, 3, 4, 5, 6, 34661, 50002, 50008, 50013}, false, 0, 1, false},
        {"BrightnessAuto", {0, 0}, true, 1, 0, false},
        {"ContrastAuto", {0, 0}, true, 1, 0, false},
        {"PreviewSpeed", {0, 1}, false, 0, 1, false},
        {"UseOldAffects", {0, 1}, false, 0, 1, false},
        {"Bufsize", {8192}, false, 0, 8192, false},
        {"MaxTime", {10}, false, 0, 10, false},
        {"Bell", {0}, false, 0, 0, false},
        {"InteralManualFeed", {0, 1, 2, 3}, false, 0, 0, false},
        {"FeederAutomaticOption", {0, 1, 2}, false, 0, 0, false},
        {"DetectJobSep", {0, 1, 2, 3, 4, 5, 6}, false, 0, 0, false},
        {"GammaTableBuffer", {0, 255}, true, 1, 0, false},
        {"GammaTableBufferLength", {256}, false, 0, 256, false},
        {"DropOut", {0, 1, 2, 3, 4, 7}, false, 0, 0, false},
        {"ColorEnhance", {0, 1, 2, 3, 4}, false, 0, 0, false},
        {"DropOutRGB", {0, 16777215}, true, 1, 0, false},
        {"DropOutRange", {6, 358}, true, 2, 40, true},
        {"TextEnhanceMode", {0, 1, 2, 3, 4, 5}, false, 0, 0, false},
        {"TextEnhanceBrightness", {1, 255}, true, 1, 128, true},
        {"TextEnhanceContrast", {1, 255}, true, 1, 128, true},
        {"DetectPageType", {0, 1}, false, 0, 0, false},
        {"CoverOpenedScan", {0, 1}, false, 0, 0, false},
        {"JobSepDetected", {0, 1}, false, 0, 0, false},
        {"LastPageSide", {0, 1}, false, 0, 0, false},
    };
    d->m_bAllTagsEnabled = 1;  // full lists, whatever the enable tests say
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::SDKTagBaseC* tag = Tag(c.name);
        ASSERT_NE(tag, nullptr);
        // The flags have to be set before GetChoices, which copies them into the object it builds,
        // except for the plainFlags rows, which report 0. They are cleared straight afterwards so
        // that later requests build their choices without them.
        tag->m_dwChoiceFlags = 0x40;
        // GetChoices hands over a new object that the caller must delete. It stays valid after the
        // tag's flags are cleared.
        std::unique_ptr<kit::SDKChoiceC> choices(tag->GetChoices());
        tag->m_dwChoiceFlags = 0;
        ASSERT_NE(choices, nullptr);
        EXPECT_EQ(choices->Flags(), c.plainFlags ? 0u : 0x40u);
        EXPECT_EQ(choices->DefaultLong(), c.def);
        if (c.range) {
            ASSERT_TRUE(choices->IsRange());
            // The three start at -1, so that an end or step the object does not fill in cannot
            // pass for a 0 in the table.
            int32_t low = -1, high = -1, step = -1;
            choices->GetLong(kChoiceLow, &low);
            choices->GetLong(kChoiceHigh, &high);
            choices->GetLong(kChoiceStep, &step);
            EXPECT_EQ(low, c.values[0]);
            EXPECT_EQ(high, c.values[1]);
            EXPECT_EQ(step, c.step);
        } else {
            EXPECT_EQ(choices->EnumerateLong(), c.values);
        }
    }
    EXPECT_EQ(Tag("GammaTableBuffer")->ElementsPerValue(), 256);
    // Switched back before the message checks that follow, so that they run under the normal
    // enable rules again.
    d->m_bAllTagsEnabled = 0;

    // Text tags with every text allowed.
    EXPECT_EQ(tags->Ascii(TAG_MANUFACTURER), "Norvi");
    EXPECT_EQ(tags->Ascii(TAG_SCANNER_MODEL), "Flatbed Scanner Unit 470");
    EXPECT_EQ(tags->Ascii(TAG_LASTPAGE_ENDORSER), "");
    // With every text allowed there is no fixed default: the default request returns the current
    // text, so the value just written comes back.
    ASSERT_EQ(tags->Send(PIX_TAG_SET_ASCII, TAG_BARDATA_TEXT, Ptr("4711")), 0);
    char def[64] = "";
    ASSERT_EQ(tags->Send(PIX_TAG_GET_ASCII_DEF, TAG_BARDATA_TEXT, Ptr(def)), 0);
    EXPECT_STREQ(def, "4711");
    // Any value, the current one as default.
    ASSERT_EQ(tags->Send(PIX_TAG_SET_LONG, TAG_FEED_COUNT, 123456), 0);
    EXPECT_EQ(tags->Long(TAG_FEED_COUNT), 123456);
    int32_t longDef = 0;
    ASSERT_EQ(tags->Send(PIX_TAG_GET_LONG_DEF, TAG_FEED_COUNT, Ptr(&longDef)), 0);
    EXPECT_EQ(longDef, 123456);
}

// Checks four properties that the tag objects carry: whether a tag is saved, whether it takes
// values from a scan, which tags index it, and its TWAIN number.
TEST_F(DriverTags, FlagsIndexTagsAndTwainValues) {
    Start();
    const std::set<std::string> saved = {"DocumentPlace", "PageSize", "XResolution", "YResolution", "ScanOrientation",
                                         "DataOrientation", "XPositionInch", "YPositionInch", "ImageWidthInch",
                                         "ImageLengthInch", "InteralManualFeed", "FeederAutomaticOption",
                                         "CoverOpenedScan"};
    const std::set<std::string> noScan = {"DefaultPageSize", "XResolution", "YResolution", "ScanOrientation",
                                          "DataOrientation", "XPositionInch", "YPositionInch", "ImageWidthInch",
                                          "ImageLengthInch", "XPosition", "YPosition", "ImageWidth", "ImageLength"};
    const std::set<std::string> byWindow = {"SubWindowCount", "XResolution", "YResolution", "SamplesPerPixel",
                                            "BitsPerSample", "Compression", "Dither", "Brightness", "Contrast",
                                            "DropOut", "ColorEnhance", "DropOutRGB", "DropOutRange", "TextEnhance",
                                            "TextEnhanceMode", "TextEnhanceBrightness", "TextEnhanceContrast",
                                            "DetectPageType"};
    const std::set<std::string> bySubWindow = {"XPosition", "YPosition", "ImageWidth", "ImageLength"};
    // Runs over all the names and not just the sets, so a tag that belongs to none of them is
    // checked too. KFactor, for example, must be unsaved, open to scan values and without an
    // index.
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        kit::SDKTagBaseC* tag = Tag(name);
        EXPECT_EQ(tag->IsSavedToFile() != 0, saved.count(name) == 1);
        EXPECT_EQ(tag->TakesScanValues() == 0, noScan.count(name) == 1);
        const char* const* index = nullptr;
        // Returns how many tags index this one and points index at their names. The outer index
        // comes first: Window, then SubWindow.
        const int n = tag->GetIndexTags(&index);
        if (byWindow.count(name)) {
            ASSERT_EQ(n, 1);
            EXPECT_STREQ(index[0], "Window");
        } else if (bySubWindow.count(name)) {
            ASSERT_EQ(n, 2);
            EXPECT_STREQ(index[0], "Window");
            EXPECT_STREQ(index[1], "SubWindow");
        } else {
            EXPECT_EQ(n, 0);
        }
    }
    // Never locked, even while disabled (Units by the kit's state word).
    d->m_dwUnits = 1;
    for (const char* name : {"Window", "WindowCountFront", "WindowCountBack", "SnapCoords", "Units"})
        EXPECT_FALSE(Tag(name)->IsLocked()) << name;
    // Compression is still at its default of 1, and KFactor is enabled only at 3, so here it
    // counts as disabled and therefore locked.
    EXPECT_TRUE(Tag("KFactor")->IsLocked()) << "disabled: the kit's rule";
    // The state word is put back, as it would keep Units disabled for the checks that follow.
    d->m_dwUnits = 0;

    struct Twain {
        uint16_t tag;
        uint32_t value;
    } twain[] = {{TAG_DOCUMENT_PLACE, 0x8062},   {TAG_FEEDER_AUTOMATIC_OPTION, 0x807B},
                 {TAG_COVER_OPENED_SCAN, 0x809C}, {TAG_LASTPAGE_SIDE, 0x18063},
                 {TAG_FLATBED_SCANNERID, 0x180B7}, {TAG_PAGESIZE, 0}};
    for (const Twain& t : twain) {
        // A non-zero start value, so that the 0 expected for PageSize has to be written by the
        // call itself.
        uint32_t value = 0xDEAD;
        ASSERT_EQ(d->KitTagMessage(PIX_TAG_GET_TWAININFO, t.tag, Ptr(&value)), 0);
        EXPECT_EQ(value, t.value) << t.tag;
    }
}

// Each enable test reads another tag or a driver state word at the time of the request. The steps
// therefore build on each other: a value set in one step stays in force for those after it.
TEST_F(DriverTags, EnableTestsAndDisabledValues) {
    Start();
    // KFactor reads 4 unless Compression is 3.
    EXPECT_EQ(tags->Long(TAG_KFACTOR), 4);
    // The message reports success although the value does not take effect, so a caller gets no
    // error when it writes to a disabled tag.
    ASSERT_EQ(tags->Send(PIX_TAG_SET_LONG, TAG_KFACTOR, 9), 0);
    EXPECT_EQ(tags->Long(TAG_KFACTOR), 4) << "a disabled tag ignores writes";
    ASSERT_EQ(tags->Send(PIX_TAG_SET_LONG, TAG_COMPRESSION, 3), 0);
    // The 9 is written again because the earlier write was dropped. Enabling the tag does not
    // bring it back.
    ASSERT_EQ(tags->Send(PIX_TAG_SET_LONG, TAG_KFACTOR, 9), 0);
    EXPECT_EQ(tags->Long(TAG_KFACTOR), 9);
    // PlanarConfiguration reads 1 unless SamplesPerPixel is 3.
    EXPECT_EQ(tags->Long(TAG_PLANARCONFIGURATION), 1);
    ASSERT_EQ(tags->Send(PIX_TAG_SET_LONG, TAG_SAMPLESPERPIXEL, 3), 0);
    ASSERT_EQ(tags->Send(PIX_TAG_SET_LONG, TAG_PLANARCONFIGURATION, 2), 0);
    EXPECT_EQ(tags->Long(TAG_PLANARCONFIGURATION), 2);
    // Units 0 disables SnapCoords, which then reads 0 and offers only 0.
    EXPECT_EQ(Tag("SnapCoords")->GetLong(0), 1);
    // TAG_RESUNIT is the number of the Units tag.
    ASSERT_EQ(tags->Send(PIX_TAG_SET_LONG, TAG_RESUNIT, 0), 0);
    EXPECT_FALSE(Tag("SnapCoords")->IsEnabled());
    EXPECT_EQ(Tag("SnapCoords")->GetLong(0), 0);
    std::unique_ptr<kit::SDKChoiceC> snap(Tag("SnapCoords")->GetChoices());
    EXPECT_EQ(snap->EnumerateLong(), std::vector<int32_t>{0});
    // ... but offers its full list while the kit saves or restores.
    d->m_bAllTagsEnabled = 1;
    snap.reset(Tag("SnapCoords")->GetChoices());
    EXPECT_EQ(snap->EnumerateLong(), (std::vector<int32_t>{0, 1}));
    d->m_bAllTagsEnabled = 0;
    // Units follows the kit's state word.
    EXPECT_TRUE(Tag("Units")->IsEnabled());
    d->m_dwUnits = 2;
    EXPECT_FALSE(Tag("Units")->IsEnabled());
    EXPECT_EQ(tags->Long(TAG_RESUNIT), 0);
    d->m_dwUnits = 0;
    // Colour reduction needs bit 0 of 13300 (0 here): disabled, reads 0.
    ASSERT_EQ(tags->Send(PIX_TAG_SET_LONG, TAG_PHOTOMETRICINTERPRETATION, 2), 0);
    EXPECT_FALSE(Tag("ColorReductMethod")->IsEnabled());
    EXPECT_EQ(tags->Long(TAG_COLOR_REDUCT_METHOD), 0);
    // FeedOrientation is enabled (13000 = 1); its disabled value would be 1.
    EXPECT_TRUE(Tag("FeedOrientation")->IsEnabled());
    EXPECT_EQ(Tag("FeedOrientation")->GetDisabledValue(), 1);
    // BrightnessAuto allows only 0 here, so the manual tags stay enabled:
    // their disabled values are 4002 = 128 and (4100 + 1) / 2 = 4.
    EXPECT_TRUE(Tag("BrightnessManual")->IsEnabled());
    EXPECT_EQ(Tag("BrightnessManual")->GetDisabledValue(), 128);
    EXPECT_EQ(Tag("ContrastManual")->GetDisabledValue(), 4);
    EXPECT_EQ(Tag("Rescan")->GetLong(0), 0) << "no batch";
}

// A value is stored as it was sent and fitted to the allowed choices when it is read. A value
// missing from a list is replaced by the default, while one outside a range or between its steps
// moves to a value within the range.
TEST_F(DriverTags, ReadsAreNormalisedAgainstTheChoices) {
    Start();
    // Stored on the object directly. The list is 0, 1, 2, 3, 4 and 7, so 5 falls into the gap
    // although it lies between the lowest and highest entries.
    Tag("DropOut")->SetLongValue(0, 5);
    EXPECT_EQ(tags->Long(TAG_DROPOUT), 0) << "not in the list: the default";
    // DropOutRange runs from 6 to 358 in steps of 2. A value halfway between two steps goes up, so
    // 7 reads 8 and 357 reads 358, while 1000 is cut to the upper end. The other rows are cut to
    // 255 or raised to 1.
    struct Case {
        uint16_t tag;
        int32_t stored, read;
    } cases[] = {
        {TAG_TEXT_ENHANCE_BRIGHTNESS, 999, 255}, {TAG_TEXT_ENHANCE_BRIGHTNESS, -5, 1},
        {TAG_DROPOUT_RANGE, 7, 8},               {TAG_DROPOUT_RANGE, 357, 358},
        {TAG_DROPOUT_RANGE, 1000, 358},          {TAG_WINDOW_COUNT_FRONT, 0, 1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(tags->Send(PIX_TAG_SET_LONG, c.tag, c.stored), 0);
        EXPECT_EQ(tags->Long(c.tag), c.read) << c.tag << " " << c.stored;
    }
}

TEST_F(DriverTags, ChoiceTexts) {
    // The star marks the current entry. The value 5 has no text of its own and shows that such an
    // entry stays in the list as "unknown" instead of being dropped.
    m_text("GetDocumentPlaceList", "0,1*,2,5");
    Start();
    EXPECT_EQ(tags->ChoiceTexts(TAG_DOCUMENT_PLACE),
              (std::vector<std::string>{"Auto", "Flatbed", "Main Scanner", "unknown"}));
    EXPECT_EQ(tags->ChoiceTexts(TAG_FEEDER_AUTOMATIC_OPTION),
              (std::vector<std::string>{"Simplex", "Duplex", "Skip blank page"}));
    EXPECT_EQ(tags->ChoiceTexts(TAG_RESUNIT), (std::vector<std::string>{"Pixels", "Inches", "Centimeters"}));
    // Called directly, because 3 and 4 are not among the choices that Units offers and no message
    // could ask for their texts.
    EXPECT_STREQ(UnitsText(3), "Points");
    EXPECT_STREQ(UnitsText(4), "unknown");
    // The kit's stock resolutions (no list from the core): 100 ... 1200.
    const std::vector<std::string> dpi = tags->ChoiceTexts(TAG_XRESOLUTION);
    ASSERT_EQ(dpi.size(), 8u);
    EXPECT_EQ(dpi[4], "300 dpi");
    uint16_t length = 0;
    // The length does not count the terminating null: "1200 dpi" is 8 characters, so a caller
    // needs a buffer of 9 bytes to hold it.
    ASSERT_EQ(tags->Send(PIX_CHOICE_GET_ASCII_LEN, Arg(TAG_XRESOLUTION, 7), Ptr(&length)), 0);
    EXPECT_EQ(length, 8) << "1200 dpi";
}

TEST_F(DriverTags, PageSizeUIWritesThroughToPageSize) {
    // Both of the core's page size lists contain Letter, so the name is an allowed choice in
    // either one and the write is not replaced by a default.
    m_text("GetPageSizeEnum", "A4:2480:3508*,Letter:2550:3300");
    m_text("GetPageSizeEnum2", "A4:2480:3508*,Letter:2550:3300");
    Start();
    EXPECT_EQ(tags->Ascii(TAG_PAGESIZE), "A4");
    // PageSizeUI alone is written. PageSize was on the list's default A4 before, so its change to
    // Letter can come only from this write.
    Tag("PageSizeUI")->SetAscii("Letter");
    EXPECT_EQ(Tag("PageSizeUI")->GetAscii(), "Letter");
    EXPECT_EQ(tags->Ascii(TAG_PAGESIZE), "Letter");
}

// --- choices from the core ---

TEST_F(DriverTags, ListsComeFromTheHookOnceUntilTheSideChanges) {
    // Entries are separated by commas, each a name with two sizes, and a star marks the current
    // one. The choice text is the name alone. Two entries are starred here to show which of them
    // becomes the default.
    m_text("GetPageSizeEnum", "A4:2480:3508,Letter:2550:3300*,Legal:2550:4200*");
    m_text("GetXResolutionEnum", "150,300,600");
    m_text("GetScanAheadList", "0,1,2");
    m_text("ScanTypeList", "1,2*");
    m_text("GetPageSizeList", "B5:2150:3035");
    Start();
    EXPECT_EQ(tags->ChoiceTexts(TAG_PAGESIZE), (std::vector<std::string>{"A4", "Letter", "Legal"}));
    char def[64] = "";
    ASSERT_EQ(tags->Send(PIX_TAG_GET_ASCII_DEF, TAG_PAGESIZE, Ptr(def)), 0);
    EXPECT_STREQ(def, "Legal") << "two current: the later";
    int32_t rat[2] = {0, 0};
    ASSERT_EQ(tags->Send(PIX_TAG_GET_RATIONAL_DEF, TAG_XRESOLUTION, Ptr(rat)), 0);
    EXPECT_EQ(rat[0], 150) << "none current: the first";
    EXPECT_EQ(tags->ChoiceLongs(TAG_SCANAHEAD), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(tags->Long(TAG_SCANTYPE), 2);
    EXPECT_EQ(tags->ChoiceTexts(TAG_CONFIG_2), std::vector<std::string>{"B5"});
    EXPECT_EQ(tags->ChoiceTexts(TAG_XRESOLUTION), (std::vector<std::string>{"150 dpi", "300 dpi", "600 dpi"}));
    // Several counts, texts and defaults were requested above, yet the core was asked once for
    // each list: the first request fetches it and later ones are answered from the kept copy.
    for (const char* op : {"GetPageSizeEnum", "GetXResolutionEnum", "GetScanAheadList", "ScanTypeList",
                           "GetPageSizeList"})
        EXPECT_EQ(m_calls(op), 1) << op;

    // The side changed: the next request asks again and sees the new list.
    m_text("GetPageSizeEnum", "A5:1748:2480*");
    // The double already holds the new text, but the driver goes on answering from its copy until
    // it is told that the side has changed.
    EXPECT_EQ(tags->ChoiceTexts(TAG_PAGESIZE).size(), 3u) << "kept";
    ASSERT_EQ(tags->Send(PXN_MSG_RESET_SIDE_LISTS, 0, 0), 0);
    EXPECT_EQ(tags->ChoiceTexts(TAG_PAGESIZE), std::vector<std::string>{"A5"});
    EXPECT_EQ(m_calls("GetPageSizeEnum"), 2);
    // InitSTI without a name drops them too.
    EXPECT_EQ(d->CallBack()->InitSTI(nullptr), 0);
    EXPECT_EQ(tags->Count(TAG_PAGESIZE), 1);
    EXPECT_EQ(m_calls("GetPageSizeEnum"), 3);
    // Dropping a list does not fetch it again. The resolutions were dropped twice, by the message
    // and by InitSTI, yet the count stays at 1 until the next request and then rises by just one.
    EXPECT_EQ(m_calls("GetXResolutionEnum"), 1);
    EXPECT_EQ(tags->Count(TAG_XRESOLUTION), 3);
    EXPECT_EQ(m_calls("GetXResolutionEnum"), 2) << "dropped with the others, asked again by the next request";
}

TEST_F(DriverTags, ValuesComputedFromTheCoreAndTheDriver) {
    m_set("feederBits", 2);
    Start();
    // Feeder: the core's adjustment of the stored value.
    EXPECT_EQ(tags->Long(TAG_FEEDER), 3);
    EXPECT_GE(m_calls("AdjustFeederValue"), 1);
    // PlatenLength: 17 inches at the vertical resolution.
    ASSERT_EQ(tags->Send(PIX_TAG_SET_LONG, TAG_YRESOLUTION, 600), 0);
    // The list holds one computed value: 17 inches at 600 dpi are 10200 lines. It is worked out
    // from the current vertical resolution, so at 300 dpi the tag reads 5100 without having been
    // written.
    EXPECT_EQ(tags->ChoiceLongs(TAG_PLATENLENGTH), std::vector<int32_t>{10200});
    ASSERT_EQ(tags->Send(PIX_TAG_SET_LONG, TAG_YRESOLUTION, 300), 0);
    EXPECT_EQ(tags->Long(TAG_PLATENLENGTH), 5100);
    EXPECT_EQ(kMaxScanLength.numerator, 17);
    EXPECT_EQ(kMaxScanLength.denominator, 1);
}

TEST_F(DriverTags, Config1OffersTheFullNameUntilAMessageAddressesIt) {
    m_text("fullName", "Norvi Velorum XB-490 w/Flatbed");
    Start();
    // Asks the object and not the tag number, because the first message addressed to this tag uses
    // up the full name. A request through the client would end the state that these checks look
    // at.
    std::unique_ptr<kit::SDKChoiceC> choices(d->DriverTags().Config_1.GetChoices());
    ASSERT_EQ(choices->Kind(), kit::kChoiceListAscii);
    ASSERT_EQ(choices->m_items.size(), 1u);
    EXPECT_EQ(choices->m_items[0].text, "Norvi Velorum XB-490 w/Flatbed");
    EXPECT_EQ(choices->m_items[0].value1, 150);
    EXPECT_EQ(choices->m_items[0].value2, 0);
    EXPECT_EQ(choices->DefaultAscii(), "Norvi Velorum XB-490 w/Flatbed");
    // The list has a single item, yet index 3 gives the same text: the index plays no part while
    // the full name is offered.
    EXPECT_STREQ(d->DriverTags().Config_1.GetChoiceText(3), "Norvi Velorum XB-490 w/Flatbed");
    // The first message that addresses 1537 is answered with it; then the
    // kit's stock choices (any text).
    EXPECT_EQ(tags->Count(TAG_CONFIG_1), 1);
    // The same request as before, now answered differently: the first one returned the full name
    // and switched the tag over to any text, which has no entries to count.
    EXPECT_EQ(tags->Count(TAG_CONFIG_1), 0);
    choices.reset(d->DriverTags().Config_1.GetChoices());
    EXPECT_EQ(choices->Kind(), kit::kChoiceAnyAscii);
    // InitSTI with a name fetches the name again, for the next device.
    m_text("fullName", "Norvi Velorum XB-491 w/Flatbed");
    // InitSTI with a name starts over for another device, so the name is fetched from the core
    // again. With a null name, as in the test of the kept lists, it drops those lists.
    d->CallBack()->InitSTI("PLT-470 Flatbed");
    EXPECT_STREQ(d->DriverTags().Config_1.GetChoiceText(0), "Norvi Velorum XB-491 w/Flatbed");
}

// The scan thread builds lists in guarded reads while the application's
// thread drops them: every list read is whole.
TEST_F(DriverTags, ListsStayWholeWhileAnotherThreadDropsThem) {
    m_text("GetPageSizeEnum", "A4:2480:3508*,Letter:2550:3300,Legal:2550:4200");
    Start();
    std::atomic<bool> done{false};
    // Sends the drop message up to 400 times, so that drops fall between and during the reads
    // below. It stops early once the reader is finished.
    std::thread dropper([&] {
        for (int i = 0; i < 400 && !done; ++i) d->CallBack()->DrvSend(PXN_MSG_RESET_SIDE_LISTS, 0, 0);
    });
    kit::SDKTagBaseC* pageSize = Tag("PageSize");
    int whole = 0;
    for (int i = 0; i < 200; ++i) {
        // The choices object belongs to this loop, so a later drop cannot change it. What is being
        // tested is whether it can be built from a list that is just being taken away.
        std::unique_ptr<kit::SDKChoiceC> choices(pageSize->GetChoices());
        // Three items with Legal in last place show that the list was copied from start to end.
        // Good reads are counted and compared once after the loop, so a failure gives one number
        // and not up to 200 messages.
        whole += choices && choices->m_items.size() == 3 && choices->m_items[2].text == "Legal";
        // Reading the value checks it against the list too, so this second path also runs while
        // the lists are being dropped. The answer has to stay on the starred A4.
        EXPECT_EQ(pageSize->GetAscii(), "A4");
    }
    // The flag is set before the join so that the dropper need not finish its 400 rounds. The
    // checks in the loop are non-fatal, so the code gets here even after a failure; leaving with
    // the thread still joinable would end the program.
    done = true;
    dropper.join();
    EXPECT_EQ(whole, 200);
}
