// The barcode step: reads the barcodes of the barcode detection image (store
// key 5) with orvbar.dll, in one or two directions, and leaves them as a
// CBarcodeResult at store key 6. The page passes unchanged.
#pragma once

#include <cstdint>
#include <vector>

#include "ImageLibraries.h"
#include "StepLibrary.h"
#include "OrvIPModule.h"
#include "orv/OrvBarApi.h"

namespace orv {

class COrvBarcodeCore {
public:
    COrvBarcodeCore() = default;
    COrvBarcodeCore(const COrvBarcodeCore&) = delete;
    COrvBarcodeCore& operator=(const COrvBarcodeCore&) = delete;

    int Init(IOrvAlmanac* info);
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store);

private:
    // One pass: detection in the direction, the found barcodes appended.
    // True when the library answered 0.
    bool detect(int32_t direction, class CBarcodeResult* result);

    IOrvAlmanac* m_info = nullptr;
    StepLibrary<COrvBarDll> m_dll;
    bar::DetectParams m_params{};
    std::vector<bar::TypeEntry> m_types;
    // What Init set up: each page starts from these, since a page's passes
    // lower the maximum and switch types off for that page only.
    int32_t m_maximum = 0;
    std::vector<bar::TypeEntry> m_initTypes;
    bar::DetectResult m_result{};
};

class COrvBarcode final : public COrvIPModule {
public:
    COrvBarcode() : COrvIPModule("COrvBarcode") {}
    ~COrvBarcode() override { delete m_core; }

    // A new core with orvbar.dll loaded and the type entries made: -4500
    // without memory, -4433 when the library cannot be loaded.
    int Init(IOrvAlmanac* info) override;
    int UnInit() override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

private:
    COrvBarcodeCore* m_core = nullptr;
};

}  // namespace orv
