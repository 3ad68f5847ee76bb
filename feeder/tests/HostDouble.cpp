// A host driver double: answers the feeder control's messages from a tag
// table and a count of sheets, passes its tag values and events on to the
// next driver through the runtime's default handler, and records every call.
#include <windows.h>

#include <cstring>
#include <map>
#include <vector>

#include "HostDouble.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

using namespace orv::isis;
using hostdouble::Call;

namespace {

std::map<uint32_t, int32_t> g_longs;               // (window << 16 | tag) -> value
std::map<uint32_t, std::pair<int32_t, int32_t>> g_rationals;
std::vector<Call> g_calls;
int32_t g_sheets = 0;
int32_t g_jobSepSheet = 0;
int32_t g_sheetNumber = 0;
int32_t g_dataCount = 0;
bool g_dataCountSet = false;
bool g_passNData = true;
int32_t g_left = 0;
CRITICAL_SECTION g_cs;

// These four tags keep one value for each window; KeyNow() files the others under window 0,
// whatever window is current.
bool Windowed(uint16_t tag) { return tag == 282 || tag == 277 || tag == 258 || tag == 5792; }
// The window takes the high half and the tag the low half: tag 282 in window 1 becomes 0x0001011A.
// Only 16 bits of the window survive, so -2 and 0xFFFE give the same key.
uint32_t Key(uint16_t tag, int32_t window) { return (static_cast<uint32_t>(window & 0xFFFF) << 16) | tag; }
// Tag 1690 holds the current window. Once it is set to 2, KeyNow(277) moves from 0x00010115 to
// 0x00020115, and a read finds no such tag until a value is stored there.
int32_t Window() {
    auto it = g_longs.find(1690);
    return it == g_longs.end() ? 1 : it->second;
}
uint32_t KeyNow(uint16_t tag) { return Key(tag, Windowed(tag) ? Window() : 0); }

// The handler is looked up by ordinal on the first call and the result is kept. GetModuleHandleA
// loads nothing, so the runtime must already be in the process by then, or the answer is -4523.
int32_t PassOn(uint32_t data, uint16_t msg, int32_t p1, int32_t p2) {
    static auto handler = reinterpret_cast<PixEntryFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA(runtime::kDefaultLibrary), MAKEINTRESOURCEA(runtime::kOrdDefaultHandler))));
    return handler ? handler(data, msg, p1, p2) : -4523;
}

void FillHandle(uint32_t data, int32_t p2);

void Defaults() {
    g_longs = {{1690, 1}, {1293, 0}, {4193, 0}, {1300, 3}, {5440, 0}, {1448, 0}, {2176, 0x1234},
               {256, 2480}, {257, 3508}, {1707, 1}, {1708, 1}};
    g_rationals = {{Key(282, 1), {300, 1}}, {Key(283, 0), {300, 1}}};
    g_calls.clear();
    g_sheets = 0;
    g_jobSepSheet = 0;
    g_sheetNumber = 0;
    g_dataCountSet = false;
    g_passNData = true;
    g_left = 0;
}

// Runs while the DLL loads, after the maps above are constructed, so the lock and the tag table
// exist before PixMain or an export can be called.
struct Init {
    Init() {
        InitializeCriticalSection(&g_cs);
        Defaults();
    }
} g_init;

}  // namespace

extern "C" int32_t ORV_STDCALL PixMain(uint32_t data, uint32_t message, int32_t p1, int32_t p2);

namespace {
// The handle names PixMain itself with the same data, so messages sent through it come back to
// this double.
void FillHandle(uint32_t data, int32_t p2) {
    auto* h = reinterpret_cast<PixDrvHandle*>(static_cast<intptr_t>(p2));
    h->entry = &PixMain;
    h->module = 0;
    h->data = data;
    h->help = 0;
}
// The next driver gets a scratch handle to fill, so it cannot overwrite the one FillHandle() has
// just given the caller.
int32_t PassCopy(uint32_t data, uint16_t msg, int32_t p1) {
    PixDrvHandle copy{};
    return PassOn(data, msg, p1, static_cast<int32_t>(reinterpret_cast<intptr_t>(&copy)));
}
void SendTags(uint32_t data) {
    PassOn(data, PIX_TAG_SET_LONG, 256, g_longs[256]);
    PassOn(data, PIX_TAG_SET_LONG, MakeTagArg(1690, 2), 1);  // the window: never forwarded
    PassOn(data, PIX_TAG_SET_LONG, 257, g_longs[257]);
    int32_t x[2] = {g_rationals[Key(282, 1)].first, g_rationals[Key(282, 1)].second};
    PassOn(data, PIX_TAG_SET_RATIONAL, 282, static_cast<int32_t>(reinterpret_cast<intptr_t>(x)));
    char text[] = "Sheet";
    PassOn(data, PIX_TAG_SET_ASCII, 1280, static_cast<int32_t>(reinterpret_cast<intptr_t>(text)));
}
}  // namespace

