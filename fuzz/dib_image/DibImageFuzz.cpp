// A DIB as a TWAIN application reads a native transfer's handle (twainscan).
//
// Input: the DIB's bytes, in a buffer of exactly that size. Properties:
// nothing is read beyond the buffer; a DIB that is read gives rows of the
// size its layout says; a DIB built from those rows reads back to them.
#include <memory>
#include <vector>

#include "DibImage.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto dib = std::make_unique<uint8_t[]>(size ? size : 1);
    if (size) std::memcpy(dib.get(), data, size);
    orv::twainbridge::RowImage image;
    std::vector<uint8_t> rows;
    bool blackIsZero = false;
    if (!orv::twainbridge::ReadDib(dib.get(), size, &image, &rows, &blackIsZero)) return 0;
    FUZZ_CHECK(rows.size() == image.RowBytes() * image.length);
    if (rows.size() > (1u << 22) || !blackIsZero) return 0;
    const std::vector<uint8_t> again = orv::twainbridge::BuildDib(image, rows.data(), rows.size());
    orv::twainbridge::RowImage image2;
    std::vector<uint8_t> rows2;
    bool black2 = false;
    FUZZ_CHECK(orv::twainbridge::ReadDib(again.data(), again.size(), &image2, &rows2, &black2));
    FUZZ_CHECK(rows2 == rows);
    return 0;
}
