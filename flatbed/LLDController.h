// The bare driver object: the flatbed unit's front (and optionally a
// 150 dpi colour back) without scan information or image processing.
#pragma once

#include <memory>

#include "FlatbedDriverForWIA.h"

namespace glassbed {

class CLLDController : public CWiaUnknown<orv::IOrvFlatbedDriver> {
public:
    CLLDController();
    ~CLLDController() override;

    HRESULT STDMETHODCALLTYPE Init(const char* portName) override;
    HRESULT STDMETHODCALLTYPE Uninit() override;
    HRESULT STDMETHODCALLTYPE set_scanparam(orv::ORVLLDSCANPARAM* param) override;
    HRESULT STDMETHODCALLTYPE scan(orv::IOrvImage** out, orv::IOrvImage** outBack) override;
    HRESULT STDMETHODCALLTYPE Reserved7(void*) override { return S_OK; }

private:
    HRESULT ScanBack(const FlatbedScanSettings& front, orv::IOrvImage** outBack);

    std::unique_ptr<CFlatbedScanner> m_pflatbed;
    orv::ORVLLDSCANPARAM m_param;
};

}  // namespace glassbed
