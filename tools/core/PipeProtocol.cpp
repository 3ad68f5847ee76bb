/*
 * Turns images, barcode records and counts into pipe bytes and back. The image writers send
 * everything through a GatherWriter and end with flush(), because put() may leave bytes in its
 * buffer. The readers take each number straight from the ByteStream and check its range before it
 * sizes a read or a request to the sink. Headers and integers cross as their in-memory bytes, so
 * both ends must agree on layout and byte order. A stream's own error is handed back unchanged.
 */
#include "PipeProtocol.h"

#include <algorithm>
#include <cstring>

#include "PageBands.h"
#include "PixelOps.h"

namespace orv::toolpipe {

// The capacity must be at least 1, since put() shortens a large block by that much per pass.
GatherWriter::GatherWriter(ByteStream& stream, size_t capacity) : m_stream(stream), m_buffer(capacity) {}

// With a capacity of 1000 and 100 bytes pending, a put of 2500 writes the 100, then twice 1000
// directly from the caller's memory, and keeps 500. A block that just fills the buffer stays
// pending until the next put or flush.
int32_t GatherWriter::put(const void* from, size_t count) {
    const uint8_t* bytes = static_cast<const uint8_t*>(from);
    if (m_used + count <= m_buffer.size()) {
        std::memcpy(m_buffer.data() + m_used, bytes, count);
        m_used += count;
        return kResultOk;
    }
    // What is pending goes out on its own, so that the block's pieces keep
    // the reader's reads whole: a pipe under Wine hands a read no more than
    // one write's bytes.
    if (int32_t r = flush(); r < 0) return r;
    while (count >= m_buffer.size()) {
        if (int32_t r = m_stream.write(bytes, m_buffer.size()); r < 0) return r;
        bytes += m_buffer.size();
        count -= m_buffer.size();
    }
    // The loop leaves less than one capacity and flush() emptied the buffer, so the rest fits at
    // its start.
    if (count) std::memcpy(m_buffer.data(), bytes, count);
    m_used = count;
    return kResultOk;
}

int32_t GatherWriter::flush() {
    if (m_used == 0) return kResultOk;
    const int32_t r = m_stream.write(m_buffer.data(), m_used);
    // Reset even when the write failed: the pending bytes are dropped, not sent again by a later
    // flush.
    m_used = 0;
    return r;
}

int32_t ReadInt(ByteStream& stream, int32_t* value) {
    // Read into a local first, so a failed read yields 0 and not a partly filled number.
    int32_t v = 0;
    const int32_t r = stream.read(&v, sizeof v);
    *value = r < 0 ? 0 : v;
    return r;
}

int32_t WriteInt(ByteStream& stream, int32_t value) { return stream.write(&value, sizeof value); }

int32_t ReadBytes(ByteStream& stream, void* to, uint64_t count) {
    uint8_t* bytes = static_cast<uint8_t*>(to);
    while (count) {
        // The minimum is taken in 64 bits before narrowing, so a count beyond size_t is not cut.
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(count, kTransferBytes));
        if (int32_t r = stream.read(bytes, piece); r < 0) return r;
        bytes += piece;
        count -= piece;
    }
    return kResultOk;
}

int32_t DropBytes(ByteStream& stream, uint64_t count) {
    // Sized by the smaller of the two, so a short drop allocates little; for a count of 0 the sink
    // is empty and the loop is not entered.
    std::vector<uint8_t> sink(static_cast<size_t>(std::min<uint64_t>(count, kTransferBytes)));
    while (count) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(count, sink.size()));
        if (int32_t r = stream.read(sink.data(), piece); r < 0) return r;
        count -= piece;
    }
    return kResultOk;
}

PipeRequest MakeRequest(int32_t type, int32_t side, int32_t flag, int32_t key) { return {type, side, flag, key}; }

PipeImageHeader MakeHeader(int32_t width, int32_t length, int32_t spp, int32_t bps, int32_t xres, int32_t yres,
                           int32_t sync) {
    return {width, length, spp, bps, xres, yres, sync, 0, 0, 0};
}

int32_t HeaderBitsPerPixel(const PipeImageHeader& h) {
    // Only the sample forms the images have; anything else (also a product
    // that wraps) is no depth at all.
    if (h.spp == 1 && (h.bps == 1 || h.bps == 8)) return h.bps;
    if (h.spp == 3 && h.bps == 8) return 24;
    return 0;
}

