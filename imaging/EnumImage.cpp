/*
 * Owns a list of image references and hands them out by index under COM reference counting. The
 * list deletes itself when its last reference goes, releasing its images.
 */
#include "EnumImage.h"

#include <new>

#include "ComAnswer.h"

namespace orv {

CEnumImage::~CEnumImage() {
    for (IOrvImage* image : m_images)
        if (image) image->Release();
}

HRESULT STDMETHODCALLTYPE CEnumImage::QueryInterface(REFIID iid, void** out) {
    return AnswerQuery(this, iid, out, {});
}

ULONG STDMETHODCALLTYPE CEnumImage::AddRef() { return InterlockedIncrement(&m_refs); }

ULONG STDMETHODCALLTYPE CEnumImage::Release() {
    const LONG refs = InterlockedDecrement(&m_refs);
    // destroy deletes this object, so no member may be touched after it.
    if (refs > 0) return refs;
    destroy();
    return 0;
}

HRESULT STDMETHODCALLTYPE CEnumImage::get_image(int32_t index, IOrvImage** out) {
    if (!out) return E_INVALIDARG;
    if (index < 0 || index >= get_count()) return DISP_E_OVERFLOW;
    *out = m_images[index];
    // The caller gets its own reference. A null entry is returned as null with S_OK.
    if (*out) (*out)->AddRef();
    return S_OK;
}

HRESULT CEnumImage::add(IOrvImage* image) {
    try {
        m_images.push_back(image);
    } catch (const std::bad_alloc&) {
        if (image) image->Release();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

}  // namespace orv
