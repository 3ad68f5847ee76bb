// The sensor's raw (PRNU) data of the later models: the unit's READ 0x70 and
// READ 0x90 replies, then the raw bytes.
//
// Input: 32 bytes of format, 8 bytes of status, then the raw bytes (repeated
// to the size the geometry gives). Properties: a geometry that passes the
// check has at least 3 lines, a pixel and a channel, fits one READ (24 bits)
// and the header's 16-bit W x C x 3; the header carries exactly those values;
// the analysis reads nothing outside the data; every average it records is at
// most 1020 and lies between the smallest and the largest, at a pixel from
// the start pixel on. Data is analysed up to 64 KiB so that one input stays fast.
#include "FuzzInput.h"
#include "PrnuFile.h"

namespace {
constexpr uint64_t kAnalyseLimit = 65536;
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return uint32_t(Le16(p)) | uint32_t(Le16(p + 2)) << 16; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    const std::vector<uint8_t> format = in.Bytes(kestrel::kPrnuFormatBytes);
    const std::vector<uint8_t> status = in.Bytes(kestrel::kPrnuStatusBytes);
    const std::vector<uint8_t> pattern = in.Rest();

    const kestrel::PrnuGeometry g = kestrel::PrnuGeometryFrom(format.data(), status.data());
    const uint64_t bytes = kestrel::PrnuDataBytes(g);
    FUZZ_CHECK(bytes == uint64_t(g.width) * g.channels * g.lines);
    if (kestrel::CheckPrnuGeometry(g) != kestrel::PrnuCheck::Ok) return 0;
    FUZZ_CHECK(g.lines >= 3 && g.width > 0 && g.channels > 0);
    FUZZ_CHECK(bytes <= 0xFFFFFF && uint64_t(g.width) * g.channels * 3 <= 0xFFFF);
    const auto header = kestrel::PrnuHeader(g);
    FUZZ_CHECK(header[0] == 'I' && header[1] == 'L' && header[2] == 'A' && header[3] == 'C');
    FUZZ_CHECK(Le16(&header[8]) == g.lines / 3 && Le16(&header[10]) == g.width &&
               Le16(&header[12]) == g.width * g.channels * 3 && Le32(&header[16]) == bytes);
    if (bytes > kAnalyseLimit) return 0;

    std::vector<uint8_t> raw(bytes);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = pattern.empty() ? 0 : pattern[i % pattern.size()];
    const auto r = kestrel::AnalysePrnuData(raw.data(), g);
    FUZZ_CHECK(Le16(&r[0]) == 3);
    for (int c = 0; c < 3; ++c) {
        const uint16_t high = Le16(&r[4 + 2 * c]), low = Le16(&r[10 + 2 * c]);
        FUZZ_CHECK(high <= 1020 && low <= 1023);
        if (g.channels != 1 || g.start >= g.width) {
            FUZZ_CHECK(high == 0 && low == 1023);
            continue;
        }
        FUZZ_CHECK(low <= high || (high == 0 && low == 1023));
        FUZZ_CHECK(Le16(&r[22 + 2 * c]) < g.width && Le16(&r[28 + 2 * c]) < g.width);
        FUZZ_CHECK(high == 0 || Le16(&r[22 + 2 * c]) >= g.start);
    }
    return 0;
}
