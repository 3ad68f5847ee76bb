// The binarisers, binary filters and resolution converters through a
// recording orvip.dll (the real entries, each call kept, any entry told what
// to answer) and a recording Grellin_Ex.dll, both beside the test program,
// whose folder is the library's own here.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AutoResolution.h"
#include "Binalize.h"
#include "BinaryImageFilter.h"
#include "Dot.h"
#include "DotNotch.h"
#include "Grellin.h"
#include "ImageFactory.h"
#include "ModuleFolder.h"
#include "ReduceMoireResolutionConvert.h"
#include "ResolutionConvert.h"
#include "RetouchDoubles.h"
#include "StepMakers.h"
#include "VelmarTextEnhance.h"
#include "doubles/IpRecorder.h"
#include "orv/IsisErrors.h"

using namespace orv;
using iprecorder::Answer;
using iprecorder::RecordedCall;
using retouchtest::ScriptedAlmanac;

namespace {

// Key under HKEY_LOCAL_MACHINE whose value Grellin_Ex.dll holds the path of that library while a
// test runs.
constexpr char kSharedFilesKey[] = "SOFTWARE\\Norvi Electronics Inc.\\Shared Files";
// Win32 error 127, ERROR_PROC_NOT_FOUND, as an HRESULT. It is negative as an int32_t, like the
// code the steps return.
constexpr int32_t kLoadFailed = static_cast<int32_t>(0x8007007F);  // a required entry is missing

std::string Beside(const char* name) { return FileBesideModule(ThisModule(), name); }

// Scan information with sizes in 1/1200 inch as well as pixels, and a
// brightness of its own.
class MudAlmanac final : public IOrvAlmanac {
public:
    // Holds the resolutions, sizes, depths and values; the outer class adds the second unit of
    // size and the brightness.
    ScriptedAlmanac inner;
    int32_t brightness = 128;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override { return inner.QueryInterface(iid, out); }
    // Constant counts, since the object lives on a test's stack and must not be deleted by a
    // release. Declare it before the steps that use it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    int STDMETHODCALLTYPE Init(IOrvSDKDriverC*) override { return 0; }
    int STDMETHODCALLTYPE Uninit() override { return 0; }
    int STDMETHODCALLTYPE select_window(int32_t) override { return 0; }
    int32_t STDMETHODCALLTYPE get_xres(int32_t side) override { return inner.get_xres(side); }
    int32_t STDMETHODCALLTYPE get_yres(int32_t side) override { return inner.get_yres(side); }
    int32_t STDMETHODCALLTYPE get_left(int32_t, uint8_t) override { return 0; }
    int32_t STDMETHODCALLTYPE get_top(int32_t, uint8_t) override { return 0; }
    int32_t STDMETHODCALLTYPE get_width(int32_t side, uint8_t mud) override {
        // With mud set the pixels are turned into almanac units: 2400 pixels at 300 dpi are 2400 *
        // 1200 / 300 = 9600. A side whose resolution is 0 must not be asked this way.
        return mud ? inner.get_width(side, 0) * kAlmanacUnit / inner.get_xres(side) : inner.get_width(side, 0);
    }
    int32_t STDMETHODCALLTYPE get_length(int32_t side, uint8_t mud) override {
        // Lengths divide by the vertical resolution, which a test may set apart from the
        // horizontal one.
        return mud ? inner.get_length(side, 0) * kAlmanacUnit / inner.get_yres(side) : inner.get_length(side, 0);
    }
    int32_t STDMETHODCALLTYPE get_spp(int32_t side) override { return inner.get_spp(side); }
    int32_t STDMETHODCALLTYPE get_bps(int32_t side) override { return inner.get_bps(side); }
    int32_t STDMETHODCALLTYPE get_bpp(int32_t side) override { return inner.get_bpp(side); }
    int32_t STDMETHODCALLTYPE get_brightness(int32_t) override { return brightness; }
    int32_t STDMETHODCALLTYPE get_contrast(int32_t) override { return 128; }
    int32_t STDMETHODCALLTYPE get_unit() override { return kAlmanacUnit; }
    int32_t STDMETHODCALLTYPE get_value(int32_t side, int32_t key) override { return inner.get_value(side, key); }
    const uint8_t* STDMETHODCALLTYPE get_string(int32_t, int32_t) override { return nullptr; }

