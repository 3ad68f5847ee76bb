// CISIS::HandleMessage, DrvSendFromUI and the scan-busy test.
#include "MessageDispatch.h"

#include "CoreErrors.h"
#include "ISIS.h"
#include "InfoLog.h"
#include "MessageTable.h"
#include "Registry.h"
#include "orv/IsisErrors.h"
#include "orv/IsisKitLayout.h"
#include "SourceName.h"
#include "orv/EntryGuard.h"

namespace orv::core {

namespace {

constexpr const char* kBypassKey = "SOFTWARE\\Norvi Electronics Inc.\\Norvi Scanner Driver";
constexpr const char* kBypassValue = "NotUseQuarnel";
// A small negative code fills the high word with ones: -4502 is 0xFFFFEE6A. That tells a plain
// code from a composed one.
constexpr uint32_t kPlainCodeHighWord = 0xFFFF;

// The cast comes before the shift, so no sign bits move in and the result stays within 0 to
// 0xFFFF.
uint32_t HighWord(int32_t value) { return static_cast<uint32_t>(value) >> 16; }

// The kit's default handling of one message of a settings dialog: the
// driver's DrvSend, run at most once.
class CCallback : public IOrvSDKDriverCCallBack {
public:
    // The driver is borrowed: no reference is taken or released, so it must outlive this object.
    explicit CCallback(IOrvPxnDriver* driver) : m_driver(driver) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown)) return E_NOINTERFACE;
        *out = static_cast<IUnknown*>(this);
        return S_OK;
    }
    // No counting, because the object lives on the stack of DrvSendFromUI; nobody may keep the
    // pointer beyond that call.
    ULONG STDMETHODCALLTYPE AddRef() override { return 0; }
    ULONG STDMETHODCALLTYPE Release() override { return 0; }

    int STDMETHODCALLTYPE HandleMessage(WORD msg, LONG p1, LONG p2) override {
        if (m_done) return 0;
        // Set before the driver is called, so a nested call through this object also returns 0
        // instead of running the default again. OnDrvAbout relies on this: it calls next itself
        // and leaves passOn set.
        m_done = true;
        return m_driver ? m_driver->DrvSend(msg, p1, p2) : isis::kBadArgument;
    }

private:
    IOrvPxnDriver* m_driver;
    bool m_done = false;
};

}  // namespace

// With driver identifier 7, -4502 (0xFFFFEE6A) becomes 0xEE6A0007. A composed 0xEE6A0003 also
// becomes 0xEE6A0007, as only its low word is replaced. Results from 0 up pass unchanged.
int32_t ComposeHandlerResult(int32_t result, uint16_t driverId) {
    if (result >= 0) return result;
    uint32_t high = HighWord(result) == kPlainCodeHighWord ? (static_cast<uint32_t>(result) & 0xFFFFu)
                                                             : HighWord(result);
    return static_cast<int32_t>((high << 16) | driverId);
}

int32_t ResultForDialog(int32_t result) {
    if (result == 0) return 0;
    uint32_t high = HighWord(result);
    // A plain code (the kit's own answer) reaches the dialog unchanged; only
    // a composed result is reduced to its code.
    if (high == kPlainCodeHighWord || high == 0) return result;
    // The signed 16-bit cast restores the sign: 0xEE6A0007 has the high word 0xEE6A, which gives
    // -4502 again.
    return static_cast<int16_t>(high);
}

void LogHandlerResult(int32_t result, const char* file, int line) {
    if (result >= 0) return;
    if (result == kBadTag || HighWord(result) == (static_cast<uint32_t>(kBadTag) & 0xFFFFu)) {
        LogTrace("error %d %s %d", result, file, line);
    } else {
        LogError("error %d 0x%x 0x%x %s %d", result, HighWord(result), static_cast<uint32_t>(result) & 0xFFFFu,
                 file, line);
    }
}

bool ReadCoreBypassSwitch() {
    DWORD value = 0;
    return ReadUserDword(kBypassKey, kBypassValue, &value) && value != 0;
}

// The static local keeps the first answer, so a change in the registry takes effect only in a new
// process.
bool IsCoreBypassed() {
    static const bool bypassed = ReadCoreBypassSwitch();
    return bypassed;
}

int STDMETHODCALLTYPE CISIS::HandleMessage(WORD msg, LONG p1, LONG p2, IOrvSDKDriverCCallBack* next) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        if (next == nullptr) return kNullOutPointer;
        if (IsCoreBypassed()) return next->HandleMessage(msg, p1, p2);

        const MessageEntry* entry = FindMessage(msg);
        if (entry == nullptr || entry->handler == nullptr) return next->HandleMessage(msg, p1, p2);

        // Starts at 1, so the kit's default follows unless the handler clears it. A handler that
        // has fully answered a message must set it to 0.
        BYTE passOn = 1;
        int32_t result = entry->handler(this, msg, p1, p2, next, &passOn);
        if (result < 0) {
            LogHandlerResult(result, ORV_SOURCE_NAME, __LINE__);
            if (m_services) result = ComposeHandlerResult(result, m_services->GetDriverId());
        }
        // When the message is passed on, next's answer replaces the handler's result, even a
        // negative one; that error is then found only in the log.
        if (passOn) return next->HandleMessage(msg, p1, p2);
        return result;
    });
}

int STDMETHODCALLTYPE CISIS::DrvSendFromUI(WORD msg, LONG p1, LONG p2) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        CCallback callback(m_driver);
        int32_t result = HandleMessage(msg, p1, p2, &callback);
        if (result != 0) LogHandlerResult(result, ORV_SOURCE_NAME, __LINE__);
        return ResultForDialog(result);
    });
}

// TRUE without a driver or when GetScanQueue returns nonzero, FALSE for a null queue. Otherwise
// the queue must hold exactly one entry, of type kMsgEndorserDataStart; a count of 0 or 2 gives
// FALSE.
BOOL CISIS::IsScanQueueIdle() {
    if (m_driver == nullptr) return TRUE;
    void* queueAddress = nullptr;
    if (m_driver->GetScanQueue(&queueAddress)) return TRUE;
    auto* queue = static_cast<kit::SDKMaxByteQueueC*>(queueAddress);
    if (queue == nullptr) return FALSE;
    // The lock keeps the count and the head from the same moment, and the head entry in place
    // while its type is read.
    EnterCriticalSection(&queue->m_cs);
    bool idle = queue->m_dwCount == 1 && queue->m_pHead != nullptr &&
                queue->m_pHead->Type() == kit::kMsgEndorserDataStart;
    LeaveCriticalSection(&queue->m_cs);
    return idle ? TRUE : FALSE;
}

// The queue is tested first; a batch the driver reports as active counts as scanning even with an
// idle queue. Without a driver the answer is false.
bool CISIS::IsScanning() {
    if (!IsScanQueueIdle()) return true;
    return m_driver != nullptr && m_driver->IsBatchActive();
}

}  // namespace orv::core
