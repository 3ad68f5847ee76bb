// Erasing show-through from the back of the sheet on colour pages, through
// orvip.dll's EraseBackPage (0 is success). The level comes from the high
// word of value 4.
#pragma once

#include <memory>

#include "ImageLibraries.h"
#include "StepLibrary.h"
#include "OrvIPModule.h"

namespace orv {

// The high word of value 4 minus 1, within 0..6 (0 for a value up to 0xFFFF).
int32_t EraseBackPageLevel(int32_t value4);

class CEraseBackPage final : public COrvIPModule {
public:
    CEraseBackPage() : COrvIPModule("CEraseBackPage") {}

    int Init(IOrvAlmanac* info) override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

    const EraseBackPageParams& params() const { return m_params; }

private:
    StepLibrary<COrvIPDll> m_ip;
    EraseBackPageParams m_params{ip::kEraseBackPageSize, 0};
};

}  // namespace orv
