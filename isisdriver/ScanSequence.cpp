// SDK_DRIVERC: the scan steps on the kit's scan thread, each handed to the
// core's scan interface, with the kit's base step before (kit first) or after
// it (kit last).
#include "InfoLog.h"
#include "ReadDataStream.h"
#include "SDKDriver.h"
#include "orv/IsisErrors.h"
#include "orv/IsisTags.h"

namespace orv::pxn {

using namespace isis;

namespace {
constexpr UINT32 kStateLoaded = 2;  // the core's answer for a loaded page
// The top bit of GetAsyncKeyState's result says that the key is down now. Both operands are signed
// 16-bit values, so the AND is nonzero exactly when that bit is set.
constexpr SHORT kKeyDown = static_cast<SHORT>(0x8000);

// A driver whose start failed has no core; an application that scans anyway
// gets the missing-core code instead of a crash.
IOrvScanCtrlEx& ScanOf(IOrvScanCtrlEx* scan) {
    if (!scan) throw static_cast<int>(kEmptyEntry);
    return *scan;
}
// A step whose core failure is logged and thrown to the kit.
void ThrowingStep(IOrvScanCtrlEx* scan, int (STDMETHODCALLTYPE IOrvScanCtrlEx::*step)(int), DWORD flags,
                  const char* errorFormat) {
    // ScanOf throws kEmptyEntry before the call when there is no scan interface, so that case
    // leaves no log line here.
    const int rc = (ScanOf(scan).*step)(static_cast<int>(flags));
    if (rc == kOk) return;
    LogError(errorFormat, rc);
    throw rc;
}
// The finishing steps only log failures, and a missing core is none.
int CoreOrNothing(IOrvScanCtrlEx* scan, int (STDMETHODCALLTYPE IOrvScanCtrlEx::*step)(int), DWORD flags) {
    // Answering kOk for a missing core lets the finishing steps go straight on to the kit's own
    // step.
    return scan ? (scan->*step)(static_cast<int>(flags)) : kOk;
}
}  // namespace

void SDK_DRIVERC::ScanBatchStart(DWORD flags) {
    CInfoLogger::Instance().SetThreadName("Scan");
    LogTrace("SDK_DRIVERC::ScanBatchStart(%d) start", static_cast<int>(flags));
    LogTrace("SDKBaseClassC::ScanBatchStart() start");
    // The kit's batch is already started when the core's step throws, so a failure here leaves the
    // kit's step done.
    SDKBaseClassC::ScanBatchStart(flags);
    LogTrace("SDKBaseClassC::ScanBatchStart() end");
    ThrowingStep(m_scan, &IOrvScanCtrlEx::ScanBatchStart, flags, "ScanBatchStart error %d");
    LogTrace("SDK_DRIVERC::ScanBatchStart() end");
}

BOOL SDK_DRIVERC::ScanPageLoaded(DWORD flags) {
    LogTrace("SDK_DRIVERC::ScanPageLoaded(%d) start", static_cast<int>(flags));
    // In simulation, holding Shift stands for an empty feeder.
    if (KitSimulation() && (GetAsyncKeyState(VK_SHIFT) & kKeyDown)) {
        LogTrace("SimulationMode");
        LogTrace("GetAsyncKeyState(VK_SHIFT)&0x8000");
        LogTrace("ScanPageLoaded returns false (SimulationMode)");
        return FALSE;
    }
    UINT32 state = 0;
    const int rc = ScanOf(m_scan).ScanPageLoaded(static_cast<int>(flags), &state);
    if (rc != kOk) {
        LogError("ScanPageLoaded error %d", rc);
        throw rc;
    }
    LogTrace("SDK_DRIVERC::ScanPageLoaded() end");
    // State starts at 0, so a core that returns kOk without setting it reads as no page loaded.
    return state == kStateLoaded ? TRUE : FALSE;
}

void SDK_DRIVERC::ScanPageStart(DWORD flags) {
    LogTrace("SDK_DRIVERC::ScanPageStart(%d) start", static_cast<int>(flags));
    // The window tag is looked up only for the log line; a missing tag is shown as 0.
    kit::SDKTagBaseC* window = FindTag(TAG_WINDOW);
    LogTrace("Current Window is %d", window ? static_cast<int>(window->GetLong(0)) : 0);
    SDKBaseClassC::ScanPageStart(flags);
    const int rc = ScanOf(m_scan).ScanPageStart(static_cast<int>(flags));
    if (rc != kOk) {
        // kNoPage is thrown like the other codes but logged at trace level, so running out of
        // pages does not show up as an error.
        LogAt(rc == kNoPage ? kLogTrace : kLogError, "ScanPageStart error %d", rc);
        throw rc;
    }
    LogTrace("SDK_DRIVERC::ScanPageStart() end");
}

// Passes one piece of page data from the core to the kit. The core writes into a stream made for
// this call, Take removes the message, and the caller owns what lands in *msg. The output is
// nulled first, so it holds no stale pointer when the step throws.
void SDK_DRIVERC::ScanReadData(kit::SDKMsgC** msg, DWORD flags) {
    if (msg) *msg = nullptr;
    auto* stream = new CReadDataStream();
    // A missing core becomes an ordinary code here, where ScanOf would throw at once, so that the
    // stream is released on the same path as after a core failure.
    const int rc = m_scan ? m_scan->ScanReadData(stream, static_cast<int>(flags)) : kEmptyEntry;
    if (rc != kOk) {
        stream->Release();  // a piece written before the failure goes with it
        // The end of the zone is an expected answer and is only traced, but it is still thrown, as
        // that is how the kit learns of it.
        if (rc == kEndOfZone) LogTrace("PIX_ERR_ENDZONE");
        else LogError("ERROR %d in SDK_DRIVERC::ScanReadData()", rc);
        throw rc;
    }
    // Take must come before Release: the stream's destructor destroys a message it still holds. If
    // the core wrote nothing, data is null and the caller gets a null message with no error.
    CReadDataMsg* data = stream->Take();
    stream->Release();
    // Without an output pointer nobody takes over the message, so it is destroyed here.
    if (msg) *msg = data;
    else if (data) data->Destroy();
}

// The core finishes first and its failure is not thrown, so the kit's step runs even after a core
// error.
void SDK_DRIVERC::ScanPageFinish(DWORD flags) {
    LogTrace("SDK_DRIVERC::ScanPageFinish(%d) start", static_cast<int>(flags));
    const int rc = CoreOrNothing(m_scan, &IOrvScanCtrlEx::ScanPageFinish, flags);
    if (rc != kOk) LogError("ScanPageFinish(dwFlags) error %d", rc);
    SDKBaseClassC::ScanPageFinish(flags);
    LogTrace("SDK_DRIVERC::ScanPageFinish() end");
}

void SDK_DRIVERC::ScanPageToAppFinish(DWORD flags) {
    LogTrace("SDK_DRIVERC::ScanPageToAppFinish(%d) start", static_cast<int>(flags));
    // Here the kit goes first, the reverse of ScanPageFinish and ScanBatchFinish.
    SDKBaseClassC::ScanPageToAppFinish(flags);
    const int rc = CoreOrNothing(m_scan, &IOrvScanCtrlEx::ScanPageToAppFinish, flags);
    if (rc != kOk) LogError("m_scan->ScanPageToAppFinish(%d) error %d", static_cast<int>(flags), rc);
    LogTrace("SDK_DRIVERC::ScanPageToAppFinish() end");
}

void SDK_DRIVERC::ScanBatchFinish(DWORD flags) {
    LogTrace("SDK_DRIVERC::ScanBatchFinish(%d) start", static_cast<int>(flags));
    const int rc = CoreOrNothing(m_scan, &IOrvScanCtrlEx::ScanBatchFinish, flags);
    if (rc != kOk) LogError("ScanBatchFinish(dwFlags) error %d", rc);
    LogTrace("SDKBaseClassC::ScanBatchFinish() start");
    // The kit closes its batch last, after the core has had its turn, mirroring ScanBatchStart,
    // where the kit goes first.
    SDKBaseClassC::ScanBatchFinish(flags);
    LogTrace("SDKBaseClassC::ScanBatchFinish() end");
    LogTrace("SDK_DRIVERC::ScanBatchFinish()");
}

void SDK_DRIVERC::ScanCancel(DWORD flags) {
    LogTrace("SDK_DRIVERC::ScanCancel(%d) start", static_cast<int>(flags));
    // The kit's cancel comes first, so it has run even when the core is missing or fails and the
    // code is thrown.
    SDKBaseClassC::ScanCancel(flags);
    ThrowingStep(m_scan, &IOrvScanCtrlEx::ScanCancel, flags, "ScanCancel() error %d");
    LogTrace("SDK_DRIVERC::ScanCancel() end");
}

void SDK_DRIVERC::ScanStop(DWORD flags) {
    LogTrace("SDK_DRIVERC::ScanStop(%d) start", static_cast<int>(flags));
    SDKBaseClassC::ScanStop(flags);
    ThrowingStep(m_scan, &IOrvScanCtrlEx::ScanStop, flags, "ScanStop() error %d");
    LogTrace("SDK_DRIVERC::ScanStop() end");
}

void SDK_DRIVERC::ScanForwardTags(DWORD flags) {
    LogTrace("SDK_DRIVERC::ScanForwardTags(%d) start", static_cast<int>(flags));
    SDKBaseClassC::ScanForwardTags(flags);
    // The core is called only after the kit's own forwarding has returned; if the kit's step
    // throws, the core's is not reached.
    ThrowingStep(m_scan, &IOrvScanCtrlEx::ScanForwardTags, flags, "ScanForwardTags error %d");
    LogTrace("SDK_DRIVERC::ScanForwardTags() end");
}

}  // namespace orv::pxn
