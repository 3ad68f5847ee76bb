// Model 15 of the second family (cases 15 and 21): no enlargement; the device
// resolution is resampled block by block over the descriptor ring of the
// batch ring's kind (4 MiB divided among its descriptors as they fall).
#pragma once

#include <vector>

#include "ScannerModel7.h"

namespace kestrel {

class CScannerModel15 : public CScannerModel7 {
public:
    using CScannerModel7::CScannerModel7;
    ~CScannerModel15() override;

    // ScannerModel7Scan.cpp.
    BOOL SetScanParameter(orv::LldScanParameter* record) override;
    BOOL StartScan() override;
    BOOL ReadScan(uint32_t first, uint8_t* buffer, uint32_t count) override;
    BOOL StopScan() override;
    BOOL AllocateScanBuffer() override;

protected:
    const char* AbilitySuffix() const override { return "-30"; }
    bool RestartDelivery() override;
    // The ring's blocks do not follow each other line for line: each line
    // takes its odd pixels from the held line the stagger distance on.
    void RepairStagger(uint32_t from, uint32_t lines) override;
    // `lines` device lines of a block resampled once, both ways; they become the ready lines.
    void ResampleBlock(uint8_t* block, uint32_t lines);
    // `lines` device lines of the block across to the caller's pixels, cuts left out.
    void ScaleAcross(uint8_t* block, uint8_t* out, uint32_t lines) const;
    bool ScalesDown() const;

    Model15ScanState m_scan15;
};

}  // namespace kestrel
