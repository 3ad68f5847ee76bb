// Pixel work on the lines the unit delivers: resampling to the resolution the
// caller asked for, binarising, smoothing and padding after the end of a page.
#pragma once

#include <cstdint>
#include <vector>

#include "LineResampling.h"
#include "orv/LldRecords.h"

namespace kestrel {

// Scale modes of a direction: 0 none, 1 reduce, 2 enlarge, 3 copy from the left trim.
enum ScaleMode : int { kScaleNone = 0, kScaleReduce = 1, kScaleEnlarge = 2, kScaleCopyTrimmed = 3 };

struct ScaleModes {
    int x = kScaleNone;
    int y = kScaleNone;
    // False when the device's pixel or line count would not fit the record's
    // 16-bit fields; the record is then left as it was.
    bool fits = true;
};

// The unit's native resolution for a requested one: the first of 75, 150, 300,
// 600, 1200 not below it; above 1200 the value stands.
uint16_t DeviceResolution(uint16_t requested);

// Turns the record into the device's geometry at the given resolutions (pixel
// count a multiple of `pixelStep` just above the scaled request) and says how
// the delivered lines must be scaled back.
ScaleModes AdjustToDeviceResolution(orv::LldScanParameter& p, uint32_t pixelStep, uint16_t deviceX,
                                    uint16_t deviceY);

// Horizontal resampling of `lines` lines in fixed point; source and target may
// be the same buffer when reducing. `trimLeft`/`trimRight` are pixels of each
// source line outside the `sourcePixels` used.
void ScaleLinesX(uint32_t sourcePixels, uint32_t targetPixels, const uint8_t* source, uint8_t* target,
                 uint32_t samplesPerPixel, uint32_t lines, int mode = kScaleNone, uint32_t trimLeft = 0,
                 uint32_t trimRight = 0);
// The same for 16-bit samples (host order), each resampled as one value.
void ScaleLinesX16(uint32_t sourcePixels, uint32_t targetPixels, const uint16_t* source, uint16_t* target,
                   uint32_t samplesPerPixel, uint32_t lines, int mode = kScaleNone);

// Vertical resampling whose state carries over from call to call.
class LineScalerY {
public:
    // False when the accumulator cannot be had.
    bool Init(uint32_t sourceLines, uint32_t targetLines, uint32_t bitClass, uint32_t bytesPerPixel,
              uint32_t sourceBytesPerLine, uint32_t targetBytesPerLine);
    // Lines of the target bytes per line; returns the lines produced. Source and
    // target may be the same buffer when reducing. Bit class 16 resamples
    // 16-bit samples (host order), any other class bytes.
    uint32_t Scale(const uint8_t* source, uint8_t* target, uint32_t lines);
    void Free();
    bool active() const { return m_active; }
    bool reducing() const { return m_reduce; }

private:
    template <typename Sample>
    uint32_t ScaleSamples(const Sample* source, Sample* target, uint32_t lines);
    // Reduction: the other models' vertical averaging, one line at a time.
    bool AverageStep(const uint8_t* in, uint8_t* out);
    bool AverageStep(const uint16_t* in, uint16_t* out);

    bool m_active = false;
    bool m_reduce = false;
    bool m_wide = false;  // 16-bit samples
    uint32_t m_unit = 0, m_step = 0, m_position = 0, m_weight = 0;
    uint32_t m_lineBytes = 0;
    AverageYState m_average;
    // Enlargement's carried line share.
    std::vector<uint64_t> m_sums;
};

// One bit per pixel, first pixel in the top bit; set when the value is below the threshold.
void BinarizeLine(uint8_t* target, const uint8_t* source, uint8_t threshold, uint32_t pixels);

// Two 4-bit pixels per byte, first pixel in the high nibble: the top four bits of each 8-bit value.
void PackNibbleLine(uint8_t* target, const uint8_t* source, uint32_t pixels);

// Smooths delivered lines in place: gray (scan mode 2) and colour (scan mode 4).
void SmoothLines(uint8_t* data, uint32_t lines, uint32_t bytesPerLine, uint8_t scanMode);

// Fills whole lines after the end of a page with the background colour (three
// 16-bit channel values) or, for lineart and halftone, the fill byte. Returns
// the lines filled.
uint32_t FillPadLines(uint8_t scanMode, uint32_t bitsPerPixel, uint32_t bytesPerLine, uint8_t* target,
                      uint32_t bytes, const uint16_t background[3], uint8_t fillByte);

}  // namespace kestrel
