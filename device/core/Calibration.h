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
// Dark shading goes out under qualifiers 3, 4 and 5, white under 0, 1, 2, 17 and 18.
bool IsDarkShading(uint16_t qualifier);

// The calibration's debug file in the temporary folder, written when the
// model's debug flag is on: a 44-byte header, then every shading table in
// the order the sends carry them, as sent (big-endian 16-bit entries). The
// header, little-endian:
//   0-31  the unit's calibration information as READ 0x60 gave it
//   32-35 samples per reference line
//   36-39 reference lines (per channel in colour)
//   40-43 bytes of the tables that follow
constexpr const char* kCalibrationDumpName = "\\table.data";
constexpr uint32_t kCalibrationDumpHeaderBytes = 44;
static_assert(kCalibrationInfoBytes + 3 * 4 == kCalibrationDumpHeaderBytes, "information and three 32-bit fields");
std::vector<uint8_t> CalibrationDump(const uint8_t* info /* 32 bytes */, const CalibrationShape& shape,
                                     const std::vector<ShadingSend>& sends);

}  // namespace kestrel