    // Scanner and window: resolution, size in pixels at it, depth.
    MudAlmanac& side(int32_t which, int32_t res, int32_t width, int32_t length, int32_t bpp) {
        // Index 1 is the application side and index 0 takes any other value of which.
        ScriptedAlmanac::Side& s = inner.sides[which == ALMANAC_APP ? 1 : 0];
        s.xres = s.yres = res;
        s.width = width;
        s.length = length;
        inner.depth(which, bpp);
        return *this;
    }
};

// A page whose pixel (x, y) is `value(x, y)` (one sample per pixel or three).
CImg* NewPage(int32_t width, int32_t length, int32_t res, int32_t bpp, int (*value)(int32_t, int32_t),
              int32_t sync = 0) {
    ImageInfo info;
    info.width = width;
    info.length = length;
    // With 0 create_image picks the line length; a test that needs unpadded lines passes its own,
    // such as 1001.
    info.sync = sync;
    info.xres = info.yres = res;
    info.bpp = bpp;
    CImg* page = create_image(info);
    std::memset(page->get_data(), 0, static_cast<size_t>(page->get_sync()) * length);
    // Becomes 0 for a 1-bit page, so the loop below stores nothing and the page stays white from
    // the memset. For 24 bits it is 3, and x / spp gives the three samples of a pixel the same
    // value.
    const int32_t spp = bpp / 8;
    for (int32_t y = 0; y < length; ++y)
        for (int32_t x = 0; x < width * spp; ++x)
            page->get_data()[y * page->get_sync() + x] = static_cast<uint8_t>(value(x / spp, y));
    return page;
}

int Flat200(int32_t, int32_t) { return 200; }
// Neighbouring pixels and lines differ, so a wrong grouping shows in the averages; the remainder
// keeps the value within a byte.
int Ramp(int32_t x, int32_t y) { return (x * 7 + y * 3) % 256; }

// Bits run from the top of each byte: x = 499 is in byte 62, shifted right by 7 - 3 = 4.
bool BitAt(IOrvImage* image, int32_t x, int32_t y) {
    return (image->get_data()[y * image->get_sync() + x / 8] >> (7 - x % 8)) & 1;
}

// The recorder beside the test program as orvip.dll and Grellin_Ex.dll (the
// latter named in the Shared Files registry value for the time of a test).
class Steps : public ::testing::Test {
protected:
    void SetUp() override {
        // Two files are needed although the recorder is the same: Windows loads them as separate
        // modules, each with its own recording. The handles taken here refer to the same modules
        // that the steps load from these paths.
        ASSERT_TRUE(CopyFileA(Beside("orvip_recorder.dll").c_str(), Beside("orvip.dll").c_str(), FALSE));
        ASSERT_TRUE(CopyFileA(Beside("orvip_recorder.dll").c_str(), Beside("Grellin_Ex.dll").c_str(), FALSE));
        m_ip = LoadLibraryA(Beside("orvip.dll").c_str());
        m_grellin = LoadLibraryA(Beside("Grellin_Ex.dll").c_str());
        ASSERT_NE(nullptr, m_ip);
        ASSERT_NE(nullptr, m_grellin);
        HKEY key = nullptr;
        // Needs the right to write under HKEY_LOCAL_MACHINE; without it the set-up fails here and
        // the test body does not run.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedFilesKey, 0, nullptr, 0,
                                                 KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key, nullptr));
        char old[MAX_PATH] = {};
        DWORD size = sizeof old;
        // Tells TearDown whether to write the old path back or to delete the value.
        m_hadGrellin = RegQueryValueExA(key, "Grellin_Ex.dll", nullptr, nullptr, reinterpret_cast<BYTE*>(old), &size) ==
                       ERROR_SUCCESS;
        m_oldGrellin = old;
        const std::string path = Beside("Grellin_Ex.dll");
        RegSetValueExA(key, "Grellin_Ex.dll", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>(path.size() + 1));
        RegCloseKey(key);
        reset();
    }
    void TearDown() override {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedFilesKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            if (m_hadGrellin)
                RegSetValueExA(key, "Grellin_Ex.dll", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_oldGrellin.c_str()),
                               static_cast<DWORD>(m_oldGrellin.size() + 1));
            else
                RegDeleteValueA(key, "Grellin_Ex.dll");
            RegCloseKey(key);
        }
        // Freed before the files are deleted, as Windows keeps the file of a loaded DLL. A test
        // that freed m_ip itself has set it to null.
        if (m_ip) FreeLibrary(m_ip);
        if (m_grellin) FreeLibrary(m_grellin);
        DeleteFileA(Beside("orvip.dll").c_str());
        DeleteFileA(Beside("Grellin_Ex.dll").c_str());
    }

    template <class Fn>
    Fn bind(HMODULE module, const char* name) {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
    void reset() {
        for (HMODULE m : {m_ip, m_grellin}) bind<iprecorder::ResetFn>(m, "RecorderReset")();
    }
    void script(const char* entry, const Answer& answer) {
        // The answer has to go to the module whose entry will be called; for Table_Bina_Ex that is
        // the Grellin_Ex.dll copy.
        HMODULE m = std::string(entry) == "Table_Bina_Ex" ? m_grellin : m_ip;
        bind<iprecorder::ScriptFn>(m, "RecorderScript")(entry, &answer);
    }
    std::vector<RecordedCall> calls(const char* entry, bool grellin = false) {
        // Each module numbers its own calls, so the flag picks the recording to search. The result
        // keeps the order of the calls, which lets a test check a sequence of commands by index.
        HMODULE m = grellin ? m_grellin : m_ip;
        std::vector<RecordedCall> out;
        const int32_t n = bind<iprecorder::CountFn>(m, "RecorderCount")();
        for (int32_t i = 0; i < n; ++i) {
            RecordedCall c{};
            bind<iprecorder::GetFn>(m, "RecorderGet")(i, &c);
            if (std::string(c.entry) == entry) out.push_back(c);
        }
        return out;
    }
    template <class Record>
    static Record After(const RecordedCall& call) {
        Record r;
        std::memcpy(&r, call.after, sizeof r);
        return r;
    }
    template <class Record>
    static Record Before(const RecordedCall& call) {
        // A byte copy out of the recording; Record has to match the structure that the recorded
        // entry was given.
        Record r;
        std::memcpy(&r, call.before, sizeof r);
        return r;
    }
    static void WriteSlice(const char* key, const char* value) {
        // Passing null as the value removes the key, which the tests use to clean up.
        WritePrivateProfileStringA("PFS_Bin", key, value, Beside("PFS.ini").c_str());
    }

    HMODULE m_ip = nullptr;
    HMODULE m_grellin = nullptr;
    bool m_hadGrellin = false;
    std::string m_oldGrellin;
};

