// The image processing object that CreateRetouch hands out: it chooses one
// of the three pipelines from the page's scan information and forwards every
// call to it.
#pragma once

#include "orv/OrvRetouch.h"

namespace orv {

class COrvRetouch final : public IOrvRetouch {
public:
    COrvRetouch() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    int STDMETHODCALLTYPE Init(IOrvAlmanac* info) override;
    int STDMETHODCALLTYPE UnInit() override;
    int STDMETHODCALLTYPE execute_last(IOrvImage** out, IOrvInformationStore* store) override;
    int STDMETHODCALLTYPE execute(IOrvImage** in, IOrvImage** out, IOrvInformationStore* store) override;

    // The chosen pipeline (null before Init and after UnInit).
    IOrvRetouch* core() const { return m_core; }

private:
    ~COrvRetouch();
    int create_core();

    LONG m_refs = 1;
    IOrvAlmanac* m_info = nullptr;  // not reference-counted: the caller keeps it until UnInit
    IOrvRetouch* m_core = nullptr;
};

}  // namespace orv
