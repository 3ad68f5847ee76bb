/*
 * Serves a settings dialog as its driver object, mostly by forwarding. DrvSend goes to m_core,
 * while PutBuffer and the feeder and flatbed sends go straight to m_adapter. The text and
 * information getters ask the adapter for its IOrvCommonInformation on each call and fall back to
 * a neutral answer when it has none. The adapter reference taken at construction is kept until the
 * last Release deletes the object.
 */
#include "SDKDriverCForUI.h"

#include "InfoLog.h"

namespace orv::core {

CSDKDriverCForUI::CSDKDriverCForUI(IOrvSDKDriverC2* adapter, IOrvSDKDriverCForUI* core)
    : m_adapter(adapter), m_core(core) {
    LogTrace("CSDKDriverCForUI::CSDKDriverCForUI() start");
    // The forwarding methods use m_adapter unchecked, so a null adapter is good only for
    // construction and destruction.
    if (m_adapter) m_adapter->AddRef();
    LogTrace("CSDKDriverCForUI::CSDKDriverCForUI() end");
}

CSDKDriverCForUI::~CSDKDriverCForUI() {
    LogTrace("CSDKDriverCForUI::~CSDKDriverCForUI()");
    if (m_adapter) m_adapter->Release();
}

HRESULT STDMETHODCALLTYPE CSDKDriverCForUI::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // Both base interfaces lead to an IUnknown; the one behind IOrvSDKDriverC2 is always given,
    // since COM compares IUnknown pointers for identity.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOrvSDKDriverC) || IsEqualIID(iid, IID_IOrvSDKDriverC2)) {
        *out = static_cast<IOrvSDKDriverC2*>(this);
    } else if (IsEqualIID(iid, IID_IOrvCommonInformation)) {
        *out = static_cast<IOrvCommonInformation*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CSDKDriverCForUI::AddRef() { return InterlockedIncrement(&m_ref); }

ULONG STDMETHODCALLTYPE CSDKDriverCForUI::Release() {
    // The new count is kept in a local because m_ref is gone once the object is deleted.
    LONG left = InterlockedDecrement(&m_ref);
    if (left == 0) delete this;
    return left;
}

int STDMETHODCALLTYPE CSDKDriverCForUI::PutBuffer(WORD tag, WORD kind, void* value) {
    return m_adapter->PutBuffer(tag, kind, value);
}

// Every message of a settings dialog passes through the core's message table.
int STDMETHODCALLTYPE CSDKDriverCForUI::DrvSend(WORD msg, LONG p1, LONG p2) { return m_core->DrvSendFromUI(msg, p1, p2); }

int STDMETHODCALLTYPE CSDKDriverCForUI::DrvSendFeeder(WORD msg, LONG p1, LONG p2) {
    return m_adapter->DrvSendFeeder(msg, p1, p2);
}

int STDMETHODCALLTYPE CSDKDriverCForUI::DrvSendFlatbed(WORD msg, LONG p1, LONG p2) {
    return m_adapter->DrvSendFlatbed(msg, p1, p2);
}

IOrvCommonInformation* CSDKDriverCForUI::Information() {
    // The adapter is the core's CSDKDriverC: its second interface is answered
    // without a new reference being kept.
    IOrvCommonInformation* information = nullptr;
    if (SUCCEEDED(m_adapter->QueryInterface(IID_IOrvCommonInformation, reinterpret_cast<void**>(&information)))) {
        // The reference held in m_adapter keeps the pointer valid after this Release, so callers
        // must not release it again.
        information->Release();
    }
    return information;
}

char* STDMETHODCALLTYPE CSDKDriverCForUI::TranslateText(char* buffer, int size) {
    IOrvCommonInformation* information = Information();
    return information ? information->TranslateText(buffer, size) : buffer;
}

const char* STDMETHODCALLTYPE CSDKDriverCForUI::GetInformationString(int n) {
    IOrvCommonInformation* information = Information();
    return information ? information->GetInformationString(n) : "";
}

LONG STDMETHODCALLTYPE CSDKDriverCForUI::GetInformationLong(int n) {
    IOrvCommonInformation* information = Information();
    return information ? information->GetInformationLong(n) : 0;
}

}  // namespace orv::core
