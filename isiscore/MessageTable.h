// The core's message table: for each ISIS message the handler that answers it
// and how the kit's default handling takes part. First match wins.
#pragma once

#include <windows.h>

#include <cstdint>

#include "orv/IsisCore.h"

namespace orv::core {

class CISIS;

// A handler; *passOn is 1 on entry and stays 1 when the kit's default
// handling is to answer the message after the handler.
using MessageHandler = int (*)(CISIS* core, WORD msg, LONG p1, LONG p2, IOrvSDKDriverCCallBack* next, BYTE* passOn);

// How the kit's default handling takes part in a message.
enum class KitDefault {
    Instead,         // no handler: the kit's handling is the only handling
    Never,           // the handler's result is the answer
    InsideHandler,   // the handler runs the kit's handling at a point of its own
    AsHandlerDecides // the handler (tag objects, strings) decides per call
};

struct MessageEntry {
    uint32_t id;  // compared as 16 bits; 0 ends the table
    MessageHandler handler;
    KitDefault kitDefault;
    const char* name;
};

extern const MessageEntry kMessageTable[];

// The first entry for msg, or null when the table lacks it.
const MessageEntry* FindMessage(WORD msg);

}  // namespace orv::core
