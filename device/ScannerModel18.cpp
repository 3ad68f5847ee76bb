/*
 * Adapts the flatbed base's scan to this unit's resolutions, line length, background and ring
 * slots. WidenDeviceLine enlarges the device line and keeps the surplus in m_padPixels and
 * m_padBytes; both buffer allocators size their slots from the widened m_deviceBytesPerLine, so
 * widening has to come before allocation. On a rear pass the parameter, gamma and start calls
 * return TRUE at once, leaving the front pass's settings in force.
 */
#include "ScannerModel18.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "AbilityParser.h"
#include "BatchSettings.h"
#include "ErrorNumbers.h"
#include "InfoLog.h"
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
    // Only XRes decides: 60 by 200 becomes 100 by 100, while 75 by 60 is passed on unchanged.
    const bool below = p.XRes < kLowest;
    x = below ? kBelowLowest : p.XRes;
    y = below ? kBelowLowest : p.YRes;
}

CFlatbedModel::Corners CScannerModel18::WindowCorners() const {
    const bool backSidePass = m_param.BackScan == 1 && m_param.BackScanDirection == 1;
    return {Corner::First, backSidePass ? Corner::Last : Corner::First};
}

// Pixels in steps of the alignment until the line is a multiple of 32 bytes;
// the reader drops them again.
void CScannerModel18::WidenDeviceLine() {
    const uint32_t bits = m_param.BitsPerPixel;
    if (m_param.XRes == 0) return;
    const uint32_t step = std::max<uint32_t>(1, m_pixelStep);
    // With 8 bits, 100 pixels and a step of 4, the loop stops at 128 pixels, giving 28 padding
    // pixels.
    uint32_t pixels = m_param.PixelNum;
    // 32 steps of any alignment reach a multiple of 32 bytes.
    for (uint32_t tries = 0; (uint64_t(pixels) * bits / 8) % kLineBytesMultiple != 0 && tries < 256; ++tries)
        pixels += step;
    // PixelNum holds 16 bits; if no fitting width is found, the line keeps its length and no
    // padding is recorded.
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
    // Set before the base starts, so that the white values filled in above already count as the
    // background.
    m_backgroundKnown = 1;
    return CFlatbedModel::StartScan();
}

BOOL CScannerModel18::StopScan() {
    const BOOL result = CFlatbedModel::StopScan();
    // While the ring is still held after the base's stop, the padding counts stay, since its lines
    // are still widened.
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
    // A line of 10000 bytes gives 6 lines, a slot of 60000 bytes; the division drops the part
    // line.
    const uint64_t slot = (type == kIfAspi || type == kIfScsi)
                              ? uint64_t(kOldBusSlotBytes / m_deviceBytesPerLine) * m_deviceBytesPerLine
                              : uint64_t(kLinesPerSlot) * m_deviceBytesPerLine;
    return AllocateBatchRing(slot);
}

void CScannerModel18::EndBatchPage() {
    CFlatbedModel::EndBatchPage();
    // The function returns nothing, so a failed restart can only be reported through the error
    // state.
    if (!RestartPageResampling()) SetError(kErrAllocation, kDetailAllocation);
}

/* GetRawDataInfo: the second family's PRNU diagnostic. */
BOOL CScannerModel18::GetRawDataInfo(void* record) {
    if (!record) return FALSE;
    return ReadPrnuRawDataInfo(static_cast<uint8_t*>(record));
}

}  // namespace kestrel