// Runs a step's execute on a page it takes over; answers the code and the
// result (the input itself when the step passed it on).
struct StepRun {
    int code;
    IOrvImage* out;
    // Read back after the call, as a step may release the input and set it to null or put a copy
    // in its place.
    IOrvImage* in;
};
StepRun Execute(COrvIPModule& step, IOrvImage* page) {
    IOrvImage* in = page;
    IOrvImage* out = nullptr;
    const int code = step.execute(in, &out, nullptr);
    return {code, out, in};
}
void Release(StepRun& run) {
    // When a step passes its input on, both pointers are the same page and it is released once.
    if (run.out && run.out != run.in) run.out->Release();
    if (run.in) run.in->Release();
}

// The key is built from the brightness: 200 reads Slice200 and gets 90, and 50 finds no key and
// gets 128. Brightness 0 and 300 are treated as 128 and get 100.
TEST_F(Steps, SliceFromPfsIniByBrightness) {
    WriteSlice("Slice128", "100");
    WriteSlice("Slice200", "90");
    WriteSlice("Slice50", nullptr);
    struct Case {
        int32_t brightness, slice;
    } cases[] = {{0, 100}, {300, 100}, {128, 100}, {200, 90}, {50, 128}};
    for (const Case& c : cases) {
        MudAlmanac info;
        info.brightness = c.brightness;
        CBinalize binalize;
        CDither dither;
        ASSERT_EQ(0, binalize.Init(&info));
        ASSERT_EQ(0, dither.Init(&info));
        EXPECT_EQ(c.slice, binalize.params().slice) << "brightness " << c.brightness;
        EXPECT_EQ(c.slice, binalize.params().second_level);
        EXPECT_EQ(c.slice, dither.params().slice);
        EXPECT_EQ(ip::kBinalizeFixed, binalize.params().mode);
        EXPECT_EQ(ip::kBinalizeDither, dither.params().mode);
        EXPECT_EQ(24u, binalize.params().size);
    }
    // Left in the file, these keys would give their slices to steps of later tests.
    WriteSlice("Slice128", nullptr);
    WriteSlice("Slice200", nullptr);
}

TEST_F(Steps, BinariserMakesAOneBitPageOfTheInputsGeometry) {
    WriteSlice("Slice128", "120");
    MudAlmanac info;
    CBinalize step;
    ASSERT_EQ(0, step.Init(&info));
    // Column 0 exactly at the slice, column 1 one below it.
    CImg* page = NewPage(13, 5, 200, 8, [](int32_t x, int32_t) { return x == 1 ? 119 : x == 0 ? 120 : 255; });
    StepRun run = Execute(step, page);
    ASSERT_EQ(0, run.code);
    ASSERT_NE(run.in, run.out);
    EXPECT_EQ(1, run.out->get_bpp());
    EXPECT_EQ(13, run.out->get_width());
    EXPECT_EQ(5, run.out->get_length());
    EXPECT_EQ(200, run.out->get_xres());
    EXPECT_EQ(200, run.out->get_yres());
    // Slice 120 is the first white value: 120 gives bit 0, 119 gives bit 1.
    EXPECT_FALSE(BitAt(run.out, 0, 2)) << "at the slice: white";
    EXPECT_TRUE(BitAt(run.out, 1, 2)) << "below it: black (1)";
    EXPECT_FALSE(BitAt(run.out, 2, 2));
    const std::vector<RecordedCall> recorded = calls("BinalizeRectEx");
    ASSERT_EQ(1u, recorded.size());
    EXPECT_EQ(1, recorded[0].dest.bps);
    EXPECT_EQ(8, recorded[0].source.bps);
    EXPECT_EQ(120, Before<BinalizeParams>(recorded[0]).slice);
    Release(run);

    // A non-zero result is a failure for this entry, and the step answers with its own code, not
    // with the 7.
    Answer fail;
    fail.result = 7;
    script("BinalizeRectEx", fail);
    StepRun failed = Execute(step, NewPage(13, 5, 200, 8, Flat200));
    EXPECT_EQ(isis::kBadArgument, failed.code);
    EXPECT_EQ(failed.in, failed.out) << "the page stays the input";
    Release(failed);
    EXPECT_EQ(0, step.UnInit());
    WriteSlice("Slice128", nullptr);
}

