// What a decoder read on one scan line.
#pragma once

#include <cstdint>
#include <string>

namespace orvbar {

enum class Symbology : uint8_t { Code39, Code128, Interleaved25, Ean13, Ean8 };

struct LineHit {
    Symbology symbology = Symbology::Code39;
    std::string text;
    int begin = 0;  // first bar's start along the line, pixels
    int end = 0;    // last bar's end, exclusive
};

// The option bits of one symbology's type entry (orv/OrvBarApi.h names them).
struct SymbologyOptions {
    int32_t bits = 0;
};

}  // namespace orvbar
