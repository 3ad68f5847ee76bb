// Model 15: the device resolution of its own table without enlargement; each
// block of the descriptor ring is repaired for the 1200 dpi stagger, resampled
// once across and down to the caller's size, and lineart is binarised line by
// line.
#include "ScannerModel15.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ErrorNumbers.h"
#include "InfoLog.h"
#include "LineFunctions.h"

namespace kestrel {

namespace {

constexpr uint32_t kModel15ScanBuffer = 4194304;  // bytes: one allocation, used as a ring
constexpr uint32_t kModel15Blocks = 6;
constexpr uint32_t kBlockSlack = 100;
constexpr uint8_t kWhite = 0xFF;  // lines the unit did not deliver: white paper (lineart: 0 bits)

}  // namespace

CScannerModel15::~CScannerModel15() = default;

BOOL CScannerModel15::SetScanParameter(orv::LldScanParameter* record) {
    orv::LogTrace("CScannerModel15::SetScanParameter() start");
    if (!record) return FALSE;
    // The rear page of a two-sided scan: the front page's window holds.
    if (RearPass()) return TRUE;
    m_scan = Model7ScanState();
    m_scan15 = Model15ScanState();
    FreeScaleY();
    m_sendWindow = 0;
    Model15Plan& plan = m_scan15.plan;
    PrepareModel15Scan(plan, *record, m_noTables != 0);
    orv::LldScanParameter copy = plan.window;
    if (!CGenericScanner::SetScanParameter(&copy)) return FALSE;
    plan.window = m_param;
    const PlanResult result = PlanModel15Scan(plan, FamilyUnit(ScanPathVariant::Model15));
    const bool resampled = plan.scale.x != kScaleNone || plan.scale.y != kScaleNone;
    if (!AcceptPlan(result, *record, plan.window.BitsPerPixel < 8 && resampled)) return FALSE;
    m_scan.plan.stagger = plan.stagger;
    m_scaleModes = plan.scale;
    m_scaleCutLeft = plan.cutLeft;
    m_scaleCutRight = plan.cutRight;
    if (!SendFamilyWindow(plan.window, plan.deviceBytesPerLine, plan.callerPixels, plan.callerLines,
                          plan.callerBytesPerLine))
        return FALSE;
    m_scan15.planned = true;
    orv::LogTrace("CScannerModel15::SetScanParameter() end");
    return TRUE;
}

// The descriptors divide the buffer evenly; each block holds the whole lines that fit its share.
BOOL CScannerModel15::AllocateScanBuffer() {
    if (m_batchMode) return AllocateBatchBuffer();
    if (m_deviceBytesPerLine == 0 || kModel15ScanBuffer / kModel15Blocks < m_deviceBytesPerLine) return FALSE;
    return AllocateRing(kModel15ScanBuffer, kModel15Blocks);
}

// Lines are resampled down only when the page's device lines differ from the caller's.
bool CScannerModel15::ScalesDown() const {
    return m_scan15.plan.scaleInputLines() != m_scan15.plan.callerLines;
}

BOOL CScannerModel15::StartScan() {
    orv::LogTrace("CScannerModel15::StartScan() start");
    if (RearPass()) return TRUE;
    if (!m_scan15.planned) return FALSE;
    if (!CGenericScanner::StartScan()) return FALSE;
    const Model15Plan& plan = m_scan15.plan;
    const uint32_t lineBytes = plan.resampledBytesPerLine();
    try {
        const uint32_t blockLines = std::max<uint32_t>(1, m_linesPerSegment);
        if (plan.scale.x == kScaleEnlarge)
            m_scan15.horizontalBuffer.assign(size_t(blockLines) * lineBytes + kBlockSlack, 0);
        // Lines added downwards: at most the block's share of the caller's lines, and one carried.
        if (plan.callerLines > plan.scaleInputLines()) {
            const uint64_t out = uint64_t(blockLines) * plan.callerLines / plan.scaleInputLines() + 2;
            m_scan15.verticalBuffer.assign(size_t(out * lineBytes) + kBlockSlack, 0);
        }
        m_scan15.lastLine.assign(plan.callerBytesPerLine, kWhite);
        if (!RestartDelivery()) throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
        SetError(kErrAllocation, kDetailAllocation);
        return FALSE;
    }
    orv::LogTrace("CScannerModel15::StartScan() end");
    return TRUE;
}

bool CScannerModel15::RestartDelivery() {
    ResetDelivery();
    m_scan15.ready = nullptr;
    m_scan15.readyLines = 0;
    m_scan15.inputLines = 0;
    m_scan15.delivered = 0;
    FreeScaleY();
    if (!ScalesDown()) return true;
    const Model15Plan& plan = m_scan15.plan;
    const uint32_t lineBytes = plan.resampledBytesPerLine();
    return InitScaleY(plan.scaleInputLines(), plan.callerLines, plan.sampleBytes() == 2 ? 16 : 8,
                      plan.samplesPerPixel() * plan.sampleBytes(), lineBytes, lineBytes) == kResultGood;
}

void CScannerModel15::ScaleAcross(uint8_t* block, uint8_t* out, uint32_t lines) const {
    const Model15Plan& plan = m_scan15.plan;
    const uint32_t spp = plan.samplesPerPixel();
    const uint32_t in = plan.scaleInputPixels();
    if (plan.sampleBytes() == 1) {
        ScaleLinesX(in, plan.callerPixels, block, out, spp, lines);
        return;
    }
    // 16-bit samples, a line at a time from its first kept pixel.
    const uint32_t lineBytes = plan.resampledBytesPerLine();
    for (uint32_t i = 0; i < lines; ++i) {
        const auto* source = reinterpret_cast<const uint16_t*>(block + size_t(i) * m_deviceBytesPerLine) +
                             size_t(plan.cutLeft) * spp;
        ScaleLinesX16(in, plan.callerPixels, source, reinterpret_cast<uint16_t*>(out + size_t(i) * lineBytes), spp,
                      1, plan.scale.x);
    }
}

void CScannerModel15::RepairStagger(uint32_t from, uint32_t lines) {
    const uint32_t pixelBytes = m_channels;
    const uint32_t first = pixelBytes == 3 ? kStaggerFirstColourPixel : kStaggerFirstGrayPixel;
    for (uint32_t m = from; m < from + lines; ++m) {
        uint8_t* trail = HeldLine(m);
        const uint8_t* lead = HeldLine(m + kStaggerDistance);
        if (!trail || !lead) continue;
        for (uint32_t j = first; j < m_devicePixels; j += 2)
            std::memcpy(trail + size_t(j) * pixelBytes, lead + size_t(j) * pixelBytes, pixelBytes);
    }
}

/* A block of the ring resampled once: across in place (or through the
   horizontal buffer when lines grow), then down in place (or through the
   vertical buffer when lines are added). */
void CScannerModel15::ResampleBlock(uint8_t* block, uint32_t lines) {
    const Model15Plan& plan = m_scan15.plan;
    lines = std::min(lines, plan.scaleInputLines() - std::min(plan.scaleInputLines(), m_scan15.inputLines));
    m_scan15.inputLines += lines;
    const uint32_t lineBytes = plan.resampledBytesPerLine();
    uint8_t* across = block;
    uint32_t stride = m_deviceBytesPerLine;
    if (lines && plan.scale.x != kScaleNone) {
        across = plan.scale.x == kScaleEnlarge ? m_scan15.horizontalBuffer.data() : block;
        ScaleAcross(block, across, lines);
        stride = lineBytes;
    }
    if (lines && ScalesDown()) {
        // The vertical pass reads lines of the resampled length.
        if (stride != lineBytes)
            for (uint32_t i = 1; i < lines; ++i)
                std::memmove(across + size_t(i) * lineBytes, across + size_t(i) * stride, lineBytes);
        stride = lineBytes;
        uint8_t* down = m_scan15.verticalBuffer.empty() ? across : m_scan15.verticalBuffer.data();
        lines = ScaleLinesY(across, down, lines);
        across = down;
    }
    m_scan15.ready = across;
    m_scan15.readyLines = lines;
    m_scan15.readyStride = stride;
}

/* ReadScan: whole caller lines from the resampled blocks; lineart binarised at 127. */
BOOL CScannerModel15::ReadScan(uint32_t, uint8_t* buffer, uint32_t count) {
    const Model15Plan& plan = m_scan15.plan;
    const uint32_t bytes = plan.callerBytesPerLine;
    if (!m_scanBuffer || !m_scan15.planned || bytes == 0 || !buffer) return FALSE;
    const uint32_t asked = count / bytes;
    if (m_batchMode) m_pageLineCount += asked;
    for (uint32_t lines = asked; lines > 0; --lines, buffer += bytes) {
        while (m_scan15.readyLines == 0 && m_scan15.delivered < plan.callerLines) {
            // A block's resampled lines live in the block until delivered.
            ReleaseDeliveredSlots();
            const uint8_t* data = nullptr;
            uint32_t taken = 0;
            if (TakeCountedLines(data, taken)) {
                ResampleBlock(const_cast<uint8_t*>(data), taken);
                continue;
            }
            if (m_scan.lastSlot) break;
            // A READ that failed ends the call.
            if (!ArriveSlot()) return FALSE;
        }
        if (m_scan15.readyLines == 0) {
            // The resampling's last line owed by rounding repeats the line before;
            // lines the unit did not deliver, and lines past the page, are white.
            const bool owed = m_scan15.inputLines == plan.scaleInputLines() && m_scan15.delivered < plan.callerLines;
            if (owed)
                std::memcpy(buffer, m_scan15.lastLine.data(), bytes);
            else
                std::memset(buffer, plan.lineart ? 0 : kWhite, bytes);
            ++m_scan15.delivered;
            continue;
        }
        if (plan.lineart)
            BinarizeLine(buffer, m_scan15.ready, kLineartThreshold, plan.callerPixels);
        else
            std::memcpy(buffer, m_scan15.ready, bytes);
        std::memcpy(m_scan15.lastLine.data(), buffer, bytes);
        m_scan15.ready += m_scan15.readyStride;
        --m_scan15.readyLines;
        ++m_scan15.delivered;
    }
    return TRUE;
}

/* StopScan: the rear page of a two-sided scan follows; else the buffers and the vertical state go. */
BOOL CScannerModel15::StopScan() {
    DropHeldSlots();
    if (TurnToRearPage()) return RestartDelivery() ? TRUE : FALSE;
    m_scan15 = Model15ScanState();
    FreeScaleY();
    return CScannerModel7::StopScan();
}

}  // namespace kestrel
