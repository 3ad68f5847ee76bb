// The sensor's raw (PRNU) data as the later models read it: its geometry from
// READ 0x70 and READ 0x90, the "Prnu.dat" file it is kept in, and the
// per-sample averages with each colour's brightest and darkest pixel.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kestrel {

constexpr uint32_t kPrnuFormatBytes = 32;  // READ 0x70
constexpr uint32_t kPrnuStatusBytes = 8;   // READ 0x90
constexpr uint32_t kPrnuRequestBytes = 16; // SEND 0x93
constexpr uint32_t kPrnuHeaderBytes = 44;
constexpr uint32_t kPrnuRecordBytes = 40;
constexpr const char* kPrnuFileName = "Prnu.dat";
// The result record's status: working until the data is analysed, then done.
constexpr uint16_t kPrnuStatusWorking = 1;
constexpr uint16_t kPrnuStatusDone = 3;
constexpr uint16_t kPrnuLevelTop = 1023;  // averages are scaled to 10 bits

struct PrnuGeometry {
    uint32_t width = 0;     // W: pixels
    uint32_t channels = 0;  // C
    uint32_t lines = 0;     // L
    uint32_t start = 0;     // S: first pixel of the sensor's valid area
};

enum class PrnuCheck {
    Ok,
    TooFewLines,   // fewer than 3: no average
    NoData,        // no pixels or no channels
    TooLarge,      // more than one READ carries (24 bits), or a header field would not hold it
};

// The SEND 0x93 request that has the unit take its raw data at 600 dpi.
std::array<uint8_t, kPrnuRequestBytes> PrnuRequest();
PrnuGeometry PrnuGeometryFrom(const uint8_t* format /* kPrnuFormatBytes */, const uint8_t* status /* kPrnuStatusBytes */);
// Every size the unit named, checked before anything is read or written.
PrnuCheck CheckPrnuGeometry(const PrnuGeometry& g);
// W x C x L, in 64 bits.
uint64_t PrnuDataBytes(const PrnuGeometry& g);
// The file's 44-byte little-endian header; `g` must have passed CheckPrnuGeometry.
std::array<uint8_t, kPrnuHeaderBytes> PrnuHeader(const PrnuGeometry& g);
// Where the file goes: `folder` (the SAVEPATH setting) joined with one
// backslash, or `windowsFolder` when no folder is set.
std::string PrnuFilePath(const std::string& folder, const std::string& windowsFolder);

// The 40-byte result record (16-bit little-endian fields): status 3, the
// largest (4, 6, 8) and smallest (10, 12, 14) average of each colour and
// their pixels (22-26, 28-32). Averages are of the sample at each of the 3W
// positions over every group of 3W bytes, divided by L / 3 and times 4; the
// extremes only for one-channel data, over the pixels S to W - 1. A geometry
// CheckPrnuGeometry refuses is not analysed: the status stays "working".
std::array<uint8_t, kPrnuRecordBytes> AnalysePrnuData(const uint8_t* raw, const PrnuGeometry& g);

}  // namespace kestrel