extern "C" int32_t ORV_STDCALL PixMain(uint32_t data, uint32_t message, int32_t p1, int32_t p2) {
    const uint16_t msg = static_cast<uint16_t>(message);
    // Answered ahead of the log, so these three never show up in HostCalls().
    if (msg == PIX_DRV_NDRIVER || msg == PIX_DRV_SDRIVER || msg == PIX_DRV_EDRIVER) return 0;
    {
        // A rational arrives as a pointer whose target may be gone when a test reads the log, so
        // the numerator is copied now: {300, 1} is logged as 300.
        int32_t value = p2;
        if (msg == PIX_TAG_SET_RATIONAL && p2) value = reinterpret_cast<const int32_t*>(static_cast<intptr_t>(p2))[0];
        EnterCriticalSection(&g_cs);
        g_calls.push_back({msg, p1, p2, value});
        LeaveCriticalSection(&g_cs);
    }
    auto* out = reinterpret_cast<int32_t*>(static_cast<intptr_t>(p2));
    const uint16_t tag = TagOf(p1);
    switch (msg) {
    case PIX_TAG_GET_LONG: {
        auto it = g_longs.find(KeyNow(tag));
        if (it == g_longs.end()) return kNoSuchTag;
        *out = it->second;
        return 0;
    }
    case PIX_TAG_SET_LONG:
        g_longs[KeyNow(tag)] = p2;
        return 0;
    case PIX_TAG_GET_RATIONAL: {
        auto it = g_rationals.find(KeyNow(tag));
        if (it == g_rationals.end()) return kNoSuchTag;
        out[0] = it->second.first;
        out[1] = it->second.second;
        return 0;
    }
    case PIX_TAG_SET_RATIONAL:
        g_rationals[KeyNow(tag)] = {out[0], out[1]};
        return 0;
    case PIX_CHOICE_GET_LONG: {
        // Choices share the table under the window number 0xFFFE, so a test supplies one with
        // HostSetLong(tag, 0xFFFE, value).
        auto it = g_longs.find(Key(tag, 0xFFFE));
        if (it == g_longs.end()) return kNoSuchTag;
        *out = it->second;
        return 0;
    }
    case PIX_TAG_SAVE_FILE:
    case PIX_TAG_RESTORE_FILE:
        return 0;
    case PIX_DRV_STACK:
        *out = g_sheets > 0 ? kStackPageLoaded : kStackNoPage;
        return 0;
    case PIX_DRV_NSTACK:
        FillHandle(data, p2);
        PassCopy(data, msg, p1);
        return 0;
    case PIX_DRV_NPAGE:
        // Refused before the handle is filled or the sheet number moves. The sheet itself is
        // counted off at PIX_DRV_EPAGE, not here.
        if (g_sheets <= 0) return kNoPage;
        FillHandle(data, p2);
        ++g_sheetNumber;
        g_left = hostdouble::kPageBytes;
        // The number is at least 1 here, so the default 0 never matches. Later pages do not clear
        // the tag; it stays 1 until it is set again or reset.
        if (g_sheetNumber == g_jobSepSheet) g_longs[1448] = 1;
        PassCopy(data, msg, p1);
        return 0;
    case PIX_DRV_NZONE:
        FillHandle(data, p2);
        PassCopy(data, msg, p1);
        return 0;
    case PIX_DRV_FORWARD:
        SendTags(data);
        return 0;
    case PIX_DRV_NDATA:
        if (g_passNData) PassOn(data, msg, p1, p2);
        return 0;
    case PIX_DRV_DATA: {
        if (g_dataCountSet) return g_dataCount;
        if (g_left <= 0) return DataError(kEndOfZone);
        // The low 16 bits of p1 give the room in the buffer. Asked for 8192 each time, a sheet of
        // 10000 yields 8192, then 1808, then kEndOfZone.
        const int32_t n = g_left < (p1 & 0xFFFF) ? g_left : (p1 & 0xFFFF);
        std::memset(out, g_sheetNumber, n);
        g_left -= n;
        return n;
    }
    case PIX_DRV_EPAGE:
        if (g_sheets > 0) --g_sheets;
        PassOn(data, msg, p1, p2);
        return 0;
    case PIX_DRV_EZONE:
    case PIX_DRV_ESTACK:
        PassOn(data, msg, p1, p2);
        return 0;
    case PIX_DRV_SCANAHEADCLEAR:
        return 0;
    default:
        return PassOn(data, msg, p1, p2);
    }
}

extern "C" void ORV_STDCALL HostReset() { Defaults(); }
extern "C" void ORV_STDCALL HostSetLong(uint16_t tag, int32_t window, int32_t value) { g_longs[Key(tag, window)] = value; }
extern "C" int32_t ORV_STDCALL HostGetLong(uint16_t tag, int32_t window) { return g_longs[Key(tag, window)]; }
extern "C" void ORV_STDCALL HostSetRational(uint16_t tag, int32_t window, int32_t numerator) {
    g_rationals[Key(tag, window)] = {numerator, 1};
}
extern "C" int32_t ORV_STDCALL HostGetRational(uint16_t tag, int32_t window) { return g_rationals[Key(tag, window)].first; }
extern "C" void ORV_STDCALL HostSetSheets(int32_t n) { g_sheets = n; }
extern "C" void ORV_STDCALL HostSetJobSepSheet(int32_t n) { g_jobSepSheet = n; }
extern "C" void ORV_STDCALL HostSetDataCount(int32_t n) {
    g_dataCount = n;
    g_dataCountSet = true;
}
extern "C" void ORV_STDCALL HostSetPassNData(int32_t on) { g_passNData = on != 0; }
extern "C" int32_t ORV_STDCALL HostCalls(Call* out, int32_t max) {
    EnterCriticalSection(&g_cs);
    // The full count is returned even when max is smaller, so a caller can pass max 0 to learn the
    // size it needs.
    const int32_t n = static_cast<int32_t>(g_calls.size());
    for (int32_t i = 0; i < n && i < max; ++i) out[i] = g_calls[i];
    LeaveCriticalSection(&g_cs);
    return n;
}
extern "C" int32_t ORV_STDCALL HostCallCallback() {
    auto fn = reinterpret_cast<int(ORV_STDCALL*)()>(static_cast<intptr_t>(g_longs[2176]));
    // 0x1234 is what Defaults() puts into the tag, so it counts as no callback and is not called.
    return g_longs[2176] == 0x1234 || !fn ? -1 : fn();
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
