// The call trace's lines for one DS_Entry call: the line before it and the
// lines after it, with the TWAIN structures that went in and came out. The
// structures are read from byte spans only, never beyond what the caller hands
// over; containers and an event's message are fetched through TraceMemory,
// which the Windows side backs with GlobalSize/GlobalLock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "orv/Twain.h"

namespace orv::twain {

// At most this many entries of DAT_EXTIMAGEINFO are printed (the standard has
// 63 ids; an application's count beyond this is not believed).
constexpr uint32_t kMaxTraceInfos = 256;
// At most this many colours of a TW_PALETTE8.
constexpr uint32_t kMaxPaletteColors = 256;

class TraceMemory {
public:
    virtual ~TraceMemory() = default;
    // A global block's bytes for reading, as large as the block; empty for a
    // null or unusable handle. Each non-empty answer is followed by Unlock.
    virtual std::span<const uint8_t> Lock(uint32_t handle) = 0;
    virtual void Unlock(uint32_t handle) = 0;
    // `size` bytes at an application's address (an event's MSG); empty for null.
    virtual std::span<const uint8_t> At(uint32_t address, size_t size) = 0;
};

// Converts a TWTY_UNI512 text (at most `count` units, up to its zero) to the
// ANSI code page; the portable default keeps ASCII and writes '?' for the rest.
using WideToAnsiFn = std::string (*)(const uint16_t* text, size_t count);
void SetWideToAnsi(WideToAnsiFn convert);

struct TraceCall {
    uint32_t origin = 0;         // the origin identity's address
    uint32_t group = 0;
    uint16_t dat = 0;
    uint16_t msg = 0;
    uint32_t dataAddress = 0;
    std::span<const uint8_t> data;  // the data argument, TraceDataSize bytes; empty for null
};

// The system's own data types 0x8001 and 0x8002.
#pragma pack(push, 2)
struct OrvCustom8001 {
    TW_UINT32 iMessage;
    TW_INT32 lParam1;
    TW_INT32 lParam2;
    TW_INT32 lRetval;
};
struct OrvCustom8002 {
    TW_INT32 lPixelError;
};
#pragma pack(pop)

// DG_CONTROL/DAT_EVENT/MSG_PROCESSEVENT is not traced, neither before nor after.
bool IsTraced(uint32_t group, uint16_t dat, uint16_t msg);
// Bytes of the data argument that the trace of this data type reads (0: none).
// For DAT_EXTIMAGEINFO it reads NumInfos from the first 4 bytes at data
// (null data gives 0).
size_t TraceDataSize(uint16_t dat, const uint8_t* data);

// "DS_Entry [pOrigin = %08x] [DG = %d] [DAT = %d] [MSG = %d] [pData = %08X]"
std::string DsEntryLine(uint32_t origin, uint32_t group, uint16_t dat, uint16_t msg, uint32_t data);
// "Operation: %#08x, %s / %s / %s, %#08x"
std::string TraceBeforeLine(const TraceCall& call);
// The data type's lines, then "  Return Code: %s".
std::vector<std::string> TraceAfterLines(const TraceCall& call, uint16_t rc, TraceMemory& memory);

// One item printed by the value rules: by item type, or "%s (%d)" with the
// name of the capability's constant when it has one. `p` holds `avail` bytes.
std::string FormatItem(uint16_t cap, uint16_t itemType, const uint8_t* p, size_t avail);
std::string FormatFix32(TW_FIX32 value);   // "%.3f"
std::string FormatFrame(const TW_FRAME& frame);  // "(%.3f, %.3f)-(%.3f, %.3f)"

}  // namespace orv::twain
