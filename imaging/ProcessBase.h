// What the three pipelines share: the reference count and QueryInterface of
// IOrvRetouch, and the taking over of the caller's input image.
#pragma once

#include "orv/OrvRetouch.h"

namespace orv {

class CProcessBase : public IOrvRetouch {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

protected:
    CProcessBase() = default;
    virtual ~CProcessBase() = default;
    CProcessBase(const CProcessBase&) = delete;
    CProcessBase& operator=(const CProcessBase&) = delete;

private:
    LONG m_refs = 1;
};

// Takes over the reference in *in and nulls the caller's pointer; null when
// there is none.
IOrvImage* TakeInput(IOrvImage** in);
// A call refused before any work still takes the input over: its reference
// is released and the caller's pointer nulled, so nothing leaks. Returns code.
int RefuseInput(IOrvImage** in, int code);

}  // namespace orv
