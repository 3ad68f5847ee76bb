/*
 * Turns calls into the data source into log lines, with an entry line, a line before the call and
 * several after it. The text itself comes from the formatting functions; the code here collects
 * the call's values and gives them access to global memory. OpenTwainLog comes first, and
 * CloseTwainLog ends the logging.
 */
#include "TwainTrace.h"

#include <string>

#include "InfoLog.h"
#include "TwainTraceFormat.h"

namespace orv::twain {

namespace {

constexpr const char* kTraceThreadName = "TWAIN";

// Blocks as the application's and the source's global memory holds them.
class GlobalTraceMemory : public TraceMemory {
public:
    // An empty span means nothing was locked: the handle was null, had no size or could not be
    // locked. A non-empty one needs a matching Unlock.
    std::span<const uint8_t> Lock(uint32_t handle) override {
        HGLOBAL h = static_cast<HGLOBAL>(TwPtr(handle));
        const SIZE_T size = h ? GlobalSize(h) : 0;
        if (size == 0) return {};
        const void* p = GlobalLock(h);
        if (!p) return {};
        return {static_cast<const uint8_t*>(p), size};
    }
    void Unlock(uint32_t handle) override { GlobalUnlock(static_cast<HGLOBAL>(TwPtr(handle))); }
    // An address carries no size of its own, so the span is as long as the caller says.
    std::span<const uint8_t> At(uint32_t address, size_t size) override {
        if (!address) return {};
        return {static_cast<const uint8_t*>(TwPtr(address)), size};
    }
};

std::string WideToAnsi(const uint16_t* text, size_t count) {
    size_t length = 0;
    while (length < count && text[length]) ++length;
    if (length == 0) return {};
    const wchar_t* wide = reinterpret_cast<const wchar_t*>(text);
    // The first call only measures. The length is passed explicitly, so text that fills its field
    // without a closing zero works too.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string out(bytes > 0 ? bytes : 0, '\0');
    if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(length), out.data(), bytes, nullptr, nullptr);
    return out;
}

TraceCall MakeCall(const TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, const void* data) {
    TraceCall call;
    call.origin = TwAddr(origin);
    call.group = dg;
    call.dat = dat;
    call.msg = msg;
    call.dataAddress = TwAddr(data);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Null data leaves the span empty; otherwise the data type decides how many bytes belong to
    // it.
    if (bytes) call.data = {bytes, TraceDataSize(dat, bytes)};
    return call;
}

}  // namespace

void OpenTwainLog(HINSTANCE instance) {
    SetWideToAnsi(WideToAnsi);
    OpenInfoLog(instance, kTraceThreadName, InfoLogPath::BareName);
}

void CloseTwainLog() { CloseInfoLog(); }

// Doesn't ask IsTraced, so calls that the other two leave out still get their entry line.
void TraceDsEntry(const TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, const void* data) {
    if (!IsLogEnabled(kLogTrace)) return;
    LogTrace("%s", DsEntryLine(TwAddr(origin), dg, dat, msg, TwAddr(data)).c_str());
}

void TraceCallBefore(const TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, const void* data) {
    if (!IsTraced(dg, dat, msg) || !IsLogEnabled(kLogTrace)) return;
    LogTrace("%s", TraceBeforeLine(MakeCall(origin, dg, dat, msg, data)).c_str());
}

void TraceCallAfter(const TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, const void* data,
                    TW_UINT16 rc) {
    if (!IsTraced(dg, dat, msg) || !IsLogEnabled(kLogTrace)) return;
    GlobalTraceMemory memory;
    // The call is built anew, so the lines show the data as the source left it.
    for (const std::string& line : TraceAfterLines(MakeCall(origin, dg, dat, msg, data), rc, memory))
        LogTrace("%s", line.c_str());
}

}  // namespace orv::twain
