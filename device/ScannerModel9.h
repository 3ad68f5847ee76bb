// Models 9 and 10 of the first family: SCSI units. The rear page of a
// two-sided scan asks the unit nothing; model 10 reads the background once.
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

protected:
    uint32_t m_expectedLines = 0;  // the page's LineNum
    uint32_t m_pageLinesRead = 0;  // lines the caller asked for, this page
};

class CScannerModel10 : public CScannerModel9 {
public:
    using CScannerModel9::CScannerModel9;
    ~CScannerModel10() override;

    BOOL SetScanParameter(orv::LldScanParameter* record) override;
    // Two-sided: the rear page comes back from the spool, and what the spool
    // lacks of it is the transport's fill byte.
    BOOL ReadScan(uint32_t first, uint8_t* buffer, uint32_t count) override;
    BOOL StartScan() override;
    // A page of a two-sided batch ended: the other side is next.
    void EndBatchPage() override;

private:
    // READ 0x9B once for the sheet sources (front, then rear behind it): each
    // channel's mean of the first XRes / 2 values of its plane.
    bool ReadPlaneBackground();
};

}  // namespace kestrel