// Low and high 16 bits are separate levels, each held to 1..255. For 1 << 24 the low half is 0 and
// becomes 1, and the high half is 256 and becomes 255.
TEST_F(Steps, TextEnhancementLevelsFromValue13) {
    struct Case {
        uint32_t value;
        int32_t low, high;
    } cases[] = {{(3u << 16) | 128u, 128, 3}, {0, 1, 1}, {1u << 24, 1, 255}, {300, 255, 1}, {(255u << 16) | 255u, 255, 255}};
    for (const Case& c : cases) {
        reset();
        MudAlmanac info;
        info.inner.value(AV_TEXT_ENHANCE_PARAM, static_cast<int32_t>(c.value));
        CVelmarTextEnhance step;
        ASSERT_EQ(0, step.Init(&info));
        const std::vector<RecordedCall> slices = calls("BrightnessToSlicelevel");
        ASSERT_EQ(1u, slices.size());
        EXPECT_EQ(c.low, slices[0].level) << std::hex << c.value;
        // The low level passes through the library's BrightnessToSlicelevel first, while the high
        // level is stored as it is.
        EXPECT_EQ(slices[0].result, step.params().slice);
        EXPECT_EQ(c.high, step.params().second_level) << std::hex << c.value;
        EXPECT_EQ(ip::kBinalizeText, step.params().mode);
        ASSERT_EQ(1u, calls("CreateBinalizeHandle").size());
        EXPECT_EQ(0u, calls("ReleaseBinalizeHandle").size());
        step.UnInit();
        EXPECT_EQ(1u, calls("ReleaseBinalizeHandle").size()) << "the handle goes at UnInit";
    }
}

TEST_F(Steps, TextEnhancementBinarisesAgainstTheBackground) {
    MudAlmanac info;
    info.inner.value(AV_TEXT_ENHANCE_PARAM, (3 << 16) | 1);
    CVelmarTextEnhance step;
    ASSERT_EQ(0, step.Init(&info));
    // A stroke of 150 on paper of 230.
    StepRun run = Execute(step, NewPage(40, 30, 300, 8, [](int32_t x, int32_t y) {
                          return y >= 10 && y < 13 && x >= 5 && x < 30 ? 150 : 230;
                      }));
    ASSERT_EQ(0, run.code);
    EXPECT_TRUE(BitAt(run.out, 10, 11));
    EXPECT_FALSE(BitAt(run.out, 10, 20));
    Release(run);
    step.UnInit();
}

// The library's scale runs the other way, from 50 for level 1 through 0 for 128 to -50 for 255.
// Init takes the level from the low 16 bits, so the 3 in the high half of 0x30080 has no effect,
// and 256 is cut to 255.
TEST_F(Steps, GrellinLevelsForTheLibrary) {
    struct Case {
        int32_t level, library;
    } cases[] = {{1, 50}, {2, 50}, {4, 49}, {128, 0}, {255, -50}};
    for (const Case& c : cases) EXPECT_EQ(c.library, CGrellin::LibraryLevel(c.level)) << c.level;
    struct Value {
        int32_t value, level;
    } values[] = {{0, 1}, {4, 4}, {256, 255}, {0x30080, 128}};
    for (const Value& v : values) {
        MudAlmanac info;
        info.inner.value(AV_TEXT_ENHANCE_PARAM, v.value);
        CGrellin step;
        ASSERT_EQ(0, step.Init(&info));
        EXPECT_EQ(v.level, step.level()) << v.value;
    }
}

// The library gets lines padded to a multiple of four: 1001 bytes become 1004 on the source side,
// and the 126 bytes that 1001 bits need become 128 on the destination side. The step then packs
// the result back to 126 bytes a line.
TEST_F(Steps, GrellinWidensOddLinesAndAnswersOneForBlack) {
    MudAlmanac info;
    info.inner.value(AV_TEXT_ENHANCE_PARAM, 128);
    CGrellin step;
    ASSERT_EQ(0, step.Init(&info));
    // Width 1001, sync 1001: dark in the first 500 columns.
    CImg* page = NewPage(1001, 4, 300, 8, [](int32_t x, int32_t) { return x < 500 ? 20 : 240; }, 1001);
    ASSERT_EQ(1001, page->get_sync());
    StepRun run = Execute(step, page);
    ASSERT_EQ(0, run.code);
    const std::vector<RecordedCall> recorded = calls("Table_Bina_Ex", true);
    ASSERT_EQ(1u, recorded.size());
    const int32_t* a = recorded[0].grellin;
    EXPECT_EQ(1004, a[1]) << "source sync of the copy";
    EXPECT_EQ(4, a[2]);
    EXPECT_EQ(0, a[3]);
    EXPECT_EQ(0, a[4]);
    EXPECT_EQ(1001, a[5]);
    EXPECT_EQ(4, a[6]);
    EXPECT_EQ(128 * 4, a[8]) << "destination bytes";
    EXPECT_EQ(128, a[9]) << "destination sync before compaction";
    EXPECT_EQ(0, a[10]) << "level 128";
    EXPECT_EQ(1004, run.in->get_sync()) << "the copy took the input's place";
    EXPECT_EQ(126, run.out->get_sync()) << "compacted";
    EXPECT_EQ(1, run.out->get_bpp());
    // The pixels on both sides of the edge at column 500 and in the first and last columns are
    // checked, so a slip in the packing would show.
    EXPECT_TRUE(BitAt(run.out, 0, 0) && BitAt(run.out, 499, 3)) << "dark is 1";
    EXPECT_FALSE(BitAt(run.out, 500, 0) || BitAt(run.out, 1000, 3));
    Release(run);

    // Here 0 is the failure, unlike the binariser's entry.
    Answer fail;
    fail.result = 0;
    script("Table_Bina_Ex", fail);
    StepRun failed = Execute(step, NewPage(8, 2, 300, 8, Flat200));
    EXPECT_EQ(isis::kBadArgument, failed.code);
    EXPECT_EQ(failed.in, failed.out);
    Release(failed);
}