int32_t CheckHeader(const PipeImageHeader& h, HeaderUse use) {
    if (h.width < 1 || h.length < 1) return kResultInvalidData;
    const int32_t bpp = HeaderBitsPerPixel(h);
    if (bpp == 0) return kResultInvalidData;
    int32_t least = 0;
    if (!pixels::DefaultSync(bpp, h.width, &least) || h.sync < least) return kResultInvalidData;
    // Line geometry has to hold for a JPEG header too, although its payload is sized by data_size.
    uint32_t bytes = 0;
    if (!pixels::ImageBytes(h.sync, h.length, &bytes)) return kResultInvalidData;
    if (h.compressed != 0) {
        if (use != HeaderUse::Result) return kResultInvalidData;
        if (h.data_size < 1 || h.data_size > kMaxJpegBytes) return kResultInvalidData;
    }
    return kResultOk;
}

uint32_t HeaderLineBytes(const PipeImageHeader& h) {
    // Widened before multiplying, because the product of two int32_t values could overflow.
    return static_cast<uint32_t>(static_cast<uint64_t>(h.sync) * static_cast<uint64_t>(h.length));
}

int32_t ReadHeader(ByteStream& stream, PipeImageHeader* header, HeaderUse use) {
    PipeImageHeader h = {};
    if (int32_t r = stream.read(&h, sizeof h); r < 0) return r;
    *header = h;
    // The caller gets the header even when the check refuses it; only a failed read leaves it
    // untouched.
    return CheckHeader(h, use);
}

int32_t SourceHeader(int32_t width, int32_t spp, int32_t bps, int32_t xres, int32_t yres,
                     const std::vector<int32_t>& lengths, const std::vector<int32_t>& syncs, PipeImageHeader* header) {
    if (lengths.empty() || lengths.size() != syncs.size()) return kResultFail;
    // Summed in 64 bits so the total can be compared with INT32_MAX before it is narrowed. Lengths
    // 100 and 50 with syncs of 80 give one header of 150 lines and sync 80.
    int64_t lines = 0;
    for (size_t i = 0; i < lengths.size(); ++i) {
        if (syncs[i] != syncs[0] || lengths[i] < 0) return kResultFail;
        lines += lengths[i];
    }
    if (lines > INT32_MAX) return kResultFail;
    *header = MakeHeader(width, static_cast<int32_t>(lines), spp, bps, xres, yres, syncs[0]);
    return kResultOk;
}

int32_t WriteSingleImage(GatherWriter& out, PipeImageHeader header, const uint8_t* lines) {
    // The header is a by-value copy, so clearing these fields does not touch the caller's.
    header.color_layout = 0;
    header.compressed = 0;
    header.data_size = 0;
    if (int32_t r = out.put(&header, sizeof header); r < 0) return r;
    if (int32_t r = out.put(lines, static_cast<size_t>(header.sync) * static_cast<size_t>(header.length)); r < 0)
        return r;
    return out.flush();
}

std::vector<int32_t> ResultBands(int32_t length, int32_t yres) { return pixels::BandLengths(length, yres); }

int32_t WriteRawBands(GatherWriter& out, PipeImageHeader header, const uint8_t* lines) {
    header.color_layout = 0;
    header.compressed = 0;
    header.data_size = 0;
    const std::vector<int32_t> bands = ResultBands(header.length, header.yres);
    if (int32_t r = out.put(&header, sizeof header); r < 0) return r;
    if (int32_t r = out.put_int(static_cast<int32_t>(bands.size())); r < 0) return r;
    for (int32_t band : bands) {
        if (int32_t r = out.put_int(band); r < 0) return r;
        const size_t bytes = static_cast<size_t>(band) * static_cast<size_t>(header.sync);
        if (int32_t r = out.put(lines, bytes); r < 0) return r;
        // The bands are cut from one contiguous block, so their lengths must add up to no more
        // than header.length.
        lines += bytes;
    }
    return out.flush();
}

int32_t ReadBandCount(ByteStream& stream, const PipeImageHeader& header, int32_t* count) {
    if (int32_t r = ReadInt(stream, count); r < 0) return r;
    // A band holds at least one line, so there cannot be more bands than lines.
    return *count >= 1 && *count <= header.length ? kResultOk : kResultInvalidData;
}

int32_t ReadBandLines(ByteStream& stream, int32_t remaining, int32_t* lines) {
    if (int32_t r = ReadInt(stream, lines); r < 0) return r;
    // Once remaining is 0 no value passes, so a surplus band is refused before its lines are read.
    return *lines >= 1 && *lines <= remaining ? kResultOk : kResultInvalidData;
}

int32_t WriteJpegImage(GatherWriter& out, PipeImageHeader header, const uint8_t* stream, int32_t size) {
    header.color_layout = 0;
    header.compressed = 1;
    header.data_size = size;
    if (int32_t r = out.put(&header, sizeof header); r < 0) return r;
    // A size of two and a half chunks goes out as two full chunks and a half one, each after its
    // count.
    for (int32_t sent = 0; sent < size;) {
        const int32_t chunk = std::min(kJpegChunkBytes, size - sent);
        if (int32_t r = out.put_int(chunk); r < 0) return r;
        if (int32_t r = out.put(stream + sent, static_cast<size_t>(chunk)); r < 0) return r;
        sent += chunk;
    }
    if (int32_t r = out.put_int(0); r < 0) return r;
    return out.flush();
}

