#include "TurnFile.h"

#include <cstring>

namespace tumbler {

namespace {

int32_t ReadInt32(const uint8_t* at) {
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

}  // namespace

int32_t ParseTurnHeader(const uint8_t* bytes, size_t available, uint64_t fileSize, TurnHeader& header) {
    if (!bytes || available < kHeaderBytes || fileSize < kHeaderBytes) return kErrShortHeader;
    TurnHeader h;
    int32_t* fields[] = {&h.angle, &h.width, &h.length, &h.sync, &h.xres, &h.yres, &h.bpp, &h.reserved};
    for (size_t i = 0; i < 8; ++i) *fields[i] = ReadInt32(bytes + 4 * i);
    if (h.angle != 90 && h.angle != 270) return kErrAngle;
    if (h.bpp != 8 && h.bpp != 24) return kErrDepth;
    if (h.width <= 0 || h.length <= 0) return kErrSize;
    if (h.sync < 0 || uint64_t(h.sync) < uint64_t(h.width) * uint64_t(h.BytesPerPixel())) return kErrSync;
    if (fileSize != kHeaderBytes + h.LineBytes()) return kErrFileSize;
    header = h;
    return kOk;
}

void TurnLines(const TurnHeader& h, const uint8_t* lines, uint8_t* turned) {
    const size_t pixel = size_t(h.BytesPerPixel());
    const size_t width = size_t(h.width), length = size_t(h.length), sync = size_t(h.sync);
    // The turned image is `length` pixels wide and `width` lines long.
    const size_t outLine = length * pixel;
    for (size_t y = 0; y < length; ++y) {
        const uint8_t* source = lines + y * sync;
        // Clockwise by 90: pixel (x, y) goes to (length - 1 - y, x); by 270 to (y, width - 1 - x).
        for (size_t x = 0; x < width; ++x) {
            const size_t outX = h.angle == 90 ? length - 1 - y : y;
            const size_t outY = h.angle == 90 ? x : width - 1 - x;
            std::memcpy(turned + outY * outLine + outX * pixel, source + x * pixel, pixel);
        }
    }
    const size_t packed = width * outLine;
    std::memset(turned + packed, 0, sync * length - packed);
}

int32_t TurnFileBytes(const std::vector<uint8_t>& file, std::vector<uint8_t>& result) {
    TurnHeader header;
    const int32_t parsed = ParseTurnHeader(file.data(), file.size(), file.size(), header);
    if (parsed != kOk) return parsed;
    result.assign(size_t(header.LineBytes()), 0);
    TurnLines(header, file.data() + kHeaderBytes, result.data());
    return kOk;
}

std::string PathFromCommandLine(const char* commandLine) {
    if (!commandLine) return {};
    const char* p = commandLine;
    if (*p == '"') {
        const char* close = std::strchr(p + 1, '"');
        p = close ? close + 1 : p + std::strlen(p);
    } else {
        while (*p && *p != ' ' && *p != '\t') ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

}  // namespace tumbler
