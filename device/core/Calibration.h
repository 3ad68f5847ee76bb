// Shading calibration from the unit's dark and white reference lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrel {

constexpr uint32_t kCalibrationInfoBytes = 32;
constexpr uint8_t kCalStatusNone = 3;        // the unit needs no calibration
constexpr uint8_t kCalStatusRequired = 1;    // with the scan-control option only this calibrates

enum CalibrationFlag : uint8_t {
    kCalThreePart = 0x01,     // shading in three parts, one per channel
    kCalDarkStep = 0x04,
    kCalColorSamples = 0x08,  // samples x3 even outside colour mode
    kCalWhiteAverage = 0x10,  // the unit takes the white averages, not gains
};

struct CalibrationInfo {
    uint16_t pixelCount = 0;
    uint8_t bytesPerSample = 1;
    uint8_t lines = 0;
    uint8_t status = 0;
    uint8_t flags = 0;
    uint16_t whiteTarget[3] = {};
    uint16_t darkLimit[3] = {};
};

CalibrationInfo ParseCalibrationInfo(const uint8_t* info /* 32 bytes */);

// The geometry of the reference data of one calibration.
struct CalibrationShape {
    bool color = false;
    uint32_t samples = 0;  // per line
    uint32_t lines = 0;
    uint32_t transferBytes = 0;
    bool fits = true;  // false: more than one READ(10) can carry (transferBytes is then 0)
};
CalibrationShape ShapeFor(const CalibrationInfo& info, uint8_t scanMode);

// What the unit's calibration information asks of the driver.
enum class CalibrationStep {
    Skip,            // the unit needs no calibration (or, with the scan-control option, not this one)
    Calibrate,       // read the reference lines of `shape` and send shading
    BadSampleSize,   // samples of other than 1 or 2 bytes: refused, not sized blindly
    TooLarge,        // more reference data than one READ(10) carries (`shape` says how much)
};
CalibrationStep PlanCalibration(const CalibrationInfo& info, uint8_t scanMode, bool scanControlOption,
                                CalibrationShape* shape);

// Of n values: the k = n/3 smallest moved to the front in ascending order, then
// the average of the k values that stand at k .. 2k-1 (0 when k is 0).
uint16_t ReducedAverage(uint16_t* values, size_t n);

// One SEND 0x82 of shading data.
struct ShadingSend {
    uint16_t qualifier;
    std::vector<uint8_t> data;  // big-endian 16-bit entries
};

// The shading sends in order: dark (when the dark step is on), then white.
// `dark` may be null when the dark step is off; `abilityWhiteTarget` is the
// unit's white target (4095 when it reports 0).
std::vector<ShadingSend> ComputeShading(const CalibrationInfo& info, const CalibrationShape& shape,
                                        const uint8_t* dark, const uint8_t* white, uint16_t abilityWhiteTarget);

}  // namespace kestrel
