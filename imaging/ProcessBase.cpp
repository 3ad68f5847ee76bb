/*
 * Counts references for the pipelines and moves an input image's reference from the caller to the
 * callee.
 */
#include "ProcessBase.h"

#include "ComAnswer.h"

namespace orv {

HRESULT STDMETHODCALLTYPE CProcessBase::QueryInterface(REFIID iid, void** out) {
    return AnswerQuery(this, iid, out, {IID_IOrvRetouch});
}

ULONG STDMETHODCALLTYPE CProcessBase::AddRef() { return InterlockedIncrement(&m_refs); }

ULONG STDMETHODCALLTYPE CProcessBase::Release() {
    // The new count is kept in a local: another thread may delete the object right after this, so
    // m_refs must not be read again.
    const LONG refs = InterlockedDecrement(&m_refs);
    if (refs > 0) return refs;
    delete this;
    return 0;
}

IOrvImage* TakeInput(IOrvImage** in) {
    if (!in) return nullptr;
    IOrvImage* image = *in;
    *in = nullptr;
    return image;
}

int RefuseInput(IOrvImage** in, int code) {
    if (IOrvImage* image = TakeInput(in)) image->Release();
    return code;
}

}  // namespace orv
