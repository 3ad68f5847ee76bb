/*
 * Turns the command line into a request, and the request into the driver's scan record.
 * ParseArguments fills a ScanRequest that already holds the defaults; BuildScanParameter trims its
 * width to whole bytes and LineFormatOf works out the resulting pixels, lines and bytes from that
 * record. The caller sizes its buffer and file from the record, not from the request, because the
 * trimming can make them differ. FormatOf supplies the figures for each mode.
 */
#include "ScanRequest.h"

#include <cstdlib>
#include <cstring>

namespace robinscan {

namespace {

constexpr uint32_t kUnitsPerInch = 1200;
constexpr uint32_t kPixelAlignment = 8;  // the driver takes lines of whole bytes only
constexpr uint16_t kMinResolution = 50;  // dpi
constexpr uint16_t kMaxResolution = 1200;

// Takes the whole text or nothing: "300dpi" stops at the d and is refused, and a number too large
// for strtoul comes back as its maximum, above max. The limit must fit 16 bits because of the
// cast; out is untouched on failure.
bool ParseNumber(const std::string& text, uint32_t max, uint16_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (*end != '\0' || value > max) return false;
    out = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

const ModeFormat& FormatOf(Mode mode) {
    static const ModeFormat kColour{4, 24, 8, 3, 2};
    static const ModeFormat kGray{2, 8, 8, 1, 1};
    static const ModeFormat kLineart{0, 1, 1, 1, 0};
    switch (mode) {
    case Mode::Gray: return kGray;
    case Mode::Lineart: return kLineart;
    case Mode::Colour: break;
    }
    return kColour;
}

const char* Usage() {
    return "usage: robinscan [--resolution DPI] [--mode colour|gray|lineart]\n"
           "                 [--area LEFT,TOP,WIDTH,LENGTH (1/1200 inch)] [--output FILE.tif]\n"
           "                 [--robin PATH\\robin.dll] [--raw] [--quiet] [--help]\n"
           "Scans one page from the glass (default: A4 at 300 dpi colour) into an uncompressed TIFF\n"
           "(default: page.tif), upright (the unit reads the glass turned by 180 degrees) and brought to\n"
           "display levels by the driver's default colour matrix and tone curve; --raw keeps the unit's\n"
           "order and raw sensor levels (turned, linear in light: a dark page).\n";
}

// Starts from what the request already holds, and a repeated option overrides the earlier one. On
// failure the options before the wrong one have already been stored.
bool ParseArguments(const std::vector<std::string>& args, ScanRequest& r, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--quiet") {
            r.quiet = true;
            continue;
        }
        if (a == "--raw") {
            r.raw = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            r.help = true;
            continue;
        }
        // Everything below takes a value, so an unknown word at the end of the line is caught
        // here, and one with a word after it in the last branch.
        if (!hasValue) {
            error = "unknown or incomplete option: " + a;
            return false;
        }
        const std::string& v = args[++i];
        if (a == "--resolution") {
            if (!ParseNumber(v, kMaxResolution, r.resolution) || r.resolution < kMinResolution) {
                error = "resolution must be 50 to 1200 dpi: " + v;
                return false;
            }
        } else if (a == "--mode") {
            if (v == "colour" || v == "color") r.mode = Mode::Colour;
            else if (v == "gray" || v == "grey") r.mode = Mode::Gray;
            else if (v == "lineart") r.mode = Mode::Lineart;
            else {
                error = "mode must be colour, gray or lineart: " + v;
                return false;
            }
        } else if (a == "--area") {
            // In the order of the command line, as the loop fills them by position.
            uint16_t* fields[] = {&r.left, &r.top, &r.width, &r.length};
            size_t start = 0;
            for (int f = 0; f < 4; ++f) {
                const size_t comma = v.find(',', start);
                const std::string part = v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                // The last field must have no comma after it and the others must have one: "1,2,3"
                // fails at the third field, "1,2,3,4,5" at the fourth.
                if (!ParseNumber(part, 0xFFFF, *fields[f]) || (f == 3) != (comma == std::string::npos)) {
                    error = "area must be LEFT,TOP,WIDTH,LENGTH in 1/1200 inch: " + v;
                    return false;
                }
                start = comma + 1;
            }
            if (r.width == 0 || r.length == 0) {
                error = "area must not be empty: " + v;
                return false;
            }
        } else if (a == "--output") {
            r.output = v;
        } else if (a == "--robin") {
            r.robinPath = v;
        } else {
            error = "unknown option: " + a;
            return false;
        }
    }
    return true;
}

orv::ScanParameter BuildScanParameter(const ScanRequest& r) {
    orv::ScanParameter p;
    // Fields not set below go to the driver as zero.
    std::memset(&p, 0, sizeof(p));
    p.XRes = p.YRes = r.resolution;
    p.Left = r.left;
    p.Top = r.top;
    p.Length = r.length;
    // Widest width whose pixel count is a multiple of 8.
    const uint32_t pixels = uint32_t(r.width) * r.resolution / kUnitsPerInch / kPixelAlignment * kPixelAlignment;
    // Rounded up so that the division in LineFormatOf gives the same pixels back: 8 pixels at 70
    // dpi are 137.14 units; 138 gives 8 again, 137 would give 7.
    p.Width = static_cast<uint16_t>((pixels * kUnitsPerInch + r.resolution - 1) / r.resolution);
    p.ScanMode = FormatOf(r.mode).scanMode;
    p.BitsPerPixel = FormatOf(r.mode).bitsPerPixel;
    return p;
}

LineFormat LineFormatOf(const orv::ScanParameter& p) {
    LineFormat f;
    f.pixels = uint32_t(p.Width) * p.XRes / kUnitsPerInch;
    f.lines = uint32_t(p.Length) * p.YRes / kUnitsPerInch;
    f.bitsPerPixel = p.BitsPerPixel;
    // Rounded up to whole bytes; A4 colour at 300 dpi is 2480 x 24 / 8 = 7440.
    f.bytesPerLine = (f.pixels * p.BitsPerPixel + 7) / 8;
    return f;
}

}  // namespace robinscan
