/*
 * Builds the text of the message trace from a static table that pairs each message id with a name
 * and a kind of detail. The in, out and detail lines all look the message up with FindTraceRow,
 * and the row's detail then decides which argument is read and how. Nothing is written here: each
 * function returns a string, and an empty one means there is no detail to show. The table is
 * constant and no other state is kept, so the calls need no particular order.
 */
#include "TraceTable.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace orv::feeder {
namespace {

// Each TRACE_ROW entry of the include expands to one initialiser. The order of entries matters if
// an id occurs twice, as the lookup stops at the first match.
const TraceRow kRows[] = {
#define TRACE_ROW(id, detail, name) {id, TraceDetail::detail, name},
#include "TraceRows.inc"
#undef TRACE_ROW
};

// The attribute lets the compiler check the arguments of each call against its format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Output is cut to 1023 characters plus the terminator; a longer line is shortened, not rejected.
std::string Format(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// The index counts 4-byte words, so index 2 reads bytes 8 to 11. Copying with memcpy avoids any
// alignment demand on the caller's address. The pointer must not be null.
int32_t WordAt(const void* p, size_t index) {
    int32_t v;
    std::memcpy(&v, static_cast<const char*>(p) + index * 4, 4);
    return v;
}

// The length is tested before the byte is read, so text without a terminator is read for
// kTraceTextMax bytes and no further.
std::string BoundedText(const void* p) {
    const char* text = static_cast<const char*>(p);
    size_t n = 0;
    while (n < kTraceTextMax && text[n]) ++n;
    return std::string(text, n);
}

// Reads four consecutive words, so the address must have 16 readable bytes.
std::string HandleLine(const void* p) {
    return Format("[Handle Message] lpCode is 0x%x, hModule is 0x%x, hData is 0x%x, hHelp is 0x%x",
                  static_cast<unsigned>(WordAt(p, 0)), static_cast<unsigned>(WordAt(p, 1)),
                  static_cast<unsigned>(WordAt(p, 2)), static_cast<unsigned>(WordAt(p, 3)));
}

unsigned Low(int32_t v) { return static_cast<uint32_t>(v) & 0xFFFFu; }
// The cast to unsigned comes before the shift, so a negative value gives 0 to 65535 instead of a
// sign-extended number.
unsigned High(int32_t v) { return static_cast<uint32_t>(v) >> 16; }

}  // namespace

const TraceRow* TraceRows(size_t* count) {
    *count = sizeof kRows / sizeof kRows[0];
    return kRows;
}

// Bits above the low 16 are ignored: 0x00010310 finds the same row as 0x310.
const TraceRow* FindTraceRow(uint32_t message) {
    const uint16_t id = static_cast<uint16_t>(message & 0xFFFF);
    for (const TraceRow& row : kRows)
        if (row.id == id) return &row;
    return nullptr;
}

std::string TraceInLine(uint32_t message, int32_t first, int32_t second, uint32_t handle) {
    const TraceRow* row = FindTraceRow(message);
    if (!row)
        return Format("[Handle Message] in unknown message(0x%x), 0x%x, 0x%x", static_cast<unsigned>(message & 0xFFFF),
                      static_cast<unsigned>(first), static_cast<unsigned>(second));
    return Format("[Handle Message] in %s 0x%x 0x%x pix handle is 0x%x", row->name, static_cast<unsigned>(first),
                  static_cast<unsigned>(second), static_cast<unsigned>(handle));
}

// The result is shown as two signed 16-bit halves, high one first, so a code in the high word can
// be read directly: 0xEE560000 prints as "return -4522 0".
std::string TraceOutLine(uint32_t message, int32_t first, int32_t second, int32_t result) {
    const int high = static_cast<int16_t>(High(result));
    const int low = static_cast<int16_t>(Low(result));
    const TraceRow* row = FindTraceRow(message);
    if (!row)
        return Format("[Handle Message] out unknown message(0x%x), 0x%x, 0x%x return %d %d",
                      static_cast<unsigned>(message & 0xFFFF), static_cast<unsigned>(first),
                      static_cast<unsigned>(second), high, low);
    return Format("[Handle Message] out %s 0x%x 0x%x return %d %d", row->name, static_cast<unsigned>(first),
                  static_cast<unsigned>(second), high, low);
}

std::string DialogFlagsText(uint32_t flags) {
    // The position in this array is the bit number, so the order must not change.
    static const char* const kBits[] = {"PIX_DRV_SET_DIALOG_BIN | ",         "PIX_DRV_SET_DIALOG_AREA | ",
                                        "PIX_DRV_SET_DIALOG_RETURN | ",      "PIX_DRV_SET_DIALOG_AREAPREVIEW | ",
                                        "PIX_DRV_SET_DIALOG_STDFMTS | ",     "PIX_DRV_SET_DIALOG_NOSAVE | ",
                                        "PIX_DRV_SET_DIALOG_PALETTE | "};
    std::string text = " ";
    // Flags of 5 have bits 0 and 2 set and give the BIN and RETURN names, each keeping its
    // trailing bar. Bits from 7 up add nothing.
    for (unsigned bit = 0; bit < 7; ++bit)
        if (flags & (1u << bit)) text += kBits[bit];
    return text;
}

// Works in two stages. Kinds that can do without the second argument's memory are answered first;
// the null check then guards the remaining kinds, which all read through that address.
std::string TraceDetailLine(uint32_t message, const void* first, const void* second) {
    const TraceRow* row = FindTraceRow(message);
    if (!row) return std::string();
    // Here the first argument is a packed number, not an address: the tag is in the low half and
    // the index in the high half. 0x00010100 is tag 0x100, index 1.
    const auto firstWord = static_cast<int32_t>(reinterpret_cast<uintptr_t>(first));
    const unsigned tag = Low(firstWord);
    const unsigned index = High(firstWord);
    switch (row->detail) {
    case TraceDetail::None:
        return std::string();
    case TraceDetail::SetDialog: {
        // The flags travel in the second argument itself; the text is bounded
        // as the 512-byte line it was built for.
        std::string flags = DialogFlagsText(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(second)));
        if (flags.size() > 511) flags.resize(511);
        return "[Handle Message] " + flags;
    }
    case TraceDetail::SetNext:
        // A null handle address still produces a line, showing 0 and the raw second argument.
        if (!first)
            return Format("[Handle Message] lPram1 is 0x%x, lParam2 is 0x%x", 0u,
                          static_cast<unsigned>(reinterpret_cast<uintptr_t>(second)));
        return HandleLine(first);
    default:
        break;
    }
    if (!second) return std::string();
    switch (row->detail) {
    case TraceDetail::TagLong:
        return Format("[Handle Message] tag is 0x%x, index is %d value is %d", tag, static_cast<int>(index),
                      WordAt(second, 0));
    case TraceDetail::TagAscii:
        return Format("[Handle Message] tag is 0x%x, index is %d value is %s", tag, static_cast<int>(index),
                      BoundedText(second).c_str());
    case TraceDetail::TagLength:
        return Format("[Handle Message] tag is 0x%x, index is %d value is 0x%x", tag, static_cast<int>(index),
                      static_cast<unsigned>(WordAt(second, 0)));
    case TraceDetail::ChoiceCount:
        return Format("[Handle Message] tag is 0x%x, index is %d, Count=%d", tag, static_cast<int>(index),
                      WordAt(second, 0));
    case TraceDetail::Handle:
        return HandleLine(second);
    case TraceDetail::StackResult:
        return Format("[Handle Message] Result is %d", WordAt(second, 0));
    // The record is read as five words: window, settings-only flag, dialog flags, then the two
    // callbacks. The flags are word 2 although they are printed first.
    case TraceDetail::ExtendedDialog:
        return Format("[Handle Message] %s, hWndDlg is 0x%x, bSettingsOnly is %s, lpfnExtDlgOK is 0x%x, "
                      "lpfnExtDlgCancel is 0x%x",
                      DialogFlagsText(static_cast<uint32_t>(WordAt(second, 2))).c_str(),
                      static_cast<unsigned>(WordAt(second, 0)), WordAt(second, 1) ? "TRUE" : "FALSE",
                      static_cast<unsigned>(WordAt(second, 3)), static_cast<unsigned>(WordAt(second, 4)));
    default:
        return std::string();
    }
}

}  // namespace orv::feeder
