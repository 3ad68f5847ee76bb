// Doubles of the core's side of the feeder control, shared by the test
// programs that load Hopper.dll: its driver adapter (IOrvSDKDriverC2 with the
// common information and the clipboard), the panel scan control, a page sink.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "orv/IsisCore.h"
#include "orv/OrvSDKDriver.h"

namespace feedertest {

using namespace orv;

// The slots the feeder control answers (GetInfo with a result). Outside any
// unnamed namespace: an interface that nothing here implements must not be
// taken for one that no object can have.
struct IHopper : IUnknown {
    // Calls go through the vtable by position, so the order and signatures of these four slots,
    // right behind the three of IUnknown, must match the object that CreateHopper returns.
    virtual int STDMETHODCALLTYPE Init(IUnknown* driver) = 0;
    virtual void STDMETHODCALLTYPE UnInit() = 0;
    virtual int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) = 0;
    virtual int STDMETHODCALLTYPE GetInfo(void* info) = 0;
};

// Messages carry addresses in a LONG, which holds a whole pointer in a 32-bit program; with wider
// pointers the cast would drop the upper half.
inline LONG Ptr(const void* p) { return static_cast<LONG>(reinterpret_cast<intptr_t>(p)); }

// The result keeps its last backslash, so callers append a file name directly: C:\\t\\a.exe gives
// C:\\t\\. Without a backslash, npos + 1 wraps to 0 and the result is empty.
inline std::string ProgramFolder() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.find_last_of('\\') + 1);
}

template <typename Fn>
Fn Export(HMODULE module, const char* name) {
    // A name the module does not export gives a null function pointer, so check the result before
    // calling it where the export may be absent.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// One recorded PutBuffer call. The kind decides which fields are filled: 0 sets value, 1 sets
// value and denominator, 2 sets text, and other kinds leave zeros and an empty text.
struct Put {
    WORD tag, kind;
    LONG value;        // long value, numerator
    LONG denominator;
    std::string text;
};

class CPanel final : public IOrvPanelScanCtrl {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOrvPanelScanCtrl)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because the panel is a member of the adapter and lives exactly as long
    // as it does; Release must not delete it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    BOOL STDMETHODCALLTYPE IsPanelScan(int) override { return FALSE; }
    int STDMETHODCALLTYPE Wait(int, BYTE*) override { return -4400; }  // the feeder never waits
    void STDMETHODCALLTYPE ResetPanel() override { ++resets; }
    int resets = 0;
};

// The core's driver adapter as the feeder control sees it.
class CAdapter final : public IOrvSDKDriverC2, public IOrvCommonInformation, public IOrvClipBoard {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // Each base interface has its own vtable pointer, so the casts pick the right one.
        // IUnknown is answered with the same base as Unknown() uses, which keeps the COM identity
        // of the object stable.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOrvSDKDriverC2)) *out = static_cast<IOrvSDKDriverC2*>(this);
        else if (IsEqualIID(iid, IID_IOrvCommonInformation)) *out = static_cast<IOrvCommonInformation*>(this);
        else if (IsEqualIID(iid, IID_IOrvClipBoard)) *out = static_cast<IOrvClipBoard*>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        ++refs;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Counts down without deleting, since tests hold the adapter as a member or a local and read
    // refs after the control is gone.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    IUnknown* Unknown() { return static_cast<IOrvSDKDriverC2*>(this); }
    int STDMETHODCALLTYPE PutBuffer(WORD tag, WORD kind, void* value) override {
        // For kind 0 the pointer itself is the number. For kinds 1 and 2 it is read at once, so it
        // must not be null, and the text is copied because the caller's buffer may change later.
        Put p{tag, kind, 0, 0, ""};
        if (kind == 0) p.value = Ptr(value);
        else if (kind == 1) {
            p.value = static_cast<const LONG*>(value)[0];
            p.denominator = static_cast<const LONG*>(value)[1];
        } else if (kind == 2) p.text = static_cast<const char*>(value);
        // The call is recorded before putResult is returned, so a put that is answered with an
        // error still shows up in puts.
        puts.push_back(p);
        return putResult;
    }
    int STDMETHODCALLTYPE DrvSend(WORD, LONG, LONG) override { return 0; }
    int STDMETHODCALLTYPE DrvSendFeeder(WORD, LONG, LONG) override { return 0; }
    int STDMETHODCALLTYPE DrvSendFlatbed(WORD, LONG, LONG) override { return 0; }
    BOOL STDMETHODCALLTYPE IsCancelRequested() override { return cancel; }
    BOOL STDMETHODCALLTYPE IsStopRequested() override { return FALSE; }
    BOOL STDMETHODCALLTYPE IsBatchActive() override { return TRUE; }
    int STDMETHODCALLTYPE Reserved10(LONG, LONG) override { return 0; }
    int STDMETHODCALLTYPE Reserved11(LONG) override { return 0; }
    BOOL STDMETHODCALLTYPE IsSimulationMode() override { return simulation; }
    BOOL STDMETHODCALLTYPE IsWriteLog() override { return FALSE; }
    void STDMETHODCALLTYPE SetWriteLog(BOOL) override {}
    const char* STDMETHODCALLTYPE GetDriverProfileName(char* buffer, int) override { return buffer; }
    int STDMETHODCALLTYPE GetDriverProfileInt(const char*, int def) override { return def; }
    int STDMETHODCALLTYPE GetDriverProfileString(const char* key, const char* def, char* buffer, int size) override {
        // Answers a single key, and that one just when a test has set profileName; otherwise the
        // caller's default comes back. lstrcpynA cuts to size - 1 characters and terminates the
        // copy.
        const char* value = (std::strcmp(key, "FeederDriverName") == 0 && !profileName.empty()) ? profileName.c_str() : def;
        lstrcpynA(buffer, value, size);
        return 0;
    }
    int STDMETHODCALLTYPE WriteDriverProfileString(const char*, const char*) override { return 0; }
    char* STDMETHODCALLTYPE TranslateText(char* buffer, int) override { return buffer; }
    const char* STDMETHODCALLTYPE GetInformationString(int n) override {
        // The pointer leads into feederName, so it holds until a test assigns that string again.
        return n == ORV_INFO_FEEDER_DRIVER_NAME ? feederName.c_str() : "";
    }
    LONG STDMETHODCALLTYPE GetInformationLong(int) override { return 0; }
    int STDMETHODCALLTYPE get_from_clipboad(int id, IUnknown** out) override {
        *out = id == 0 ? &panel : nullptr;
        // The panel is handed out without an AddRef, which its fixed counts make harmless; any id
        // but 0 gives null and -4514.
        return *out ? 0 : -4514;
    }
    int STDMETHODCALLTYPE set_to_clipboad(int, IUnknown*) override { return 0; }

    std::vector<Put> puts;
    int putResult = 0;
    BOOL cancel = FALSE;
    BOOL simulation = FALSE;
    std::string feederName = "KS3482V";
    std::string profileName;
    CPanel panel;
    // Starts at 1 for the test's own hold, so a control that gave back all it took leaves 1 again.
    LONG refs = 1;
};

// One page's sink.
class CSink final : public IOrvDataStream {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    int STDMETHODCALLTYPE Write(const void* data, UINT length) override {
        const auto* b = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), b, b + length);
        // Counts calls apart from bytes, so a write of length 0 is visible here though it adds
        // nothing to bytes.
        ++writes;
        return 0;
    }
    void STDMETHODCALLTYPE Destroy() override {}
    std::vector<uint8_t> bytes;
    int writes = 0;
};

}  // namespace feedertest