// Levels outside 1..6 are moved to the nearest end before 0x1000 is added: 0 gives 0x1001 and 9
// gives 0x1006.
TEST_F(Steps, KindleLevelsAndFilterResults) {
    struct Case {
        int32_t level, mode;
    } cases[] = {{0, 0x1001}, {-5, 0x1001}, {1, 0x1001}, {3, 0x1003}, {6, 0x1006}, {9, 0x1006}};
    for (const Case& c : cases) EXPECT_EQ(c.mode, CKindle(c.level).params().mode) << c.level;
    EXPECT_EQ(3, CNotch().params().mode);
    std::unique_ptr<COrvIPModule> made(MakeStep(StepId::Kindle, 4));
    EXPECT_EQ(0x1004, static_cast<CKindle*>(made.get())->params().mode) << "the maker passes the level";

    MudAlmanac info;
    CKindle kindle(1);
    ASSERT_EQ(0, kindle.Init(&info));
    // The function is not called for a 1-bit page, which starts all white; the pixels below are
    // the only black ones.
    CImg* page = NewPage(16, 8, 300, 1, [](int32_t, int32_t) { return 0; });
    page->set_pixel(5, 4, 1);  // a one-pixel speck
    page->set_pixel(0, 0, 1);
    page->set_pixel(1, 0, 1);  // not a speck of level 1
    StepRun run = Execute(kindle, page);
    ASSERT_EQ(0, run.code);
    ASSERT_NE(run.in, run.out);
    EXPECT_FALSE(BitAt(run.out, 5, 4));
    EXPECT_TRUE(BitAt(run.out, 0, 0) && BitAt(run.out, 1, 0));
    Release(run);

    Answer fail;
    fail.result = 3;
    script("BinFilter", fail);
    StepRun failed = Execute(kindle, NewPage(16, 8, 300, 1, [](int32_t, int32_t) { return 0; }));
    EXPECT_EQ(isis::kBadArgument, failed.code);
    EXPECT_EQ(failed.in, failed.out);
    Release(failed);
}

// The notch filter runs before the dot filter, and failures are swallowed: the code is 0 and the
// caller gets the page from before the failing filter. The lone pixel at (8, 4) shows whether the
// notch result was used.
TEST_F(Steps, DotNotchFailuresLeaveThePageAsBefore) {
    MudAlmanac info;
    auto speckled = [] {
        CImg* page = NewPage(16, 8, 300, 1, [](int32_t, int32_t) { return 0; });
        page->set_pixel(8, 4, 1);
        return page;
    };
    {
        CDotNotch step;
        ASSERT_EQ(0, step.Init(&info));
        StepRun run = Execute(step, speckled());
        ASSERT_EQ(0, run.code);
        EXPECT_EQ(nullptr, run.in) << "the input was released";
        EXPECT_FALSE(BitAt(run.out, 8, 4));
        ASSERT_EQ(1u, calls("BinFilter").size());
        ASSERT_EQ(1u, calls("EraseDot").size());
        Release(run);
    }
    // Also drops scripted answers, so a failure set for one part does not reach the next.
    reset();
    Answer fail;
    fail.result = 5;
    script("BinFilter", fail);
    {
        CDotNotch step;
        ASSERT_EQ(0, step.Init(&info));
        StepRun run = Execute(step, speckled());
        EXPECT_EQ(0, run.code);
        EXPECT_EQ(run.in, run.out) << "a failing notch: the page exactly as binarised";
        EXPECT_TRUE(BitAt(run.out, 8, 4));
        EXPECT_EQ(0u, calls("EraseDot").size());
        Release(run);
    }
    reset();
    Answer dotFails;
    dotFails.result = 0;
    script("EraseDot", dotFails);
    {
        CDotNotch step;
        ASSERT_EQ(0, step.Init(&info));
        StepRun run = Execute(step, speckled());
        EXPECT_EQ(0, run.code);
        ASSERT_NE(nullptr, run.out);
        EXPECT_EQ(nullptr, run.in);
        EXPECT_FALSE(BitAt(run.out, 8, 4)) << "the notch result (its rule takes a lone pixel)";
        EXPECT_EQ(1u, calls("EraseDot").size());
        Release(run);
    }
}

