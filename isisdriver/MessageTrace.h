// The message trace of the driver: one line for every ISIS message on its way
// into HandleMessage and one on its way out, with the message and tag names of
// the ISIS standard and the arguments decoded by the message's kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv::pxn {

struct PixMessageName {
    uint32_t id;
    const char* name;
    uint32_t kind;  // how the arguments are shown (see MessageTrace.cpp)
};
struct PixTagName {
    uint32_t number;
    const char* name;
};

extern const PixMessageName PixMessageNames[];
extern const size_t kPixMessageNameRows;
extern const PixTagName PixTagNames[];
extern const size_t kPixTagNameRows;

// The message's name (or "Message:%#04x") into out; returns the argument kind.
uint32_t LookupMessageName(uint32_t id, std::string* out);
// The tag of a first argument, with the choice-index note of its high word; the number when unknown.
void LookupTagName(int32_t p1, std::string* out);

// The lines as they are written (level: the system's log level of the line).
std::string FormatTraceIn(uint16_t msg, int32_t p1, int32_t p2);
std::string FormatTraceOut(uint16_t msg, int32_t p1, int32_t p2, int32_t result, int* level);
// PIX_DRV_DATA exit line while data dumps are off (written only for a failure).
std::string FormatTraceDataFailure(uint16_t msg, int32_t p1, int32_t p2, int32_t result);
// At most 64 bytes as "%02X ", "..." when there are more.
std::string FormatDataDump(const void* data, uint32_t count);

void TraceMessageIn(uint32_t hDriver, uint16_t msg, int32_t p1, int32_t p2);
void TraceMessageOut(uint16_t msg, int32_t p1, int32_t p2, int32_t result);
void TraceDataDump(const void* data, uint32_t count);

}  // namespace orv::pxn
