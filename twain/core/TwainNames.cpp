/*
 * Turns TWAIN constants into text for the trace, falling back to hexadecimal so that no value is
 * lost. Single values go through FindName, which scans a table in row order; bit masks go through
 * JoinFlags, which collects names and keeps the unnamed bits.
 */
#include "TwainNames.h"

#include <cstdio>

#include "orv/Twain.h"

namespace orv::twain {

namespace {

std::string Hex(const char* format, uint32_t value) {
    // The longest result, "0xffffffff", takes 11 bytes with its zero.
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Named bits joined with " | "; bits without a name follow as one number.
std::string JoinFlags(const NameRow* rows, size_t count, uint32_t value) {
    std::string text;
    uint32_t rest = value;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t bit = static_cast<uint32_t>(rows[i].value);
        if (value & bit) {
            if (!text.empty()) text += " | ";
            text += rows[i].name;
            rest &= ~bit;
        }
    }
    // With the groups, 0x11 gives "DG_CONTROL | 0x000010". Zero gives "00000000", since # adds no
    // prefix to zero.
    if (rest != 0 || text.empty()) {
        if (!text.empty()) text += " | ";
        text += Hex("%#08x", rest);
    }
    return text;
}

constexpr NameRow kGroups[] = {{DG_CONTROL, "DG_CONTROL"}, {DG_IMAGE, "DG_IMAGE"}, {DG_AUDIO, "DG_AUDIO"}};
constexpr NameRow kQuerySupport[] = {{TWQC_GET, "TWQC_GET"},
                                     {TWQC_SET, "TWQC_SET"},
                                     {TWQC_GETDEFAULT, "TWQC_GETDEFAULT"},
                                     {TWQC_GETCURRENT, "TWQC_GETCURRENT"},
                                     {TWQC_RESET, "TWQC_RESET"}};

}  // namespace

const char* FindName(NameTable table, int32_t value) {
    for (const NameRow& row : table)
        if (row.value == value) return row.name;
    return nullptr;
}

// The width counts the "0x" and is a minimum: 5 prints as "0x05", 0x8001 in full. A 16-bit value
// is not sign-extended for the lookup, so a row with a negative value is not found from 0xffff.
std::string Name16(NameTable table, uint32_t value) {
    const char* name = FindName(table, static_cast<int32_t>(value));
    return name ? name : Hex("%#04x", value);
}

std::string Name32(NameTable table, uint32_t value) {
    const char* name = FindName(table, static_cast<int32_t>(value));
    return name ? name : Hex("%#08x", value);
}

std::string GroupNames(uint32_t group) { return JoinFlags(kGroups, std::size(kGroups), group); }

std::string QuerySupportNames(uint32_t flags) { return JoinFlags(kQuerySupport, std::size(kQuerySupport), flags); }

}  // namespace orv::twain
