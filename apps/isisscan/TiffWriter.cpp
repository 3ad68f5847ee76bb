/*
 * Writes a page as an uncompressed little-endian TIFF with a single strip, or as plain bytes when
 * the tiff flag is off. The pixels follow the 8-byte header directly and the directory comes last,
 * so data can be streamed before the page's length is known; Finish then appends the directory and
 * enters its offset in the header. The order is Open, Write as often as needed, Finish, which
 * WriteTiff runs for a page already in memory. A file that is not finished gets removed by
 * Abandon, at the latest in the destructor.
 */
#include "TiffWriter.h"

#include <cstdio>
#include <memory>

namespace isisscan {

namespace {
// TIFF field types.
constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;
constexpr uint16_t kRational = 5;

// One directory entry, 12 bytes on disk. `value` is the value itself if it fits in four bytes,
// otherwise its offset in the file.
struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
};

// Low byte first whatever the host's byte order, to match the "II" in the header.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool ValidFormat(const PageFormat& f) {
    return f.width != 0 && f.length != 0 && (f.bitsPerSample == 1 || f.bitsPerSample == 8) &&
           (f.samplesPerPixel == 1 || f.samplesPerPixel == 3);
}

// What follows the image data at `tailOffset`: the resolution and
// bits-per-sample values, then the directory.
std::vector<uint8_t> TiffTail(const PageFormat& f, uint32_t imageBytes, uint32_t tailOffset, uint32_t* ifdOffset) {
    const uint32_t dataOffset = 8;
    // Two rationals of 8 bytes each, then three shorts padded to 8 bytes. A tail at 1000 puts them
    // at 1000, 1008 and 1016 and the directory at 1024.
    const uint32_t xresOffset = tailOffset, yresOffset = tailOffset + 8, bitsOffset = tailOffset + 16;
    *ifdOffset = bitsOffset + 8;
    // TIFF wants the entries in ascending tag order, so a new one has to go in at its place. Three
    // bits-per-sample shorts take 6 bytes and do not fit the value field, hence the offset for
    // colour.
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
    // With either resolution 0 the entries are left out, but the tail keeps their space, so the
    // other offsets stay the same.
    if (f.xdpi && f.ydpi) {
        entries.push_back({282, kRational, 1, xresOffset});
        entries.push_back({283, kRational, 1, yresOffset});
    }
    entries.push_back({284, kShort, 1, 1});  // chunky
    if (f.xdpi && f.ydpi) entries.push_back({296, kShort, 1, 2});  // inches

    std::vector<uint8_t> out;
    Put32(out, f.xdpi);
    Put32(out, 1);
    Put32(out, f.ydpi);
    Put32(out, 1);
    for (int i = 0; i < 3; ++i) Put16(out, f.bitsPerSample);
    // 16 + 6 bytes are written so far; two zeros bring them to 24, where the directory is
    // expected.
    out.resize(*ifdOffset - tailOffset, 0);
    Put16(out, static_cast<uint16_t>(entries.size()));
    for (const Entry& e : entries) {
        Put16(out, e.tag);
        Put16(out, e.type);
        Put32(out, e.count);
        // A lone short sits in the first two bytes of the four-byte field.
        if (e.type == kShort && e.count == 1) {
            Put16(out, static_cast<uint16_t>(e.value));
            Put16(out, 0);
        } else {
            Put32(out, e.value);
        }
    }
    Put32(out, 0);  // no further directory
    return out;
}
}  // namespace

bool WriteTiff(const std::string& path, const PageFormat& f, const std::vector<uint8_t>& pixels, std::string* error) {
    if (!ValidFormat(f)) {
        if (error) *error = "unsupported page format";
        return false;
    }
    const uint64_t imageBytes = static_cast<uint64_t>(f.RowBytes()) * f.length;
    PageFile file;
    if (!file.Open(path, true, error)) return false;
    // Bytes beyond the image are dropped here; Finish fills up a buffer that is too short.
    const size_t n = pixels.size() < imageBytes ? pixels.size() : static_cast<size_t>(imageBytes);
    if (!file.Write(pixels.data(), n, error)) return false;
    return file.Finish(f, error);
}

PageFile::~PageFile() { Abandon(); }

