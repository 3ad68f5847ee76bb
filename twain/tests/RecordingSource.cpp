// The recording wrapped data source: answers as the test scripts it and
// records every call with what the core had parked at that moment.
#include <cstring>

#include "Doubles.h"

using namespace dstest;

namespace {

// One state for the whole module. The test reaches it through RecordingSourceState, writes the
// answers into it and reads the calls from it.
SourceState g_state;

using GetCurrentCapabilityFn = LONG_PTR(WINAPI*)();

// Looks the core up anew at each call, because it may not be loaded at that moment; kNoCore then
// stands in the record. GetModuleHandleA takes no reference, so asking does not keep the core
// loaded.
int32_t Parked() {
    const HMODULE core = GetModuleHandleA("magpie.dll");
    if (!core) return kNoCore;
    auto fn = reinterpret_cast<GetCurrentCapabilityFn>(
        reinterpret_cast<void*>(GetProcAddress(core, "GetCurrentCapability")));
    return fn ? static_cast<int32_t>(fn()) : kNoCore;
}

void Record(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    // Calls beyond kMaxCalls are still answered but leave no record.
    if (g_state.callCount >= kMaxCalls) return;
    CallRecord& r = g_state.calls[g_state.callCount++];
    // Clearing first leaves the capability fields at 0 for calls of other data types.
    std::memset(&r, 0, sizeof r);
    r.group = group;
    r.dat = dat;
    r.msg = msg;
    r.origin = reinterpret_cast<uintptr_t>(origin);
    r.data = reinterpret_cast<uintptr_t>(data);
    r.parked = Parked();
    if (dat == DAT_CAPABILITY && data) {
        const auto* cap = static_cast<TW_CAPABILITY*>(data);
        r.cap = cap->Cap;
        r.conType = cap->ConType;
        const HGLOBAL h = reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(cap->hContainer));
        // Just a one-value container has its item copied. Other sets are recorded with their
        // capability and container type.
        if (msg == MSG_SET && h && cap->ConType == TWON_ONEVALUE) {
            if (const auto* one = static_cast<const TW_ONEVALUE*>(GlobalLock(h))) {
                r.itemType = one->ItemType;
                std::memcpy(&r.item, &one->Item, sizeof r.item);
                GlobalUnlock(h);
            }
        }
    }
}

// The first rule that fits wins, and it holds for each such call, as it is not used up.
const Rule* FindRule(TW_UINT16 dat, TW_UINT16 msg) {
    for (int i = 0; i < g_state.ruleCount; ++i) {
        if (g_state.rules[i].dat == dat && g_state.rules[i].msg == msg) return &g_state.rules[i];
    }
    return nullptr;
}

TW_UINT16 AnswerCapability(TW_CAPABILITY* cap) {
    for (int i = 0; i < g_state.capCount; ++i) {
        const CapAnswer& a = g_state.caps[i];
        if (a.cap != cap->Cap) continue;
        // Each answer gets a new block, and its handle passes to the caller, who has to free it.
        const HGLOBAL h = GlobalAlloc(GHND, a.size);
        if (!h) return TWRC_FAILURE;
        std::memcpy(GlobalLock(h), a.bytes, a.size);
        GlobalUnlock(h);
        cap->ConType = a.conType;
        cap->hContainer = static_cast<TW_UINT32>(reinterpret_cast<uintptr_t>(h));
        return TWRC_SUCCESS;
    }
    return TWRC_FAILURE;
}

TW_UINT16 AnswerStrip(TW_IMAGEMEMXFER* xfer) {
    ++g_state.stripCalls;
    static const StripAnswer kEndless = {1, 8, 8, TWRC_SUCCESS, 0x11, 0};
    // Scripted strips come first. When they run out, the request fails, or gets kEndless if
    // endless is set.
    if (g_state.nextStrip >= g_state.stripCount && !g_state.endless) return TWRC_FAILURE;
    const StripAnswer& s = g_state.nextStrip < g_state.stripCount ? g_state.strips[g_state.nextStrip++] : kEndless;
    const TW_UINT32 bytes = s.rows * s.bytesPerRow;
    xfer->Compression = TWCP_NONE;
    xfer->BytesPerRow = s.bytesPerRow;
    xfer->Columns = s.columns;
    xfer->Rows = s.rows;
    xfer->XOffset = 0;
    xfer->YOffset = 0;
    // reportedBytes lets a test claim more than was written; 0 stands for rows * bytesPerRow.
    xfer->BytesWritten = s.reportedBytes ? s.reportedBytes : bytes;
    // The write never goes past the length the caller gave, whatever the strip's size.
    const TW_UINT32 count = bytes < xfer->Memory.Length ? bytes : xfer->Memory.Length;
    if (xfer->Memory.Flags & TWMF_POINTER) {
        std::memset(reinterpret_cast<void*>(static_cast<uintptr_t>(xfer->Memory.TheMem)), s.fill, count);
    } else if (xfer->Memory.Flags & TWMF_HANDLE) {
        const HGLOBAL h = reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(xfer->Memory.TheMem));
        if (void* p = GlobalLock(h)) {
            std::memset(p, s.fill, count);
            GlobalUnlock(h);
        }
    }
    return s.rc;
}

}  // namespace

extern "C" SourceState* WINAPI RecordingSourceState() { return &g_state; }

extern "C" TW_UINT16 WINAPI DS_Entry(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                                     void* data) {
    // Recording comes before the rules and the null check, so calls that are made to fail and
    // calls without data are recorded too.
    Record(origin, group, dat, msg, data);
    // A rule overrides the scripted answer and leaves the caller's data unwritten.
    if (const Rule* rule = FindRule(dat, msg)) return rule->rc;
    if (!data) return TWRC_SUCCESS;
    switch (dat) {
    case DAT_CAPABILITY:
        // Both messages get the same container, whichever of them the caller uses.
        if (msg == MSG_GET || msg == MSG_GETCURRENT) return AnswerCapability(static_cast<TW_CAPABILITY*>(data));
        return TWRC_SUCCESS;
    case DAT_IDENTITY:
        if (msg == MSG_GET) {
            std::memcpy(static_cast<TW_IDENTITY*>(data)->ProductName, g_state.productName, sizeof g_state.productName);
        }
        return TWRC_SUCCESS;
    case DAT_IMAGEINFO: std::memcpy(data, &g_state.imageInfo, sizeof g_state.imageInfo); return TWRC_SUCCESS;
    case DAT_SETUPMEMXFER: std::memcpy(data, &g_state.setup, sizeof g_state.setup); return TWRC_SUCCESS;
    case DAT_IMAGEMEMXFER: return AnswerStrip(static_cast<TW_IMAGEMEMXFER*>(data));
    default: return TWRC_SUCCESS;
    }
}