// Three source pixels or lines become two: the first is taken alone and the next two are averaged.
// Two bands go through one step and give 10 lines each, the 20 of the application side.
TEST_F(Steps, ResolutionConvertThreeHundredToTwoHundred) {
    MudAlmanac info;
    info.side(ALMANAC_SCANNER, 300, 2400, 30, 8).side(ALMANAC_APP, 200, 1600, 20, 8);
    CResolutionConvert step;
    EXPECT_EQ(kKindResolution, step.get_kind());
    ASSERT_EQ(0, step.Init(&info));
    const std::vector<int16_t>& h = step.converter()->horizontal();
    ASSERT_EQ(2400u, h.size());
    // One entry for each source pixel, with 1 on the last pixel of a group: 1, 0, 1, 1, 0, 1
    // closes the groups {0}, {1, 2}, {3} and {4, 5}, so six pixels give four.
    EXPECT_EQ((std::vector<int16_t>{1, 0, 1, 1, 0, 1}), std::vector<int16_t>(h.begin(), h.begin() + 6));
    // Two bands of 15 lines: pixel x of line y is x % 6 * 10 + y.
    auto value = [](int32_t x, int32_t y) { return x % 6 * 10 + y; };
    int32_t produced = 0;
    for (int32_t band = 0; band < 2; ++band) {
        CImg* page = NewPage(2400, 15, 300, 8, [](int32_t x, int32_t y) { return x % 6 * 10 + y; });
        // NewPage takes a plain function pointer, so its function cannot capture the band. The
        // second band is therefore filled again with line numbers 15 to 29; indexing by 2400
        // relies on lines without padding.
        if (band == 1)
            for (int32_t y = 0; y < 15; ++y)
                for (int32_t x = 0; x < 2400; ++x) page->get_data()[y * 2400 + x] = static_cast<uint8_t>(value(x, y + 15));
        StepRun run = Execute(step, page);
        ASSERT_EQ(0, run.code);
        ASSERT_NE(nullptr, run.out);
        EXPECT_EQ(1600, run.out->get_width());
        EXPECT_EQ(200, run.out->get_xres());
        EXPECT_EQ(10, run.out->get_length()) << "band " << band << ": 15 lines in groups of one and two";
        // Line groups {0}, {1,2}, {3}, {4,5}...: the first output line of each
        // band is source line 15 x band alone; pixel groups likewise.
        const int32_t y0 = 15 * band;
        const uint8_t* line = run.out->get_data();
        EXPECT_EQ(value(0, y0), line[0]);
        EXPECT_EQ((value(1, y0) + value(2, y0)) / 2, line[1]);
        EXPECT_EQ(value(3, y0), line[2]);
        produced += run.out->get_length();
        Release(run);
    }
    EXPECT_EQ(20, produced);
}

TEST_F(Steps, ResolutionConvertPassesEqualResolutionsAndFailsWithoutATable) {
    MudAlmanac info;
    info.side(ALMANAC_SCANNER, 300, 90, 30, 8).side(ALMANAC_APP, 300, 90, 15, 8);
    // side() sets both resolutions alike, so the vertical one is changed afterwards. The page is
    // then passed on although 300 against 150 differs down the page.
    info.inner.sides[1].yres = 150;
    CResolutionConvert step;
    ASSERT_EQ(0, step.Init(&info));
    StepRun run = Execute(step, NewPage(90, 30, 300, 8, Ramp));
    EXPECT_EQ(0, run.code);
    EXPECT_EQ(run.in, run.out) << "equal horizontal resolutions: unchanged";
    Release(run);

    MudAlmanac empty;
    // Zero widths and lengths leave the conversion table without entries, which Init itself
    // reports.
    empty.side(ALMANAC_SCANNER, 300, 0, 0, 8).side(ALMANAC_APP, 200, 0, 0, 8);
    CResolutionConvert none;
    EXPECT_EQ(isis::kBadArgument, none.Init(&empty)) << "a set-up with no entry";
}

TEST_F(Steps, IndirectConverterTakesSamplesPerPixelFromThePage) {
    MudAlmanac info;
    // The scanner side is colour; the page converted is the 8-bit gray copy.
    info.side(ALMANAC_SCANNER, 600, 40, 20, 24).side(ALMANAC_APP, 600, 40, 20, 24);
    // The target of 300 by 300 comes from the constructor and not from the application side, which
    // is 600 here.
    CResolutionConvertIndirect step(300, 300);
    ASSERT_EQ(0, step.Init(&info));
    // Counting three samples a pixel, as the scanner side suggests, would mix up the columns of
    // this 8-bit page.
    StepRun run = Execute(step, NewPage(40, 20, 600, 8, Ramp));
    ASSERT_EQ(0, run.code);
    ASSERT_NE(run.in, run.out);
    EXPECT_EQ(8, run.out->get_bpp());
    EXPECT_EQ(20, run.out->get_width());
    EXPECT_EQ(10, run.out->get_length());
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            // Lines are averaged first and columns second, each division rounding down, and the
            // order shows: for the first pixel (0 + 3) / 2 = 1 and (7 + 10) / 2 = 8 give (1 + 8) /
            // 2 = 4, where dividing the sum 20 by 4 once would give 5.
            const int left = (Ramp(2 * x, 2 * y) + Ramp(2 * x, 2 * y + 1)) / 2;
            const int right = (Ramp(2 * x + 1, 2 * y) + Ramp(2 * x + 1, 2 * y + 1)) / 2;
            ASSERT_EQ((left + right) / 2, run.out->get_data()[y * run.out->get_sync() + x]) << x << "," << y;
        }
    Release(run);

    CResolutionConvertIndirect high(300, 300);
    ASSERT_EQ(0, high.Init(&info));
    // The page's own 200 dpi decides, not the scanner's 600 given to Init.
    StepRun passed = Execute(high, NewPage(40, 20, 200, 8, Ramp));
    EXPECT_EQ(passed.in, passed.out) << "a 200 dpi page is below the target";
    Release(passed);
}

