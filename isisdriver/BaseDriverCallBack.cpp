#include "BaseDriverCallBack.h"

#include "InfoLog.h"
#include "SDKDriver.h"
#include "orv/IsisErrors.h"

namespace orv::pxn {

namespace {
HRESULT UnknownOnly(IUnknown* self, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown)) {
        *out = self;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}
}  // namespace

HRESULT CBaseDriverCallBack::QueryInterface(REFIID iid, void** out) { return UnknownOnly(this, iid, out); }

template <typename Step>
int CBaseDriverCallBack::RunOnce(Step step) {
    if (m_bCalled) return 0;
    m_bCalled = true;
    try {
        step();
    } catch (int code) {
        return code;
    } catch (...) {
        return isis::kOutOfMemory;  // nothing thrown crosses into the core
    }
    return 0;
}

int CBaseDriverCallBack::NewDriver() {
    return RunOnce([this] { m_pDriver->KitNewDriver(); });
}
int CBaseDriverCallBack::StartDriver() {
    return RunOnce([this] { m_pDriver->KitStartDriver(); });
}
int CBaseDriverCallBack::EndDriver() {
    return RunOnce([this] { m_pDriver->KitEndDriver(); });
}

HRESULT CBaseHandleMessageCallBack::QueryInterface(REFIID iid, void** out) { return UnknownOnly(this, iid, out); }

// The kit's failure comes back as a value, never thrown through the core.
// Other exceptions pass on: they are not the kit's ISIS codes.
int CBaseHandleMessageCallBack::HandleMessage(WORD msg, LONG p1, LONG p2) {
    if (m_bCalled) return 0;
    m_bCalled = true;
    try {
        return m_pDriver->KitHandleMessage(static_cast<uint32_t>(m_args[0]), msg, p1, p2);
    } catch (int code) {
        LogError("HandleMessage(0x%04x) received exception 0x%08x", msg & 0xFFFF, static_cast<unsigned>(code));
        return code;
    } catch (...) {
        // Not an ISIS code: a failed allocation inside the kit, answered as one.
        LogError("HandleMessage(0x%04x) received exception 0x%08x", msg & 0xFFFF,
                 static_cast<unsigned>(isis::kOutOfMemory));
        return isis::kOutOfMemory;
    }
}

}  // namespace orv::pxn
