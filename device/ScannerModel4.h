// Model 4 of the first family: the generic model whose unit delivers lines in
// channel planes (converted slot by slot) and takes gamma tables only for
// channels 1 to 3.
#pragma once

#include "GenericScanner.h"

namespace kestrel {

class CScannerModel4 : public CGenericScanner {
public:
    using CGenericScanner::CGenericScanner;
    ~CScannerModel4() override;

    BOOL SetGammaTable(const uint8_t* table, uint32_t channel, uint32_t size) override;
    BOOL ReadScan(uint32_t first, uint8_t* buffer, uint32_t count) override;
};

}  // namespace kestrel
