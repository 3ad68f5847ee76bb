// The pipe framing between the out-of-process client and sparrow: bands,
// chunks, barcode texts, string answers, the source header, and every
// refusal of a number that the peer sends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MemoryStream.h"
#include "PipeProtocol.h"

using namespace orv::toolpipe;

namespace {

// Copies the bytes out because a count can sit at an odd offset, such as after a band of 3-byte
// lines. Nothing checks the range: at + 4 must not pass the end of bytes.
int32_t IntAt(const std::vector<uint8_t>& bytes, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

// One 8-bit sample per pixel, so the line size equals the width and no padding stands between
// lines.
PipeImageHeader Gray(int32_t width, int32_t length, int32_t yres = 300) {
    return MakeHeader(width, length, 1, 8, 300, yres, width);
}

// Walks the written bytes as a reader would: header, band count, then a line count and its lines
// for each band. For 2500 lines at 300 dpi, two bands of 1181 leave 2500 - 2362 = 138 for the
// last.
TEST(PipeProtocol, RawResultsAreCutIntoBandsOfOneHundredMillimetres) {
    struct Case {
        int32_t length, yres;
        std::vector<int32_t> bands;
    } cases[] = {
        {2500, 300, {1181, 1181, 138}},  // 300 x 1000 / 254 = 1181
        {1000, 300, {1000}},
        {2362, 300, {1181, 1181}},
        {7, 0, {7}},    // no line per band: the page as one band
        {7, -5, {7}},
        {30, 2, {7, 7, 7, 7, 2}},  // 2 x 1000 / 254 = 7
    };
    for (const Case& c : cases) {
        const PipeImageHeader header = Gray(3, c.length, c.yres);
        std::vector<uint8_t> lines(static_cast<size_t>(3 * c.length));
        // The pattern repeats after 256 bytes. A band of 1181 lines is 3543 bytes, which is no
        // multiple of 256, so swapped or repeated bands would fail the comparison below.
        for (size_t i = 0; i < lines.size(); ++i) lines[i] = uint8_t(i * 7);
        MemoryStream pipe;
        GatherWriter out(pipe);
        ASSERT_EQ(0, WriteRawBands(out, header, lines.data()));
        const std::vector<uint8_t>& w = pipe.written();
        // The copy below and IntAt read without a range check, so the header and the band count
        // must be there first.
        ASSERT_GE(w.size(), sizeof(PipeImageHeader) + 4);
        PipeImageHeader sent;
        std::memcpy(&sent, w.data(), sizeof sent);
        EXPECT_EQ(0, sent.compressed);
        EXPECT_EQ(c.length, sent.length);
        size_t at = sizeof sent;
        ASSERT_EQ(int32_t(c.bands.size()), IntAt(w, at)) << c.length << " lines at " << c.yres;
        at += 4;
        std::vector<uint8_t> received;
        for (int32_t band : c.bands) {
            ASSERT_EQ(band, IntAt(w, at));
            at += 4;
            received.insert(received.end(), w.begin() + at, w.begin() + at + band * 3);
            at += size_t(band) * 3;
        }
        // The count in front says where the bands end, so no closing zero follows them.
        EXPECT_EQ(w.size(), at);
        EXPECT_EQ(lines, received);
    }
}

// Each chunk is a count and that many bytes, and a count of 0 closes the stream. 2049 bytes go as
// 1024 + 1024 + 1; an exact multiple such as 2048 gets no empty chunk besides the closing zero.
TEST(PipeProtocol, JpegStreamsGoInChunksOf1024AndEndWithZero) {
    struct Case {
        int32_t size;
        std::vector<int32_t> chunks;
    } cases[] = {{2048, {1024, 1024, 0}}, {2049, {1024, 1024, 1, 0}}, {5, {5, 0}}, {1024, {1024, 0}}};
    for (const Case& c : cases) {
        std::vector<uint8_t> stream(size_t(c.size));
        for (size_t i = 0; i < stream.size(); ++i) stream[i] = uint8_t(i * 13 + 1);
        MemoryStream pipe;
        GatherWriter out(pipe);
        PipeImageHeader header = MakeHeader(40, 30, 3, 8, 300, 300, 120);
        ASSERT_EQ(0, WriteJpegImage(out, header, stream.data(), c.size));
        const std::vector<uint8_t>& w = pipe.written();
        PipeImageHeader sent;
        std::memcpy(&sent, w.data(), sizeof sent);
        EXPECT_EQ(1, sent.compressed);
        // MakeHeader was not given the stream's size, so the value sent has to come from the size
        // passed to WriteJpegImage.
        EXPECT_EQ(c.size, sent.data_size);
        size_t at = sizeof sent;
        for (int32_t chunk : c.chunks) {
            ASSERT_EQ(chunk, IntAt(w, at)) << "stream of " << c.size;
            at += 4 + size_t(chunk);
        }
        EXPECT_EQ(w.size(), at);

        // Reading starts at the first count, so the header is cut off.
        MemoryStream back(std::vector<uint8_t>(w.begin() + sizeof sent, w.end()));
        std::vector<uint8_t> received(stream.size());
        ASSERT_EQ(0, ReadJpegChunks(back, received.data(), c.size));
        EXPECT_EQ(stream, received);
        // The closing zero must be consumed too; left behind, it would be taken for the next
        // number on the pipe.
        EXPECT_EQ(0u, back.left());
    }
}

// The chunks have to add up to exactly the announced size: 8 + 3 = 11 passes 10, and 4 followed by
// the closing zero falls short of it.
TEST(PipeProtocol, JpegChunksThatDoNotFitTheHeadersSizeAreRefused) {
    struct Case {
        const char* what;
        int32_t size;
        std::vector<int32_t> chunks;  // counts; data follows each positive one
    } cases[] = {
        {"a chunk past the size", 10, {8, 3, 0}},
        {"a negative count", 10, {-1}},
        {"a stream that ends short", 10, {4, 0}},
        {"a first chunk larger than the size", 10, {1024, 0}},
    };
    for (const Case& c : cases) {
        MemoryStream pipe;
        for (int32_t n : c.chunks) {
            pipe.feed_int(n);
            // A negative count gets no data; converted to size_t, -1 would ask for a vector of the
            // largest possible size.
            if (n > 0) pipe.feed(std::vector<uint8_t>(size_t(n), 0xAB).data(), size_t(n));
        }
        // The 16 spare bytes are zero and the data is 0xAB, so a write past the size shows in the
        // loop below.
        std::vector<uint8_t> to(size_t(c.size) + 16, 0);
        EXPECT_EQ(kResultInvalidData, ReadJpegChunks(pipe, to.data(), c.size)) << c.what;
        for (size_t i = size_t(c.size); i < to.size(); ++i) ASSERT_EQ(0, to[i]) << c.what << ": nothing past the size";
    }
}

TEST(PipeProtocol, HeadersWithUnusableNumbersAreRefused) {
    // 10 pixels x 3 samples x 8 bits are 240 bits, exactly the 30 bytes of sync, so a sync of 29
    // is already too small.
    const PipeImageHeader good = MakeHeader(10, 4, 3, 8, 300, 300, 30);
    // The unchanged header has to pass; otherwise the refusals below would prove nothing about the
    // changed field.
    ASSERT_EQ(0, CheckHeader(good, HeaderUse::Lines));
    // Each change is applied to a fresh copy of the good header. In the wrapping case 0x40000003 x
    // 8 is 0x200000018, whose low 32 bits are 24, a bit depth that would look valid if only the
    // product were checked in 32 bits.
    struct Case {
        const char* what;
        void (*change)(PipeImageHeader&);
        HeaderUse use;
    } cases[] = {
        {"width 0", [](PipeImageHeader& h) { h.width = 0; }, HeaderUse::Lines},
        {"negative width", [](PipeImageHeader& h) { h.width = -10; }, HeaderUse::Lines},
        {"length 0", [](PipeImageHeader& h) { h.length = 0; }, HeaderUse::Lines},
        {"negative length", [](PipeImageHeader& h) { h.length = -1; }, HeaderUse::Result},
        {"16 bits per sample", [](PipeImageHeader& h) { h.bps = 16; }, HeaderUse::Lines},
        {"2 samples", [](PipeImageHeader& h) { h.spp = 2; }, HeaderUse::Lines},
        {"4 bits", [](PipeImageHeader& h) { h.spp = 1, h.bps = 4; }, HeaderUse::Lines},
        {"a product that wraps to 24", [](PipeImageHeader& h) { h.spp = 0x40000003, h.bps = 8; }, HeaderUse::Lines},
        {"sync below the line", [](PipeImageHeader& h) { h.sync = 29; }, HeaderUse::Lines},
        {"negative sync", [](PipeImageHeader& h) { h.sync = -30; }, HeaderUse::Lines},
        {"sync x length past 2 GiB", [](PipeImageHeader& h) { h.length = 0x7FFFFFFF; }, HeaderUse::Lines},
        {"a JPEG where lines are due", [](PipeImageHeader& h) { h.compressed = 1, h.data_size = 10; }, HeaderUse::Lines},
        {"a JPEG of 0 bytes", [](PipeImageHeader& h) { h.compressed = 1, h.data_size = 0; }, HeaderUse::Result},
        {"a negative JPEG size", [](PipeImageHeader& h) { h.compressed = 1, h.data_size = -4; }, HeaderUse::Result},
        {"a JPEG above the bound", [](PipeImageHeader& h) { h.compressed = 1, h.data_size = kMaxJpegBytes + 1; },
         HeaderUse::Result},
    };
    for (const Case& c : cases) {
        PipeImageHeader h = good;
        c.change(h);
        EXPECT_EQ(kResultInvalidData, CheckHeader(h, c.use)) << c.what;
        // The same numbers arriving over the pipe must meet the same refusal, so that a caller of
        // ReadHeader needs no second check.
        MemoryStream pipe;
        pipe.feed(&h, sizeof h);
        PipeImageHeader read;
        EXPECT_EQ(kResultInvalidData, ReadHeader(pipe, &read, c.use)) << c.what;
    }
    // One bit per pixel rounds up to whole bytes: 9 pixels need 2, and a sync of 1 holds only 8
    // pixels.
    PipeImageHeader oneBit = MakeHeader(9, 1, 1, 1, 300, 300, 2);
    EXPECT_EQ(0, CheckHeader(oneBit, HeaderUse::Lines)) << "9 pixels fit 2 bytes";
    oneBit.sync = 1;
    EXPECT_EQ(kResultInvalidData, CheckHeader(oneBit, HeaderUse::Lines));
    // The bound itself is still allowed and one byte more is refused above. The header passes only
    // because Result admits a JPEG, which Lines does not.
    PipeImageHeader jpeg = good;
    jpeg.compressed = 1, jpeg.data_size = kMaxJpegBytes;
    EXPECT_EQ(0, CheckHeader(jpeg, HeaderUse::Result));
}

// A band holds at least one line, so 237 lines allow at most 237 bands.
TEST(PipeProtocol, BandCountsAndBandLinesStayWithinTheHeader) {
    const PipeImageHeader h = Gray(4, 237);
    struct Case {
        int32_t value;
        bool countOk;
    } counts[] = {{1, true}, {237, true}, {0, false}, {-1, false}, {238, false}};
    for (const Case& c : counts) {
        MemoryStream pipe;
        pipe.feed_int(c.value);
        int32_t count = 0;
        EXPECT_EQ(c.countOk ? 0 : kResultInvalidData, ReadBandCount(pipe, h, &count)) << c.value;
    }
    // remaining is what the earlier bands left over. The last band may use it up exactly, as 37 of
    // 37 does, but 38 of 37 and empty bands are refused.
    struct Lines {
        int32_t value, remaining;
        bool ok;
    } lines[] = {{100, 237, true}, {37, 37, true}, {38, 37, false}, {0, 37, false}, {-100, 237, false}};
    for (const Lines& c : lines) {
        MemoryStream pipe;
        pipe.feed_int(c.value);
        int32_t n = 0;
        EXPECT_EQ(c.ok ? 0 : kResultInvalidData, ReadBandLines(pipe, c.remaining, &n)) << c.value;
    }
    // A failed transfer has to differ from a bad number: CSparrow::receive_image gives up the pipe
    // only on kResultInvalidData.
    MemoryStream empty;
    int32_t n = 0;
    EXPECT_EQ(kResultFail, ReadBandCount(empty, h, &n)) << "a closed pipe passes its own error on";
}

// The text field has 514 bytes, so 513 characters fit in front of the zero at index 513; the rest
// of the 600 is dropped.
TEST(PipeProtocol, BarcodeTextsAreCutTo513AndReadWithinTheirBytes) {
    Barcode b;
    b.type = 12, b.xpos = 1, b.ypos = 2, b.width = 3, b.height = 4, b.orientation = 2;
    b.text = std::string(600, 'x');
    const PipeBarcodeRecord record = MakeBarcodeRecord(b);
    EXPECT_EQ(0, record.text[513]);
    const Barcode back = ReadBarcodeRecord(record);
    EXPECT_EQ(std::string(513, 'x'), back.text);
    EXPECT_EQ(12, back.type);
    EXPECT_EQ(2, back.orientation);
    EXPECT_EQ(4, back.height);

    b.text = "ORV-4711";
    EXPECT_EQ("ORV-4711", ReadBarcodeRecord(MakeBarcodeRecord(b)).text);

    // A record filled by the peer need not hold a zero byte. Reading then stops at the field's end
    // and yields all 514 characters.
    PipeBarcodeRecord unterminated;
    std::memset(&unterminated, 'y', sizeof unterminated);
    EXPECT_EQ(std::string(514, 'y'), ReadBarcodeRecord(unterminated).text) << "never past the text's bytes";

    for (int32_t count : {-1, kMaxBarcodes + 1}) {
        MemoryStream pipe;
        pipe.feed_int(count);
        int32_t n = 0;
        EXPECT_EQ(kResultInvalidData, ReadBarcodeCount(pipe, &n)) << count;
    }
    // kMaxBarcodes itself is accepted; one more is refused above.
    MemoryStream pipe;
    pipe.feed_int(kMaxBarcodes);
    int32_t n = 0;
    EXPECT_EQ(0, ReadBarcodeCount(pipe, &n));
}

// Keys 1 to 4 pass on all 256 bytes, key 5 only the first 16, and the other keys tried give zeros.
TEST(PipeProtocol, StringAnswersFollowTheKey) {
    uint8_t answer[256];
    // Only the last element wraps to 0, so the bytes that key 5 copies are all nonzero and cannot
    // be mistaken for cleared ones.
    for (int i = 0; i < 256; ++i) answer[i] = uint8_t(i + 1);
    uint8_t out[256];
    for (int32_t key : {1, 2, 3, 4}) {
        StringAnswer(key, answer, out);
        EXPECT_EQ(0, std::memcmp(answer, out, 256)) << key;
    }
    // out still holds the full answer of key 4, so this also proves that the bytes behind the
    // first 16 are cleared and not just left alone.
    StringAnswer(5, answer, out);
    EXPECT_EQ(0, std::memcmp(answer, out, 16));
    for (int i = 16; i < 256; ++i) ASSERT_EQ(0, out[i]) << i;
    for (int32_t key : {0, 6, -1}) {
        StringAnswer(key, answer, out);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(0, out[i]) << key;
    }
    // Without an answer even a key that normally copies gives zeros.
    StringAnswer(1, nullptr, out);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(0, out[i]);
}

TEST(PipeProtocol, TheSourceHeaderCountsTheLinesSent) {
    PipeImageHeader h;
    // The three line counts add up to the length: 100 + 100 + 37 = 237.
    ASSERT_EQ(0, SourceHeader(1000, 3, 8, 300, 300, {100, 100, 37}, {3000, 3000, 3000}, &h));
    EXPECT_EQ(237, h.length);
    EXPECT_EQ(3000, h.sync);
    EXPECT_EQ(1000, h.width);
    EXPECT_EQ(0, h.compressed);
    // One header carries one sync for the whole page, so bands with 3000 and 3004 bytes per line
    // cannot share it; no bands at all fail as well.
    EXPECT_EQ(kResultFail, SourceHeader(1000, 3, 8, 300, 300, {100, 100}, {3000, 3004}, &h));
    EXPECT_EQ(kResultFail, SourceHeader(1000, 3, 8, 300, 300, {}, {}, &h));
}

TEST(PipeProtocol, LinesGoOutGatheredIntoLargeWrites) {
    MemoryStream pipe;
    GatherWriter out(pipe, 64 * 1024);
    std::vector<uint8_t> line(3000, 7);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(0, out.put(line.data(), line.size()));
    // The last lines wait in the buffer until the flush; without it the byte count below would
    // fall short.
    ASSERT_EQ(0, out.flush());
    EXPECT_EQ(3000000u, pipe.written().size());
    // Each write but the last may leave room for less than one line, so it carries more than 62536
    // bytes: 3000000 / 62536 + 1 gives at most 48 writes.
    EXPECT_LE(pipe.writes(), 3000000u / (64 * 1024 - 3000) + 1);
    // A block larger than the buffer goes out in buffer-sized pieces.
    MemoryStream big;
    GatherWriter direct(big, 1000);
    std::vector<uint8_t> block(4500, 1);
    ASSERT_EQ(0, direct.put_int(5));
    ASSERT_EQ(0, direct.put(block.data(), block.size()));
    ASSERT_EQ(0, direct.flush());
    EXPECT_EQ(4504u, big.written().size());
    // Six writes match 4 bytes, four times 1000 and 500. Filling the buffer up behind the integer
    // would take only five.
    EXPECT_EQ(6u, big.writes());
}

TEST(PipeProtocol, DroppedLinesLeaveTheStreamInStep) {
    MemoryStream pipe;
    // The 5 odd bytes make the last piece a partial one; a byte too many or too few dropped would
    // garble the 1234 behind it.
    std::vector<uint8_t> lines(3 * 1024 * 1024 + 5, 9);
    pipe.feed(lines.data(), lines.size());
    pipe.feed_int(1234);
    ASSERT_EQ(0, DropBytes(pipe, lines.size()));
    int32_t v = 0;
    ASSERT_EQ(0, ReadInt(pipe, &v));
    EXPECT_EQ(1234, v);
}

}  // namespace

namespace {

// Owns the memory that ReadResultImage fills, one vector per band; a null pointer from band_buffer
// tells the reader that there is no memory.
struct VectorSink final : ResultSink {
    uint8_t* jpeg_buffer(const PipeImageHeader& h) override {
        jpeg.assign(size_t(h.data_size), 0);
        return jpeg.data();
    }
    uint8_t* band_buffer(const PipeImageHeader& h, int32_t lines) override {
        if (refuse) return nullptr;
        // When the outer vector grows, the inner ones are moved and keep their storage, so
        // pointers handed out for earlier bands stay good.
        bands.emplace_back(size_t(lines) * size_t(h.sync), 0);
        return bands.back().data();
    }
    bool refuse = false;
    std::vector<uint8_t> jpeg;
    std::vector<std::vector<uint8_t>> bands;
};

TEST(PipeProtocol, AResultImageIsReadBandByBandIntoTheSinksMemory) {
    const PipeImageHeader h = Gray(2, 237);
    std::vector<uint8_t> lines(2 * 237);
    for (size_t i = 0; i < lines.size(); ++i) lines[i] = uint8_t(i);
    MemoryStream pipe;
    pipe.feed(&h, sizeof h);
    pipe.feed_int(3);
    size_t at = 0;
    for (int32_t band : {100, 100, 37}) {
        pipe.feed_int(band);
        pipe.feed(lines.data() + at, size_t(band) * 2);
        at += size_t(band) * 2;
    }
    VectorSink sink;
    PipeImageHeader read;
    ASSERT_EQ(0, ReadResultImage(pipe, sink, &read));
    ASSERT_EQ(3u, sink.bands.size());
    std::vector<uint8_t> joined;
    for (auto& b : sink.bands) joined.insert(joined.end(), b.begin(), b.end());
    EXPECT_EQ(lines, joined);

    // Bands that add up to more lines than the header: refused before the
    // band that passes it is given memory.
    MemoryStream over;
    over.feed(&h, sizeof h);
    over.feed_int(2);
    // 200 lines leave 237 - 200 = 37, so the band of 38 is refused and the sink is asked for
    // memory only once.
    over.feed_int(200);
    over.feed(lines.data(), 400);
    over.feed_int(38);
    VectorSink counted;
    EXPECT_EQ(kResultInvalidData, ReadResultImage(over, counted, &read));
    EXPECT_EQ(1u, counted.bands.size());

    // No line data is fed: the null buffer has to end the read first, or the empty pipe would
    // answer kResultFail.
    MemoryStream nomem;
    nomem.feed(&h, sizeof h);
    nomem.feed_int(1);
    nomem.feed_int(10);
    VectorSink refusing;
    refusing.refuse = true;
    EXPECT_EQ(kResultOutOfMemory, ReadResultImage(nomem, refusing, &read));
}

}  // namespace

