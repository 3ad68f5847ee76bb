// tumbler's temporary file and command line.
//
// Input: a command line byte, then the file's bytes (header and lines).
// Properties: the file is taken exactly when its fields, read here on their
// own, keep the rules (angle 90 or 270, 8 or 24 bits, width and length above
// 0, sync at least width x bytes per pixel, size 32 + sync x length); a
// refused file leaves the result untouched; a turned one has sync x length
// bytes, zeros after the packed lines, and turned back by the other angle
// gives the original lines. The command line's path is its tail and starts
// with no blank. libFuzzer's default length (4096) holds every form.
#include <string>

#include "FuzzInput.h"
#include "TurnFile.h"

namespace {

int32_t Field(const std::vector<uint8_t>& file, size_t i) {
    uint32_t v = 0;
    for (int b = 3; b >= 0; --b) v = v << 8 | file[4 * i + size_t(b)];
    return int32_t(v);
}

bool Acceptable(const std::vector<uint8_t>& file) {
    if (file.size() < 32) return false;
    const int64_t angle = Field(file, 0), width = Field(file, 1), length = Field(file, 2), sync = Field(file, 3),
                  bpp = Field(file, 6);
    if ((angle != 90 && angle != 270) || (bpp != 8 && bpp != 24) || width <= 0 || length <= 0) return false;
    if (sync < width * (bpp / 8)) return false;
    return int64_t(file.size()) - 32 == sync * length;
}

void CheckCommandLine(const std::string& commandLine) {
    const std::string path = tumbler::PathFromCommandLine(commandLine.c_str());
    FUZZ_CHECK(path.size() <= commandLine.size());
    FUZZ_CHECK(commandLine.compare(commandLine.size() - path.size(), path.size(), path) == 0);
    FUZZ_CHECK(path.empty() || (path[0] != ' ' && path[0] != '\t'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    const bool commandLine = in.Bit();
    const std::vector<uint8_t> file = in.Rest();
    if (commandLine) {
        std::string text(file.begin(), file.end());
        CheckCommandLine(text.substr(0, text.find('\0')));
        return 0;
    }
    std::vector<uint8_t> result = {0xAB};
    const int32_t code = tumbler::TurnFileBytes(file, result);
    FUZZ_CHECK((code == tumbler::kOk) == Acceptable(file));
    if (code != tumbler::kOk) {
        FUZZ_CHECK(code < 0);
        FUZZ_CHECK(result.size() == 1 && result[0] == 0xAB);
        return 0;
    }
    const int32_t angle = Field(file, 0), width = Field(file, 1), length = Field(file, 2), sync = Field(file, 3),
                  bpp = Field(file, 6);
    const size_t line = size_t(width) * size_t(bpp / 8);
    FUZZ_CHECK(result.size() == size_t(sync) * size_t(length));
    const size_t packed = line * size_t(length);
    for (size_t i = packed; i < result.size(); ++i) FUZZ_CHECK(result[i] == 0);

    // Back: the turned image is length wide and width long, its lines packed.
    std::vector<uint8_t> back;
    for (int32_t v : {360 - angle, length, width, int32_t(size_t(length) * (bpp / 8)), 200, 200, bpp, 0})
        for (int b = 0; b < 4; ++b) back.push_back(uint8_t(uint32_t(v) >> (8 * b)));
    back.insert(back.end(), result.begin(), result.begin() + std::ptrdiff_t(packed));
    std::vector<uint8_t> original;
    FUZZ_CHECK(tumbler::TurnFileBytes(back, original) == tumbler::kOk);
    for (int32_t y = 0; y < length; ++y)
        FUZZ_CHECK(std::equal(original.begin() + std::ptrdiff_t(y * line), original.begin() + std::ptrdiff_t((y + 1) * line),
                              file.begin() + std::ptrdiff_t(32 + size_t(y) * size_t(sync))));
    return 0;
}
