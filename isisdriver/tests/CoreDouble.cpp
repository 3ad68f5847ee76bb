#include "CoreDouble.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "orv/IsisCore.h"
#include "orv/IsisErrors.h"
#include "orv/IsisTags.h"
#include "orv/OrvSDKDriver.h"

using namespace orv;

namespace {
std::mutex g_lock;
std::string g_record;
std::map<std::string, int> g_settings;
IOrvPxnDriver* g_driver = nullptr;

void Note(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_record += line;
    g_record += '\n';
}

int Setting(const char* key, int def) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_settings.find(key);
    return it == g_settings.end() ? def : it->second;
}

std::string Hex(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%x", v);
    return buf;
}

// The dialog and tag hooks: present, answering 0.
struct UIHook : IOrvUIHook {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override { return *out = nullptr, E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    LONG STDMETHODCALLTYPE AreaDialog_start(HWND) override { return 0; }
    LONG STDMETHODCALLTYPE AreaDialog_ok(HWND) override { return 0; }
    LONG STDMETHODCALLTYPE AreaDialog_cancel(HWND) override { return 0; }
    LONG STDMETHODCALLTYPE Reserved6(HWND) override { return 0; }
    LONG STDMETHODCALLTYPE Reserved7(HWND) override { return 0; }
    LONG STDMETHODCALLTYPE Reserved8(HWND) override { return 1; }
    LONG STDMETHODCALLTYPE Reserved9(HWND) override { return 1; }
    LONG STDMETHODCALLTYPE AreaDialog_help(HWND) override { return 0; }
    LONG STDMETHODCALLTYPE PageSizeDialog_start(HWND) override { return 0; }
    LONG STDMETHODCALLTYPE PageSizeDialog_ok(HWND) override { return 0; }
    LONG STDMETHODCALLTYPE PageSizeDialog_cancel(HWND) override { return 0; }
    LONG STDMETHODCALLTYPE AboutDialog(HWND) override { return 0; }
    LONG STDMETHODCALLTYPE AboutDialog_end(HWND, BOOL) override { return 0; }
    LONG STDMETHODCALLTYPE OrvInfoShowDialog(HWND) override { return 0; }
    LONG STDMETHODCALLTYPE Reserved17(HWND) override { return 0; }
    LONG STDMETHODCALLTYPE ConfigureDialog_start(HWND) override { return 0; }
    LONG STDMETHODCALLTYPE ConfigureDialog_ok(HWND) override { return 0; }
    LONG STDMETHODCALLTYPE ConfigureDialog_cancel(HWND) override { return 0; }
} g_uiHook;

struct TagHook : IOrvTagHook {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override { return *out = nullptr, E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    int STDMETHODCALLTYPE GetPageSizeEnum(IEnumPageSize**) override { return isis::kOutOfMemory; }
    LONG STDMETHODCALLTYPE AdjustFeederValue(LONG value) override { return value; }
    int STDMETHODCALLTYPE Unsupported5(void*) override { return isis::kNotSupported; }
    int STDMETHODCALLTYPE GetPageSizeEnum2(IEnumPageSize**) override { return isis::kOutOfMemory; }
    int STDMETHODCALLTYPE GetDocumentPlaceList(IEnumLong**) override { return isis::kOutOfMemory; }
    int STDMETHODCALLTYPE GetPageSizeList(IEnumPageSize**) override { return isis::kOutOfMemory; }
    int STDMETHODCALLTYPE GetScanAheadList(IEnumLong**) override { return isis::kOutOfMemory; }
    int STDMETHODCALLTYPE GetXResolutionEnum(IEnumLong**) override { return isis::kOutOfMemory; }
    int STDMETHODCALLTYPE Unsupported11(void*) override { return isis::kNotSupported; }
} g_tagHook;

class CoreDouble : public IISISCore, public IOrvScanCtrlEx {
public:
    virtual ~CoreDouble() = default;
    // IUnknown of both interfaces
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IISISCore)) *out = static_cast<IISISCore*>(this);
        else if (IsEqualIID(iid, IID_IOrvScanCtrlEx)) *out = static_cast<IOrvScanCtrlEx*>(this);
        else if (IsEqualIID(iid, IID_IOrvUIHook) && !Setting("noUIHook", 0)) *out = &g_uiHook;
        else if (IsEqualIID(iid, IID_IOrvTagHook) && !Setting("noTagHook", 0)) *out = &g_tagHook;
        if (!*out) return E_NOINTERFACE;
        if (*out == this || *out == static_cast<IOrvScanCtrlEx*>(this)) AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG n = InterlockedDecrement(&m_refs);
        if (n == 0) {
            Note("Release core");
            delete this;
        }
        return static_cast<ULONG>(n);
    }

    // IISISCore
    int STDMETHODCALLTYPE HandleMessage(WORD msg, LONG p1, LONG p2, IOrvSDKDriverCCallBack* next) override {
        const int rc = next->HandleMessage(msg, p1, p2);
        if (Setting("callTwice", 0)) Note("HandleMessage " + Hex(msg) + " again " + std::to_string(next->HandleMessage(msg, p1, p2)));
        return rc;
    }
    BOOL STDMETHODCALLTYPE MatchSTI(const char* name) override {
        Note(std::string("MatchSTI ") + (name ? name : "(null)"));
        return TRUE;
    }
    int STDMETHODCALLTYPE NewDriver(IOrvPxnDriver* driver, IOrvDriverBaseCallBack* cb) override {
        g_driver = driver;
        IOrvPxnServices* services = nullptr;
        IOrvPxnSti* sti = nullptr;
        if (FAILED(driver->QueryInterface(IID_IOrvPxnServices, reinterpret_cast<void**>(&services))) ||
            FAILED(driver->QueryInterface(IID_IOrvPxnSti, reinterpret_cast<void**>(&sti))))
            return isis::kBadArgument;
        Note("NewDriver Simulation=" + std::to_string(services->GetDriverProfileInt("Simulation", 0)));
        const int rc = cb->NewDriver();
        Note("kit NewDriver " + std::to_string(rc) + ", again " + std::to_string(cb->NewDriver()));
        return Setting("newDriverFails", 0) ? isis::kBadArgument : rc;
    }
    int STDMETHODCALLTYPE StartDriver(IOrvDriverBaseCallBack* cb) override {
        Note("StartDriver");
        return cb->StartDriver();
    }
    int STDMETHODCALLTYPE EndDriver(IOrvDriverBaseCallBack* cb) override {
        Note("EndDriver");
        const int rc = cb->EndDriver();
        g_driver = nullptr;
        return rc;
    }
    int STDMETHODCALLTYPE ScanReadPanel() override { return 0; }
    BOOL STDMETHODCALLTYPE ScanIsMe(const char*) override { return FALSE; }
    BOOL STDMETHODCALLTYPE ScanIsADFAvailable(int) override { return FALSE; }
    void STDMETHODCALLTYPE AdjustCapability(DWORD, LONG*) override {
        ++m_adjusted;
        if (m_adjusted == 132) Note("adjusted 132 rows");
        if (m_adjusted == 133) Note("adjusted again");
    }
    const char* STDMETHODCALLTYPE GetEmptyString() override { return ""; }
    BOOL STDMETHODCALLTYPE IsFlatbedProfile() override { return FALSE; }
    int STDMETHODCALLTYPE GetScannerInformationObject(IOrvScannerInformation** out) override {
        Note("GetScannerInformationObject");
        if (out) *out = nullptr;
        return isis::kOutOfMemory;
    }

    // IOrvScanCtrlEx
    int STDMETHODCALLTYPE ScanPageLoaded(int, UINT32* state) override {
        const bool loaded = m_page < Setting("pages", 2);
        Note(loaded ? "ScanPageLoaded yes" : "ScanPageLoaded no");
        *state = loaded ? 2 : 1;
        return 0;
    }
    // The driver's flags as the core reads them during the call.
    static std::string Requests() {
        if (!g_driver) return " (no driver)";
        return " cancel=" + std::to_string(g_driver->IsCancelRequested()) +
               " stop=" + std::to_string(g_driver->IsStopRequested());
    }
    int STDMETHODCALLTYPE ScanCancel(int) override {
        Note("ScanCancel" + Requests());
        return isis::kCancelled;
    }
    int STDMETHODCALLTYPE ScanStop(int) override {
        Note("ScanStop" + Requests());
        return Setting("stopFails", 0);
    }
    int STDMETHODCALLTYPE ScanBatchStart(int) override {
        Note("ScanBatchStart");
        m_page = 0;
        return Mark(kMarkBatchStart);
    }
    int STDMETHODCALLTYPE ScanForwardTags(int) override {
        Note("ScanForwardTags");
        // The page as a gray image of kPageWidth pixels a line.
        const int32_t bytes = Setting("pageBytes", 3000);
        const struct {
            uint16_t tag;
            int32_t value;
        } tags[] = {{isis::TAG_IMAGEWIDTH, kCoreDoublePageWidth},
                    {isis::TAG_IMAGELENGTH, bytes / kCoreDoublePageWidth},
                    {isis::TAG_BITSPERSAMPLE, 8},
                    {isis::TAG_SAMPLESPERPIXEL, 1},
                    {isis::TAG_PHOTOMETRICINTERPRETATION, isis::kPhotometricBlackIsZero}};
        for (const auto& t : tags)
            g_driver->PutBuffer(t.tag, ORV_PUT_LONG, reinterpret_cast<void*>(static_cast<intptr_t>(t.value)));
        // A resolution as the flatbed reports it, in millionths.
        int32_t resolution[2] = {600000000, 2000000};
        g_driver->PutBuffer(isis::TAG_XRESOLUTION, ORV_PUT_RATIONAL, resolution);
        g_driver->PutBuffer(isis::TAG_YRESOLUTION, ORV_PUT_RATIONAL, resolution);
        return Mark(kMarkForwardTags);
    }
    int STDMETHODCALLTYPE ScanPageStart(int) override {
        // After a "no page" answer the kit asks here, as the flatbed's router is asked.
        if (m_page >= Setting("pages", 2)) {
            Note("ScanPageStart no page");
            return isis::kNoPage;
        }
        ++m_page;
        m_written = 0;
        Note("ScanPageStart");
        const int rc = Mark(kMarkPageStart);
        return rc ? rc : Setting("pageStartFails", 0);
    }
    int STDMETHODCALLTYPE ScanReadData(IOrvDataStream* stream, int) override {
        const uint32_t total = static_cast<uint32_t>(Setting("pageBytes", 3000));
        if (m_written >= total) {
            Note("ScanReadData end");
            return isis::kEndOfZone;
        }
        const uint32_t piece = std::min<uint32_t>(static_cast<uint32_t>(Setting("piece", 1000)), total - m_written);
        std::vector<uint8_t> bytes(piece);
        for (uint32_t i = 0; i < piece; ++i) bytes[i] = CoreDoublePageByte(m_page, m_written + i);
        stream->AddRef();
        const int rc = stream->Write(bytes.data(), piece);
        stream->Release();
        m_written += piece;
        return rc;
    }
    int STDMETHODCALLTYPE ScanPageFinish(int) override {
        Note("ScanPageFinish");
        Mark(kMarkPageFinish);
        return Setting("pageFinishFails", 0) ? isis::kBadArgument : 0;
    }
    int STDMETHODCALLTYPE ScanBatchFinish(int) override {
        Note("ScanBatchFinish");
        Mark(kMarkBatchFinish);
        return 0;
    }
    int STDMETHODCALLTYPE ScanPageToAppFinish(int) override {
        Note("ScanPageToAppFinish");
        Mark(kMarkPageToAppFinish);
        return 0;
    }

private:
    int Mark(uint16_t tag) {
        return g_driver ? g_driver->PutBuffer(tag, ORV_PUT_LONG, reinterpret_cast<void*>(static_cast<intptr_t>(m_page)))
                        : 0;
    }

    volatile LONG m_refs = 1;
    int m_page = 0;
    uint32_t m_written = 0;
    int m_adjusted = 0;
};
}  // namespace

extern "C" HRESULT __stdcall CreateISISCore(IISISCore** out) {
    if (!out) return E_INVALIDARG;
    if (Setting("failCreate", 0)) {
        *out = nullptr;
        Note("CreateISISCore failed");
        return E_FAIL;
    }
    *out = new CoreDouble();
    Note("CreateISISCore");
    return S_OK;
}

extern "C" const char* __stdcall CoreDoubleRecord() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_record.c_str();
}

extern "C" void __stdcall CoreDoubleReset() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_record.clear();
    g_settings.clear();
}

extern "C" void __stdcall CoreDoubleSet(const char* key, int value) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_settings[key] = value;
}

extern "C" IOrvPxnDriver* __stdcall CoreDoubleDriver() { return g_driver; }

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
