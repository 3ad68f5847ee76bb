/*
 * Turns tag queries into values computed from one WIA scan record. DrvSend searches kWiaTagTable
 * for the message and tag, and the row it finds says which record field to convert and write
 * through p2. The feeder and flatbed variants end in the same DrvSend. The record is read again at
 * each query, so it must outlive this object.
 */
#include "SDKDriverCForWia.h"

#include <algorithm>
#include <cstring>

#include "InfoLog.h"
#include "Registry.h"
#include "WiaTagTable.h"
#include "WiaSettings.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"

using orv::LogTrace;

namespace glassbed {

namespace {

// In 64 bits: the record's fields are the caller's.
LONG Pixels(LONG mud, LONG dpi) { return static_cast<LONG>(static_cast<int64_t>(mud) * dpi / orv::kWiaUnit); }

}  // namespace

CSDKDriverCForWia::CSDKDriverCForWia(const orv::ORVWIASCANPARAM* record)
    : m_record(record), m_writeLog(WiaSwitch(kWiaWriteLogValue) ? TRUE : FALSE) {}

// Hands out pointers without counting, since AddRef and Release do nothing here. Both bases derive
// from IUnknown, so IUnknown is answered through the IOrvSDKDriverC2 base each time, which keeps
// the object's COM identity stable.
HRESULT CSDKDriverCForWia::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, orv::IID_IOrvSDKDriverC) ||
        IsEqualIID(iid, orv::IID_IOrvSDKDriverC2)) {
        *out = static_cast<orv::IOrvSDKDriverC2*>(this);
    } else if (IsEqualIID(iid, orv::IID_IOrvCommonInformation)) {
        *out = static_cast<orv::IOrvCommonInformation*>(this);
    } else {
        return E_NOINTERFACE;
    }
    return S_OK;
}

int CSDKDriverCForWia::DrvSend(WORD msg, LONG p1, LONG p2) {
    LogTrace("CSDKDriverCForWia::DrvSend(0x%x, 0x%x, 0x%x) start", msg, static_cast<unsigned>(p1),
             static_cast<unsigned>(p2));
    const WORD tag = LOWORD(p1), index = HIWORD(p1);
    const orv::ORVWIASCANPARAM& r = *m_record;
    const WiaTagRow* row = nullptr;
    for (size_t i = 0; i < kWiaTagTableRows && row == nullptr; ++i) {
        const WiaTagRow& t = kWiaTagTable[i];
        // The high word takes part in the match only for PIX_CHOICE_GET_LONG; other messages may
        // use it differently, as DitherNone does for its buffer size.
        if (t.message == msg && t.tag == tag && (msg != orv::isis::PIX_CHOICE_GET_LONG || t.index == kAnyIndex ||
                                                 t.index == index))
            row = &t;
    }
    // An unknown tag or a null p2 writes nothing and still answers 0, so the caller's variable
    // keeps its old value.
    if (row && p2) {
        LONG* value = reinterpret_cast<LONG*>(static_cast<INT_PTR>(p2));
        switch (row->value) {
        case WiaTagValue::Width: *value = Pixels(r.width, r.xdpi); break;
        case WiaTagValue::Length: *value = Pixels(r.height, r.ydpi); break;
        // Together with the samples case: 24 bpp gives 3 samples of 8 bits, 8 bpp gives 1 of 8,
        // and 1 bpp gives 1 of 1.
        case WiaTagValue::BitsPerSample: *value = r.bpp == 1 ? 1 : 8; break;
        case WiaTagValue::SamplesPerPixel: *value = r.bpp == 24 ? 3 : 1; break;
        case WiaTagValue::XPosition: *value = Pixels(r.left, r.xdpi); break;
        case WiaTagValue::YPosition: *value = Pixels(r.top, r.ydpi); break;
        case WiaTagValue::Contrast: *value = r.contrast; break;
        case WiaTagValue::Brightness: *value = r.brightness; break;
        case WiaTagValue::One: *value = 1; break;
        case WiaTagValue::XResolution:
            reinterpret_cast<orv::isis::Rational*>(value)[0] = {r.xdpi, 1};
            break;
        case WiaTagValue::YResolution:
            reinterpret_cast<orv::isis::Rational*>(value)[0] = {r.ydpi, 1};
            break;
        case WiaTagValue::DitherNone: {
            // The high word of p1 is the buffer's size.
            const size_t size = index;
            // A size of 0 would wrap in size - 1. With size 3 the text becomes "No", with size 1
            // it is empty.
            if (size) {
                char* text = reinterpret_cast<char*>(value);
                strncpy(text, "None", size - 1);
                text[size - 1] = '\0';
            }
            break;
        }
        // Glass and offset are converted separately, with the same rounding as XPosition, so
        // position plus limit gives the glass width in pixels. An offset beyond the glass gives 0.
        case WiaTagValue::WidthLimit:
            *value = std::max<LONG>(0, Pixels(kWiaGlassWidth, r.xdpi) - Pixels(r.left, r.xdpi));
            break;
        case WiaTagValue::LengthLimit:
            *value = std::max<LONG>(0, Pixels(kWiaGlassLength, r.ydpi) - Pixels(r.top, r.ydpi));
            break;
        }
    }
    LogTrace("CSDKDriverCForWia::DrvSend() end %d", 0);
    return 0;
}

}  // namespace glassbed