int32_t ReadJpegChunks(ByteStream& stream, uint8_t* to, int32_t size) {
    int32_t filled = 0;
    for (;;) {
        int32_t count = 0;
        if (int32_t r = ReadInt(stream, &count); r < 0) return r;
        if (count == 0) return filled == size ? kResultOk : kResultInvalidData;
        // Compared with the room left, so the sum cannot overflow. For size 10, chunks 6, 4, 0
        // pass; 6, 5 is refused here before its bytes are read, and 6, 0 is refused above as
        // short.
        if (count < 0 || count > size - filled) return kResultInvalidData;
        if (int32_t r = stream.read(to + filled, static_cast<size_t>(count)); r < 0) return r;
        filled += count;
    }
}

int32_t ReadResultImage(ByteStream& stream, ResultSink& sink, PipeImageHeader* header) {
    if (int32_t r = ReadHeader(stream, header, HeaderUse::Result); r != kResultOk) return r;
    const PipeImageHeader& h = *header;
    if (h.compressed != 0) {
        uint8_t* to = sink.jpeg_buffer(h);
        if (!to) return kResultOutOfMemory;
        return ReadJpegChunks(stream, to, h.data_size);
    }
    int32_t count = 0;
    if (int32_t r = ReadBandCount(stream, h, &count); r != kResultOk) return r;
    int32_t remaining = h.length;
    for (int32_t band = 0; band < count; ++band) {
        int32_t lines = 0;
        if (int32_t r = ReadBandLines(stream, remaining, &lines); r != kResultOk) return r;
        for (int32_t left = lines; left > 0;) {
            // Clamped to 1..left whatever the sink answers: with 10 lines left, 0 becomes 1, so
            // the loop advances, and 50 becomes 10, so the read stays inside the band.
            const int32_t piece = std::min(std::max(sink.piece_lines(h, left), 1), left);
            uint8_t* to = sink.band_buffer(h, piece);
            if (!to) return kResultOutOfMemory;
            if (int32_t r = ReadBytes(stream, to, uint64_t(piece) * uint64_t(h.sync)); r < 0) return r;
            // Called after the bytes arrive and before the next band_buffer(), so a sink can use
            // one buffer for successive pieces.
            if (int32_t r = sink.piece_filled(piece); r != kResultOk) return r;
            left -= piece;
        }
        remaining -= lines;
    }
    return kResultOk;
}

PipeBarcodeRecord MakeBarcodeRecord(const Barcode& b) {
    PipeBarcodeRecord record;
    // Zeros behind a shorter text are what ReadBarcodeRecord stops at.
    std::memset(&record, 0, sizeof record);
    record.type = b.type;
    record.xpos = b.xpos;
    record.ypos = b.ypos;
    record.width = b.width;
    record.height = b.height;
    record.orientation = b.orientation;
    std::memcpy(record.text, b.text.data(), std::min(b.text.size(), kBarcodeTextChars));
    return record;
}

Barcode ReadBarcodeRecord(const PipeBarcodeRecord& record) {
    Barcode b;
    b.type = record.type;
    b.xpos = record.xpos;
    b.ypos = record.ypos;
    b.width = record.width;
    b.height = record.height;
    b.orientation = record.orientation;
    // memchr gives null when the field holds no zero; the text is then the whole field.
    const char* end = static_cast<const char*>(std::memchr(record.text, 0, kBarcodeTextBytes));
    b.text.assign(record.text, end ? end : record.text + kBarcodeTextBytes);
    return b;
}

int32_t ReadBarcodeCount(ByteStream& stream, int32_t* count) {
    if (int32_t r = ReadInt(stream, count); r < 0) return r;
    // Unlike a band count, 0 is valid here: a page without barcodes.
    return *count >= 0 && *count <= kMaxBarcodes ? kResultOk : kResultInvalidData;
}

void StringAnswer(int32_t key, const uint8_t* answer, uint8_t out[kStringAnswerBytes]) {
    // Cleared first, so the tail for key 5 and the answer for other keys are already zeros. The
    // answer must hold kStringAnswerBytes for keys 1 to 4 and kAreaStringBytes for key 5.
    std::memset(out, 0, kStringAnswerBytes);
    if (!answer) return;
    if (key >= 1 && key <= 4)
        std::memcpy(out, answer, kStringAnswerBytes);
    else if (key == 5)
        std::memcpy(out, answer, kAreaStringBytes);
}

}  // namespace orv::toolpipe
