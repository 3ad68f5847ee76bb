// What the wrapper's tests script and read of the two doubles behind it: the
// recording data source (copied as <base>.ds.org), whose plain record is
// reached through an export, and the core double (copied as magpie.dll, see
// doubles/MagpieDouble.h).
#pragma once

#include <windows.h>

#include <cstdint>

#include "MagpieDouble.h"
#include "orv/Twain.h"

namespace dstest {

constexpr int kMaxCalls = 512;
constexpr int kMaxRules = 16;
constexpr int kMaxCaps = 16;
constexpr int kMaxStrips = 16;
constexpr int32_t kNoCore = -1;  // `parked` when no magpie.dll is loaded

struct CallRecord {
    TW_UINT32 group;
    TW_UINT16 dat;
    TW_UINT16 msg;
    uintptr_t origin;
    uintptr_t data;
    TW_UINT16 cap;       // DAT_CAPABILITY: the id as it arrived
    TW_UINT16 conType;
    TW_UINT16 itemType;  // MSG_SET of a one-value container
    int32_t item;
    int32_t parked;      // the core's GetCurrentCapability during the call
};

// A scripted return code for one data type and message.
struct Rule {
    TW_UINT16 dat;
    TW_UINT16 msg;
    TW_UINT16 rc;
};

// The container answered to MSG_GET / MSG_GETCURRENT of one capability.
struct CapAnswer {
    TW_UINT16 cap;
    TW_UINT16 conType;
    uint32_t size;
    uint8_t bytes[256];
};

struct StripAnswer {
    TW_UINT32 rows;
    TW_UINT32 columns;
    TW_UINT32 bytesPerRow;
    TW_UINT16 rc;
    uint8_t fill;
    TW_UINT32 reportedBytes;  // 0: rows x bytesPerRow
};

struct SourceState {
    Rule rules[kMaxRules];
    int ruleCount;
    CapAnswer caps[kMaxCaps];
    int capCount;
    StripAnswer strips[kMaxStrips];
    int stripCount;
    int nextStrip;
    int stripCalls;  // every DAT_IMAGEMEMXFER call
    int endless;  // past the scripted strips: one more 1-row strip per call, always TWRC_SUCCESS
    TW_IMAGEINFO imageInfo;
    TW_SETUPMEMXFER setup;
    char productName[34];
    CallRecord calls[kMaxCalls];
    int callCount;
};
using SourceStateFn = SourceState*(WINAPI*)();

using twaintest::MagpieState;

}  // namespace dstest
