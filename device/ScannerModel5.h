// Model 5 of the first family: model 4's channel planes and gamma tables,
// two-sided.
#pragma once

#include "GenericScanner.h"

namespace kestrel {

// Two-sided: on the rear page of a unit whose INQUIRY byte 91 is 128 or 129
// the calls that would restart it do nothing.
class CScannerModel5 : public CGenericScanner {
public:
    using CGenericScanner::CGenericScanner;
    ~CScannerModel5() override;

    BOOL SetGammaTable(const uint8_t* table, uint32_t channel, uint32_t size) override;
    BOOL SetScanParameter(orv::LldScanParameter* record) override;
    BOOL ReadScan(uint32_t first, uint8_t* buffer, uint32_t count) override;
    BOOL StartScan() override;
    BOOL StopScan() override;

protected:
    // Its own reading thread, started by the first ReadScan: whole slots in
    // turn, the odd ones the rear side of a two-sided sheet.
    bool DefersReadingThread() const override { return m_batchMode == 0; }
    void ReadingThread() override;

private:
    bool SilentRearPass() const;
    void ReadSlots();
};

}  // namespace kestrel
