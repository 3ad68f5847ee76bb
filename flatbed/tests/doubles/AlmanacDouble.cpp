// An Almanac.dll for the flatbed control's tests: scan information that
// answers a scripted window count and counts its Init and Uninit calls.
#include <windows.h>

#include "orv/OrvAlmanac.h"
#include "orv/OrvInformationStore.h"

namespace {

// Stands in for the scan information object with fixed answers for a single page format. The
// script and the counters live at file scope rather than in the object, so a test reaches them
// through the exports without holding the object. CreateAlmanac hands out a new object per call,
// and they all read the same script and add to the same counters.
volatile LONG g_windowCount = 1;
volatile LONG g_inits = 0;
volatile LONG g_uninits = 0;
volatile LONG g_initResult = 0;

class CScanInformationDouble final : public orv::IOrvAlmanac {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // A refused interface leaves the caller's pointer null, as it was cleared above.
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, orv::IID_IOrvAlmanac)) return E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_ref); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The decremented value is kept in a local because m_ref must not be read once the object
        // has deleted itself.
        const LONG left = InterlockedDecrement(&m_ref);
        if (left == 0) delete this;
        return left;
    }
    int STDMETHODCALLTYPE Init(orv::IOrvSDKDriverC* driver) override {
        InterlockedIncrement(&g_inits);
        // A null driver gets -4433 whatever result is scripted, and the call has been counted by
        // then.
        return driver ? g_initResult : -4433;
    }
    int STDMETHODCALLTYPE Uninit() override {
        InterlockedIncrement(&g_uninits);
        return 0;
    }
    int STDMETHODCALLTYPE select_window(int32_t) override { return 0; }
    int32_t STDMETHODCALLTYPE get_xres(int32_t) override { return 300; }
    int32_t STDMETHODCALLTYPE get_yres(int32_t) override { return 300; }
    int32_t STDMETHODCALLTYPE get_left(int32_t, uint8_t) override { return 0; }
    int32_t STDMETHODCALLTYPE get_top(int32_t, uint8_t) override { return 0; }
    int32_t STDMETHODCALLTYPE get_width(int32_t, uint8_t) override { return 2400; }
    int32_t STDMETHODCALLTYPE get_length(int32_t, uint8_t) override { return 1200; }
    int32_t STDMETHODCALLTYPE get_spp(int32_t) override { return 3; }
    int32_t STDMETHODCALLTYPE get_bps(int32_t) override { return 8; }
    // Matches the two answers above: 3 samples of 8 bits make 24.
    int32_t STDMETHODCALLTYPE get_bpp(int32_t) override { return 24; }
    int32_t STDMETHODCALLTYPE get_brightness(int32_t) override { return 128; }
    int32_t STDMETHODCALLTYPE get_contrast(int32_t) override { return 128; }
    int32_t STDMETHODCALLTYPE get_unit() override { return orv::kAlmanacUnit; }
    int32_t STDMETHODCALLTYPE get_value(int32_t, int32_t key) override {
        // The window argument is ignored, and any other key reads as 0.
        return key == orv::AV_WINDOW_COUNT ? g_windowCount : 0;
    }
    const uint8_t* STDMETHODCALLTYPE get_string(int32_t, int32_t) override { return nullptr; }

private:
    // Starts at 1 for the creator, so CreateAlmanac needs no AddRef and a lone Release deletes the
    // object.
    volatile LONG m_ref = 1;
};

}  // namespace

extern "C" {

HRESULT WINAPI CreateAlmanac(orv::IOrvAlmanac** out) {
    if (!out) return E_INVALIDARG;
    *out = new CScanInformationDouble();
    return S_OK;
}

HRESULT WINAPI CreateInformationStore(orv::IOrvInformationStore** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

// Applies to existing objects too, from their next call, and leaves the counters as they are.
void WINAPI AlmanacDoubleScript(LONG windowCount, LONG initResult) {
    g_windowCount = windowCount;
    g_initResult = initResult;
}

// Init and Uninit calls since the last look.
void WINAPI AlmanacDoubleTakeCounts(LONG* inits, LONG* uninits) {
    *inits = InterlockedExchange(&g_inits, 0);
    *uninits = InterlockedExchange(&g_uninits, 0);
}

}  // extern "C"
