// The JPEG tool's temporary file as the banded JPEG step writes it and the
// tool reads it: a 32-bit quality, the 28-byte image header, then the lines.
//
// Input: the file. Properties: a file the reader takes holds quality and
// header as the first eight little-endian numbers, a depth of 1, 8 or 24,
// width and length above 0, a sync that holds a line, and all sync x length
// line bytes right behind the header; a file it refuses gets a reason; a
// header the writer makes from the accepted values reads back the same.
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "ToolFile.h"

namespace {

int32_t Le32(const uint8_t* d, size_t at) {
    return int32_t(uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orv::toolfile;
    int32_t quality = 0;
    Header header;
    size_t lines = 0;
    const Refusal refusal = ReadJpegFile(data, size, &quality, &header, &lines);
    if (refusal != Refusal::None) return 0;
    FUZZ_CHECK(size >= kJpegPrefixBytes && lines == kJpegPrefixBytes);
    FUZZ_CHECK(quality == Le32(data, 0));
    const int32_t fields[] = {header.width, header.length, header.sync, header.xres, header.yres, header.bpp};
    for (size_t i = 0; i < 6; ++i) FUZZ_CHECK(fields[i] == Le32(data, 4 + 4 * i));
    FUZZ_CHECK(header.bpp == 1 || header.bpp == 8 || header.bpp == 24);
    FUZZ_CHECK(header.width > 0 && header.length > 0);
    FUZZ_CHECK(int64_t(header.sync) * 8 >= int64_t(header.width) * header.bpp);
    FUZZ_CHECK(uint64_t(header.sync) * uint64_t(header.length) <= size - lines);

    uint8_t again[kJpegPrefixBytes];
    Header written = header;
    written.reserved = 0;
    WriteJpegPrefix(quality, written, again);
    FUZZ_CHECK(std::memcmp(again, data, 28) == 0);
    FUZZ_CHECK(Le32(again, 28) == 0);
    return 0;
}
