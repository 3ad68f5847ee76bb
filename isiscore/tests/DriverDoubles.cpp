/*
 * Implements the doubles' calls that record an event or compute an answer. Events go through
 * Record to the test program, and answers come from public fields that a test sets beforehand,
 * such as the profile maps and result codes. DrvSend can instead hand the message to a tag store.
 * UninitSTI can also wait at a named point, which lets a test look at what happens while the call
 * is still running.
 */
#include "DriverDoubles.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "DoubleRecord.h"
#include "orv/IsisMessages.h"

namespace orvtest {

// One object serves all interfaces, and each cast selects the matching base pointer. IUnknown is
// answered through IOrvPxnDriver, since several bases derive from it. No reference is counted:
// AddRef and Release do nothing, so the test owns the object's lifetime.
HRESULT STDMETHODCALLTYPE CPxnDriverDouble::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, orv::IID_IOrvPxnDriver)) {
        *out = static_cast<orv::IOrvPxnDriver*>(this);
    } else if (IsEqualIID(iid, orv::IID_IOrvPxnServices) && offerServices) {
        *out = static_cast<orv::IOrvPxnServices*>(this);
    } else if (IsEqualIID(iid, orv::IID_IOrvPxnSti)) {
        *out = static_cast<orv::IOrvPxnSti*>(this);
    } else if (IsEqualIID(iid, orv::IID_IOrvAreaPaint) && offerAreaPaint) {
        *out = static_cast<orv::IOrvAreaPaint*>(this);
    } else {
        return E_NOINTERFACE;
    }
    return S_OK;
}

int STDMETHODCALLTYPE CPxnDriverDouble::PutBuffer(WORD tag, WORD kind, void*) {
    Record("kit.PutBuffer(%u,%u)", tag, kind);
    return 0;
}

int STDMETHODCALLTYPE CPxnDriverDouble::DrvSend(WORD msg, LONG p1, LONG p2) {
    // Comes before the tag store and the recording, so the failure also happens with kitTable set
    // and leaves no event. Only the low word of p1 is compared: 0x00020105 matches tag 0x0105.
    if (failingTag != 0 && msg == orv::isis::PIX_TAG_GET_LONG && (p1 & 0xFFFF) == failingTag) throw std::bad_alloc();
    if (kitTable) return kitTable->Send(msg, p1, p2);
    // Here p2 is the address of a string, so its text is recorded instead of a number.
    if (msg == orv::isis::PIX_TAG_SET_ASCII) {
        Record("kit.DrvSend(0x%x,%ld,%s)", msg, p1, reinterpret_cast<const char*>(p2));
    } else {
        Record("kit.DrvSend(0x%x,%ld,%ld)", msg, p1, p2);
    }
    auto stored = tagLongs.find(p1);
    // The lookup uses the whole p1, unlike the failing tag above. An unknown tag leaves the
    // caller's value untouched, and the return value is drvSendResult either way.
    if (msg == orv::isis::PIX_TAG_GET_LONG && stored != tagLongs.end() && p2 != 0) {
        *reinterpret_cast<LONG*>(p2) = stored->second;
    }
    return drvSendResult;
}

BYTE STDMETHODCALLTYPE CPxnDriverDouble::GetScanQueue(void** out) {
    if (out) *out = nullptr;
    return 1;
}

BYTE STDMETHODCALLTYPE CPxnDriverDouble::GetDriverString(int id, char* buffer) {
    if (buffer == nullptr) return 1;
    auto text = driverStrings.find(id);
    // The caller's buffer must hold 128 bytes. An unknown id yields an empty string.
    snprintf(buffer, 128, "%s", text == driverStrings.end() ? "" : text->second.c_str());
    return 1;
}

int STDMETHODCALLTYPE CPxnDriverDouble::GetDriverProfileInt(const char* key, int def) {
    Record("profile.Int(%s)", key);
    auto found = profileInts.find(key);
    return found == profileInts.end() ? def : found->second;
}

int STDMETHODCALLTYPE CPxnDriverDouble::GetDriverProfileString(const char* key, const char* def, char* buffer,
                                                                int size) {
    Record("profile.String(%s)", key);
    auto found = profileStrings.find(key);
    const char* text = found == profileStrings.end() ? def : found->second.c_str();
    snprintf(buffer, size, "%s", text ? text : "");
    // Counts what fitted: "KS3482V" with size 4 is stored as "KS3" and returns 3.
    return static_cast<int>(strlen(buffer));
}

void STDMETHODCALLTYPE CPxnDriverDouble::SetPaintCallback(void* a, void* b, void* c) {
    // Records 0 only when all three pointers are null, which tells clearing from setting.
    Record("kit.SetPaintCallback(%d)", a == nullptr && b == nullptr && c == nullptr ? 0 : 1);
}

void STDMETHODCALLTYPE CPxnDriverDouble::UninitSTI() {
    Record("%s.UninitSTI", stiName);
    char point[64];
    snprintf(point, sizeof point, "%s.UninitSTI", stiName);
    // The end event appears only if the call was held, so tests that hold nothing see a single
    // event.
    if (HoldAt(point)) Record("%s.UninitSTI end", stiName);
}

void STDMETHODCALLTYPE CPxnDriverDouble::UnlockDevice() { Record("%s.UnlockDevice", stiName); }

int STDMETHODCALLTYPE CPxnDriverDouble::SendCustom(DWORD a1, DWORD a2, DWORD a3, DWORD, DWORD) {
    // a1 carries the buffer's address and a2 its size. Other requests leave the buffer alone and
    // also return 0.
    if (a3 == orv::kStiEscapeDeviceName && a1 != 0 && a2 >= 16) {
        snprintf(reinterpret_cast<char*>(a1), a2, "STI - 0001");
    }
    return 0;
}

int STDMETHODCALLTYPE CInvokerDouble::NewDriver() {
    Record("kit.NewDriver");
    return newDriverResult;
}

int STDMETHODCALLTYPE CInvokerDouble::StartDriver() {
    Record("kit.StartDriver");
    return startDriverResult;
}

int STDMETHODCALLTYPE CInvokerDouble::EndDriver() {
    Record("kit.EndDriver");
    return endDriverResult;
}

int STDMETHODCALLTYPE CDefaultHandlerDouble::HandleMessage(WORD msg, LONG, LONG) {
    // With an answer of -4502 the first call returns -4502 and later ones 0. Repeats are neither
    // recorded nor counted in runs.
    if (m_calls++ > 0) return 0;
    ++runs;
    Record("kit.Default(0x%x)", msg);
    return m_answer;
}

}  // namespace orvtest
