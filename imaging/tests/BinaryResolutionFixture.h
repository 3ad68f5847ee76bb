// The fixture of the binarisers', binary filters' and resolution converters'
// tests (BinariseStepsTest.cpp, ResolutionStepsTest.cpp): a recording
// orvip.dll and Grellin_Ex.dll beside the test program, scan information
// with sizes in 1/1200 inch, and the pages the steps are given.
#pragma once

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

namespace retouchtest {

using namespace orv;
using iprecorder::Answer;
using iprecorder::RecordedCall;

inline constexpr char kSharedFilesKey[] = "SOFTWARE\\Norvi Electronics Inc.\\Shared Files";
// HRESULT form of Win32 error 127, ERROR_PROC_NOT_FOUND. The value does not fit a positive
// int32_t, hence the cast to compare it with the steps' signed codes.
inline constexpr int32_t kLoadFailed = static_cast<int32_t>(0x8007007F);  // a required entry is missing

inline std::string Beside(const char* name) { return FileBesideModule(ThisModule(), name); }

// Scan information with sizes in 1/1200 inch as well as pixels, and a
// brightness of its own.
class MudAlmanac final : public IOrvAlmanac {
public:
    ScriptedAlmanac inner;
    int32_t brightness = 128;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override { return inner.QueryInterface(iid, out); }
    // The tests keep this object on the stack, so the counts are constant and nothing is deleted;
    // it has to outlive the steps' use of it.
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
        // A non-zero mud asks for the size in almanac units, worked out from the pixels: 60 pixels
        // at 300 dpi are 60 * 1200 / 300 = 240. The multiplication comes first so that the integer
        // division loses less, and the resolution must not be 0.
        return mud ? inner.get_width(side, 0) * kAlmanacUnit / inner.get_xres(side) : inner.get_width(side, 0);
    }
    int32_t STDMETHODCALLTYPE get_length(int32_t side, uint8_t mud) override {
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
        // A side other than ALMANAC_APP is stored as the scanner's. Both resolutions get the same
        // value; a test that needs them different changes one afterwards.
        ScriptedAlmanac::Side& s = inner.sides[which == ALMANAC_APP ? 1 : 0];
        s.xres = s.yres = res;
        s.width = width;
        s.length = length;
        inner.depth(which, bpp);
        return *this;
    }
};

// A page whose pixel (x, y) is `value(x, y)` (one sample per pixel or three).
inline CImg* NewPage(int32_t width, int32_t length, int32_t res, int32_t bpp, int (*value)(int32_t, int32_t),
              int32_t sync = 0) {
    ImageInfo info;
    info.width = width;
    info.length = length;
    info.sync = sync;
    info.xres = info.yres = res;
    info.bpp = bpp;
    CImg* page = create_image(info);
    // Clears the padding at the line ends too, and is all the filling a 1-bit page gets.
    std::memset(page->get_data(), 0, static_cast<size_t>(page->get_sync()) * length);
    // 8 bits give 1 sample and 24 give 3, the samples of one pixel all getting the same value. 1
    // bit gives 0, so the loop below stores nothing and the caller sets black pixels itself.
    const int32_t spp = bpp / 8;
    for (int32_t y = 0; y < length; ++y)
        for (int32_t x = 0; x < width * spp; ++x)
            page->get_data()[y * page->get_sync() + x] = static_cast<uint8_t>(value(x / spp, y));
    return page;
}

inline int Flat200(int32_t, int32_t) { return 200; }
// Changes along both axes and stays within a byte for non-negative positions: Ramp(1, 1) is 10 and
// Ramp(40, 0) is 280 % 256 = 24.
inline int Ramp(int32_t x, int32_t y) { return (x * 7 + y * 3) % 256; }

// The leftmost pixel is the top bit of its byte: x = 10 is in byte 1, shifted right by 7 - 2 = 5.
inline bool BitAt(IOrvImage* image, int32_t x, int32_t y) {
    return (image->get_data()[y * image->get_sync() + x / 8] >> (7 - x % 8)) & 1;
}

// The recorder beside the test program as orvip.dll and Grellin_Ex.dll (the
// latter named in the Shared Files registry value for the time of a test).
class Steps : public ::testing::Test {
protected:
    // Copies one recorder under both names, which Windows loads as two modules with a recording
    // each. A step that loads the same path gets the same module, so its calls can be read back
    // through m_ip and m_grellin.
    void SetUp() override {
        ASSERT_TRUE(CopyFileA(Beside("orvip_recorder.dll").c_str(), Beside("orvip.dll").c_str(), FALSE));
        ASSERT_TRUE(CopyFileA(Beside("orvip_recorder.dll").c_str(), Beside("Grellin_Ex.dll").c_str(), FALSE));
        m_ip = LoadLibraryA(Beside("orvip.dll").c_str());
        m_grellin = LoadLibraryA(Beside("Grellin_Ex.dll").c_str());
        ASSERT_NE(nullptr, m_ip);
        ASSERT_NE(nullptr, m_grellin);
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedFilesKey, 0, nullptr, 0,
                                                 KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key, nullptr));
        // Remembers a value the machine may already have, so that TearDown can put it back; the
        // registry outlives the test process.
        char old[MAX_PATH] = {};
        DWORD size = sizeof old;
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
        // The DLL files can be deleted only once they are no longer loaded. m_ip is null when a
        // test has freed it itself.
        if (m_ip) FreeLibrary(m_ip);
        if (m_grellin) FreeLibrary(m_grellin);
        DeleteFileA(Beside("orvip.dll").c_str());
        DeleteFileA(Beside("Grellin_Ex.dll").c_str());
    }

    template <class Fn>
    Fn bind(HMODULE module, const char* name) {
        // The name has to be one the recorder exports, as the callers use the pointer at once.
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
    void reset() {
        for (HMODULE m : {m_ip, m_grellin}) bind<iprecorder::ResetFn>(m, "RecorderReset")();
    }
    void script(const char* entry, const Answer& answer) {
        // Table_Bina_Ex is scripted in the Grellin_Ex.dll copy; other names go to the orvip.dll
        // copy.
        HMODULE m = std::string(entry) == "Table_Bina_Ex" ? m_grellin : m_ip;
        bind<iprecorder::ScriptFn>(m, "RecorderScript")(entry, &answer);
    }
    // Reads the whole recording by index and keeps the calls of one entry, in their order. The two
    // modules record separately, so Table_Bina_Ex calls need grellin set.
    std::vector<RecordedCall> calls(const char* entry, bool grellin = false) {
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
        // Copies the raw bytes kept by the recorder, so Record has to be the plain structure which
        // that entry takes.
        Record r;
        std::memcpy(&r, call.before, sizeof r);
        return r;
    }
    // A null value deletes the key from the section.
    static void WriteSlice(const char* key, const char* value) {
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
    // The input pointer as the step left it: null after the step released it, or another page put
    // in its place.
    IOrvImage* in;
};
inline StepRun Execute(COrvIPModule& step, IOrvImage* page) {
    IOrvImage* in = page;
    IOrvImage* out = nullptr;
    const int code = step.execute(in, &out, nullptr);
    return {code, out, in};
}
// Gives up a page that is both input and output once, and copes with either being null.
inline void Release(StepRun& run) {
    if (run.out && run.out != run.in) run.out->Release();
    if (run.in) run.in->Release();
}

}  // namespace retouchtest
