// The generic model's line work for the other device models, on the state
// the scan parameters and the reading ring give; the pixel rules are the core's.
#include <algorithm>
#include <new>
#include <vector>

#include "ByteOrder.h"
#include "Calibration.h"
#include "DriverState.h"
#include "ErrorNumbers.h"
#include "GenericScanner.h"
#include "InfoLog.h"

namespace kestrel {

namespace {
constexpr uint16_t kBackgroundWhite = 0xFFFF;
constexpr uint32_t kRasterSpareBytes = 100;
}  // namespace

// Reads the raster of the front and, with source 4, of the rear, then averages each channel into
// m_background and m_backgroundRear. The buffer holds the sides one after the other, each made of
// `lines` rows with interleaved channels: 2550 pixels in three channels with one line take 7650
// bytes a side, 15300 for both.
bool CGenericScanner::ReadBackgroundRaster(uint8_t* buffer, uint32_t length, uint32_t pixels, uint32_t samples) {
    const uint32_t channels = m_scanMode >= 3 ? 3 : 1;
    const uint32_t lineBytes = pixels * channels;
    const uint32_t lines = m_param.WindowByte61 ? m_param.WindowByte61 : 1;
    const uint32_t sides = m_source == 4 ? 2 : 1;
    samples = std::min(samples, pixels);
    // `length` must cover both sides when there are two, since the reads below fill that much. An
    // empty width is refused with the same error.
    if (lineBytes == 0 || length < lines * lineBytes * sides) {
        SetLastDriverError(kErrSizeRefused);
        return false;
    }
    // The reads are finished before the averaging starts, so a failed one returns before this
    // method has touched the background arrays or m_backgroundKnown.
    for (uint32_t side = 0; side < sides; ++side)
        if (!Read(kReadBackgroundRaster, 0, buffer + side * lines * lineBytes, lines * lineBytes)) return false;
    std::vector<uint16_t> values(samples);
    for (uint32_t side = 0; side < sides; ++side) {
        uint16_t* target = side == 0 ? m_background : m_backgroundRear;
        for (uint32_t c = 0; c < channels; ++c) {
            uint32_t sum = 0;
            for (uint32_t line = 0; line < lines; ++line) {
                const uint8_t* row = buffer + (side * lines + line) * lineBytes;
                for (uint32_t i = 0; i < samples; ++i) values[i] = row[i * channels + c];
                // Each line is averaged by itself and the line results are averaged in turn. The
                // integer division drops the fraction: 200 and 203 from two lines give 201.
                sum += ReducedAverage(values.data(), values.size());
            }
            target[c] = static_cast<uint16_t>(sum / lines);
        }
        // A one-channel raster gives one value, copied to the other two entries so that a reader
        // of three channels finds it in each.
        if (channels == 1) target[1] = target[2] = target[0];
    }
    m_backgroundKnown = 1;
    return true;
}

/* GetBackgroundRaster: the device's full line width at XRes, the first half inch averaged. */
BOOL CGenericScanner::GetBackgroundRaster(uint8_t* buffer, uint32_t length) {
    if (!m_inquiry) return FALSE;
    // The inquiry gives the width at 300 dpi, scaled here to XRes: 2550 becomes 1700 at 200 dpi.
    // Half an inch is then XRes / 2, or 100 samples.
    const uint32_t pixels = uint32_t(LoadBe16(m_inquiry->data() + kInquiryLineWidth300)) * m_param.XRes / 300;
    return ReadBackgroundRaster(buffer, length, pixels, m_param.XRes / 2u) ? TRUE : FALSE;
}

// Up to scan mode 1 nothing is read from the device: both sides are set to white and
// m_backgroundKnown is left alone. Higher modes read into a buffer that lives only for this call,
// as just the averages are kept.
bool CGenericScanner::FetchBackgroundRaster() {
    if (m_param.ScanMode <= 1) {
        std::fill(std::begin(m_background), std::end(m_background), kBackgroundWhite);
        std::fill(std::begin(m_backgroundRear), std::end(m_backgroundRear), kBackgroundWhite);
        return true;
    }
    const uint16_t width = m_inquiry ? LoadBe16(m_inquiry->data() + kInquiryLineWidth300) : 0;
    const uint32_t size =
        BackgroundRasterBytes(width, m_param.XRes, m_param.ScanMode, m_param.Source, m_param.WindowByte61);
    std::vector<uint8_t> raster;
    try {
        // The spare bytes lie beyond the `size` passed on below, so the length check does not
        // count them.
        raster.assign(size_t(size) + kRasterSpareBytes, 0);
    } catch (const std::bad_alloc&) {
        SetError(kErrWorkBuffer, kDetailAllocation);
        return false;
    }
    return GetBackgroundRaster(raster.data(), size) != FALSE;
}

int CGenericScanner::InitAverageY(uint32_t sourceLines, uint32_t targetLines, uint8_t sampleBits, uint8_t channels,
                                  uint32_t samples) {
    return kestrel::InitAverageY(m_averageY, sourceLines, targetLines, sampleBits, channels, samples) ? 0
                                                                                                       : kErrAllocation;
}

// Returns 0 without touching `out` while the accumulator is empty, that is, when no averaging is
// set up.
int CGenericScanner::AverageLineY(uint8_t* out, const uint8_t* in) {
    if (m_averageY.Accumulator.empty()) return 0;
    return kestrel::AverageLineY(m_averageY, in, out) ? 1 : 0;
}

void CGenericScanner::FreeAverageY() { m_averageY = AverageYState(); }

bool CGenericScanner::AverageLinesX(uint8_t* out, const uint8_t* in, uint8_t channels, uint32_t lines,
                                    uint16_t outPixels, uint16_t inPixels) {
    return kestrel::AverageLinesX(out, in, channels, lines, outPixels, inPixels);
}

// The data is described by the requested width and the caller's bytes per line, not by the device
// figures that CorrectPixelStagger works with.
bool CGenericScanner::ConvertLineOrder(uint8_t* data, uint32_t length) {
    return kestrel::ConvertLineOrder(data, length, m_callerBytesPerLine, m_requestedPixels, m_channels, m_bitClass);
}

// Describes the whole reading ring to the core: 4 segments of 32 lines make 128 ring lines.
// Without a scan buffer there is no ring, and the call fails before the core is asked.
bool CGenericScanner::CorrectPixelStagger(uint8_t* data, uint32_t lines, uint16_t distance, uint32_t firstColourPixel,
                                          uint32_t firstGrayPixel) {
    StaggerGeometry ring;
    ring.RingBase = m_scanBuffer;
    ring.RingLines = m_linesPerSegment * static_cast<uint32_t>(m_segments.size());
    ring.BytesPerLine = m_deviceBytesPerLine;
    ring.Pixels = m_devicePixels;
    ring.Channels = m_channels;
    if (!ring.RingBase) return false;
    return kestrel::CorrectPixelStagger(m_stagger, ring, data, lines, distance, firstColourPixel, firstGrayPixel);
}

bool CGenericScanner::EnlargeLines(uint8_t* out, const uint8_t* in, uint16_t lines, uint16_t outPixels,
                                   uint8_t areaFactor) {
    EnlargeGeometry geometry;
    geometry.ScanMode = m_param.ScanMode;
    geometry.Channels = m_channels;
    geometry.SampleBits = m_bitClass;
    geometry.InBytesPerLine = m_deviceBytesPerLine;
    return kestrel::EnlargeLines(out, in, lines, outPixels, areaFactor, geometry);
}

// When the resolutions do not fit, the modes go back to their defaults, so ScaleLinesX cannot pick
// up a mode from a refused pair.
bool CGenericScanner::AdjustToDeviceResolution(uint16_t deviceX, uint16_t deviceY) {
    m_scaleModes = kestrel::AdjustToDeviceResolution(m_param, m_pixelStep, deviceX, deviceY);
    if (m_scaleModes.fits) return true;
    m_scaleModes = ScaleModes();
    return false;
}

// The mode comes from m_scaleModes, so AdjustToDeviceResolution has to run first for the current
// scan.
void CGenericScanner::ScaleLinesX(uint32_t sourcePixels, uint32_t targetPixels, const uint8_t* source,
                                  uint8_t* target, uint32_t samplesPerPixel, uint32_t lines) const {
    kestrel::ScaleLinesX(sourcePixels, targetPixels, source, target, samplesPerPixel, lines, m_scaleModes.x,
                         m_scaleCutLeft, m_scaleCutRight);
}

// ScaleLinesY works on the state set up here, until FreeScaleY gives it up. A failed set-up is
// reported as an allocation error whatever its cause.
int CGenericScanner::InitScaleY(uint32_t sourceLines, uint32_t targetLines, uint32_t bitClass,
                                uint32_t bytesPerPixel, uint32_t sourceBytesPerLine, uint32_t targetBytesPerLine) {
    return m_scaleY.Init(sourceLines, targetLines, bitClass, bytesPerPixel, sourceBytesPerLine, targetBytesPerLine)
               ? kResultGood
               : kErrAllocation;
}

uint32_t CGenericScanner::ScaleLinesY(const uint8_t* source, uint8_t* target, uint32_t lines) {
    return m_scaleY.Scale(source, target, lines);
}

void CGenericScanner::FreeScaleY() { m_scaleY.Free(); }

void CGenericScanner::BinarizeLine(uint8_t* target, const uint8_t* source, uint8_t threshold, uint32_t pixels) {
    kestrel::BinarizeLine(target, source, threshold, pixels);
}

// Pad lines take the delivered line format, not the device's, and `rear` picks the side whose
// background is passed on.
uint32_t CGenericScanner::FillPadLines(uint8_t scanMode, uint8_t* target, uint32_t bytes, bool rear,
                                       uint8_t fillByte) {
    return kestrel::FillPadLines(scanMode, DeliveredBitsPerPixel(), DeliveredBytesPerLine(), target, bytes,
                                 Background(rear), fillByte);
}

}  // namespace kestrel
