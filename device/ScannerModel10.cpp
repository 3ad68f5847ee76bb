/*
 * Runs two-sided scans so that the unit is set up and started for the front page only, and reads a
 * background level per channel from the unit for sheet sources. SetScanParameter and StartScan
 * return at once on the rear pass; otherwise they reset the page counters and go on to the generic
 * scanner. ReadScan adds up the lines asked for, which StopScan hands on in m_page, and
 * EndBatchPage turns to the other side.
 */
#include "ScannerModel10.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "ByteOrder.h"
#include "ErrorNumbers.h"
#include "InfoLog.h"

namespace kestrel {

CScannerModel10::~CScannerModel10() = default;

BOOL CScannerModel10::SetGammaTable(const uint8_t* table, uint32_t channel, uint32_t size) {
    return SendKeptGamma(table, channel, size);
}

BOOL CScannerModel10::SetScanParameter(orv::LldScanParameter* record) {
    if (RearPass()) return TRUE;
    // Set in the caller's own record, before the generic method reads it.
    record->WindowByte61 = 1;
    m_page.expected = record->LineNum;
    return CGenericScanner::SetScanParameter(record);
}

BOOL CScannerModel10::StartScan() {
    if (RearPass()) return TRUE;
    // m_backgroundKnown keeps this to one read; after a failed read it stays unset, so the next
    // start tries again.
    if (m_source != 0 && !m_backgroundKnown && !ReadPlaneBackground()) return FALSE;
    m_page.asked = 0;
    return CGenericScanner::StartScan();
}

BOOL CScannerModel10::StopScan() { return StopAskedPage(m_page); }

BOOL CScannerModel10::GetADFStatus(uint8_t* status) { return SheetADFStatus(status); }

bool CScannerModel10::ReadPlaneBackground() {
    if (m_param.ScanMode < 2) {
        std::fill(std::begin(m_background), std::end(m_background), 0);
        std::fill(std::begin(m_backgroundRear), std::end(m_backgroundRear), 0);
        m_backgroundKnown = 1;
        return true;
    }
    if (!m_inquiry) return false;
    // Scales the width from 300 dpi: 2550 at 200 dpi gives 1700 pixels, so a colour side takes
    // 5100 bytes.
    const uint64_t pixels = uint64_t(LoadBe16(m_inquiry->data() + kInquiryLineWidth300)) * m_param.XRes / 300;
    const uint32_t channels = m_param.ScanMode >= 3 ? 3 : 1;
    const uint32_t sides = m_source == 4 ? 2 : 1;
    const uint64_t sideBytes = pixels * channels;
    // A READ carries 24 bits of length.
    if (pixels == 0 || sideBytes > 0xFFFFFF) {
        SetError(kErrSizeRefused);
        return false;
    }
    std::vector<uint8_t> raster;
    try {
        raster.assign(size_t(sideBytes) * sides, 0);
    } catch (const std::bad_alloc&) {
        SetError(kErrAllocation, kDetailAllocation);
        return false;
    }
    for (uint32_t side = 0; side < sides; ++side)
        if (!Read(kReadBackgroundRaster, 0, raster.data() + side * sideBytes, uint32_t(sideBytes))) return false;
    // The device's half inch, but never past its plane.
    const uint64_t samples = std::min<uint64_t>(m_param.XRes / 2u, pixels);
    for (uint32_t side = 0; side < sides; ++side) {
        uint16_t* target = side == 0 ? m_background : m_backgroundRear;
        for (uint32_t c = 0; c < 3; ++c) {
            // Planes lie one after another, so the rear side's third channel starts at 5100 + 2 *
            // 1700 = 8500. With a single channel, all three targets get the mean of that plane.
            const uint8_t* plane = raster.data() + side * sideBytes + (c < channels ? c : 0) * pixels;
            uint64_t sum = 0;
            for (uint64_t i = 0; i < samples; ++i) sum += plane[i];
            target[c] = static_cast<uint16_t>(samples ? sum / samples : 0);
        }
    }
    m_backgroundKnown = 1;
    return true;
}

// Only colour arrives in planes.
BOOL CScannerModel10::ReadScan(uint32_t, uint8_t* buffer, uint32_t count) {
    if (m_callerBytesPerLine == 0) return FALSE;
    const uint32_t lines = count / m_callerBytesPerLine;
    // Counted before the lines are fetched, so a failed read counts too.
    m_page.asked += lines;
    const bool convert = m_param.ScanMode > 2;
    if (m_source != 4) return CopyRingLines(buffer, count, convert);
    auto fillByte = [](CGenericScanner& self, uint8_t* out, uint32_t bytes) {
        // Without a transport there is no fill byte to ask for, and 0xFF stands in.
        std::memset(out, self.Transport() ? int(self.Transport()->GetFillByte()) : 0xFF, bytes);
    };
    // The plus turns the captureless lambda into a plain function pointer, which is why the
    // scanner comes in as the self parameter.
    return ReadSpooledSides(buffer, lines, convert, false, +fillByte);
}

void CScannerModel10::EndBatchPage() {
    CGenericScanner::EndBatchPage();
    TurnBatchSide();
    m_page.asked = 0;
}

}  // namespace kestrel
