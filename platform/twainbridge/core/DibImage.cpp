/*
 * Converts between tightly packed top-down rows and the bottom-up, padded layout of a Windows
 * bitmap. One direction lays out header, palette and pixels in a single zeroed buffer, to which a
 * file header can then be prefixed; the other checks a foreign header against the buffer's size
 * before it copies any row. Header fields are written and read byte by byte in little-endian
 * order, so neither alignment nor the host's byte order matters. No state is kept between calls.
 */
#include "DibImage.h"

#include <cstring>
#include <limits>

namespace orv::twainbridge {

namespace {
constexpr size_t kInfoHeaderBytes = 40;
constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kMetresPerInch10k = 393700;  // pixels per metre = dpi * 39.37

void Put16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
// The 5000 rounds to the nearest: 300 dpi gives (118110000 + 5000) / 10000 = 11811. The product
// needs 64 bits, as it passes 32 bits from about 10910 dpi.
uint32_t PerMetre(uint32_t dpi) { return static_cast<uint32_t>((static_cast<uint64_t>(dpi) * kMetresPerInch10k + 5000) / 10000); }
}  // namespace

bool PageLayoutFits(uint32_t width, uint32_t length, uint16_t bitsPerSample, uint16_t samplesPerPixel,
                    uint64_t maxBytes) {
    const bool known = (samplesPerPixel == 1 && (bitsPerSample == 1 || bitsPerSample == 8)) ||
                       (samplesPerPixel == 3 && bitsPerSample == 8);
    if (!known || width == 0) return false;
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * bitsPerSample * samplesPerPixel + 7) / 8;
    // The row is tested first, so the product is at most maxBytes * length, which cannot wrap for
    // a bound below 4 GB. 2480 pixels of colour make 7440 bytes a row, and 3508 rows make
    // 26099520.
    return rowBytes <= maxBytes && (length == 0 || rowBytes * length <= maxBytes);
}

std::vector<uint8_t> BuildDib(const RowImage& image, const uint8_t* rows, size_t size) {
    const uint16_t bits = image.bitsPerPixel;
    if (image.width == 0 || image.length == 0 || (bits != 1 && bits != 8 && bits != 24)) return {};
    const size_t rowBytes = image.RowBytes();
    // Rounds up to a multiple of 4: 10 pixels at 24 bits take 30 bytes and a stride of 32.
    const size_t stride = (rowBytes + 3) & ~static_cast<size_t>(3);
    const size_t colours = bits == 24 ? 0 : (size_t{1} << bits);
    const size_t pixelBytes = stride * image.length;
    // Dividing back reveals a product that wrapped size_t; the second test keeps the size well
    // within the header's 32-bit fields.
    if (pixelBytes / image.length != stride || pixelBytes > std::numeric_limits<uint32_t>::max() / 2) return {};
    const size_t head = kInfoHeaderBytes + colours * 4;
    std::vector<uint8_t> dib(head + pixelBytes, 0);
    uint8_t* h = dib.data();
    Put32(h, kInfoHeaderBytes);
    Put32(h + 4, image.width);
    Put32(h + 8, image.length);  // positive: bottom-up
    Put16(h + 12, 1);
    Put16(h + 14, bits);
    Put32(h + 16, 0);  // BI_RGB
    Put32(h + 20, static_cast<uint32_t>(pixelBytes));
    Put32(h + 24, PerMetre(image.xdpi));
    Put32(h + 28, PerMetre(image.ydpi));
    Put32(h + 32, static_cast<uint32_t>(colours));
    for (size_t i = 0; i < colours; ++i) {  // 0 is black, the last is white
        // Spreads the levels evenly: 0 and 255 for two colours, i itself for 256. The entry's
        // fourth byte is reserved and stays 0.
        const uint8_t level = static_cast<uint8_t>(i * 255 / (colours - 1));
        uint8_t* entry = h + kInfoHeaderBytes + i * 4;
        entry[0] = entry[1] = entry[2] = level;
    }
    uint8_t* pixels = dib.data() + head;
    for (uint32_t y = 0; y < image.length; ++y) {
        uint8_t* out = pixels + (image.length - 1 - y) * stride;
        const size_t at = static_cast<size_t>(y) * rowBytes;
        // The bytes of this row that the source really holds: with 2-byte rows and a size of 3,
        // row 1 starts at 2 and has 1.
        const size_t have = at >= size ? 0 : (size - at < rowBytes ? size - at : rowBytes);
        if (bits == 24) {
            for (size_t x = 0; x + 3 <= have; x += 3) {
                out[x] = rows[at + x + 2];
                out[x + 1] = rows[at + x + 1];
                out[x + 2] = rows[at + x];
            }
            // A pixel cut off by the end of the data is dropped whole: with 7 bytes at hand, 6 are
            // copied and white starts at byte 6. The padding after rowBytes stays 0.
            std::memset(out + have / 3 * 3, 0xFF, rowBytes - have / 3 * 3);
        } else {
            if (have) std::memcpy(out, rows + at, have);
            // 0xFF is white in both depths, because it selects the last palette entry: index 255,
            // or index 1 for each of eight pixels.
            std::memset(out + have, 0xFF, rowBytes - have);
        }
    }
    return dib;
}

