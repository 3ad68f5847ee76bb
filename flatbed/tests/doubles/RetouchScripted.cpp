// A Retouch.dll whose processing object is scripted by the test: identity
// processing (the result is the input), a scripted error from Init or
// execute, images that execute_last still releases, the original image kept
// at store key 1 (for further windows), and an out-of-process path that hands
// the bands back. Every call is recorded, and what each call that could run
// a tool found of the application's cancel in its store.
#include <windows.h>

#include <string>

#include "ComAnswer.h"
#include "EnumImage.h"
#include "ImageFactory.h"
#include "orv/OrvOriginalImageStore.h"
#include "orv/OrvRetouch.h"

namespace {

struct Script {
    int initResult = 0;
    int executeResult = 0;
    int lastImages = 0;       // how many images execute_last releases per page
    bool keepOriginal = false;
    int outprocessResult = 0;
    std::string calls;
    std::string cancels;
};

CRITICAL_SECTION g_lock;
Script* g_script = nullptr;

struct Hold {
    Hold() { EnterCriticalSection(&g_lock); }
    ~Hold() { LeaveCriticalSection(&g_lock); }
};

void Record(const std::string& call) {
    Hold hold;
    g_script->calls += call + "\n";
}

// "CALL N" with N the value of the store's cancel flag (INFO_CANCEL) as the
// call finds it, "CALL none" without a flag or a store.
void RecordCancel(const char* call, orv::IOrvInformationStore* store) {
    std::string seen = "none";
    IUnknown* entry = nullptr;
    if (store && store->get_information(orv::INFO_CANCEL, &entry) == 0 && entry) {
        orv::IOrvLongData* flag = nullptr;
        if (entry->QueryInterface(orv::IID_IOrvLongData, reinterpret_cast<void**>(&flag)) == S_OK && flag) {
            seen = std::to_string(flag->get_long());
            flag->Release();
        }
        entry->Release();
    }
    Hold hold;
    g_script->cancels += std::string(call) + " " + seen + "\n";
}

orv::CImg* CopyOf(orv::IOrvImage* image) {
    orv::ImageInfo info;
    info.data = image->get_data();
    info.width = image->get_width();
    info.length = image->get_length();
    info.sync = image->get_sync();
    info.xres = image->get_xres();
    info.yres = image->get_yres();
    info.bpp = image->get_bpp();
    return orv::create_image(info);
}

// The unprocessed page, handed out whole or as one band.
class OriginalStore final : public orv::IOriginalImageStore, public orv::IOriginalImageStore2 {
public:
    explicit OriginalStore(orv::IOrvImage* page) : m_page(CopyOf(page)) {}
    ~OriginalStore() {
        if (m_page) m_page->Release();
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, orv::IID_IOriginalImageStore)) {
            *out = static_cast<orv::IOriginalImageStore*>(this);
        } else if (IsEqualIID(iid, orv::IID_IOriginalImageStore2)) {
            *out = static_cast<orv::IOriginalImageStore2*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_ref); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&m_ref);
        if (left == 0) delete this;
        return left;
    }
    int STDMETHODCALLTYPE get_image(orv::IOrvImage** out) override {
        Record("get_image");
        *out = m_page ? CopyOf(m_page) : nullptr;
        return *out ? 0 : -4500;
    }
    int STDMETHODCALLTYPE get_images(orv::IOrvEnumImage** out) override {
        Record("get_images");
        auto* list = new orv::CEnumImage();
        list->add(CopyOf(m_page));
        *out = list;
        return 0;
    }

private:
    volatile LONG m_ref = 1;
    orv::IOrvImage* m_page;
};

class Processing final : public orv::IOrvRetouch {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        return orv::AnswerQuery(this, iid, out, {orv::IID_IOrvRetouch});
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_ref); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&m_ref);
        if (left == 0) delete this;
        return left;
    }
    int STDMETHODCALLTYPE Init(orv::IOrvAlmanac*) override {
        Record("Init");
        Hold hold;
        m_lastLeft = g_script->lastImages;
        m_last = nullptr;
        return g_script->initResult;
    }
    int STDMETHODCALLTYPE UnInit() override {
        Record("UnInit");
        if (m_last) m_last->Release();
        m_last = nullptr;
        return 0;
    }
    int STDMETHODCALLTYPE execute_last(orv::IOrvImage** out, orv::IOrvInformationStore* store) override {
        Record("execute_last");
        RecordCancel("execute_last", store);
        *out = nullptr;
        if (m_lastLeft > 0 && m_last) {
            --m_lastLeft;
            *out = CopyOf(m_last);
        }
        return 0;
    }
    int STDMETHODCALLTYPE execute(orv::IOrvImage** in, orv::IOrvImage** out, orv::IOrvInformationStore* store) override {
        Record("execute");
        RecordCancel("execute", store);
        Script script;
        {
            Hold hold;
            script = *g_script;
        }
        if (script.executeResult != 0) return script.executeResult;
        if (script.keepOriginal && store && *in) {
            auto* original = new OriginalStore(*in);
            store->set_information(orv::INFO_ORIGINAL_STORE, static_cast<orv::IOriginalImageStore*>(original));
            static_cast<orv::IOriginalImageStore*>(original)->Release();
        }
        if (m_last) m_last->Release();
        m_last = *in;
        if (m_last) m_last->AddRef();
        *out = *in;
        *in = nullptr;
        return 0;
    }

private:
    volatile LONG m_ref = 1;
    int m_lastLeft = 0;
    orv::IOrvImage* m_last = nullptr;
};

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        InitializeCriticalSection(&g_lock);
        g_script = new Script();
    } else if (reason == DLL_PROCESS_DETACH) {
        delete g_script;
        DeleteCriticalSection(&g_lock);
    }
    return TRUE;
}

extern "C" {

HRESULT WINAPI CreateRetouch(orv::IOrvRetouch** out) {
    if (!out) return E_INVALIDARG;
    Record("CreateRetouch");
    *out = new Processing();
    return S_OK;
}

int WINAPI OutprocessExecute(orv::IOrvEnumImage** source, orv::IOrvEnumImage** result, orv::IOrvAlmanac*,
                             orv::IOrvInformationStore* store) {
    Record("OutprocessExecute");
    RecordCancel("OutprocessExecute", store);
    *result = nullptr;
    int code = 0;
    {
        Hold hold;
        code = g_script->outprocessResult;
    }
    if (code != 0) return code;
    *result = *source;  // the bands come back as they went
    *source = nullptr;
    return 0;
}

void WINAPI RetouchScript(int initResult, int executeResult, int lastImages, int keepOriginal, int outprocessResult) {
    Hold hold;
    g_script->initResult = initResult;
    g_script->executeResult = executeResult;
    g_script->lastImages = lastImages;
    g_script->keepOriginal = keepOriginal != 0;
    g_script->outprocessResult = outprocessResult;
}

// The calls since the last take, one per line, into the caller's buffer.
void WINAPI RetouchTakeCalls(char* buffer, int size) {
    Hold hold;
    lstrcpynA(buffer, g_script->calls.c_str(), size);
    g_script->calls.clear();
}

// What the calls found of the cancel since the last take ("execute 0"), one
// per line, into the caller's buffer.
void WINAPI RetouchTakeCancels(char* buffer, int size) {
    Hold hold;
    lstrcpynA(buffer, g_script->cancels.c_str(), size);
    g_script->cancels.clear();
}

}  // extern "C"
