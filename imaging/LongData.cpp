/*
 * Interface lookup and thread-safe reference counting for an object holding one integer; it
 * deletes itself when the last reference is released.
 */
#include "LongData.h"

#include "ComAnswer.h"

namespace orv {

HRESULT STDMETHODCALLTYPE CLongData::QueryInterface(REFIID iid, void** out) {
    return AnswerQuery(this, iid, out, {IID_IOrvLongData});
}

ULONG STDMETHODCALLTYPE CLongData::AddRef() { return InterlockedIncrement(&m_refs); }

ULONG STDMETHODCALLTYPE CLongData::Release() {
    const LONG refs = InterlockedDecrement(&m_refs);
    if (refs > 0) return refs;
    delete this;
    return 0;
}

}  // namespace orv
