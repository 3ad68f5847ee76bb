// The unit's calibration answers as kestrel turns them into shading tables:
// the 32-byte calibration information, then the dark and white reference
// lines it announces.
//
// Input: the 32 bytes, the scan mode, the scan-control option, the white
// target of the unit's abilities, then the reference data (repeated to the
// announced size). Properties: the driver calibrates, skips or refuses as the
// information says, and never sizes a transfer it refuses; the shading sends
// carry the tables the flags name, each of the announced size; dark values
// are bytes; white gains lie from 1.0 (0x4000) to 0xFFFF, and white averages
// are 0 or at least 1.0. Shading is computed for up to 2048 samples and
// 2 KiB of reference data a side, so that one input stays fast; larger sizes
// are planned but not read.
#include "Calibration.h"
#include "FuzzInput.h"

namespace {

constexpr size_t kComputeLimit = 2 * 1024;   // samples, and bytes of reference data per side, worked through
constexpr uint32_t kMaxTransfer = 0xFFFFFF;  // READ(10)'s 24-bit length

uint16_t Be16(const std::vector<uint8_t>& d, size_t at) { return uint16_t(d[at] << 8 | d[at + 1]); }

std::vector<uint8_t> Repeat(const std::vector<uint8_t>& pattern, size_t size, size_t from) {
    std::vector<uint8_t> out(size, 0);
    if (!pattern.empty())
        for (size_t i = 0; i < size; ++i) out[i] = pattern[(from + i) % pattern.size()];
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    const std::vector<uint8_t> raw = in.Bytes(kestrel::kCalibrationInfoBytes);
    const uint8_t scanMode = in.U8() % 6;
    const bool option = in.Bit();
    const uint16_t abilityWhiteTarget = in.U16();
    const std::vector<uint8_t> reference = in.Rest();

    const kestrel::CalibrationInfo info = kestrel::ParseCalibrationInfo(raw.data());
    const uint16_t pixels = Be16(raw, 0);
    const uint8_t bytesPerSample = raw[2], lines = raw[3], status = raw[4], flags = raw[5];
    FUZZ_CHECK(info.pixelCount == pixels && info.bytesPerSample == bytesPerSample && info.lines == lines &&
               info.status == status && info.flags == flags);

    kestrel::CalibrationShape shape;
    const kestrel::CalibrationStep step = kestrel::PlanCalibration(info, scanMode, option, &shape);
    const bool skip = (option && status != 1) || status == 3;
    const bool colour = scanMode == 4 || (flags & 0x08);
    const uint64_t samples = uint64_t(pixels) * (colour ? 3 : 1);
    const uint64_t bytes = bytesPerSample * samples * (colour ? lines / 3 : lines);
    if (skip) {
        FUZZ_CHECK(step == kestrel::CalibrationStep::Skip);
        return 0;
    }
    if (bytesPerSample != 1 && bytesPerSample != 2) {
        FUZZ_CHECK(step == kestrel::CalibrationStep::BadSampleSize);
        return 0;
    }
    if (bytes > kMaxTransfer) {
        FUZZ_CHECK(step == kestrel::CalibrationStep::TooLarge && !shape.fits && shape.transferBytes == 0);
        return 0;
    }
    FUZZ_CHECK(step == kestrel::CalibrationStep::Calibrate && shape.fits && shape.transferBytes == bytes);
    FUZZ_CHECK(shape.samples == samples && shape.color == colour);
    if (bytes > kComputeLimit || samples > kComputeLimit) return 0;

    // Each side in a buffer of exactly the announced size; as the driver does,
    // no dark data (none announced, or no lines of it) is no dark step.
    const std::vector<uint8_t> dark =
        (flags & 0x04) ? Repeat(reference, shape.transferBytes, 0) : std::vector<uint8_t>();
    const std::vector<uint8_t> white = Repeat(reference, shape.transferBytes, reference.size() / 2);
    const bool darkStep = !dark.empty();
    const std::vector<kestrel::ShadingSend> sends =
        kestrel::ComputeShading(info, shape, dark.empty() ? nullptr : dark.data(), white.data(), abilityWhiteTarget);

    const bool threePart = (flags & 0x01) && colour;
    const bool averages = flags & 0x10;
    std::vector<uint16_t> expected;  // qualifiers in order
    if (darkStep) expected = threePart ? std::vector<uint16_t>{3, 4, 5} : std::vector<uint16_t>{5};
    if (averages)
        expected.push_back(colour ? 18 : 17);
    else if (threePart)
        expected.insert(expected.end(), {0, 1, 2});
    else
        expected.push_back(2);
    FUZZ_CHECK(sends.size() == expected.size());
    for (size_t k = 0; k < sends.size(); ++k) {
        const kestrel::ShadingSend& send = sends[k];
        FUZZ_CHECK(send.qualifier == expected[k]);
        const bool whiteAverages = send.qualifier == 17 || send.qualifier == 18;
        FUZZ_CHECK(send.data.size() == 2 * (whiteAverages ? samples : pixels));
        for (size_t i = 0; i + 1 < send.data.size(); i += 2) {
            const uint16_t v = Be16(send.data, i);
            if (send.qualifier >= 3 && send.qualifier <= 5)
                FUZZ_CHECK(v <= 0xFF);  // dark
            else if (whiteAverages)
                FUZZ_CHECK(v == 0 || v >= 0x4000);  // white averages
            else
                FUZZ_CHECK(v >= 0x4000);  // white gains
        }
    }
    return 0;
}
