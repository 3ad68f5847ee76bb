/*
 * Keeps at most one data message between the core's Write and the driver's Take. A message that is
 * not taken is destroyed with the stream, which deletes itself when its last reference goes.
 */
#include "ReadDataStream.h"

#include "orv/IsisErrors.h"

namespace orv::pxn {

CReadDataStream::~CReadDataStream() {
    if (m_pMsg) m_pMsg->Destroy();
}

HRESULT CReadDataStream::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOrvDataStream)) {
        *out = static_cast<IOrvDataStream*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CReadDataStream::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }

ULONG CReadDataStream::Release() {
    const LONG count = InterlockedDecrement(&m_refs);
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

int CReadDataStream::Write(const void* data, UINT length) {
    if (!data) return isis::kBadArgument;
    CReadDataMsg* msg = CReadDataMsg::Create(data, length);
    // A second Write replaces the earlier piece. When Create returned null the earlier piece is
    // dropped as well, and Take then gives null.
    if (m_pMsg) m_pMsg->Destroy();
    m_pMsg = msg;
    return msg ? isis::kOk : isis::kOutOfMemory;
}

CReadDataMsg* CReadDataStream::Take() {
    CReadDataMsg* msg = m_pMsg;
    m_pMsg = nullptr;
    return msg;
}

}  // namespace orv::pxn
