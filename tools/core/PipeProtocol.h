// The framing of the pipes between Retouch.dll's out-of-process client and
// sparrow, over an abstract byte stream, with the checks that every number
// read from the peer passes before anything is sized by it. Both sides link
// this. Portable: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "orv/BarcodeRecord.h"
#include "orv/ToolPipe.h"

namespace orv::toolpipe {

// One end of a pipe. Each call moves exactly `count` bytes: 0, or a negative
// result (the stream's error) when it could not.
class ByteStream {
public:
    virtual ~ByteStream() = default;
    virtual int32_t read(void* to, size_t count) = 0;
    virtual int32_t write(const void* from, size_t count) = 0;
};

// Pieces of this size move per call: a pipe moves a page several times faster
// in large writes than line by line.
constexpr size_t kTransferBytes = 1024 * 1024;

// Gathers small writes (lines, counts) into writes of up to kTransferBytes;
// a large block goes out directly, in pieces of that size.
class GatherWriter {
public:
    explicit GatherWriter(ByteStream& stream, size_t capacity = kTransferBytes);
    int32_t put(const void* from, size_t count);
    int32_t put_int(int32_t value) { return put(&value, sizeof value); }
    int32_t flush();

private:
    ByteStream& m_stream;
    std::vector<uint8_t> m_buffer;
    size_t m_used = 0;
};

int32_t ReadInt(ByteStream& stream, int32_t* value);
int32_t WriteInt(ByteStream& stream, int32_t value);
// Reads `count` bytes in pieces of kTransferBytes.
int32_t ReadBytes(ByteStream& stream, void* to, uint64_t count);
// Reads and drops `count` bytes (what a refused image still holds on the pipe).
int32_t DropBytes(ByteStream& stream, uint64_t count);

PipeRequest MakeRequest(int32_t type, int32_t side = 0, int32_t flag = 0, int32_t key = 0);

// Images. `bits per pixel` is spp x bps.
enum class HeaderUse {
    Lines,   // requests 16, 17 and 19: raw lines only
    Result,  // request 15: raw bands or a JPEG stream
};
PipeImageHeader MakeHeader(int32_t width, int32_t length, int32_t spp, int32_t bps, int32_t xres, int32_t yres,
                           int32_t sync);
// 0, or kResultInvalidData for a width or length below 1, samples that do not
// make 1, 8 or 24 bits per pixel, a sync below the line's bytes, sync x length
// beyond a signed 32-bit size, or (JPEG) a size below 1 or above kMaxJpegBytes.
int32_t CheckHeader(const PipeImageHeader& header, HeaderUse use);
int32_t HeaderBitsPerPixel(const PipeImageHeader& header);
// sync x length; call on a header that passed CheckHeader.
uint32_t HeaderLineBytes(const PipeImageHeader& header);
// Reads a header and checks it.
int32_t ReadHeader(ByteStream& stream, PipeImageHeader* header, HeaderUse use);

// The source image of request 16: one header from the scanner side's values
// and the images' own lines. `lengths` and `syncs` are those of the images in
// list order; the header carries the number of lines sent and their sync.
// kResultFail when there is no image or the syncs differ.
int32_t SourceHeader(int32_t width, int32_t spp, int32_t bps, int32_t xres, int32_t yres,
                     const std::vector<int32_t>& lengths, const std::vector<int32_t>& syncs, PipeImageHeader* header);

// A single image (requests 17 and 19): the header (raw, layout 0) and
// length lines of sync bytes.
int32_t WriteSingleImage(GatherWriter& out, PipeImageHeader header, const uint8_t* lines);

// Raw result (request 15): the header, the band count, then per band its line
// count and lines. Bands of yres x 1000 / 254 lines; a resolution that gives
// no line per band sends the page as one band.
std::vector<int32_t> ResultBands(int32_t length, int32_t yres);
int32_t WriteRawBands(GatherWriter& out, PipeImageHeader header, const uint8_t* lines);
// The band count: 1 to the header's length.
int32_t ReadBandCount(ByteStream& stream, const PipeImageHeader& header, int32_t* count);
// One band's line count: 1 to the lines the header still has room for.
int32_t ReadBandLines(ByteStream& stream, int32_t remaining, int32_t* lines);

// JPEG result (request 15): the header, chunks of kJpegChunkBytes, the rest,
// and a chunk of 0. The reader fills exactly the header's size: a negative
// count, a chunk past the size or a stream that ends short is refused.
int32_t WriteJpegImage(GatherWriter& out, PipeImageHeader header, const uint8_t* stream, int32_t size);
int32_t ReadJpegChunks(ByteStream& stream, uint8_t* to, int32_t size);

// Reading a whole result image (request 15): the sink gives the memory for
// the JPEG stream or for each band, or null when it has none
// (kResultOutOfMemory). Nothing is asked of the sink for a refused number.
class ResultSink {
public:
    virtual ~ResultSink() = default;
    // header.data_size bytes.
    virtual uint8_t* jpeg_buffer(const PipeImageHeader& header) = 0;
    // lines x header.sync bytes for the next piece of a band: the whole band
    // unless piece_lines takes less.
    virtual uint8_t* band_buffer(const PipeImageHeader& header, int32_t lines) = 0;
    // How many of the `left` lines of the current band the next piece holds
    // (1 to left); the whole rest by default.
    virtual int32_t piece_lines(const PipeImageHeader& header, int32_t left) { return left; }
    // The piece given by band_buffer is filled: 0, or an error that ends the read.
    virtual int32_t piece_filled(int32_t /*lines*/) { return kResultOk; }
};
int32_t ReadResultImage(ByteStream& stream, ResultSink& sink, PipeImageHeader* header);

// Barcodes (request 18): the count (0 to kMaxBarcodes), then the records.
using Barcode = BarcodeRecord;
// Texts longer than kBarcodeTextChars are cut.
PipeBarcodeRecord MakeBarcodeRecord(const Barcode& barcode);
// The text read only within its kBarcodeTextBytes.
Barcode ReadBarcodeRecord(const PipeBarcodeRecord& record);
int32_t ReadBarcodeCount(ByteStream& stream, int32_t* count);

// Request 14's answer: keys 1 to 4 the first 256 bytes of the answer, key 5
// its first 16 bytes and zeros, any other key (or no answer) 256 zeros.
void StringAnswer(int32_t key, const uint8_t* answer, uint8_t out[kStringAnswerBytes]);

}  // namespace orv::toolpipe
