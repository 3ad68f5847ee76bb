// A page's JPEG data as the bridge decodes it for a native transfer.
//
// Input: the stream, in a buffer of exactly its size. Properties: nothing is
// read beyond the buffer; the rows never pass the bound; a decoded page has
// the rows its header's size and kind say, and the DIB built from them reads
// back to them.
#include <memory>
#include <string>
#include <vector>

#include "DibImage.h"
#include "FuzzInput.h"
#include "JpegPage.h"

namespace {
constexpr size_t kBound = 4u << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto stream = std::make_unique<uint8_t[]>(size ? size : 1);
    if (size) std::memcpy(stream.get(), data, size);
    orv::twainbridge::RowImage header;
    const bool hasHeader = orv::twainbridge::ReadJpegHeader(stream.get(), size, &header);
    orv::twainbridge::RowImage image;
    std::vector<uint8_t> rows;
    std::string error;
    const auto result = orv::twainbridge::DecodeJpeg(stream.get(), size, kBound, &image, &rows, &error);
    if (result != orv::twainbridge::JpegResult::kOk) {
        FUZZ_CHECK(rows.empty() && !error.empty());
        return 0;
    }
    FUZZ_CHECK(hasHeader && header.width == image.width && header.length == image.length &&
               header.bitsPerPixel == image.bitsPerPixel);
    FUZZ_CHECK(image.bitsPerPixel == 8 || image.bitsPerPixel == 24);
    FUZZ_CHECK(rows.size() == image.RowBytes() * image.length && rows.size() <= kBound);
    const std::vector<uint8_t> dib = orv::twainbridge::BuildDib(image, rows.data(), rows.size());
    FUZZ_CHECK(!dib.empty());
    orv::twainbridge::RowImage back;
    std::vector<uint8_t> backRows;
    bool blackIsZero = false;
    FUZZ_CHECK(orv::twainbridge::ReadDib(dib.data(), dib.size(), &back, &backRows, &blackIsZero));
    FUZZ_CHECK(backRows == rows && blackIsZero);
    return 0;
}
