/*
 * Gives a page, stored as a header followed by its lines, a quarter turn. The header has to pass
 * ParseTurnHeader before TurnLines runs, because TurnLines takes sizes and depth from it without
 * checking them. TurnFileBytes runs the two in that order on a file in memory and returns the
 * lines without a header.
 */
#include "TurnFile.h"

#include <cstring>

#include "ArgumentText.h"
#include "PageTurns.h"

namespace tumbler {

namespace {

// Reads the lowest byte first, whatever the byte order of the host.
int32_t ReadInt32(const uint8_t* at) {
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

}  // namespace

// `header` is written only when every check has passed.
int32_t ParseTurnHeader(const uint8_t* bytes, size_t available, uint64_t fileSize, TurnHeader& header) {
    if (!bytes || available < kHeaderBytes || fileSize < kHeaderBytes) return kErrShortHeader;
    TurnHeader h;
    int32_t* fields[] = {&h.angle, &h.width, &h.length, &h.sync, &h.xres, &h.yres, &h.bpp, &h.reserved};
    for (size_t i = 0; i < 8; ++i) *fields[i] = ReadInt32(bytes + 4 * i);
    if (h.angle != 90 && h.angle != 270) return kErrAngle;
    if (h.bpp != 8 && h.bpp != 24) return kErrDepth;
    if (h.width <= 0 || h.length <= 0) return kErrSize;
    // The sign is tested first, as a negative sync cast to unsigned would be huge and pass.
    if (h.sync < 0 || uint64_t(h.sync) < uint64_t(h.width) * uint64_t(h.BytesPerPixel())) return kErrSync;
    if (fileSize != kHeaderBytes + h.LineBytes()) return kErrFileSize;
    header = h;
    return kOk;
}

void TurnLines(const TurnHeader& h, const uint8_t* lines, uint8_t* turned) {
    // The turned image is `length` pixels wide and `width` lines long, its
    // lines packed; the rest of the file's line bytes is zero.
    const int32_t outLine = h.length * h.BytesPerPixel();
    const orv::pixels::Raster source{const_cast<uint8_t*>(lines), h.width, h.length, h.sync};
    const orv::pixels::Raster target{turned, h.length, h.width, outLine};
    orv::pixels::TurnQuarterInto(source, target, 0, h.bpp, h.angle == 90);
    // With 8 bits, width 5 and length 3, 5 lines of 3 bytes make 15, so 24 line bytes end in 9
    // zeros.
    const size_t packed = size_t(h.width) * size_t(outLine);
    std::memset(turned + packed, 0, size_t(h.LineBytes()) - packed);
}

// When the header is refused, `result` stays as it was.
int32_t TurnFileBytes(const std::vector<uint8_t>& file, std::vector<uint8_t>& result) {
    TurnHeader header;
    const int32_t parsed = ParseTurnHeader(file.data(), file.size(), file.size(), header);
    if (parsed != kOk) return parsed;
    result.assign(size_t(header.LineBytes()), 0);
    TurnLines(header, file.data() + kHeaderBytes, result.data());
    return kOk;
}

std::string PathFromCommandLine(const char* commandLine) { return orv::text::ArgumentText(commandLine); }

}  // namespace tumbler