// The commands sent are 0 for the set-up at Init, 1 for the first band, 2 for the later ones, 3
// for the end of the page, 4 for the release at UnInit and 5 for a whole page in one call.
TEST_F(Steps, MoireConverterCommandsAndTheLinesItReadsBack) {
    MudAlmanac info;
    info.side(ALMANAC_SCANNER, 300, 60, 60, 8).side(ALMANAC_APP, 150, 30, 30, 8);
    {
        CReduceMoireResolutionConvertBlock step;
        ASSERT_EQ(0, step.Init(&info));
        std::vector<RecordedCall> c = calls("ReduceMoire");
        ASSERT_EQ(1u, c.size());
        const ReduceMoireInfo setUp = Before<ReduceMoireInfo>(c[0]);
        EXPECT_FALSE(c[0].hasDest || c[0].hasSource);
        EXPECT_EQ(76u, setUp.size);
        EXPECT_EQ(0, setUp.command);
        EXPECT_EQ(150, setUp.dest_xres);
        EXPECT_EQ(150, setUp.dest_yres);
        EXPECT_EQ(30, setUp.dest_width);
        EXPECT_EQ(30, setUp.dest_length);
        EXPECT_EQ(300, setUp.source_xres);
        EXPECT_EQ(300, setUp.source_yres);
        EXPECT_EQ(60, setUp.source_width);
        EXPECT_EQ(60, setUp.source_length);
        // UnInit sends command 4 only when this field is set, as the part with allocated = 0 below
        // shows.
        EXPECT_NE(0, step.info().allocated);

        int32_t lines = 0;
        for (int32_t band = 0; band < 3; ++band) {
            StepRun run = Execute(step, NewPage(60, 20, 300, 8, Flat200));
            ASSERT_EQ(0, run.code);
            ASSERT_NE(nullptr, run.out);
            // A band may give fewer lines than its share, as some are held back for the next call.
            // The output has room for 20 * 30 / 60 + 5 = 15 lines and is handed out with the
            // number written.
            lines += run.out->get_length();
            EXPECT_LE(run.out->get_length(), 15) << "within the 20 x 30 / 60 + 5 lines made";
            EXPECT_EQ(200, run.out->get_data()[0]);
            Release(run);
        }
        c = calls("ReduceMoire");
        ASSERT_EQ(4u, c.size());
        EXPECT_EQ(1, Before<ReduceMoireInfo>(c[1]).command);
        EXPECT_EQ(2, Before<ReduceMoireInfo>(c[2]).command);
        EXPECT_EQ(2, Before<ReduceMoireInfo>(c[3]).command);
        EXPECT_GT(step.info().held_lines, 0);
        // The end of the page with no band: the held lines come out.
        IOrvImage* in = nullptr;
        IOrvImage* out = nullptr;
        // The last lines of the page come only from this call, so it has to follow the last band
        // and precede UnInit.
        ASSERT_EQ(0, step.execute_end(in, &out, nullptr));
        ASSERT_NE(nullptr, out);
        lines += out->get_length();
        out->Release();
        EXPECT_EQ(30, lines) << "the whole page, nothing invented";
        c = calls("ReduceMoire");
        ASSERT_EQ(5u, c.size());
        EXPECT_EQ(3, Before<ReduceMoireInfo>(c[4]).command);
        EXPECT_FALSE(c[4].source.data) << "no band: the descriptor of no image";
        EXPECT_EQ(0, step.info().held_lines);
        in = nullptr;
        out = nullptr;
        // Nothing is held any more, and the count staying at 5 shows that the library is not
        // called again.
        ASSERT_EQ(0, step.execute_end(in, &out, nullptr));
        EXPECT_EQ(nullptr, out) << "a second end hands out nothing";
        EXPECT_EQ(5u, calls("ReduceMoire").size());
        step.UnInit();
        c = calls("ReduceMoire");
        ASSERT_EQ(6u, c.size());
        EXPECT_EQ(4, Before<ReduceMoireInfo>(c[5]).command);
    }
    reset();
    {
        // Counts a library writes: more than was made is cut to what was made.
        struct Case {
            // The expected -1 stands for no page: a count of 0 or below gives a null output with
            // code 0, and 999 is cut to the 15 lines made for a band.
            int32_t written, expected;
        } cases[] = {{3, 3}, {0, -1}, {999, 15}, {-4, -1}};
        for (const Case& k : cases) {
            CReduceMoireResolutionConvertBlock step;
            ASSERT_EQ(0, step.Init(&info));
            Answer answer;
            answer.destLength = k.written;
            answer.heldLines = 2;
            script("ReduceMoire", answer);
            // Two bands, so that the rule is tested for the first band's command and for the later
            // one.
            for (int32_t band = 0; band < 2; ++band) {
                StepRun run = Execute(step, NewPage(60, 20, 300, 8, Flat200));
                ASSERT_EQ(0, run.code);
                if (k.expected < 0) EXPECT_EQ(nullptr, run.out) << k.written << " band " << band;
                else EXPECT_EQ(k.expected, run.out->get_length()) << k.written << " band " << band;
                Release(run);
            }
            // A null answer takes the scripted one away, so that UnInit's release reaches the real
            // entry. The fixture's script() takes a reference and cannot pass null.
            bind<iprecorder::ScriptFn>(m_ip, "RecorderScript")("ReduceMoire", nullptr);
            step.UnInit();
        }
    }
    reset();
    {
        Answer answer;
        // Stands for a library that allocated nothing; the single call counted below is the
        // set-up.
        answer.allocated = 0;
        script("ReduceMoire", answer);
        CReduceMoireResolutionConvert step;
        ASSERT_EQ(0, step.Init(&info));
        step.UnInit();
        EXPECT_EQ(1u, calls("ReduceMoire").size()) << "nothing to release: no command 4";
        bind<iprecorder::ScriptFn>(m_ip, "RecorderScript")("ReduceMoire", nullptr);
        CReduceMoireResolutionConvert whole;
        ASSERT_EQ(0, whole.Init(&info));
        // The whole page goes in at once: 60 lines at 300 dpi become 30 at 150, and no end call is
        // needed.
        StepRun run = Execute(whole, NewPage(60, 60, 300, 8, Flat200));
        ASSERT_EQ(0, run.code);
        EXPECT_EQ(30, run.out->get_width());
        EXPECT_EQ(30, run.out->get_length());
        EXPECT_EQ(5, Before<ReduceMoireInfo>(calls("ReduceMoire").back()).command);
        Release(run);
        Answer fail;
        fail.result = 9;
        script("ReduceMoire", fail);
        StepRun failed = Execute(whole, NewPage(60, 60, 300, 8, Flat200));
        EXPECT_EQ(isis::kBadArgument, failed.code);
        EXPECT_EQ(failed.in, failed.out);
        Release(failed);
        // The scripted failure is still in force, so the set-up command fails and Init reports it.
        CReduceMoireResolutionConvert broken;
        EXPECT_EQ(isis::kBadArgument, broken.Init(&info)) << "a failing set-up";
    }
}

