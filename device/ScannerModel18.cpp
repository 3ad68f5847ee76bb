#include "ScannerModel18.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "AbilityParser.h"
#include "BatchSettings.h"
#include "ErrorNumbers.h"
#include "InfoLog.h"
#include "PrnuFile.h"
#include "SpoolFile.h"

namespace kestrel {

namespace {
constexpr uint32_t kLinesPerSlot = 32;
constexpr uint32_t kSlots = 6;
constexpr uint16_t kWhite = 0xFF;
constexpr uint16_t kLowest = 75;          // the unit's lowest resolution
constexpr uint16_t kBelowLowest = 100;    // scanned instead, both ways, and resampled
constexpr uint32_t kLineBytesMultiple = 32;
constexpr uint32_t kOldBusSlotBytes = 0xFFFF;  // ASPI and SCSI: whole lines in 64 KB
constexpr uint16_t kRawStatusWorking = 1;
constexpr uint16_t kSavePathChars = 260;
}  // namespace

CScannerModel18::~CScannerModel18() = default;

BOOL CScannerModel18::SetScanParameter(orv::LldScanParameter* record) {
    if (RearPass()) return TRUE;
    return CFlatbedModel::SetScanParameter(record);
}

BOOL CScannerModel18::SetGammaTable(const uint8_t* table, uint32_t channel, uint32_t size) {
    if (RearPass()) return TRUE;
    return CFlatbedModel::SetGammaTable(table, channel, size);
}

void CScannerModel18::ScanResolutions(const orv::LldScanParameter& p, uint16_t& x, uint16_t& y) const {
    const bool below = p.XRes < kLowest;
    x = below ? kBelowLowest : p.XRes;
    y = below ? kBelowLowest : p.YRes;
}

// Pixels in steps of the alignment until the line is a multiple of 32 bytes;
// the reader drops them again.
void CScannerModel18::WidenDeviceLine() {
    const uint32_t bits = m_param.BitsPerPixel;
    if (m_param.XRes == 0) return;
    const uint32_t step = std::max<uint32_t>(1, m_pixelStep);
    uint32_t pixels = m_param.PixelNum;
    // 32 steps of any alignment reach a multiple of 32 bytes.
    for (uint32_t tries = 0; (uint64_t(pixels) * bits / 8) % kLineBytesMultiple != 0 && tries < 256; ++tries)
        pixels += step;
    if (pixels > 0xFFFF || (uint64_t(pixels) * bits / 8) % kLineBytesMultiple != 0) return;
    m_padPixels = pixels - m_param.PixelNum;
    m_padBytes = pixels * bits / 8 - m_deviceBytesPerLine;
    m_param.PixelNum = static_cast<uint16_t>(pixels);
    // The window's width in 1/300 inch, to the nearest.
    m_param.Width = static_cast<uint16_t>((uint64_t(pixels) * 600 + m_param.XRes) / (2u * m_param.XRes));
    m_deviceBytesPerLine += m_padBytes;
}

BOOL CScannerModel18::StartScan() {
    if (RearPass()) return TRUE;
    std::fill(std::begin(m_background), std::end(m_background), kWhite);
    std::fill(std::begin(m_backgroundRear), std::end(m_backgroundRear), kWhite);
    m_backgroundKnown = 1;
    return CFlatbedModel::StartScan();
}

BOOL CScannerModel18::StopScan() {
    const BOOL result = CFlatbedModel::StopScan();
    if (!m_scanBuffer) m_padPixels = m_padBytes = 0;
    return result;
}

BOOL CScannerModel18::AllocateScanBuffer() {
    if (m_batchMode) return AllocateBatchBuffer();
    if (m_deviceBytesPerLine == 0) return FALSE;
    return AllocateRing(kLinesPerSlot * m_deviceBytesPerLine * kSlots, kSlots);
}

BOOL CScannerModel18::AllocateBatchBuffer() {
    if (m_deviceBytesPerLine == 0) return FALSE;
    const int type = m_transport ? m_transport->GetInterfaceType() : 0;
    const uint64_t slot = (type == kIfAspi || type == kIfScsi)
                              ? uint64_t(kOldBusSlotBytes / m_deviceBytesPerLine) * m_deviceBytesPerLine
                              : uint64_t(kLinesPerSlot) * m_deviceBytesPerLine;
    return AllocateBatchRing(slot);
}

void CScannerModel18::EndBatchPage() {
    CFlatbedModel::EndBatchPage();
    if (!RestartPageResampling()) SetError(kErrAllocation, kDetailAllocation);
}

namespace {
std::string WindowsFolder() {
    char folder[kSavePathChars + 1] = {};
    const UINT n = GetWindowsDirectoryA(folder, kSavePathChars);
    return n > 0 && n <= kSavePathChars ? std::string(folder, n) : std::string();
}

// A file that cannot be created or written is left out: the record does not depend on it.
void KeepPrnuFile(const uint8_t* header, const uint8_t* data, uint32_t bytes) {
    const std::string path = PrnuFilePath(ReadBatchString("SAVEPATH"), WindowsFolder());
    if (!TruncateFile(path) || !AppendToFile(header, kPrnuHeaderBytes, path) || !AppendToFile(data, bytes, path))
        orv::LogError("%s cannot be written: skipped", path.c_str());
}
}  // namespace

BOOL CScannerModel18::GetRawDataInfo(void* record) {
    if (!record) return FALSE;
    uint8_t* result = static_cast<uint8_t*>(record);
    std::memset(result, 0, kPrnuRecordBytes);
    result[0] = kRawStatusWorking;
    for (int c = 0; c < 3; ++c) {  // the smallest values start at 1023
        result[10 + 2 * c] = 0xFF;
        result[11 + 2 * c] = 0x03;
    }
    const auto request = PrnuRequest();
    uint8_t format[kPrnuFormatBytes] = {}, status[kPrnuStatusBytes] = {};
    if (!Send(kSendRawSetup, 0, request.data(), kPrnuRequestBytes) ||
        !Read(kReadFlashSizeInfo, 0, format, kPrnuFormatBytes) || !Read(kReadFirmwareStatus, 0, status, kPrnuStatusBytes))
        return FALSE;
    const PrnuGeometry g = PrnuGeometryFrom(format, status);
    // The unit's sizes decide the READ, the buffer and the file: refused before any is used.
    if (CheckPrnuGeometry(g) != PrnuCheck::Ok) {
        orv::LogError("raw data of %u pixels, %u channels, %u lines refused", g.width, g.channels, g.lines);
        SetError(kErrNoPaper);
        return FALSE;
    }
    const uint32_t bytes = static_cast<uint32_t>(PrnuDataBytes(g));
    std::vector<uint8_t> raw;
    try {
        raw.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        SetError(kErrAllocation, kDetailAllocation);
        return FALSE;
    }
    if (!Read(kReadFlashWhole, 0, raw.data(), bytes)) return FALSE;
    KeepPrnuFile(PrnuHeader(g).data(), raw.data(), bytes);
    const auto analysed = AnalysePrnuData(raw.data(), g);
    std::memcpy(result, analysed.data(), kPrnuRecordBytes);
    return TRUE;
}

}  // namespace kestrel
