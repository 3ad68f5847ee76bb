// The file dialogs' filter texts (built from translated texts), the parts of
// a chosen path, and whole numbers as the dialogs' data exchange reads them.
//
// Input: any bytes, read as one text. Properties: the filter's pairs have a
// description and no bar in either field; the pairs written out again with
// bars and "||" parse to the same pairs, and they are the input's beginning;
// the system form holds each field followed by a NUL and a final NUL. A path
// splits into folder and name around its last separator and back, a name into
// title and extension around its last dot. A number is taken exactly when a
// plain reference reads one within int's range, with the same value.
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DataRules.h"
#include "FileFilter.h"
#include "FuzzInput.h"

namespace {

using namespace mfc::core;

void CheckFilter(std::string_view text) {
    const auto pairs = ParseFileFilter(text);
    std::string written;
    for (const auto& pair : pairs) {
        FUZZ_CHECK(!pair.description.empty());
        FUZZ_CHECK(pair.description.find('|') == std::string::npos);
        FUZZ_CHECK(pair.pattern.find('|') == std::string::npos);
        if (!written.empty()) written += "|";
        written += pair.description + "|" + pair.pattern;
    }
    // The pairs are the input's beginning, up to a bar or the input's end.
    FUZZ_CHECK(text.substr(0, written.size()) == written);
    FUZZ_CHECK(pairs.empty() || written.size() == text.size() || text[written.size()] == '|');
    const auto again = ParseFileFilter(std::string_view(written + "||"));
    FUZZ_CHECK(again.size() == pairs.size());
    for (size_t i = 0; i < pairs.size() && i < again.size(); ++i) {
        FUZZ_CHECK(again[i].description == pairs[i].description);
        FUZZ_CHECK(again[i].pattern == pairs[i].pattern);
    }
    std::string expected;
    for (const auto& pair : pairs) {
        expected += pair.description;
        expected += '\0';
        expected += pair.pattern;
        expected += '\0';
    }
    if (!pairs.empty()) expected += '\0';
    FUZZ_CHECK(JoinFilterForSystem(pairs) == expected);
}

void CheckPath(std::string_view path) {
    const std::string name = FileNameOf(path);
    const std::string folder = FolderOf(path);
    const size_t separator = path.find_last_of("\\/");
    if (separator == std::string_view::npos) {
        FUZZ_CHECK(folder.empty());
        FUZZ_CHECK(name == path);
    } else {
        FUZZ_CHECK(folder + std::string(1, path[separator]) + name == path);
        FUZZ_CHECK(name.find_first_of("\\/") == std::string::npos);
    }
    const std::string ext = FileExtOf(path);
    const std::string title = FileTitleOf(path);
    FUZZ_CHECK(ext.find('.') == std::string::npos);
    if (!ext.empty()) FUZZ_CHECK(title + "." + ext == name);
    else FUZZ_CHECK(title == name || title + "." == name);
}

// A plain reading: blanks, a sign, 1 to 18 digits (anything longer is out of
// range unless its leading zeros say otherwise), blanks.
std::optional<int> Reference(std::string_view text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return std::nullopt;
    const size_t end = text.find_last_not_of(" \t") + 1;
    std::string_view core = text.substr(begin, end - begin);
    bool negative = false;
    if (core[0] == '+' || core[0] == '-') {
        negative = core[0] == '-';
        core.remove_prefix(1);
    }
    if (core.empty() || core.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    const size_t firstDigit = core.find_first_not_of('0');
    if (firstDigit == std::string_view::npos) return 0;
    core.remove_prefix(firstDigit);
    if (core.size() > 10) return std::nullopt;
    long long value = std::stoll(std::string(core));
    if (negative) value = -value;
    if (value < INT_MIN || value > INT_MAX) return std::nullopt;
    return int(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckFilter(text);
    CheckPath(text);
    FUZZ_CHECK(ParseWholeNumber(std::string_view(text)) == Reference(text));
    return 0;
}