std::vector<uint8_t> BmpFile(const std::vector<uint8_t>& dib) {
    if (dib.size() < kInfoHeaderBytes) return {};
    // The pixel offset rests on this count and on a 40-byte header, so the palette's size must be
    // written out, as BuildDib does; a count of 0 is taken as no palette.
    const uint32_t colours = dib[32] | (dib[33] << 8) | (dib[34] << 16) | (static_cast<uint32_t>(dib[35]) << 24);
    std::vector<uint8_t> file(kFileHeaderBytes + dib.size());
    file[0] = 'B';
    file[1] = 'M';
    Put32(file.data() + 2, static_cast<uint32_t>(file.size()));
    Put32(file.data() + 10, static_cast<uint32_t>(kFileHeaderBytes + kInfoHeaderBytes + colours * 4));
    std::memcpy(file.data() + kFileHeaderBytes, dib.data(), dib.size());
    return file;
}

bool ReadDib(const uint8_t* dib, size_t size, RowImage* image, std::vector<uint8_t>* rows, bool* blackIsZero) {
    auto get32 = [dib](size_t at) {
        return static_cast<uint32_t>(dib[at] | (dib[at + 1] << 8) | (dib[at + 2] << 16)) |
               (static_cast<uint32_t>(dib[at + 3]) << 24);
    };
    // Must come before the first get32, as the fixed header fields are read without further
    // checks.
    if (size < kInfoHeaderBytes) return false;
    const uint32_t header = get32(0);
    const int32_t width = static_cast<int32_t>(get32(4)), height = static_cast<int32_t>(get32(8));
    const uint16_t bits = static_cast<uint16_t>(dib[14] | (dib[15] << 8));
    // INT32_MIN is refused because it has no positive counterpart for the negation below.
    if (header < kInfoHeaderBytes || header > size || get32(16) != 0 || width <= 0 || height == 0 ||
        height == INT32_MIN || (bits != 1 && bits != 8 && bits != 24))
        return false;
    uint32_t colours = get32(32);
    // In a bitmap header, a count of 0 stands for the full palette of that depth.
    if (bits != 24 && colours == 0) colours = 1u << bits;
    if (bits == 24) colours = 0;
    if (colours > 256) return false;
    // Filled before the size check below, so a refusal there leaves *image changed but *rows and
    // *blackIsZero untouched.
    image->width = static_cast<uint32_t>(width);
    image->length = static_cast<uint32_t>(height < 0 ? -height : height);
    image->bitsPerPixel = bits;
    // Undoes PerMetre, rounding to the nearest: 11811 gives 118306850 / 393700 = 300.
    image->xdpi = (get32(24) * 10000ull + kMetresPerInch10k / 2) / kMetresPerInch10k;
    image->ydpi = (get32(28) * 10000ull + kMetresPerInch10k / 2) / kMetresPerInch10k;
    const size_t rowBytes = image->RowBytes();
    const size_t stride = (rowBytes + 3) & ~static_cast<size_t>(3);
    const size_t head = header + colours * 4;
    // Dividing the space left avoids a product that could wrap. A 2 x 2 gray DIB of 1072 bytes has
    // 8 after its head, two strides of 4; one byte less leaves room for one row and is refused.
    if (head > size || (size - head) / stride < image->length) return false;
    *blackIsZero = true;
    // Compares brightness as the sum of the three channels; equal ends count as black first.
    // 24-bit images and single-entry palettes keep true.
    if (colours >= 2) {
        const uint8_t* first = dib + header;
        const uint8_t* last = dib + header + (colours - 1) * 4;
        *blackIsZero = first[0] + first[1] + first[2] <= last[0] + last[1] + last[2];
    }
    rows->assign(rowBytes * image->length, 0);
    for (uint32_t y = 0; y < image->length; ++y) {
        // A positive height means that the bottom row is stored first, a negative one the top row.
        const uint8_t* in = dib + head + (height > 0 ? image->length - 1 - y : y) * stride;
        uint8_t* out = rows->data() + y * rowBytes;
        if (bits == 24) {
            for (size_t x = 0; x + 3 <= rowBytes; x += 3) {
                out[x] = in[x + 2];
                out[x + 1] = in[x + 1];
                out[x + 2] = in[x];
            }
        } else {
            // Leaves the stride's padding behind and copies palette indexes unmapped, so the
            // caller needs *blackIsZero to interpret them.
            std::memcpy(out, in, rowBytes);
        }
    }
    return true;
}

}  // namespace orv::twainbridge
