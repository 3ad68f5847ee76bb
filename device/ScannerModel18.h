// Model 18: the flatbed model on a unit of its own identity, whose lid is
// white (no background raster is read) and whose ring slots hold 32 lines.
#pragma once

#include "FlatbedModel.h"

namespace kestrel {

class CScannerModel18 : public CFlatbedModel {
public:
    using CFlatbedModel::CFlatbedModel;
    ~CScannerModel18() override;

    BOOL StartScan() override;
    BOOL AllocateScanBuffer() override;
};

}  // namespace kestrel
