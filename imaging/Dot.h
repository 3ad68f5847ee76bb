// Dot erase on 1-bit pages through orvip.dll's optional EraseDot; without
// that entry, or when it fails, the page passes unchanged.
#pragma once

#include "ImageLibraries.h"
#include "StepLibrary.h"
#include "OrvIPModule.h"

namespace orv {

class CDot final : public COrvIPModule {
public:
    CDot() : COrvIPModule("CDot") {}
    // -4500 without memory, -4514 when orvip.dll cannot be loaded.
    int Init(IOrvAlmanac* info) override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

private:
    StepLibrary<COrvIPDll> m_ip;
    EraseDotParams m_params{ip::kEraseDotSize, 1, 0};
};

}  // namespace orv
