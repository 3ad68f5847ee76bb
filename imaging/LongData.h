// One signed 32-bit value as an object, for the information store.
#pragma once

#include "orv/OrvImage.h"

namespace orv {

class CLongData final : public IOrvLongData {
public:
    CLongData() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    int32_t STDMETHODCALLTYPE get_long() override { return m_value; }
    void STDMETHODCALLTYPE set_long(int32_t value) override { m_value = value; }

private:
    ~CLongData() = default;

    LONG m_refs = 1;
    int32_t m_value = 0;
};

}  // namespace orv
