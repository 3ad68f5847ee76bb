/*
 * Serves very low resolutions by scanning at a higher one and averaging the lines down, on top of
 * the generic scanner. SetScanParameter decides on resampling and rewrites m_param to what the
 * unit will scan, StartScan loads the ramp tables and allocates the line buffers, and ReadScan
 * turns ring lines into caller lines. The calls must come in that order, because ReadScan relies
 * on the sizes and buffers the other two leave behind.
 */
#include "ScannerModel1.h"

#include <cstring>
#include <new>

#include "ErrorNumbers.h"
#include "InfoLog.h"
#include "LineFunctions.h"
#include "ScanValues.h"
#include "SpoolFile.h"

namespace kestrel {

namespace {
// Exclusive limit: 49 dpi is resampled, 50 dpi is scanned as asked.
constexpr uint16_t kLowResolutionLimit = 50;
constexpr uint16_t kLowResolutionScan = 75;
constexpr uint32_t kCapCalibrateAfterWindow = 0x4;
constexpr uint8_t kBinariseThreshold = 127;
// The debug dump: a fixed folder below the temporary folder.
constexpr char kDumpFolder[] = "\\kestrel";
constexpr char kDumpFile[] = "\\ScanDump.raw";
}  // namespace

// The model sends its own window: the generic SetScanParameter must not.
CScannerModel1::CScannerModel1(const char* modelName, uint16_t vendorId, uint16_t productId, int interfaceType)
    : CGenericScanner(modelName, vendorId, productId, interfaceType) {
    m_sendWindow = 0;
}

CScannerModel1::CScannerModel1(std::unique_ptr<CDeviceTransport> transport)
    : CGenericScanner(std::move(transport)) {
    m_sendWindow = 0;
}

CScannerModel1::~CScannerModel1() = default;

BOOL CScannerModel1::SetScanParameter(orv::LldScanParameter* record) {
    orv::LogTrace("CScannerModel1::SetScanParameter() start");
    if (!CGenericScanner::SetScanParameter(record)) return FALSE;
    // Both flags are cleared on each accepted request, or a normal scan after a low-resolution one
    // would still be averaged.
    m_resampling = 0;
    m_binariseAfterResampling = 0;
    if (m_param.XRes < kLowResolutionLimit && m_scanControlOption) {
        m_resampling = 1;
        m_param.XRes = m_param.YRes = kLowResolutionScan;
        // Length / 300 is the length in inches, so a Length of 3300 gives 3300 * 75 / 300 = 825
        // lines.
        m_param.LineNum = static_cast<uint16_t>(uint32_t(m_param.Length) * kLowResolutionScan / 300);
        uint32_t pixels = uint32_t(m_param.Width) * kLowResolutionScan / 300;
        // Rounds down to the generic step: a Width of 2550 gives 637 pixels, and with a step of 8
        // that becomes 632.
        pixels -= pixels % m_pixelStep;
        // Averaging needs gray values, so the one-bit modes are scanned as 8-bit gray and turned
        // back into bits in ReadScan.
        if (m_param.ScanMode < 2) {
            m_binariseAfterResampling = 1;
            m_param.ScanMode = 2;
            m_param.BitsPerPixel = 8;
            const uint32_t step = PixelStepFor(2, m_ability);
            // A zero step would be a division by zero below.
            if (step == 0) {
                SetError(kErrAbilityLimits);
                return FALSE;
            }
            m_pixelStep = step;
            // Goes to the next multiple even from an exact one: 632 pixels with a step of 4 become
            // 636.
            pixels = (pixels / step + 1) * step;
        }
        m_param.PixelNum = static_cast<uint16_t>(pixels);
    }
    return SetModelWindow();
}

BOOL CScannerModel1::SetModelWindow() {
    // Sizes of the line as the unit sends it; StartResampling and ReadScan need them beside the
    // requested sizes.
    m_devicePixels = m_param.PixelNum;
    m_deviceLines = m_param.LineNum;
    m_deviceBytesPerLine = uint32_t(m_param.PixelNum) * m_param.BitsPerPixel / 8;
    // The division drops a partial byte, so fewer than 8 pixels at one bit come out as 0 and are
    // refused before a window is sent.
    if (m_deviceBytesPerLine == 0) return FALSE;
    if (!SetWindow(m_param)) return FALSE;
    if ((m_capabilities & kCapCalibrateAfterWindow) && !DoCalibration(0, 0, 0)) return FALSE;
    orv::LogTrace("CScannerModel1::SetScanParameter() end");
    return TRUE;
}

BOOL CScannerModel1::StartScan() {
    orv::LogTrace("CScannerModel1::StartScan() start");
    if (!CGenericScanner::StartScan()) return FALSE;
    if (!LoadRampTables()) return FALSE;
    if (m_debugDump) StartScanDump();
    return StartResampling();
}

void CScannerModel1::StartScanDump() {
    const std::string path = TempSubfolder(kDumpFolder) + kDumpFile;
    // A failed dump is logged only and does not stop the scan.
    if (!TruncateFile(path)) orv::LogError("\"%s\" cannot be created (%lu)", path.c_str(), GetLastError());
}

BOOL CScannerModel1::StartResampling() {
    m_lineBuffer.clear();
    m_grayLine.clear();
    if (!m_resampling) return TRUE;
    const bool colour = m_param.ScanMode == 4;
    const int failed = InitAverageY(m_deviceLines, m_requestedLines, 8, colour ? 3 : 1,
                                    colour ? m_callerBytesPerLine : m_requestedPixels);
    try {
        // Joins a failed InitAverageY to the same error path as a failed vector allocation.
        if (failed) throw std::bad_alloc();
        m_lineBuffer.assign(m_deviceBytesPerLine, 0);
        m_grayLine.assign(m_requestedPixels, 0);
    } catch (const std::bad_alloc&) {
        SetError(kErrAllocation, kDetailAllocation);
        return FALSE;
    }
    return TRUE;
}

/* Lines of the ring to the caller: copied, or reduced across, averaged down and perhaps binarised. */
BOOL CScannerModel1::ReadScan(uint32_t, uint8_t* buffer, uint32_t count) {
    // A count that is not a multiple of the line size is rounded down, and one below a single line
    // returns TRUE with the buffer untouched.
    if (!m_scanBuffer || m_callerBytesPerLine == 0) return FALSE;
    uint32_t lines = count / m_callerBytesPerLine;
    const uint8_t channels = m_param.ScanMode == 4 ? 3 : 1;
    while (lines > 0) {
        const uint8_t* line = TakeRingLine();
        if (!line) return FALSE;
        if (!m_resampling) {
            std::memcpy(buffer, line, m_callerBytesPerLine);
        } else {
            if (!AverageLinesX(m_lineBuffer.data(), line, channels, 1, static_cast<uint16_t>(m_requestedPixels),
                               static_cast<uint16_t>(m_devicePixels)))
                return FALSE;
            uint8_t* out = m_binariseAfterResampling ? m_grayLine.data() : buffer;
            // Neither buffer nor lines moves here, since lines counts finished output lines; going
            // from 75 to 25 dpi takes about three ring lines for each.
            if (!AverageLineY(out, m_lineBuffer.data())) continue;  // gathered into the next output line
            if (m_binariseAfterResampling) BinarizeLine(buffer, m_grayLine.data(), kBinariseThreshold, m_requestedPixels);
        }
        buffer += m_callerBytesPerLine;
        --lines;
    }
    return TRUE;
}

bool CScannerModel1::LoadRampTables() {
    const bool loaded = ExchangeRampTables(
        m_rampTable, [this](uint8_t* record) { return Read(kReadRampRecord, 0, record, kRampRecordBytes); },
        [this](uint16_t index, const uint8_t* table, uint32_t length) {
            Send(kReadRampRecord, index, table, length);
        });
    if (!loaded) orv::LogError("CScannerModel1::LoadRampTables() failed");
    return loaded;
}

}  // namespace kestrel
