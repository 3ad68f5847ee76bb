// The mini driver's message trace: names of the ISIS messages it receives and
// the detail line some of them carry. No Windows header: the lines are built
// here and written by Hopper.dll.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv::feeder {

enum class TraceDetail {
    None,
    TagLong,         // 0x310: the long at the second argument
    TagAscii,        // 0x312: the text at the second argument
    TagLength,       // 0x314: the length at the second argument, in hex
    ChoiceCount,     // 0x410: the count at the second argument
    Handle,          // 0x511-0x513: the handle at the second argument
    SetNext,         // 0x110: the handle at the first argument
    StackResult,     // 0x604: the answer at the second argument
    SetDialog,       // 0x120: the dialog flags in the second argument
    ExtendedDialog,  // 0x125: the record at the second argument
};

struct TraceRow {
    uint16_t id;
    TraceDetail detail;
    const char* name;
};

// Every row, in table order.
const TraceRow* TraceRows(size_t* count);
// The first row of the message's low 16 bits; null for an unknown id.
const TraceRow* FindTraceRow(uint32_t message);

// The most bytes of a host driver's text that a detail line shows.
constexpr size_t kTraceTextMax = 256;

// The "in" and "out" lines of a message (the row's name, or "unknown message").
std::string TraceInLine(uint32_t message, int32_t first, int32_t second, uint32_t handle);
std::string TraceOutLine(uint32_t message, int32_t first, int32_t second, int32_t result);

// The detail line of a message, or empty when it has none or when the
// argument it reads is null. `first` and `second` are the message's
// arguments as addresses (a null address is never read); a text is shown up
// to its terminator or kTraceTextMax bytes, whichever comes first.
std::string TraceDetailLine(uint32_t message, const void* first, const void* second);

// The 0x120 flags spelled out: a blank, then "PIX_DRV_SET_DIALOG_BIN | " and
// so on for each of the bits 0 to 6 that is set.
std::string DialogFlagsText(uint32_t flags);

}  // namespace orv::feeder
