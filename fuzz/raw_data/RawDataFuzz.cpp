// The diagnostic of the unit's raw sensor lines (GetRawDataInfo): the unit's
// raw data information, the caller's entries and the raw lines.
//
// Input: the 32-byte raw data information, one channel or three, the
// caller's 15 entries (entry 1 the line count), then the raw bytes (repeated
// to the size the geometry gives). Properties: the size of the raw lines is
// the product of the unit's and the caller's numbers; the analysis reads
// nothing outside the raw lines; every level and mean is at most 255.00; the
// entries of channels not analysed and the caller's inputs stay as they were.
// Raw lines are analysed up to 1 KiB and 256 lines, so that one input stays
// fast.
#include "FuzzInput.h"
#include "RawDataAnalysis.h"

namespace {
constexpr uint64_t kAnalyseLimit = 1024;  // bytes of raw lines analysed
constexpr uint32_t kLinesLimit = 256;     // lines analysed, also of lines without pixels
constexpr uint16_t kTopLevel = 25500;  // 255.00 in hundredths
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    const std::vector<uint8_t> info = in.Bytes(kestrel::kRawInfoBytes);
    const bool oneChannel = in.Bit();
    uint16_t entry[15];
    for (uint16_t& e : entry) e = in.U16();
    const std::vector<uint8_t> pattern = in.Rest();

    const kestrel::RawGeometry g = kestrel::RawGeometryFrom(info.data(), oneChannel, entry[1]);
    const uint32_t channels = oneChannel ? 1 : 3;
    const uint32_t lines = entry[1] ? entry[1] : 4;
    FUZZ_CHECK(g.pixels == uint32_t(info[0] << 8 | info[1]) && g.start == uint32_t(info[4] << 8 | info[5]) &&
               g.end == uint32_t(info[8] << 8 | info[9]) && g.channels == channels && g.lines == lines);
    const uint64_t bytes = uint64_t(g.pixels) * channels * lines;
    FUZZ_CHECK(kestrel::RawDataBytes(g) == bytes);
    if (bytes > kAnalyseLimit || lines > kLinesLimit) return 0;

    std::vector<uint8_t> raw(bytes);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = pattern.empty() ? 0 : pattern[i % pattern.size()];
    uint16_t before[15];
    std::memcpy(before, entry, sizeof entry);
    kestrel::AnalyseRawData(raw.data(), g, entry);

    // Results: levels in 0-2 and 3-5, window means in 6-8, 9-11, 12-14.
    for (uint32_t c = 0; c < 3; ++c) {
        const bool analysed = c < channels;
        FUZZ_CHECK(analysed ? entry[c] <= kTopLevel : entry[c] == before[c]);
        const bool firstWindow = before[3] != 0;
        FUZZ_CHECK(analysed && firstWindow ? entry[3 + c] <= kTopLevel : entry[3 + c] == before[3 + c]);
        for (int k = 0; k < 3; ++k) {
            const uint16_t from = before[6 + 3 * k], to = before[7 + 3 * k];
            const bool window = analysed && from != 0 && to > from;
            FUZZ_CHECK(window ? entry[6 + 3 * k + c] <= kTopLevel : entry[6 + 3 * k + c] == before[6 + 3 * k + c]);
        }
    }
    return 0;
}
