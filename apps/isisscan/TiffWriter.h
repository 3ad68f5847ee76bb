// An uncompressed baseline TIFF file of one page: bilevel, gray or RGB.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace isisscan {

struct PageFormat {
    uint32_t width = 0;           // pixels
    uint32_t length = 0;          // lines
    uint16_t bitsPerSample = 8;   // 1 or 8
    uint16_t samplesPerPixel = 1; // 1 or 3
    uint16_t photometric = 1;     // 0 white is zero, 1 black is zero, 2 RGB
    uint32_t xdpi = 0, ydpi = 0;  // 0: not known

    uint32_t RowBytes() const { return (width * bitsPerSample * samplesPerPixel + 7) / 8; }
};

// Writes the page; pixels holds the rows one after another (RowBytes each;
// missing bytes are written as 0). False, with a reason, when it cannot.
bool WriteTiff(const std::string& path, const PageFormat& format, const std::vector<uint8_t>& pixels,
               std::string* error);

// A page file written as its bytes come, so that no page is ever held whole:
// the pixels follow the 8-byte header at once, the directory goes after them
// once the page has ended (a TIFF), or the bytes are the file (JPEG).
class PageFile {
public:
    PageFile() = default;
    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    // tiff: leaves room for the header. False, with a reason, when it cannot.
    bool Open(const std::string& path, bool tiff, std::string* error);
    bool Write(const uint8_t* data, size_t size, std::string* error);
    // A TIFF's rows are cut or padded with 0 to format.length rows (a length
    // of 0 takes the rows that came); then its directory. Closes the file.
    bool Finish(PageFormat format, std::string* error);
    // Closes and deletes a file that will not be finished.
    void Abandon();
    uint64_t bytes() const { return m_bytes; }
    const std::string& path() const { return m_path; }

private:
    std::FILE* m_file = nullptr;
    std::string m_path;
    bool m_tiff = false;
    uint64_t m_bytes = 0;  // pixel or stream bytes written
};

}  // namespace isisscan
