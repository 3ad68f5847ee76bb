// The simulation's bitmap file (Glassbed's simulated scan reads "C:\24.bmp"
// or "C:\8.bmp"): an uncompressed 1-, 8- or 24-bit BMP.
//
// Input: the file. Properties: a header the reader takes describes a positive
// size whose lines, after the palette, all lie inside the file; its line size
// holds a whole line of its depth; turning and copying those lines stays
// inside both buffers; a header it refuses leaves the layout untouched.
#include <cstring>
#include <vector>

#include "BitmapLayout.h"
#include "FuzzInput.h"

using namespace glassbed;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bmp::BitmapLayout layout;
    layout.width = -7;
    if (bmp::ParseBitmapHeaders(data, size, size, &layout) != 0) {
        FUZZ_CHECK(layout.width == -7);
        return 0;
    }
    FUZZ_CHECK(layout.width > 0 && layout.height > 0);
    FUZZ_CHECK(layout.sync % 4 == 0);
    FUZZ_CHECK(static_cast<int64_t>(layout.sync) * 8 >= static_cast<int64_t>(layout.width) * layout.bpp);
    FUZZ_CHECK(static_cast<uint64_t>(layout.data_offset) + layout.data_bytes <= size);
    std::vector<uint8_t> lines(data + layout.data_offset, data + layout.data_offset + layout.data_bytes);
    bmp::FinishBitmapData(lines.data(), layout, layout.palette_bytes ? data[bmp::kHeaderBytes] : 0);
    std::vector<uint8_t> target(64 * 8, 0);
    bmp::CopyBitmapLines(lines.data(), layout, target.data(), 64, 8);
    return 0;
}
