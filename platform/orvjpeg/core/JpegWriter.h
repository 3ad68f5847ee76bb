// save_JPEG of orvjpeg.dll in portable C++: checks its arguments, encodes the
// lines with libjpeg-turbo into memory (baseline JFIF, 4:2:0, the accurate
// integer DCT, density = dpi) and writes the file. Any failure leaves the file
// under the path empty and answers a named code (orv/OrvJpegApi.h); the
// library's fatal errors, which would end the process, come back as codes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv::jpegcore {

// The lines to encode: length lines of sync bytes from data; colour is
// orv::jpeg::kGray (8-bit gray) or kColourBgr (blue, green, red).
struct JpegLines {
    const uint8_t* data = nullptr;
    int32_t width = 0;
    int32_t length = 0;
    int32_t sync = 0;
    int32_t colour = 0;
};

// An encoded stream in memory, freed with the object.
class JpegStream {
public:
    JpegStream() = default;
    ~JpegStream();
    JpegStream(const JpegStream&) = delete;
    JpegStream& operator=(const JpegStream&) = delete;

    const uint8_t* data() const { return m_bytes; }
    size_t size() const { return m_size; }

    // For the encoder: make room for at least bytes in all (false: no memory).
    bool Reserve(size_t bytes);
    uint8_t* buffer() { return m_bytes; }
    size_t capacity() const { return m_capacity; }
    void SetSize(size_t size) { m_size = size; }
    void Clear();

private:
    uint8_t* m_bytes = nullptr;
    size_t m_capacity = 0;
    size_t m_size = 0;
};

// The argument rules of save_JPEG (the path aside): kOk or the first fault.
int32_t CheckLines(const JpegLines& lines);

// Quality as the encoder takes it: clamped to 1..100.
int32_t ClampQuality(int32_t quality);

// Encodes checked lines; kOk, kErrNoMemory or kErrEncoder (the stream is then
// empty). Sizes beyond the format's limits reach the library's own checks.
int32_t EncodeLines(const JpegLines& lines, int32_t dpi, int32_t quality, JpegStream& out);

// The whole of save_JPEG.
int32_t SaveJpeg(const char* path, const uint8_t* data, int32_t width, int32_t length, int32_t dpi, int32_t colour,
                 int32_t sync, int32_t quality);

}  // namespace orv::jpegcore
