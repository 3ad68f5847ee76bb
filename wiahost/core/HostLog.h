// xb360host's log front for the portable code: lines and hexadecimal dumps go
// to the sink the program installs (none: nothing is written).
#pragma once

#include <cstddef>
#include <cstdint>

namespace wiahost {

struct ILogSink {
    virtual ~ILogSink() = default;
    virtual bool Enabled() = 0;
    // One finished line without its line end.
    virtual void Line(const char* text) = 0;
    // A dump, written as it is (the sink adds the prefix and nothing else).
    virtual void Dump(const char* text) = 0;
};

void SetLogSink(ILogSink* sink);

// Formats into 1024 characters (longer text is cut).
void LogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The title, then each byte as two upper-case hex digits and a blank.
void LogHexDump(const char* title, const uint8_t* bytes, size_t count);

}  // namespace wiahost
