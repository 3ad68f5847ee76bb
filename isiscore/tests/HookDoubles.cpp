/*
 * Gives the wrapper and hook tests objects whose answers a test sets up beforehand. The kit double
 * lets its base class answer first, then writes prepared tag values to the caller's memory, and it
 * swaps known texts for their translations. The QueryInterface methods decide which interfaces the
 * code under test can find.
 */
#include "HookDoubles.h"

#include <cstdio>

#include "orv/IsisMessages.h"

namespace orvtest {

int STDMETHODCALLTYPE CTagKitDouble::DrvSend(WORD msg, LONG p1, LONG p2) {
    const int result = CPxnDriverDouble::DrvSend(msg, p1, p2);
    // p2 carries the address of the caller's LONG and the low 16 bits of p1 the tag. A tag without
    // an entry leaves that memory as the base call left it.
    if (msg == orv::isis::PIX_TAG_GET_LONG && p2 != 0) {
        auto found = longTags.find(static_cast<WORD>(p1 & 0xFFFF));
        if (found != longTags.end()) *reinterpret_cast<LONG*>(p2) = found->second;
    }
    return result;
}

char* STDMETHODCALLTYPE CTagKitDouble::TranslateText(char* text, int size) {
    auto found = translations.find(text);
    // The text is replaced in place and cut to fit size, terminator included; an unknown text
    // stays as it is.
    if (found != translations.end()) snprintf(text, size, "%s", found->second.c_str());
    return text;
}

HRESULT STDMETHODCALLTYPE CScannerInformationDouble::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, orv::IID_IOrvScannerInformation)) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CUICtrlInformationDouble::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, orv::IID_IOrvUICtrl)) {
        *out = static_cast<orv::IOrvUICtrl*>(this);
    } else if (IsEqualIID(iid, orv::IID_IOrvUICtrlInformation) && m_information) {
        *out = static_cast<orv::IOrvUICtrlInformation*>(this);
    } else {
        return E_NOINTERFACE;
    }
    // No AddRef here: this double's counts are fixed answers, so a caller's Release changes
    // nothing.
    return S_OK;
}

}  // namespace orvtest
