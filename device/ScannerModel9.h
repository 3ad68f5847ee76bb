// Model 9 of the first family: a SCSI unit. The rear page of a two-sided scan
// asks the unit nothing.
#pragma once

#include "GenericScanner.h"

namespace kestrel {

class CScannerModel9 : public CGenericScanner {
public:
    using CGenericScanner::CGenericScanner;
    ~CScannerModel9() override;

    BOOL SetGammaTable(const uint8_t* table, uint32_t channel, uint32_t size) override;
    BOOL SetScanParameter(orv::LldScanParameter* record) override;
    BOOL ReadScan(uint32_t first, uint8_t* buffer, uint32_t count) override;
    BOOL StartScan() override;
    BOOL StopScan() override;
    BOOL GetADFStatus(uint8_t* status) override;

private:
    AskedPage m_page;
};

}  // namespace kestrel
