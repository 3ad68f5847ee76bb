#include "TiffWriter.h"

#include <cstdio>
#include <memory>

namespace isisscan {

namespace {
// TIFF field types.
constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;
constexpr uint16_t kRational = 5;

struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
};

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

bool WriteTiff(const std::string& path, const PageFormat& f, const std::vector<uint8_t>& pixels, std::string* error) {
    if (f.width == 0 || f.length == 0 || (f.bitsPerSample != 1 && f.bitsPerSample != 8) ||
        (f.samplesPerPixel != 1 && f.samplesPerPixel != 3)) {
        if (error) *error = "unsupported page format";
        return false;
    }
    const uint32_t imageBytes = f.RowBytes() * f.length;
    // Layout: header (8), image data, the resolution and bits-per-sample values, the directory.
    const uint32_t dataOffset = 8;
    uint32_t extra = dataOffset + imageBytes;
    extra += extra & 1;  // word alignment
    const uint32_t xresOffset = extra, yresOffset = extra + 8, bitsOffset = extra + 16;
    const uint32_t ifdOffset = bitsOffset + 8;

    std::vector<Entry> entries = {
        {256, kLong, 1, f.width},
        {257, kLong, 1, f.length},
        {258, kShort, f.samplesPerPixel, f.samplesPerPixel == 1 ? f.bitsPerSample : bitsOffset},
        {259, kShort, 1, 1},  // no compression
        {262, kShort, 1, f.photometric},
        {273, kLong, 1, dataOffset},
        {277, kShort, 1, f.samplesPerPixel},
        {278, kLong, 1, f.length},
        {279, kLong, 1, imageBytes},
    };
    if (f.xdpi && f.ydpi) {
        entries.push_back({282, kRational, 1, xresOffset});
        entries.push_back({283, kRational, 1, yresOffset});
    }
    entries.push_back({284, kShort, 1, 1});  // chunky
    if (f.xdpi && f.ydpi) entries.push_back({296, kShort, 1, 2});  // inches

    std::vector<uint8_t> out;
    out.reserve(ifdOffset + 2 + entries.size() * 12 + 4);
    out.push_back('I');
    out.push_back('I');
    Put16(out, 42);
    Put32(out, ifdOffset);
    out.insert(out.end(), pixels.begin(), pixels.begin() + (pixels.size() < imageBytes ? pixels.size() : imageBytes));
    out.resize(xresOffset, 0);
    Put32(out, f.xdpi);
    Put32(out, 1);
    Put32(out, f.ydpi);
    Put32(out, 1);
    for (int i = 0; i < 3; ++i) Put16(out, f.bitsPerSample);
    out.resize(ifdOffset, 0);
    Put16(out, static_cast<uint16_t>(entries.size()));
    for (const Entry& e : entries) {
        Put16(out, e.tag);
        Put16(out, e.type);
        Put32(out, e.count);
        if (e.type == kShort && e.count == 1) {
            Put16(out, static_cast<uint16_t>(e.value));
            Put16(out, 0);
        } else {
            Put32(out, e.value);
        }
    }
    Put32(out, 0);  // no further directory

    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) {
        if (error) *error = "cannot create " + path;
        return false;
    }
    if (std::fwrite(out.data(), 1, out.size(), file.get()) != out.size()) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace isisscan
