// The flatbed unit's own model: the generic model on the USB transport, with
// resolution rounding and line reduction, binarised low resolutions, smoothing,
// the rear-side spool of two-sided scans, the button cache and flash access.
#pragma once

#include <string>

#include "GenericScanner.h"
#include "WindowReduction.h"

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
    BOOL TerminateDriver() override;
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

protected:
    // The unit's resolutions for a request: the flatbed's native steps.
    virtual void ScanResolutions(const orv::LldScanParameter& p, uint16_t& x, uint16_t& y) const;
    // Where the window's corner lies in the lines the unit delivers, across
    // and down. The PLT-470 delivers a glass window as its carriage and
    // sensor run: from the far end of the window, each line read from the
    // right (the corner last both ways); its back-side pass leaves as the
    // glass lies, beside the upright page (the corner first both ways). Sheets from its feeder pass
    // the sensor top edge first and are read from the left; their back-side
    // pass bottom line first.
    struct Corners {
        Corner across, down;
    };
    virtual Corners WindowCorners() const;
    // Called once the device line is known, before SET WINDOW: a model may widen it.
    virtual void WidenDeviceLine() {}
    // A device line without the pad bytes a model adds to each line.
    uint32_t LineStride() const { return m_deviceBytesPerLine - m_padBytes; }
    // Moves `lines` padded device lines together, dropping their pad bytes.
    void DropPadBytes(uint8_t* lines, uint32_t count) const;
    // The next page of a batch: the rear lines from the start of their buffer
    // and the vertical resampling anew. False when its state cannot be had.
    bool RestartPageResampling();

    uint32_t m_padPixels = 0;
    uint32_t m_padBytes = 0;

private:
    // Lines the unit scans 8-bit and the caller gets 1-bit or 4-bit.
    bool Converts() const { return m_binarise || m_packNibbles; }
    uint32_t DeliveredBitsPerPixel() const override;
    uint32_t DeliveredBytesPerLine() const override {
        return Converts() ? m_convertedBytesPerLine : m_callerBytesPerLine;
    }
    // 16-bit samples (48-bit colour, 16-bit gray) are resampled as 16-bit values.
    bool WideSamples() const { return m_param.BitsPerPixel == 16 || m_param.BitsPerPixel == 48; }
    uint32_t SamplesPerPixel() const { return m_param.BitsPerPixel / (WideSamples() ? 16 : 8); }
    bool Scales() const { return m_scaleModes.x != kScaleNone || m_scaleModes.y != kScaleNone; }
    bool InitVerticalScaling();
    // Reduces `count` device lines in place to the window asked for, within
    // `capacity` bytes from `lines`; returns the lines produced.
    uint32_t ReduceInPlace(uint8_t* lines, uint32_t count, size_t capacity);
    bool MeasureBackground();
    // Turns `count` prepared lines (requested pixels, 8-bit when converting) into delivered lines.
    void Deliver(const uint8_t* lines, uint32_t count, uint8_t* out);
    uint32_t Pad(uint8_t* out, uint32_t lines, bool rear);
    BOOL ReadRear(uint8_t* buffer, uint32_t lines);
    bool StartSpool();
    bool SpoolSegment(const ScanSegment& segment);
    bool DrainRearSegments();
    // Everything StopScan does when it ends the scan (not the switch to the rear page).
    BOOL EndScan();
    BOOL FailRead(const char* why);

    // Lines converted after scanning: lineart and halftone below 100 dpi or off
    // the native resolutions are scanned as 8-bit gray and binarised; 4-bit gray
    // off the native resolutions is scanned as 8-bit gray and packed.
    int32_t m_binarise = 0;
    // The resolutions asked for, and the reduction of the unit's lines to them.
    uint16_t m_askedXRes = 0, m_askedYRes = 0;
    WindowScaleX m_windowX;
    WindowScaleY m_windowY;
    int32_t m_packNibbles = 0;
    uint32_t m_convertedBytesPerLine = 0;
    uint32_t m_convertedPixels = 0;
    // Rear side of two-sided scans.
    int32_t m_rearSide = 0;
    int32_t m_spoolStarted = 0;
    uint64_t m_spoolOffset = 0;
    std::string m_spoolPath;
    std::vector<uint8_t> m_rearBuffer;
    // Lines of the rear buffer that are scaled and not yet delivered.
    uint8_t* m_rearChunk = nullptr;
    uint32_t m_rearChunkLines = 0;
    // Raw data control block and the position of the previous shading call.
    uint8_t m_rawControl[33] = {};
    int32_t m_lastRawPosition = 0;
    uint32_t m_flashDataSize = 0;
};

}  // namespace kestrel
