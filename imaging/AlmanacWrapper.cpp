/*
 * Gives callers a view over another scan information object, answering the dither and
 * text-enhancement keys from the stored mode and passing the other keys to the inner object.
 */
#include "AlmanacWrapper.h"

#include "ComAnswer.h"
#include "orv/IsisErrors.h"

namespace orv {

HRESULT STDMETHODCALLTYPE CAlmanacWrapper::QueryInterface(REFIID iid, void** out) {
    return AnswerQuery(this, iid, out, {IID_IOrvAlmanac});
}

ULONG STDMETHODCALLTYPE CAlmanacWrapper::AddRef() { return InterlockedIncrement(&m_refs); }

ULONG STDMETHODCALLTYPE CAlmanacWrapper::Release() {
    // The count starts at 1 for the creator, so the last Release deletes the wrapper but leaves
    // m_inner alone.
    const LONG refs = InterlockedDecrement(&m_refs);
    if (refs > 0) return refs;
    delete this;
    return 0;
}

// A view reads no windows of its own.
int STDMETHODCALLTYPE CAlmanacWrapper::Init(IOrvSDKDriverC*) { return isis::kBadArgument; }
int STDMETHODCALLTYPE CAlmanacWrapper::Uninit() { return isis::kBadArgument; }

int32_t STDMETHODCALLTYPE CAlmanacWrapper::get_value(int32_t side, int32_t key) {
    switch (key) {
    case AV_DITHER: return m_mode == 1 ? 1 : 0;
    // Mode 2 answers 1, mode 3 answers 2.
    case AV_TEXT_ENHANCED: return m_mode == 2 ? 1 : m_mode == 3 ? 2 : 0;
    default: return m_inner->get_value(side, key);
    }
}

}  // namespace orv
