// The second family's flash information record, calibration format, firmware
// status and PRNU data as kestrel reads them.
//
// Input: 40 bytes of flash information, 32 of calibration format, 8 of
// firmware status, then PRNU data. Properties: the sizes read are the
// big-endian fields and the record turned to host order holds them; an area
// is allowed only when it fits one READ (and the panel area holds its three
// parameters); PRNU data is analysed only when its size fits one READ and
// L >= 3, reading exactly that many bytes (a buffer of that size, so a read
// past it is seen), and every extreme lies in range at a pixel from S on.
#include <cstring>
#include <memory>

#include "FlashRecords.h"
#include "FuzzInput.h"
#include "PrnuFile.h"

namespace {
constexpr uint32_t kAnalysedBytes = 1 << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    std::vector<uint8_t> info = in.Bytes(kestrel::kFlashInfoRecordBytes);
    const std::vector<uint8_t> format = in.Bytes(kestrel::kCalibrationFormatBytes);
    const std::vector<uint8_t> status = in.Bytes(8);
    const std::vector<uint8_t> wire = info;

    const kestrel::FlashSizes s = kestrel::ParseFlashSizes(info.data());
    kestrel::FlashInfoToHost(info.data());
    auto be = [&](size_t at) {
        return uint32_t(wire[at]) << 24 | uint32_t(wire[at + 1]) << 16 | uint32_t(wire[at + 2]) << 8 | wire[at + 3];
    };
    FUZZ_CHECK(s.panel == be(2) && s.lcd == be(6) && s.prnu == be(10) && s.debug == be(14));
    for (size_t i = 0; i < 8; ++i) {
        uint32_t host;
        std::memcpy(&host, info.data() + 2 + 4 * i, 4);
        FUZZ_CHECK(host == be(2 + 4 * i));
    }
    uint32_t total = 0;
    const uint64_t sum = uint64_t(s.panel) + s.lcd;
    FUZZ_CHECK(kestrel::PanelAreaUsable(s) == (s.panel >= 3 && sum <= 0xFFFFFF));
    FUZZ_CHECK(kestrel::DebugLogBytes(s, total) == (s.debug <= 0xFFFFFF));

    const kestrel::CalibrationFormat f = kestrel::ParseCalibrationFormat(format.data());
    kestrel::ApplyCalibrationFormat(info.data(), f);
    uint32_t prnu;
    std::memcpy(&prnu, info.data() + 10, 4);
    FUZZ_CHECK(prnu == f.channels * 3 * f.width);
    FUZZ_CHECK(info[1] & kestrel::kFlashInfoDriverFlag);

    const kestrel::PrnuGeometry g = kestrel::PrnuGeometryFrom(format.data(), status.data());
    FUZZ_CHECK(g.width == f.width && g.channels == f.channels && g.lines == f.lines);
    const uint64_t want = uint64_t(g.width) * g.channels * g.lines;
    FUZZ_CHECK(kestrel::PrnuDataBytes(g) == want);
    if (kestrel::CheckPrnuGeometry(g) != kestrel::PrnuCheck::Ok) {
        FUZZ_CHECK(g.lines < 3 || g.width == 0 || g.channels == 0 || want > 0xFFFFFF ||
                   uint64_t(g.width) * g.channels * 3 > 0xFFFF);
        return 0;
    }
    const uint32_t bytes = uint32_t(want);
    if (bytes > kAnalysedBytes) return 0;  // sizes only: the analysis of a large field is slow to fuzz
    const std::vector<uint8_t> rest = in.Rest();
    auto raw = std::make_unique<uint8_t[]>(bytes ? bytes : 1);
    for (uint32_t i = 0; i < bytes; ++i) raw[i] = rest.empty() ? uint8_t(i * 7) : rest[i % rest.size()];
    const auto header = kestrel::PrnuHeader(g);
    FUZZ_CHECK(std::memcmp(header.data(), "ILAC", 4) == 0);
    const auto record = kestrel::AnalysePrnuData(raw.get(), g);
    uint16_t result[kestrel::kPrnuRecordBytes / 2];
    for (size_t i = 0; i < kestrel::kPrnuRecordBytes / 2; ++i)
        result[i] = uint16_t(record[2 * i] | (record[2 * i + 1] << 8));
    FUZZ_CHECK(result[0] == kestrel::kPrnuStatusDone);
    for (int c = 0; c < 3; ++c) {
        FUZZ_CHECK(result[2 + c] <= 1020);
        FUZZ_CHECK(result[5 + c] <= kestrel::kPrnuLevelTop);
        if (result[2 + c] != 0) FUZZ_CHECK(result[11 + c] >= g.start && result[11 + c] < g.width);
        if (result[5 + c] != kestrel::kPrnuLevelTop) FUZZ_CHECK(result[14 + c] >= g.start && result[14 + c] < g.width);
    }
    return 0;
}
