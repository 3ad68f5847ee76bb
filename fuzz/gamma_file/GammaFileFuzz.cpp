// Gamma files as the kit's tag store reads them (ReadGammaFile: the driver
// module's gamma message names the file).
//
// Input: the file. Properties: a file of 256 or 768 bytes that is not all
// digits, blanks and commas is a table of its bytes; a file of digits,
// blanks and commas gives its digit runs as numbers (held at the 32-bit
// maximum); a file is refused exactly when it gives no number or more than
// one tag holds.
#include <algorithm>

#include "FuzzInput.h"
#include "SettingsText.h"

namespace {

bool TextOnly(const std::vector<uint8_t>& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t c) {
        return (c >= '0' && c <= '9') || c == ' ' || (c >= '\t' && c <= '\r') || c == ',';
    });
}

std::vector<int32_t> DigitRuns(const std::vector<uint8_t>& bytes) {
    std::vector<int32_t> runs;
    bool inRun = false;
    for (uint8_t c : bytes) {
        if (c >= '0' && c <= '9') {
            if (!inRun) runs.push_back(0);
            runs.back() = int32_t(std::min<int64_t>(int64_t(runs.back()) * 10 + (c - '0'), INT32_MAX));
        }
        inRun = c >= '0' && c <= '9';
    }
    return runs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    std::vector<int32_t> values;
    const bool taken = orv::kit::ParseGammaFile(file, &values);
    FUZZ_CHECK(taken == !values.empty());
    FUZZ_CHECK(int64_t(values.size()) <= orv::kit::kTagElementsMax);
    const bool text = TextOnly(file);
    if (!text && (size == 256 || size == 768)) {
        FUZZ_CHECK(taken && values == std::vector<int32_t>(file.begin(), file.end()));
    } else if (text) {
        const std::vector<int32_t> runs = DigitRuns(file);
        const bool tooMany = int64_t(runs.size()) > orv::kit::kTagElementsMax;
        FUZZ_CHECK(taken == (!runs.empty() && !tooMany));
        if (taken) FUZZ_CHECK(values == runs);
    }
    return 0;
}
