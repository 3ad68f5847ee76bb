// What a peer sends on the pipes between Retouch.dll's out-of-process client
// and sparrow: a result image (request 15) and then barcodes (request 18).
//
// Input: the bytes of the pipe. Properties: an accepted result has a header
// that passes the checks; its JPEG stream fills exactly the header's size,
// or its bands hold at most the header's lines; no memory is asked for
// beyond what the header allows; barcode texts stay within their bytes.
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "MemoryStream.h"
#include "PipeProtocol.h"

using namespace orv::toolpipe;

namespace {

struct Sink final : ResultSink {
    uint8_t* jpeg_buffer(const PipeImageHeader& h) override {
        FUZZ_CHECK(h.data_size >= 1 && h.data_size <= kMaxJpegBytes);
        // The test stream cannot hold more than it has; take the memory lazily.
        if (size_t(h.data_size) > limit) return nullptr;
        jpeg.assign(size_t(h.data_size), 0);
        return jpeg.data();
    }
    uint8_t* band_buffer(const PipeImageHeader& h, int32_t lines) override {
        FUZZ_CHECK(lines >= 1);
        total += lines;
        FUZZ_CHECK(total <= h.length);
        const uint64_t bytes = uint64_t(lines) * uint64_t(h.sync);
        if (bytes > limit) return nullptr;
        band.assign(size_t(bytes), 0);
        return band.data();
    }
    size_t limit = 0;
    int64_t total = 0;
    std::vector<uint8_t> jpeg, band;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryStream pipe(std::vector<uint8_t>(data, data + size));
    Sink sink;
    sink.limit = size;
    PipeImageHeader h;
    const int32_t r = ReadResultImage(pipe, sink, &h);
    if (r == kResultOk) {
        FUZZ_CHECK(CheckHeader(h, HeaderUse::Result) == kResultOk);
        if (h.compressed) FUZZ_CHECK(sink.jpeg.size() == size_t(h.data_size));
    }
    int32_t count = 0;
    if (ReadBarcodeCount(pipe, &count) == kResultOk) {
        FUZZ_CHECK(count >= 0 && count <= kMaxBarcodes);
        for (int32_t i = 0; i < count; ++i) {
            PipeBarcodeRecord record;
            if (pipe.read(&record, sizeof record) != kResultOk) break;
            const Barcode b = ReadBarcodeRecord(record);
            FUZZ_CHECK(b.text.size() <= kBarcodeTextBytes);
            FUZZ_CHECK(MakeBarcodeRecord(b).text[kBarcodeTextChars] == 0);
        }
    }
    return 0;
}
