// Model 10 of the first family: a SCSI unit whose colour arrives in channel
// planes. Like model 9 the rear page of a two-sided scan asks the unit
// nothing; it reads the background once and spools the rear page.
#pragma once

#include "GenericScanner.h"

namespace kestrel {

class CScannerModel10 : public CGenericScanner {
public:
    using CGenericScanner::CGenericScanner;
    ~CScannerModel10() override;

    BOOL SetGammaTable(const uint8_t* table, uint32_t channel, uint32_t size) override;
    BOOL SetScanParameter(orv::LldScanParameter* record) override;
    // Two-sided: the rear page comes back from the spool, and what the spool
    // lacks of it is the transport's fill byte.
    BOOL ReadScan(uint32_t first, uint8_t* buffer, uint32_t count) override;
    BOOL StartScan() override;
    BOOL StopScan() override;
    BOOL GetADFStatus(uint8_t* status) override;
    // A page of a two-sided batch ended: the other side is next.
    void EndBatchPage() override;

private:
    // READ 0x9B once for the sheet sources (front, then rear behind it): each
    // channel's mean of the first XRes / 2 values of its plane.
    bool ReadPlaneBackground();

    AskedPage m_page;
};

}  // namespace kestrel
