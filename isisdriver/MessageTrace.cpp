/*
 * Turns ISIS messages into readable log lines, one on entry and one on exit. The trace functions
 * check the log level first, then let Describe look up the message and tag names and decode the
 * arguments by the kind found in the message table. Entry and exit differ because answers stand
 * behind p2 only after the call, so on entry such a pointer is printed and not followed. Data
 * messages are frequent and large, so they need a further log level and get a hex dump of their
 * first bytes.
 */
#include "MessageTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "InfoLog.h"

namespace orv::pxn {

namespace {
// Argument kinds of the message table.
enum ArgKind : uint32_t {
    kArgPlain = 0,         // p1, p2 as numbers
    kArgOut16 = 1,         // tag; 16-bit answer at p2
    kArgValue = 2,         // tag; p2 is the value
    kArgOut32 = 3,         // tag; 32-bit answer at p2
    kArgText = 4,          // tag; text at p2
    kArgTextFirst = 5,     // text at p1; p2 a number
    kArgRational = 6,      // tag; two 32-bit values at p2
    kArgOutTag = 7,        // tag; 16-bit tag number answered at p2
    kArgNumberText = 8,    // p1 a number; text at p2
    kArgNumberOut32 = 9,   // p1 a number; 32-bit answer at p2
};

constexpr uint16_t kPixDrvData = 0x602;
// Lies above the 12 bits of the message id: 0x1312 is looked up as 0x312 and gets the suffix.
constexpr uint16_t kNoDupBit = 0x1000;
constexpr uint32_t kIdMask = 0xFFF;
// As a 16-bit word this is 0xEE6A, so a result of 0xEE6A0000 carries it.
constexpr int kCodedUnknownTag = -4502;  // the core's coded result in the high word
constexpr uint32_t kDumpBytesMax = 64;
constexpr size_t kTagTextMax = 512;

std::string Format(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
// Cuts the text at 1023 characters; vsnprintf always ends it with a zero.
std::string Format(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

template <typename T>
const T* At(int32_t p) {
    return reinterpret_cast<const T*>(static_cast<intptr_t>(p));
}

// The precision stops reading after 200 characters, which keeps a long text from filling the line.
std::string Quoted(int32_t p) { return p ? Format("\"%.200s\"", At<char>(p)) : std::string("NULL"); }
std::string Hex(int32_t v) { return Format("%#08x", static_cast<unsigned>(v)); }

struct Texts {
    std::string message, first, second;
};

// Texts that the driver writes for the application: on entry the buffer holds
// nothing yet, and after a failure it may still hold nothing.
bool IsOutputText(uint32_t id) {
    switch (id) {
    case 0x101:  // PIX_DRV_HELPNAME
    case 0x220:  // PIX_DRV_GET_STRING
    case 0x312:  // PIX_TAG_GET_ASCII
    case 0x332:  // PIX_TAG_GET_ASCII_DEF
    case 0x413:  // PIX_CHOICE_GET_ASCII
        return true;
    default: return false;
    }
}

// exit says that the call has returned, filled that it succeeded. Together they decide whether
// memory behind p2 may be shown as an answer.
Texts Describe(uint16_t msg, int32_t p1, int32_t p2, bool exit, bool filled) {
    Texts t;
    const uint32_t kind = LookupMessageName(msg & kIdMask, &t.message);
    if (msg & kNoDupBit) t.message += " | PIX_DRV_NODUP";
    // Looked up for every kind; the kinds whose p1 is a number or a text replace it below.
    LookupTagName(p1, &t.first);
    // Leaves about half of Format's 1024 bytes for the message name and the second argument.
    if (t.first.size() > kTagTextMax) t.first.resize(kTagTextMax);
    const std::string pointer = Format("pointer %#08x", static_cast<unsigned>(p2));
    switch (kind) {
    case kArgPlain:
        t.first = Hex(p1);
        t.second = Hex(p2);
        break;
    case kArgOut16:
        // Before the call the 16 bits at p2 are not yet an answer, so only the address is shown.
        if (!exit) t.second = pointer;
        else if (!p2) t.second = "NULL";
        else t.second = Format("%d (%#04x)", *At<uint16_t>(p2), *At<uint16_t>(p2));
        break;
    case kArgValue: t.second = Format("%d (%#08x)", p2, static_cast<unsigned>(p2)); break;
    case kArgNumberOut32:
        t.first = Hex(p1);
        [[fallthrough]];
    case kArgOut32:
        if (!exit) t.second = pointer;
        else if (!p2) t.second = "NULL";
        else t.second = Format("%d (%#08x)", *At<int32_t>(p2), static_cast<unsigned>(*At<int32_t>(p2)));
        break;
    // For message 0x312 the address is shown on entry and after a failure, the text after success.
    // A text that the caller passes in is quoted both times.
    case kArgText: t.second = IsOutputText(msg & kIdMask) && !filled && p2 ? pointer : Quoted(p2); break;
    case kArgTextFirst:
        t.second = Hex(p2);
        t.first = Quoted(p1);
        break;
    case kArgRational:
        t.second = p2 ? Format("%d/%d", At<int32_t>(p2)[0], At<int32_t>(p2)[1]) : std::string("NULL/NULL");
        break;
    case kArgOutTag:
        if (!exit) t.second = pointer;
        else if (!p2) t.second = "NULL";
        else LookupTagName(*At<uint16_t>(p2), &t.second);
        break;
    case kArgNumberText:
        t.first = Hex(p1);
        t.second = IsOutputText(msg & kIdMask) && !filled && p2 ? pointer : Quoted(p2);
        break;
    default: t.second = Hex(p2); break;
    }
    return t;
}

bool IsData(uint16_t msg) { return (msg & kIdMask) == kPixDrvData; }
}  // namespace

uint32_t LookupMessageName(uint32_t id, std::string* out) {
    *out = Format("Message:%#04x", id);
    // The first matching row wins. An id that is not in the table keeps the numeric text and
    // returns 0, which is kArgPlain, so its arguments are shown as plain numbers.
    for (size_t i = 0; i < kPixMessageNameRows; ++i) {
        if (PixMessageNames[i].id == id) {
            *out = PixMessageNames[i].name;
            return PixMessageNames[i].kind;
        }
    }
    return 0;
}

void LookupTagName(int32_t p1, std::string* out) {
    *out = Format("%#08x", static_cast<unsigned>(p1));
    // The low word is the tag number, the high word a choice index or one of three markers.
    // 0x00030100 looks up tag 0x100 and adds "(HIWORD = 0x03)"; with a high word of 0 the name
    // stands alone.
    const uint16_t number = static_cast<uint16_t>(p1 & 0xFFFF);
    const uint16_t high = static_cast<uint16_t>(static_cast<uint32_t>(p1) >> 16);
    for (size_t i = 0; i < kPixTagNameRows; ++i) {
        if (PixTagNames[i].number != number) continue;
        const char* name = PixTagNames[i].name;
        switch (high) {
        case 0: *out = name; break;
        case 0xFFFD: *out = Format("%s (HIWORD = PIXCHOICE_STEP)", name); break;
        case 0xFFFE: *out = Format("%s (HIWORD = PIXCHOICE_HIGH)", name); break;
        case 0xFFFF: *out = Format("%s (HIWORD = PIXCHOICE_LOW)", name); break;
        default: *out = Format("%s (HIWORD = %#04x)", name, high); break;
        }
        return;
    }
}

std::string FormatTraceIn(uint16_t msg, int32_t p1, int32_t p2) {
    const Texts t = Describe(msg, p1, p2, false, false);
    return Format("[HandleMessage]in  ----------:         , %s, %s, %s", t.message.c_str(), t.first.c_str(),
                  t.second.c_str());
}

std::string FormatTraceOut(uint16_t msg, int32_t p1, int32_t p2, int32_t result, int* level) {
    const Texts t = Describe(msg, p1, p2, true, result >= 0);
    // The cast to int16_t brings the sign back: 0xEE6A0000 gives -4502. Such a result is negative
    // but goes out at trace level, since asking for an unknown tag is an ordinary question; other
    // negative results are errors.
    const int high = static_cast<int16_t>(static_cast<uint32_t>(result) >> 16);
    if (level) *level = result >= 0 || high == kCodedUnknownTag ? kLogTrace : kLogError;
    return Format("[HandleMessage]out         : %#08x, %s, %s, %s", static_cast<unsigned>(result), t.message.c_str(),
                  t.first.c_str(), t.second.c_str());
}

std::string FormatTraceDataFailure(uint16_t msg, int32_t p1, int32_t p2, int32_t result) {
    const Texts t = Describe(msg, p1, p2, true, result >= 0);
    return Format("[HandleMessage]in-out         : %#08x, %s, %s, %s", static_cast<unsigned>(result),
                  t.message.c_str(), t.first.c_str(), t.second.c_str());
}

std::string FormatDataDump(const void* data, uint32_t count) {
    std::string text;
    if (!data) return text;
    // Every data message of a page comes here: one pass, no formatter call per byte.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const uint8_t*>(data);
    const uint32_t n = count < kDumpBytesMax ? count : kDumpBytesMax;
    // Three characters for each byte, so the loop writes in place: 0A FF becomes "0A FF " with six
    // characters. With 70 bytes, 64 are shown in 192 characters and "..." follows.
    text.resize(n * 3);
    for (uint32_t i = 0; i < n; ++i) {
        text[i * 3] = kDigits[bytes[i] >> 4];
        text[i * 3 + 1] = kDigits[bytes[i] & 0xF];
        text[i * 3 + 2] = ' ';
    }
    if (count > kDumpBytesMax) text += "...";
    return text;
}

void TraceDataDump(const void* data, uint32_t count) { LogTrace("%s", FormatDataDump(data, count).c_str()); }

// The level is tested before any text is built, so a switched-off trace costs next to nothing.
void TraceMessageIn(uint32_t, uint16_t msg, int32_t p1, int32_t p2) {
    if (!IsLogEnabled(kLogTrace)) return;
    if (IsData(msg)) {
        if (!IsLogEnabled(kLogData)) return;
        LogTrace("%s", FormatTraceIn(msg, p1, p2).c_str());
        // For a data message the low word of p1 is the byte count and p2 the buffer.
        TraceDataDump(At<void>(p2), static_cast<uint16_t>(p1 & 0xFFFF));
        return;
    }
    LogTrace("%s", FormatTraceIn(msg, p1, p2).c_str());
}

void TraceMessageOut(uint16_t msg, int32_t p1, int32_t p2, int32_t result) {
    if (!IsLogEnabled(kLogTrace)) return;
    if (IsData(msg) && !IsLogEnabled(kLogData)) {
        // With dumps off a data message has no entry line, so a failure gets this single line that
        // stands for both; a success leaves no line.
        if (result < 0) LogTrace("%s", FormatTraceDataFailure(msg, p1, p2, result).c_str());
        return;
    }
    int level = kLogTrace;
    // The result chooses the level: trace for success or an unknown tag, error otherwise.
    const std::string line = FormatTraceOut(msg, p1, p2, result, &level);
    LogAt(level, "%s", line.c_str());
    if (IsData(msg)) TraceDataDump(At<void>(p2), static_cast<uint16_t>(p1 & 0xFFFF));
}

}  // namespace orv::pxn