bool PageFile::Open(const std::string& path, bool tiff, std::string* error) {
    // Must run before m_path changes, since it removes the unfinished file under the old name.
    Abandon();
    m_path = path;
    m_tiff = tiff;
    m_bytes = 0;
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file) {
        if (error) *error = "cannot create " + path;
        return false;
    }
    if (tiff) {
        const uint8_t header[8] = {'I', 'I', 42, 0, 0, 0, 0, 0};  // directory offset set by Finish
        if (std::fwrite(header, 1, sizeof header, m_file) != sizeof header) {
            if (error) *error = "cannot write " + path;
            return false;
        }
    }
    return true;
}

bool PageFile::Write(const uint8_t* data, size_t size, std::string* error) {
    if (!m_file) {
        if (error) *error = "no page file open";
        return false;
    }
    if (size && std::fwrite(data, 1, size, m_file) != size) {
        if (error) *error = "cannot write " + m_path;
        return false;
    }
    // Counts the page data without the header, which is why Finish adds 8.
    m_bytes += size;
    return true;
}

bool PageFile::Finish(PageFormat f, std::string* error) {
    if (!m_file) {
        if (error) *error = "no page file open";
        return false;
    }
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        Abandon();
        return false;
    };
    if (m_tiff) {
        // Length 0 means "as many whole rows as came": 1050 bytes at 100 a row give 10 rows. Less
        // than one row leaves 0, which the format check refuses.
        if (f.length == 0 && f.RowBytes()) f.length = static_cast<uint32_t>(m_bytes / f.RowBytes());
        if (!ValidFormat(f)) return fail("unsupported page format");
        const uint64_t imageBytes = static_cast<uint64_t>(f.RowBytes()) * f.length;
        // Missing rows are 0; bytes past the rows lie unused before the tail.
        static const uint8_t zeros[4096] = {};
        // Write advances m_bytes, which ends the loop: 5000 missing bytes go out as 4096 and 904.
        while (m_bytes < imageBytes) {
            const size_t n = static_cast<size_t>(imageBytes - m_bytes < sizeof zeros ? imageBytes - m_bytes : sizeof zeros);
            if (!Write(zeros, n, error)) return fail("cannot write " + m_path);
        }
        uint64_t tail = 8 + m_bytes;
        // TIFF offsets must be even: 101 data bytes put the tail at 109, and one zero moves it to
        // 110.
        if (tail & 1) {
            if (!Write(zeros, 1, error)) return fail("cannot write " + m_path);
            ++tail;
        }
        // The tail takes at most 186 bytes (24 of values, 13 entries of 12, 6 around them), so 512
        // covers it and the 32-bit casts below are exact.
        if (tail + 512 > 0xFFFFFFFFull) return fail("the page is too large for a TIFF file: " + m_path);
        uint32_t ifd = 0;
        const std::vector<uint8_t> after = TiffTail(f, static_cast<uint32_t>(imageBytes), static_cast<uint32_t>(tail), &ifd);
        uint8_t offset[4] = {static_cast<uint8_t>(ifd), static_cast<uint8_t>(ifd >> 8), static_cast<uint8_t>(ifd >> 16),
                             static_cast<uint8_t>(ifd >> 24)};
        // The tail goes first, while the position is still at the end of the data; then the
        // directory's offset replaces the zeros at byte 4.
        if (std::fwrite(after.data(), 1, after.size(), m_file) != after.size() || std::fseek(m_file, 4, SEEK_SET) != 0 ||
            std::fwrite(offset, 1, 4, m_file) != 4)
            return fail("cannot write " + m_path);
    }
    // fclose writes out what is still buffered, so a full disk may show only here. The stream is
    // gone either way, and with m_file null Abandon would do nothing, so the removal is done
    // directly.
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!closed) {
        std::remove(m_path.c_str());
        if (error) *error = "cannot write " + m_path;
        return false;
    }
    return true;
}

// Does nothing after a successful Finish, so finished pages stay. The file is closed first because
// Windows does not normally delete one that is open.
void PageFile::Abandon() {
    if (!m_file) return;
    std::fclose(m_file);
    m_file = nullptr;
    std::remove(m_path.c_str());
}

}  // namespace isisscan
