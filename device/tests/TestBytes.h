// Byte strings written as hex text ("28 00 69"), for comparing against golden bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace kestreltest {

// Tokens split at whitespace, so "28 00 69" gives three bytes and empty text none. A token that
// does not start as hex makes std::stoul throw; one above FF keeps its low byte.
inline std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::istringstream in(text);
    std::string token;
    while (in >> token) bytes.push_back(static_cast<uint8_t>(std::stoul(token, nullptr, 16)));
    return bytes;
}

inline std::string ToHex(const uint8_t* data, size_t length) {
    std::string text;
    // Room for a space, two digits and the terminator.
    char cell[4];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(cell, sizeof(cell), i ? " %02X" : "%02X", data[i]);
        text += cell;
    }
    return text;
}

template <typename Container>
std::string ToHex(const Container& bytes) {
    return ToHex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace kestreltest