// An 8-bit page is converted to the detected resolution. With a 1-bit application side a detected
// 150 ends as 300, so 40 pixels at 600 dpi give 40 * 300 / 600 = 20 and not 10.
TEST_F(Steps, AutoResolutionConvertsToTheDetectedResolution) {
    struct Case {
        int32_t appBpp, detected, expectedRes;
    } cases[] = {{1, 150, 300}, {8, 150, 150}, {8, 300, 300}};
    for (const Case& c : cases) {
        reset();
        MudAlmanac info;
        info.side(ALMANAC_SCANNER, 600, 40, 40, 8).side(ALMANAC_APP, 600, 40, 40, c.appBpp);
        Answer answer;
        answer.detected = c.detected;
        script("DetectResolution", answer);
        CAutoResolution step;
        EXPECT_EQ(kKindOther, step.get_kind());
        ASSERT_EQ(0, step.Init(&info));
        StepRun run = Execute(step, NewPage(40, 40, 600, 8, Ramp));
        ASSERT_EQ(0, run.code);
        ASSERT_NE(nullptr, run.out);
        EXPECT_EQ(c.expectedRes, run.out->get_xres()) << c.appBpp << " bits, " << c.detected;
        EXPECT_EQ(40 * c.expectedRes / 600, run.out->get_width());
        const std::vector<RecordedCall> d = calls("DetectResolution");
        ASSERT_EQ(1u, d.size());
        // Width and resolution are the page's; the other values checked do not change from case to
        // case.
        const DetectResolutionParams p = Before<DetectResolutionParams>(d[0]);
        EXPECT_EQ(72u, p.size);
        EXPECT_EQ(4, p.value4);
        EXPECT_EQ(40, p.width);
        EXPECT_EQ(600, p.xres);
        EXPECT_EQ(45, p.value32);
        EXPECT_EQ(-1, p.value36);
        EXPECT_EQ(-1, p.value40);
        Release(run);
    }
    Answer fail;
    fail.result = 4;
    script("DetectResolution", fail);
    MudAlmanac info;
    CAutoResolution step;
    ASSERT_EQ(0, step.Init(&info));
    StepRun run = Execute(step, NewPage(40, 40, 600, 8, Ramp));
    EXPECT_EQ(0, run.code) << "a failed detection is no error";
    EXPECT_EQ(run.in, run.out);
    Release(run);
}

// orvip.dll without a required entry: each step's own Init code.
TEST_F(Steps, EachStepsCodeWhenOrvipCannotBeLoaded) {
    // The recorder has to be unloaded before its file can be replaced, and the null handle tells
    // TearDown that there is nothing left to free.
    FreeLibrary(m_ip);
    m_ip = nullptr;
    ASSERT_TRUE(CopyFileA(Beside("orvip_broken.dll").c_str(), Beside("orvip.dll").c_str(), FALSE));
    MudAlmanac info;
    info.side(ALMANAC_SCANNER, 300, 60, 60, 8).side(ALMANAC_APP, 150, 30, 30, 8);
    struct Case {
        StepId id;
        int expected;
    } cases[] = {
        {StepId::Binalize, kLoadFailed},
        {StepId::Dither, kLoadFailed},
        {StepId::VelmarTextEnhance, isis::kEmptyEntry},
        {StepId::Notch, isis::kEmptyEntry},
        {StepId::Kindle, isis::kEmptyEntry},
        {StepId::Dot, isis::kEmptyEntry},
        {StepId::DotNotch, isis::kEmptyEntry},
        {StepId::ReduceMoireResolutionConvert, isis::kEmptyEntry},
        {StepId::ReduceMoireResolutionConvertBlock, isis::kEmptyEntry},
        {StepId::AutoResolution, isis::kEmptyEntry},
        {StepId::Grellin, 0},
        {StepId::ResolutionConvert, 0},
    };
    // Steps that do not need orvip.dll at Init expect 0. The others keep two kinds of code apart:
    // the load error for Binalize and Dither, kEmptyEntry for the rest. The level 2 matters only
    // to steps that take one.
    for (const Case& c : cases) {
        std::unique_ptr<COrvIPModule> step(MakeStep(c.id, 2));
        ASSERT_NE(nullptr, step);
        EXPECT_EQ(c.expected, step->Init(&info)) << step->class_name();
        step->UnInit();
    }
}

}  // namespace
