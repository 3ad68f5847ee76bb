/*
 * Answers the getters of the scan information by sending a fixed-size request over the call-back
 * pipe and reading back the answer with a result code behind it. The integer getters share ask,
 * while get_string reads a longer answer and keeps it in m_strings. Both move their bytes through
 * Transfer and look the pipe up anew each time, so the object can outlive the pipe. CSparrow uses
 * the same pipe, so no getter may be called in the middle of another exchange.
 */
#include "AlmanacProxy.h"

#include <cstring>
#include <new>

#include "ToolLog.h"

namespace orv {

namespace {

constexpr const char* kSource = "sparrow";

// What a pipe without a handle answers: nothing moves, the values stay 0.
int32_t Transfer(CPipeStream* pipe, bool reading, void* bytes, size_t count) {
    if (!pipe) {
        ToolLogPrintf("program miss %s %d", "define_for_pipe", __LINE__);
        return toolpipe::kResultFail;
    }
    return reading ? pipe->read(bytes, count) : pipe->write(bytes, count);
}

}  // namespace

HRESULT STDMETHODCALLTYPE CAlmanacBetweenClientAndSparrow::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The caller's pointer is already null here, so a refused interface never leaves an old value
    // behind.
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvAlmanac)) return E_NOINTERFACE;
    *out = static_cast<IOrvAlmanac*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CAlmanacBetweenClientAndSparrow::AddRef() { return ULONG(InterlockedIncrement(&m_refs)); }

ULONG STDMETHODCALLTYPE CAlmanacBetweenClientAndSparrow::Release() {
    // The count starts at 1 for the creator. The decremented value is kept in a local because the
    // member is gone after the delete.
    const LONG refs = InterlockedDecrement(&m_refs);
    if (refs == 0) delete this;
    return ULONG(refs);
}

// A value of 300 with result 0 returns 300; with a negative result it returns 0. A caller
// therefore cannot tell a failure from a true 0.
int32_t CAlmanacBetweenClientAndSparrow::ask(int32_t type, int32_t side, int32_t flag, int32_t key) {
    toolpipe::PipeRequest request = toolpipe::MakeRequest(type, side, flag, key);
    int32_t answer[2] = {0, 0};  // the value and the result, read in one go
    // A failed write skips the read, since no answer would come for it.
    if (Transfer(pipe(), false, &request, sizeof request) != 0 || Transfer(pipe(), true, answer, sizeof answer) != 0)
        answer[0] = answer[1] = 0;  // a failed transfer reads as 0
    const int32_t value = answer[0], result = answer[1];
    if (result < 0) {
        ToolLogPrintf("error 0x%x %s %d", unsigned(result), kSource, __LINE__);
        return 0;
    }
    return value;
}

int32_t STDMETHODCALLTYPE CAlmanacBetweenClientAndSparrow::get_xres(int32_t side) { return ask(toolpipe::kRequestXres, side); }
int32_t STDMETHODCALLTYPE CAlmanacBetweenClientAndSparrow::get_yres(int32_t side) { return ask(toolpipe::kRequestYres, side); }
int32_t STDMETHODCALLTYPE CAlmanacBetweenClientAndSparrow::get_left(int32_t side, uint8_t mud) {
    return ask(toolpipe::kRequestLeft, side, mud);
}
int32_t STDMETHODCALLTYPE CAlmanacBetweenClientAndSparrow::get_top(int32_t side, uint8_t mud) {
    return ask(toolpipe::kRequestTop, side, mud);
}
int32_t STDMETHODCALLTYPE CAlmanacBetweenClientAndSparrow::get_width(int32_t side, uint8_t mud) {
    return ask(toolpipe::kRequestWidth, side, mud);
}
int32_t STDMETHODCALLTYPE CAlmanacBetweenClientAndSparrow::get_length(int32_t side, uint8_t mud) {
    return ask(toolpipe::kRequestLength, side, mud);
}
int32_t STDMETHODCALLTYPE CAlmanacBetweenClientAndSparrow::get_spp(int32_t side) { return ask(toolpipe::kRequestSpp, side); }
int32_t STDMETHODCALLTYPE CAlmanacBetweenClientAndSparrow::get_bps(int32_t side) { return ask(toolpipe::kRequestBps, side); }
int32_t STDMETHODCALLTYPE CAlmanacBetweenClientAndSparrow::get_bpp(int32_t side) { return ask(toolpipe::kRequestBpp, side); }
int32_t STDMETHODCALLTYPE CAlmanacBetweenClientAndSparrow::get_brightness(int32_t side) {
    return ask(toolpipe::kRequestBrightness, side);
}
int32_t STDMETHODCALLTYPE CAlmanacBetweenClientAndSparrow::get_contrast(int32_t side) {
    return ask(toolpipe::kRequestContrast, side);
}
int32_t STDMETHODCALLTYPE CAlmanacBetweenClientAndSparrow::get_unit() { return ask(toolpipe::kRequestUnit); }
int32_t STDMETHODCALLTYPE CAlmanacBetweenClientAndSparrow::get_value(int32_t side, int32_t key) {
    return ask(toolpipe::kRequestValue, side, 0, key);
}

// The pointer returned belongs to this object and lives as long as it does; a later call with the
// same key overwrites the text. Null means a negative result from the client or no memory.
const uint8_t* STDMETHODCALLTYPE CAlmanacBetweenClientAndSparrow::get_string(int32_t side, int32_t key) {
    toolpipe::PipeRequest request = toolpipe::MakeRequest(toolpipe::kRequestString, side, 0, key);
    uint8_t answer[toolpipe::kStringAnswerBytes + sizeof(int32_t)] = {};
    // The text and its result arrive in one read of 256 + 4 bytes. After a failed transfer both
    // are zero, so the caller gets an empty text and not null.
    if (Transfer(pipe(), false, &request, sizeof request) != 0 || Transfer(pipe(), true, answer, sizeof answer) != 0)
        std::memset(answer, 0, sizeof answer);
    const uint8_t* text = answer;
    int32_t result = 0;
    // Copied bytewise because the byte array has no alignment promised for an int32.
    std::memcpy(&result, answer + toolpipe::kStringAnswerBytes, sizeof result);
    if (result < 0) {
        ToolLogPrintf("error 0x%x %s %d", unsigned(result), kSource, __LINE__);
        return nullptr;
    }
    // An exception must not cross the interface, so a failed allocation becomes null.
    try {
        auto& buffer = m_strings[key];  // made with zero bytes
        std::memcpy(buffer.data(), text, toolpipe::kStringAnswerBytes);
        // The client may fill all 256 bytes; this extra one ends the text even then.
        buffer[toolpipe::kStringAnswerBytes] = 0;
        return buffer.data();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace orv
