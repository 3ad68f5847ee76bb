// The flatbed unit's own model: the generic model on the USB transport, with
// resolution rounding and line reduction, binarised low resolutions, smoothing,
// the rear-side spool of two-sided scans, the button cache and flash access.
#pragma once

#include <string>

#include "GenericScanner.h"

namespace kestrel {

class CFlatbedModel : public CGenericScanner {
public:
    using CGenericScanner::CGenericScanner;
    ~CFlatbedModel() override;

    BOOL SetGammaTable(const uint8_t* table, uint32_t channel, uint32_t size) override;
    BOOL SetScanParameter(orv::LldScanParameter* record) override;
    BOOL ReadScan(uint32_t first, uint8_t* buffer, uint32_t count) override;
    BOOL ReadScanEx(void* record) override;
    BOOL StartScan() override;
    BOOL StopScan() override;
    BOOL SendRawDataControl(const uint8_t* block) override;
    BOOL ShadingCalibration(uint32_t value) override;
    BOOL GetRawDataInfo(void* record) override;
    BOOL WriteFlashRAMData(const uint8_t* data, uint32_t size, uint32_t mode) override;
    BOOL ReadFlashRAMData(uint8_t* buffer, uint32_t size, uint32_t mode) override;
    BOOL ReadFlashRAMInfo(void* record) override;
    BOOL ReadPushButton(orv::ButtonStatus* status) override;
    BOOL GetADFStatus(uint8_t* status) override;
    BOOL ReadPRNURaw(uint8_t* buffer, uint32_t* length) override;
    BOOL GetBackgroundRaster(uint8_t* buffer, uint32_t length) override;
    void EndBatchPage() override;

private:
    bool RearPass() const { return m_source == 4 && m_frontPass == 0; }
    uint32_t DeliveredBytesPerLine() const { return m_binarise ? m_binaryBytesPerLine : m_callerBytesPerLine; }
    bool MeasureBackground();
    // Turns `lines` prepared lines (requested pixels, 8-bit when binarising) into delivered lines.
    void Deliver(const uint8_t* lines, uint32_t count, uint8_t* out);
    uint32_t Pad(uint8_t* out, uint32_t lines, bool rear);
    BOOL ReadRear(uint8_t* buffer, uint32_t lines);
    bool SpoolSegment(const ScanSegment& segment);
    bool DrainRearSegments();

    // Binarised low resolutions: the unit scans 8-bit gray, the caller gets 1-bit lines.
    int32_t m_binarise = 0;
    uint32_t m_binaryBytesPerLine = 0;
    uint32_t m_binaryPixels = 0;
    // Rear side of two-sided scans.
    int32_t m_rearSide = 0;
    int32_t m_spoolStarted = 0;
    uint64_t m_spoolOffset = 0;
    std::string m_spoolPath;
    std::vector<uint8_t> m_rearBuffer;
    uint16_t m_backgroundRear[3] = {};
    // Raw data control block and the position of the previous shading call.
    uint8_t m_rawControl[33] = {};
    int32_t m_lastRawPosition = 0;
    uint32_t m_flashDataSize = 0;
};

}  // namespace kestrel
