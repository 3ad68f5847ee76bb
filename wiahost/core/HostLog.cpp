/*
 * Turns messages and byte blocks into text and hands them to one process-wide sink, if it is
 * installed and enabled. The sink is only borrowed, so its owner must call SetLogSink(nullptr)
 * before destroying it.
 */
#include "HostLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace wiahost {

namespace {

constexpr size_t kLineChars = 1024;
ILogSink* g_sink = nullptr;

}  // namespace

void SetLogSink(ILogSink* sink) { g_sink = sink; }

void LogMessage(const char* format, ...) {
    if (g_sink == nullptr || !g_sink->Enabled()) return;
    char line[kLineChars];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_sink->Line(line);
}

void LogHexDump(const char* title, const uint8_t* bytes, size_t count) {
    if (g_sink == nullptr || !g_sink->Enabled()) return;
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text(title);
    for (size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
        text += ' ';
    }
    // The dump brings its own line end, since Dump adds none.
    text += "\r\n";
    g_sink->Dump(text.c_str());
}

}  // namespace wiahost
