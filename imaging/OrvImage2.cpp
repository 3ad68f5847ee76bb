/*
 * Counts references for an image that shows another image's pixels: the constructor takes one
 * reference on the wrapped image and the destructor, run by the last Release, gives it back.
 */
#include "OrvImage2.h"

#include "ComAnswer.h"

namespace orv {

COrvImage2::COrvImage2(IOrvImage* wrapped, int32_t sync, int32_t bpp) : m_wrapped(wrapped), m_sync(sync), m_bpp(bpp) {
    m_wrapped->AddRef();
}

COrvImage2::~COrvImage2() { m_wrapped->Release(); }

HRESULT STDMETHODCALLTYPE COrvImage2::QueryInterface(REFIID iid, void** out) {
    return AnswerQuery(this, iid, out, {IID_IOrvImage});
}

ULONG STDMETHODCALLTYPE COrvImage2::AddRef() { return InterlockedIncrement(&m_refs); }

ULONG STDMETHODCALLTYPE COrvImage2::Release() {
    const LONG refs = InterlockedDecrement(&m_refs);
    if (refs > 0) return refs;
    delete this;
    return 0;
}

}  // namespace orv
