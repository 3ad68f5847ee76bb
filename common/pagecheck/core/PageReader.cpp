/*
 * Turns the bytes of an image file into a Page with its size, sample layout, resolution and
 * pixels. readPageFile loads the file and hands it to readPage, which picks a decoder by the first
 * two bytes. readTiff first indexes the directory by tag, then fills the Page's fields from that
 * index and joins the strips; readJpeg leaves the decoding to DecodeJpeg and translates its image
 * description. On false, `error` holds the reason and the Page may be partly filled.
 */
#include "PageReader.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "JpegPage.h"

namespace pagecheck {

namespace {

constexpr std::uint64_t kMostPixels = 200000000;  // far beyond any page of the unit

// Reads numbers in the file's own byte order. u16 and u32 check no bounds, so has() must have
// covered the bytes first. The bytes are held by reference and must outlive this object.
class TiffBytes {
public:
    explicit TiffBytes(const std::vector<std::uint8_t>& bytes) : b_(bytes), big_(bytes.size() > 1 && bytes[0] == 'M') {}
    // Both arguments are 64-bit, so a 32-bit file offset plus a large size does not wrap round and
    // pass.
    bool has(std::uint64_t at, std::uint64_t n) const { return at + n <= b_.size(); }
    std::uint32_t u16(std::uint64_t at) const
    {
        // The bytes 01 2C give 300 in an 'M' file; an 'I' file stores the same 300 as 2C 01.
        return big_ ? std::uint32_t(b_[at] << 8 | b_[at + 1]) : std::uint32_t(b_[at] | b_[at + 1] << 8);
    }
    std::uint32_t u32(std::uint64_t at) const
    {
        return big_ ? u16(at) << 16 | u16(at + 2) : u16(at) | u16(at + 2) << 16;
    }

private:
    const std::vector<std::uint8_t>& b_;
    bool big_;
};

struct Entry {
    std::uint32_t type = 0, count = 0, at = 0;  // at: where the values lie
    bool present = false;
};

bool readTiff(const std::vector<std::uint8_t>& bytes, Page& page, std::string& error)
{
    const TiffBytes t(bytes);
    if (!t.has(0, 8) || t.u16(2) != 42) {
        error = "not a TIFF";
        return false;
    }
    const std::uint32_t ifd = t.u32(4);
    // Covers the whole directory at once, 12 bytes an entry, so the loop below reads entries
    // without further checks.
    if (!t.has(ifd, 2) || !t.has(ifd + 2, 12ull * t.u16(ifd))) {
        error = "the directory lies outside the file";
        return false;
    }
    // Indexed by tag; 300 slots reach past 296, the highest tag read here. A repeated tag
    // overwrites the earlier one.
    Entry entries[300];
    for (std::uint32_t i = 0, n = t.u16(ifd); i < n; ++i) {
        const std::uint32_t e = ifd + 2 + 12 * i, tag = t.u16(e);
        if (tag >= 300)
            continue;
        Entry& entry = entries[tag];
        entry.type = t.u16(e + 2);
        entry.count = t.u32(e + 4);
        const std::uint32_t size = entry.type == 3 ? 2 : entry.type == 4 ? 4 : entry.type == 5 ? 8 : 1;
        const std::uint64_t total = std::uint64_t(size) * entry.count;
        // Values of four bytes or fewer sit in the entry itself: one 16-bit number does, but three
        // (6 bytes) lie at the offset stored there.
        entry.at = total <= 4 ? e + 8 : t.u32(e + 8);
        entry.present = t.has(entry.at, total);
    }
    // `present` means that all of the entry's values lie inside the file, so checking the index
    // against the count is enough before reading.
    auto value = [&](int tag, std::uint32_t index, std::uint32_t otherwise) -> std::uint32_t {
        const Entry& e = entries[tag];
        if (!e.present || index >= e.count)
            return otherwise;
        if (e.type == 3)
            return t.u16(e.at + 2 * index);
        if (e.type == 4)
            return t.u32(e.at + 4 * index);
        return otherwise;
    };
    auto rational = [&](int tag) {
        const Entry& e = entries[tag];
        if (!e.present || e.type != 5 || e.count < 1)
            return 0.0;
        const std::uint32_t d = t.u32(e.at + 4);
        return d ? double(t.u32(e.at)) / d : 0.0;
    };
    page.width = value(256, 0, 0);
    page.length = value(257, 0, 0);
    page.bits = value(258, 0, 1);
    page.samples = value(277, 0, 1);
    // -1 tells a missing tag from a real 0.
    page.photometric = entries[262].present ? int(value(262, 0, 0)) : -1;
    page.xResolution = rational(282);
    page.yResolution = rational(283);
    if (value(296, 0, 2) == 3) {  // centimetres
        page.xResolution *= 2.54;
        page.yResolution *= 2.54;
    }
    if (value(259, 0, 1) != 1) {
        error = "compressed TIFF pages are not read";
        return false;
    }
    if ((page.bits != 1 && page.bits != 8) || (page.samples != 1 && page.samples != 3)
        || (page.bits == 1 && page.samples != 1)) {
        error = "neither 1-bit, gray nor RGB";
        return false;
    }
    if (std::uint64_t(page.width) * page.length * page.samples > kMostPixels || page.width == 0) {
        error = "no page's size";
        return false;
    }
    // Each row is padded to whole bytes: 1241 one-bit pixels take (1241 + 7) / 8 = 156.
    const std::uint64_t line = (std::uint64_t(page.width) * page.samples * page.bits + 7) / 8;
    const std::uint64_t want = line * page.length;
    const Entry& offsets = entries[273];
    if (!offsets.present || offsets.count == 0 || !entries[279].present || entries[279].count != offsets.count) {
        error = "no strips";
        return false;
    }
    page.pixels.clear();
    page.pixels.reserve(want);
    for (std::uint32_t s = 0; s < offsets.count && page.pixels.size() < want; ++s) {
        const std::uint32_t at = value(273, s, 0), size = value(279, s, 0);
        if (!t.has(at, size)) {
            error = "a strip lies outside the file";
            return false;
        }
        // Bytes beyond the page's last row are dropped: if 6 are wanted, a strip of 8 gives 6.
        const std::uint64_t take = std::min<std::uint64_t>(size, want - page.pixels.size());
        page.pixels.insert(page.pixels.end(), bytes.begin() + at, bytes.begin() + at + take);
    }
    if (page.pixels.size() < want) {
        error = "the strips hold less than the page";
        return false;
    }
    page.lossy = false;
    return true;
}

bool readJpeg(const std::vector<std::uint8_t>& bytes, Page& page, std::string& error)
{
    orv::twainbridge::RowImage image;
    const auto result = orv::twainbridge::DecodeJpeg(bytes.data(), bytes.size(), kMostPixels, &image, &page.pixels, &error);
    if (result != orv::twainbridge::JpegResult::kOk) {
        error = "JPEG: " + error;
        return false;
    }
    page.width = image.width;
    page.length = image.length;
    page.samples = image.bitsPerPixel == 24 ? 3 : 1;
    page.bits = image.bitsPerPixel == 24 ? 8 : image.bitsPerPixel;
    page.photometric = page.samples == 3 ? 2 : 1;
    page.xResolution = image.xdpi;
    page.yResolution = image.ydpi;
    page.lossy = true;
    return true;
}

}  // namespace

bool readPage(const std::vector<std::uint8_t>& bytes, Page& page, std::string& error)
{
    // Clears what an earlier read left, since the caller may reuse the Page.
    page = Page();
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8)
        return readJpeg(bytes, page, error);
    if (bytes.size() >= 2 && ((bytes[0] == 'I' && bytes[1] == 'I') || (bytes[0] == 'M' && bytes[1] == 'M')))
        return readTiff(bytes, page, error);
    error = "neither a TIFF nor a JPEG";
    return false;
}

bool readPageFile(const std::string& path, Page& page, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    // Braces are needed: with parentheses this would declare a function. An empty file gives no
    // bytes, which readPage refuses.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return readPage(bytes, page, error);
}

}  // namespace pagecheck
