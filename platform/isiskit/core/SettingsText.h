// The texts of the kit's settings files (the user's setscan.ini and the files
// an application saves tags to) and of gamma files: what a tag's value looks
// like there, and how it is read back. Portable: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "orv/IsisTags.h"

namespace orv::kit {

// The longest text the kit stores or hands out, terminator included: what
// ISIS applications announce for PIX_TAG_GET_ASCII (514 bytes).
constexpr size_t kTextBytesMax = 514;
// The most values one tag holds: every index a message can name (16 bits).
constexpr int64_t kTagElementsMax = 65536;

// A long or rational tag's values as the settings file keeps them: separated
// by one blank, each "n", or "n/d" for a rational whose denominator is not 1
// (long values go in with denominator 1).
std::string FormatTagValues(const std::vector<isis::Rational>& values);

// Reads such a text back: numbers separated by blanks, each with an optional
// "/denominator" (none, or 0, reads as 1); a number beyond 32 bits is held at
// the end of the range, as the Windows runtime reads it. Reading stops at the
// first text that is not a number, and after kTagElementsMax values.
std::vector<isis::Rational> ParseTagValues(const std::string& text);

// The same text read strictly, as a restore checks a file before it applies
// any of it: true only when the whole text is such values (blanks between
// them), each inside 32 bits with a denominator other than 0, and at least
// one and at most kTagElementsMax of them.
bool ParseTagValuesWhole(const std::string& text, std::vector<isis::Rational>* values);

// The "<key>.Length" entry beside a value: false unless the whole text is a
// count from 0 to kTagElementsMax.
bool ParseTagLength(const char* text, int32_t* count);

// A gamma file: 256 (or 768) raw bytes, or numbers separated by anything that
// is not a digit. False when it holds no value, or more than one tag holds.
bool ParseGammaFile(const std::vector<uint8_t>& bytes, std::vector<int32_t>* values);

}  // namespace orv::kit
