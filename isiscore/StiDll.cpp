/*
 * Binds the still-image library's creation entry and forwards calls to it; while unbound, calls
 * answer with the procedure-not-found HRESULT.
 */
#include "StiDll.h"

#include "orv/HResultMap.h"

namespace orv::core {

int32_t CStiDll::resolve() { return bind(m_create, "StiCreateInstanceW") ? 0 : LastErrorAsHresult(); }

HRESULT CStiDll::StiCreateInstanceW(HINSTANCE instance, DWORD version, sti::IStillImageW** out, IUnknown* outer) {
    return m_create ? m_create(instance, version, out, outer) : static_cast<HRESULT>(kHrProcNotFound);
}

}  // namespace orv::core
