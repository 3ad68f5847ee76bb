/*
 * Plays a driver whose answers come from scripted tables. The setters fill maps keyed by side,
 * window, tag and index, and each DrvSend variant ends in one dispatcher that logs the call,
 * applies a scripted exception or error code, and only then handles the message. Setting
 * TAG_WINDOW changes that side's current window, which later lookups use before falling back to
 * window 0. Scripting therefore has to come before the calls that depend on it.
 */
#include "FakeDriver.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "orv/IsisMessages.h"

namespace almanactest {

namespace {

using namespace orv::isis;

// The raw bytes give the map an ordering that IID lacks; the explicit length keeps zero bytes
// inside the IID.
std::string Key(const IID& iid) { return std::string(reinterpret_cast<const char*>(&iid), sizeof(IID)); }

// Output pointers travel in a LONG, so this works only where a pointer fits in 32 bits.
template <typename T>
T* Out(LONG p2) {
    return reinterpret_cast<T*>(static_cast<intptr_t>(p2));
}

}  // namespace

FakeDriver::FakeDriver() = default;

void FakeDriver::set_long(Side side, uint16_t tag, int32_t value, int32_t window, uint16_t index) {
    m_longs[{side, window, tag, index}] = value;
}

void FakeDriver::set_rational(uint16_t tag, int32_t numerator, int32_t denominator, int32_t window) {
    m_rationals[{window, tag}] = {numerator, denominator};
}

void FakeDriver::set_query_result(const IID& iid, HRESULT hr) { m_queryResults[Key(iid)] = hr; }

// Vector entry 0 becomes window 1, because window 0 is the fallback. The count goes under window
// 0, so it can be read whichever window is selected.
void FakeDriver::set_windows(const std::vector<Window>& windows) {
    set_long(Side::Kit, TAG_WINDOW_COUNT_FRONT, static_cast<int32_t>(windows.size()));
    for (size_t i = 0; i < windows.size(); ++i) {
        const Window& w = windows[i];
        const int32_t n = static_cast<int32_t>(i + 1);
        set_rational(TAG_XRESOLUTION, w.xres, 1, n);
        set_rational(TAG_YRESOLUTION, w.yres, 1, n);
        set_long(Side::Kit, TAG_XPOSITION, w.left, n);
        set_long(Side::Kit, TAG_YPOSITION, w.top, n);
        set_long(Side::Kit, TAG_IMAGEWIDTH, w.width, n);
        set_long(Side::Kit, TAG_IMAGELENGTH, w.length, n);
        set_long(Side::Feeder, TAG_SAMPLESPERPIXEL, w.spp, n);
        set_long(Side::Feeder, TAG_BITSPERSAMPLE, w.bps, n);
    }
}

HRESULT STDMETHODCALLTYPE FakeDriver::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto scripted = m_queryResults.find(Key(iid));
    // Only a scripted failure is returned; a scripted success falls through to the normal
    // interface checks.
    if (scripted != m_queryResults.end() && FAILED(scripted->second)) return scripted->second;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, orv::IID_IOrvSDKDriverC) ||
        IsEqualIID(iid, orv::IID_IOrvSDKDriverC2))
        *out = static_cast<orv::IOrvSDKDriverC2*>(this);
    else if (IsEqualIID(iid, orv::IID_IOrvCommonInformation))
        *out = static_cast<orv::IOrvCommonInformation*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

char* STDMETHODCALLTYPE FakeDriver::TranslateText(char* buffer, int size) {
    if (strcmp(buffer, "None") == 0 && size > 0) {
        // strncpy leaves no terminator when the text fills its limit: with size 4, "Keine" becomes
        // "Kei" and the last byte is set below.
        strncpy(buffer, m_translation.c_str(), size - 1);
        buffer[size - 1] = '\0';
    }
    return buffer;
}

bool FakeDriver::find_long(Side side, uint16_t tag, uint16_t index, int32_t* value) const {
    const int32_t window = side == Side::Kit ? m_kitWindow : m_feederWindow;
    // The window's own value wins over window 0. The index must match in both tries.
    for (int32_t w : {window, kAnyWindow}) {
        auto found = m_longs.find({side, w, tag, index});
        if (found != m_longs.end()) {
            *value = found->second;
            return true;
        }
    }
    return false;
}

int FakeDriver::answer(char channel, Side side, WORD msg, LONG p1, LONG p2) {
    // Logged first, so calls() also holds calls that throw or fail.
    m_calls.push_back({channel, msg, p1, p2});
    if (m_throwOnCalls) throw std::bad_alloc();
    // The key is the whole p1, so a failure scripted for one index leaves the same tag at another
    // index working.
    auto failure = m_failures.find({side, msg, p1});
    if (failure != m_failures.end()) return failure->second;
    const uint16_t tag = TagOf(p1);
    const uint16_t index = IndexOf(p1);
    int32_t& window = side == Side::Kit ? m_kitWindow : m_feederWindow;
    switch (msg) {
    case PIX_TAG_GET_LONG: {
        int32_t value = 0;
        if (tag == TAG_WINDOW) {
            value = window;
        } else if (!find_long(side, tag, index, &value)) {
            return kNoSuchTag;
        }
        *Out<LONG>(p2) = value;
        return 0;
    }
    // A value is stored under the selected window, so window 1 keeps its own value while window 2
    // is written.
    case PIX_TAG_SET_LONG:
        if (tag == TAG_WINDOW)
            window = p2;
        else
            set_long(side, tag, p2, window, index);
        return 0;
    case PIX_TAG_GET_RATIONAL: {
        for (int32_t w : {window, kAnyWindow}) {
            auto found = m_rationals.find({w, tag});
            if (found != m_rationals.end()) {
                *Out<Rational>(p2) = found->second;
                return 0;
            }
        }
        return kNoSuchTag;
    }
    case PIX_TAG_GET_ASCII: {
        // Fills at most the size in the high word; no terminator when the text fills it.
        const size_t room = index;
        const size_t n = std::min(room, m_ascii.size());
        memcpy(Out<char>(p2), m_ascii.data(), n);
        // "None" with room 4 gets no terminator, with room 5 it does.
        if (n < room) Out<char>(p2)[n] = '\0';
        return 0;
    }
    case PIX_TAG_GET_LENGTH: {
        auto found = m_lengths.find(tag);
        if (found == m_lengths.end()) return kNoSuchTag;
        *Out<LONG>(p2) = found->second;
        return 0;
    }
    case PIX_CHOICE_GET_LONG: {
        auto found = m_limits.find({side, p1});
        if (found == m_limits.end()) return kNoSuchTag;
        *Out<LONG>(p2) = found->second;
        return 0;
    }
    default: return kNoSuchTag;
    }
}

}  // namespace almanactest
