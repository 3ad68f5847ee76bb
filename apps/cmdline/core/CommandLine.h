// What the command-line tools' option parsers share (isisscan, twainscan).
// Portable: no Windows header.
#pragma once

#include <cstddef>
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

}  // namespace cmdline
