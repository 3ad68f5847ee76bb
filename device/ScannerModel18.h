// Model 18: the flatbed model on a unit of its own identity, which scans any
// resolution from 75 dpi (100 below that), wants each line a multiple of 32
// bytes long, has a white lid (no background raster is read) and ring slots
// of 32 lines.
#pragma once

#include "FlatbedModel.h"

namespace kestrel {

class CScannerModel18 : public CFlatbedModel {
public:
    using CFlatbedModel::CFlatbedModel;
    ~CScannerModel18() override;

    BOOL SetScanParameter(orv::LldScanParameter* record) override;
    BOOL SetGammaTable(const uint8_t* table, uint32_t channel, uint32_t size) override;
    BOOL StartScan() override;
    BOOL StopScan() override;
    BOOL AllocateScanBuffer() override;
    BOOL AllocateBatchBuffer() override;
    // The sensor's raw data (SEND 0x93, READ 0x70, 0x90, 0x71), kept in
    // "Prnu.dat" and averaged into the 40-byte result record.
    BOOL GetRawDataInfo(void* record) override;
    // Each page of a batch starts its rear lines and its resampling afresh.
    void EndBatchPage() override;

protected:
    void ScanResolutions(const orv::LldScanParameter& p, uint16_t& x, uint16_t& y) const override;
    // Its unit delivers every window top line first, each read from the
    // left; the back-side pass bottom line first.
    Corners WindowCorners() const override;
    void WidenDeviceLine() override;
};

}  // namespace kestrel
