// Border removal: orvip.dll finds the page's outline and paints what lies
// outside it white, then lets the outline go.
#pragma once

#include <memory>

#include "ImageLibraries.h"
#include "StepLibrary.h"
#include "OrvIPModule.h"

namespace orv {

class CRemoveBorder final : public COrvIPModule {
public:
    CRemoveBorder() : COrvIPModule("CRemoveBorder") {}

    int Init(IOrvAlmanac* info) override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

private:
    StepLibrary<COrvIPDll> m_ip;
};

}  // namespace orv
