// An ordered list of images (the bands of a page); each entry holds one reference.
#pragma once

#include <vector>

#include "orv/OrvImage.h"

namespace orv {

class CEnumImage final : public IOrvEnumImage {
public:
    CEnumImage() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    int32_t STDMETHODCALLTYPE get_count() override { return static_cast<int32_t>(m_images.size()); }
    HRESULT STDMETHODCALLTYPE get_image(int32_t index, IOrvImage** out) override;
    void STDMETHODCALLTYPE destroy() override { delete this; }

    // Appends the image and takes over the caller's reference. E_OUTOFMEMORY
    // (the reference released) when the list cannot grow.
    HRESULT add(IOrvImage* image);

private:
    ~CEnumImage();

    LONG m_refs = 1;
    std::vector<IOrvImage*> m_images;
};

}  // namespace orv
