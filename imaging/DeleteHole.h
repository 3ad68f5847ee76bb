// Punch-hole removal through Tessit.dll's ImgDeleteHole1, in place. The
// text-enhancing binarisation lists move this step to their end.
#pragma once

#include <memory>

#include "ImageLibraries.h"
#include "StepLibrary.h"
#include "OrvIPModule.h"

namespace orv {

class CDeleteHole final : public COrvIPModule {
public:
    CDeleteHole() : COrvIPModule("CDeleteHole") {}

    int32_t get_kind() override { return kKindDeleteHole; }
    int Init(IOrvAlmanac* info) override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

private:
    StepLibrary<CDeleteHoleDll> m_ip;
};

}  // namespace orv
