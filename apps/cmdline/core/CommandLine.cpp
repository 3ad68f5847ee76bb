/*
 * Checks and converts option text for the tools' parsers; on failure both leave *value alone.
 */
#include "CommandLine.h"

#include <cerrno>
#include <cstdlib>

namespace cmdline {

bool TakeValue(const std::vector<std::string>& args, size_t* at, std::string* value, std::string* error) {
    if (*at + 1 >= args.size()) {
        *error = args[*at] + " needs a value";
        return false;
    }
    *value = args[++*at];
    return true;
}

bool WholeNumber(const std::string& text, long low, long high, long* value, int base) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, base);
    // end rests on the first character not converted, so "12a" fails here; errno reports a number
    // too large for long.
    if (errno || *end || v < low || v > high) return false;
    *value = v;
    return true;
}

}  // namespace cmdline
