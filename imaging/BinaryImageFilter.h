// The binary filters of orvip.dll's BinFilter on 1-bit pages: notch and bump
// removal (CNotch) and speck removal of a level (CKindle).
#pragma once

#include "ImageLibraries.h"
#include "StepLibrary.h"
#include "OrvIPModule.h"

namespace orv {

class CBinaryImageFilter : public COrvIPModule {
public:
    // -4500 without memory, -4514 when orvip.dll cannot be loaded.
    int Init(IOrvAlmanac* info) override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

    const BinFilterParams& params() const { return m_params; }

protected:
    CBinaryImageFilter(const char* className, int32_t mode);

    StepLibrary<COrvIPDll> m_ip;
    BinFilterParams m_params{};
};

class CNotch final : public CBinaryImageFilter {
public:
    CNotch() : CBinaryImageFilter("CNotch", ip::kBinFilterNotch) {}
};

class CKindle final : public CBinaryImageFilter {
public:
    // Levels below 1 filter as 1, above 6 as 6.
    explicit CKindle(int32_t level);
};

// Loads an orvip.dll holder for a filter step: 0, -4500, or -4514 after the
// load's failure is logged with the filters' shared name.
int32_t LoadFilterHolder(StepLibrary<COrvIPDll>& holder);

}  // namespace orv
