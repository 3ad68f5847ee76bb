// What the command-line tools' option parsers share (isisscan, twainscan).
// Portable: no Windows header.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace cmdline {

// The value of the option at args[*at]: the next argument, with *at moved
// onto it; false with "OPTION needs a value" when there is none.
bool TakeValue(const std::vector<std::string>& args, size_t* at, std::string* value, std::string* error);

// A whole number from low to high, all of the text: base 10, or 0 for C's
// prefixes (0x hexadecimal, a leading 0 octal). False, with *value kept,
// for anything else.
bool WholeNumber(const std::string& text, long low, long high, long* value, int base = 10);

// The tool's command line read into *options by `parse`: on one it cannot
// take, "PROGRAM: REASON" and the usage on standard error and 1; with --help
// (options->help) the usage on standard output and 0; else -1, read.
template <typename Options>
int ReadArguments(const char* program, int argc, char** argv, Options* options,
                  bool (*parse)(const std::vector<std::string>&, Options*, std::string*), const char* usage) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    if (!parse(args, options, &error)) {
        std::fprintf(stderr, "%s: %s\n%s", program, error.c_str(), usage);
        return 1;
    }
    if (options->help) {
        std::fputs(usage, stdout);
        return 0;
    }
    return -1;
}

}  // namespace cmdline
