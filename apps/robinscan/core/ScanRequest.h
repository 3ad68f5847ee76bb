// What robinscan is asked to scan, from its command line, and the area in the
// older interface's units. Portable: no Windows header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orv/RobinRecords.h"

namespace robinscan {

enum class Mode { Colour, Gray, Lineart };

// What a mode is for the driver and in the TIFF file.
struct ModeFormat {
    uint8_t scanMode;       // the driver's image type
    uint8_t bitsPerPixel;
    uint16_t bitsPerSample, samplesPerPixel;
    uint16_t photometric;   // 0 white is zero (a set lineart bit is dark), 1 black is zero, 2 RGB
};
const ModeFormat& FormatOf(Mode mode);

// A4 in 1/1200 inch (210 x 297 mm); the length is all the glass holds.
constexpr uint16_t kA4Width = 9921;
constexpr uint16_t kA4Length = 14032;

struct ScanRequest {
    uint16_t resolution = 300;  // dpi, both directions
    Mode mode = Mode::Colour;
    uint16_t left = 0, top = 0;  // 1/1200 inch
    uint16_t width = kA4Width, length = kA4Length;
    std::string output = "page.tif";
    std::string robinPath;       // empty: the installed robin.dll
    bool quiet = false;
    bool raw = false;            // --raw: the unit's raw sensor levels, as the interface hands them out
    bool help = false;           // --help: the usage and nothing else
};

// Parses the arguments after the program name; false with `error` set.
bool ParseArguments(const std::vector<std::string>& args, ScanRequest& request, std::string& error);
const char* Usage();

// The older record for the request. The width shrinks to the widest area
// whose line fills whole bytes, as the driver accepts only such lines.
orv::ScanParameter BuildScanParameter(const ScanRequest& request);

struct LineFormat {
    uint32_t pixels = 0, lines = 0, bytesPerLine = 0;
    uint16_t bitsPerPixel = 0;
};
LineFormat LineFormatOf(const orv::ScanParameter& parameter);

}  // namespace robinscan
