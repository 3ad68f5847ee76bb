// The application side of scanning: the stack, page, zone and data messages.
// Per page an application (or a driver in front of this one) sends
// PIX_DRV_STACK, NSTACK, NPAGE, NZONE, FORWARD (the page's tags go to the
// next driver), NDATA, DATA until end of zone, EZONE, EPAGE (the tags after
// the data go to the next driver), ESTACK; SCANAHEADCLEAR ends the batch.
#include <cstdio>
#include <cstring>

#include "KitCapabilities.h"
#include "SDKDriverBaseC.h"
#include "SDKMsg.h"
#include "SDKScanThreadC.h"
#include "orv/IsisErrors.h"

extern "C" int32_t ORV_STDCALL PixMain(uint32_t data, uint32_t message, int32_t p1, int32_t p2);

namespace orv::kit {

using namespace isis;

namespace {
bool IsTagKind(int kind) {
    return kind == kMsgTagLong || kind == kMsgTagRational || kind == kMsgTagAscii || kind == kMsgBardataReady ||
           kind == kMsgEndorserDataStart || kind == kMsgEndorserDataReady;
}
enum HandleKind : uint32_t { kStackHandle = 1, kPageHandle = 2, kZoneHandle = 3 };
}  // namespace

void SDKDriverBaseC::FillHandle(PixDrvHandle* handle, uint32_t kind) {
    handle->entry = PixMain;
    handle->module = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_hModule));
    handle->data = m_hRuntime;
    handle->help = kind;
}

DWORD SDKDriverBaseC::ScanWaitTimeout() {
    const uintptr_t ms =
        DeviceCapability(cap::kScanWaitTimeout, CapabilityValue(cap::kScanWaitTimeout, cap::kScanWaitDefaultMs));
    return ms == 0 ? cap::kScanWaitDefaultMs : static_cast<DWORD>(ms);
}

// The scan thread queued nothing for the page within the bound (its driver
// hangs in a device wait): the application gets -4405 now and for the rest
// of the batch instead of waiting for ever; clearing the batch ends it.
int SDKDriverBaseC::ScanStalled(const char* where) {
    m_bStalled = true;
    char line[160];
    std::snprintf(line, sizeof line, "isiskit %s: no message from the scan thread within %lu ms (-4405)\n", where,
                  static_cast<unsigned long>(ScanWaitTimeout()));
    OutputDebugStringA(line);
    return kDeviceNotAnswering;
}

int SDKDriverBaseC::StartBatch() {
    if (m_pScan) return kOk;
    // The batch works on its own copy of the settings.
    for (auto& entry : Tags()) entry.tag->CopySettingsToBatch();
    m_qScan.Abort(false);
    m_qScan.Clear();
    m_bCancelRequested = 0;
    m_bStopRequested = 0;
    m_bBatch = 1;
    m_pScan = new SDKScanThreadC(this);
    const int rc = m_pScan->Start();
    if (rc != kOk) {
        delete m_pScan;
        m_pScan = nullptr;
        m_bBatch = 0;
    }
    return rc;
}

void SDKDriverBaseC::ScanAheadClearInternal() {
    if (m_pScan) {
        const bool midPage = m_bPagePending;
        m_qScan.Abort(true);  // a scan thread waiting for room gives up
        m_pScan->Finish(midPage);
        delete m_pScan;
        m_pScan = nullptr;
    }
    m_bBatch = 0;
    m_qScan.Abort(false);
    m_qScan.Clear();
    if (m_pPartial) m_pPartial->Destroy();
    m_pPartial = nullptr;
    m_bPagePending = false;
    m_bDataEnded = false;
    m_bStalled = false;
}

int SDKDriverBaseC::AskPageLoaded(int32_t* answer) {
    if (m_bStalled) return kDeviceNotAnswering;
    if (m_bPagePending) {
        *answer = kStackPageLoaded;
        return kOk;
    }
    int rc = StartBatch();
    if (rc != kOk) return rc;
    BOOL loaded = FALSE;
    rc = m_pScan->NextPage(&loaded);
    if (rc != kOk || !loaded) {
        ScanAheadClearInternal();  // the batch is over
        if (rc != kOk) return rc;
        *answer = kStackNoPage;
        return kOk;
    }
    m_bPagePending = true;
    m_bDataEnded = false;
    m_dataEndCode = 0;
    *answer = kStackPageLoaded;
    return kOk;
}

// A tag value from the queue: stored into the tag when it takes scan values,
// then sent on to the next driver.
int SDKDriverBaseC::DeliverTagMessage(SDKMsgC* msg) {
    const int kind = msg->Type();
    int rc = kOk;
    if (kind == kMsgTagLong || kind == kMsgTagRational || kind == kMsgTagAscii) {
        auto* tagMsg = static_cast<SDKMsgTagC*>(msg);
        SDKTagBaseC* tag = FindTag(tagMsg->m_wTag);
        const bool store = tag && tag->TakesScanValues();
        if (kind == kMsgTagLong) {
            const int32_t v = static_cast<SDKMsgTagLongC*>(msg)->m_lValue;
            if (store) tag->SetLongValue(0, v);
            rc = ForwardToNext(PIX_TAG_SET_LONG, tagMsg->m_wTag, v);
        } else if (kind == kMsgTagRational) {
            auto* r = static_cast<SDKMsgTagRatC*>(msg);
            int32_t pair[2] = {r->m_lNumerator, r->m_lDenominator};
            if (store) tag->SetRationalValue(0, {pair[0], pair[1]});
            rc = ForwardToNext(PIX_TAG_SET_RATIONAL, tagMsg->m_wTag, static_cast<int32_t>(reinterpret_cast<intptr_t>(pair)));
        } else {
            const std::string& text = static_cast<SDKMsgTagAsciiC*>(msg)->m_text;
            if (store) tag->SetAsciiValue(text.c_str());
            rc = ForwardToNext(PIX_TAG_SET_ASCII, tagMsg->m_wTag,
                               static_cast<int32_t>(reinterpret_cast<intptr_t>(text.c_str())));
        }
    } else if (kind == kMsgBardataReady) {
        rc = ForwardToNext(PIX_DRV_BARDATAREADY, 0, 0);
    }
    msg->Destroy();
    return rc;
}

// The caller's handle is this driver's; the next one fills a copy of its own,
// which is dropped (a chain's end would fill it with its own entry).
int SDKDriverBaseC::ForwardHandleCopy(uint16_t msg, int32_t p1) {
    PixDrvHandle copy{};
    return ForwardToNext(msg, p1, static_cast<int32_t>(reinterpret_cast<intptr_t>(&copy)));
}

int SDKDriverBaseC::HandleScanMessage(uint16_t msg, int32_t p1, int32_t p2) {
    auto* handle = reinterpret_cast<PixDrvHandle*>(static_cast<intptr_t>(p2));
    switch (msg) {
    /* PIX_DRV_STACK: is a page loaded? 1 no, 2 yes */
    case PIX_DRV_STACK: {
        if (!p2) return kBadArgument;
        int32_t answer = kStackNoPage;
        const int rc = AskPageLoaded(&answer);
        if (rc != kOk) return rc;
        *reinterpret_cast<int32_t*>(static_cast<intptr_t>(p2)) = answer;
        return kOk;
    }
    /* PIX_DRV_NSTACK */
    case PIX_DRV_NSTACK: {
        if (!handle) return kBadArgument;
        const int rc = StartBatch();
        if (rc != kOk) return rc;
        FillHandle(handle, kStackHandle);
        ForwardHandleCopy(msg, p1);
        return kOk;
    }
    /* PIX_DRV_NPAGE: opens the page that PIX_DRV_STACK found, or asks now */
    case PIX_DRV_NPAGE: {
        if (!handle) return kBadArgument;
        int32_t answer = kStackNoPage;
        const int rc = AskPageLoaded(&answer);
        if (rc != kOk) return rc;
        if (answer != kStackPageLoaded) return kNoPage;
        FillHandle(handle, kPageHandle);
        ForwardHandleCopy(msg, p1);
        return kOk;
    }
    /* PIX_DRV_NZONE */
    case PIX_DRV_NZONE:
        if (!handle) return kBadArgument;
        if (!m_bPagePending) return kNoPage;
        FillHandle(handle, kZoneHandle);
        ForwardHandleCopy(msg, p1);
        return kOk;
    /* PIX_DRV_FORWARD: the tags before the page data go to the next driver */
    case PIX_DRV_FORWARD:
        if (m_bStalled) return kDeviceNotAnswering;
        if (!m_bPagePending) return kNoPage;
        for (;;) {
            const int kind = m_qScan.PeekType(ScanWaitTimeout());
            if (kind < 0) return m_qScan.m_lAbort ? kCancelled : ScanStalled("PIX_DRV_FORWARD");
            if (!IsTagKind(kind)) return kOk;
            const int rc = DeliverTagMessage(m_qScan.GetBuffer(0));
            if (rc != kOk) return rc;
        }
    /* PIX_DRV_NDATA */
    case PIX_DRV_NDATA:
        ForwardToNext(msg, p1, p2);
        return kOk;
    /* PIX_DRV_DATA: bytes placed (0 or more), or the ISIS code in the high word */
    case PIX_DRV_DATA: {
        uint8_t* out = reinterpret_cast<uint8_t*>(static_cast<intptr_t>(p2));
        if (!out) return kBadArgument;
        if (m_bStalled) return DataError(kDeviceNotAnswering);
        if (!m_bPagePending) return DataError(kNoPage);
        const uint32_t length = static_cast<uint16_t>(p1 & 0xFFFF);
        const bool wait = IndexOf(p1) != 0;
        uint32_t copied = 0;
        while (copied < length && !m_bDataEnded) {
            if (m_pPartial) {
                uint32_t n = m_pPartial->m_dwCount - m_dwPartialUsed;
                if (n > length - copied) n = length - copied;
                std::memcpy(out + copied, m_pPartial->Bytes() + m_dwPartialUsed, n);
                copied += n;
                m_dwPartialUsed += n;
                if (m_dwPartialUsed >= m_pPartial->m_dwCount) {
                    m_pPartial->Destroy();
                    m_pPartial = nullptr;
                }
                continue;
            }
            const bool waits = copied == 0 && wait;
            const int kind = m_qScan.PeekType(waits ? ScanWaitTimeout() : 0);
            if (kind < 0) {
                if (m_qScan.m_lAbort && copied == 0) return DataError(kCancelled);
                if (waits) return DataError(ScanStalled("PIX_DRV_DATA"));
                break;  // nothing more queued yet
            }
            if (kind == kMsgData) {
                m_pPartial = static_cast<SDKMsgDataC*>(m_qScan.GetBuffer(0));
                m_dwPartialUsed = 0;
            } else if (IsTagKind(kind)) {
                DeliverTagMessage(m_qScan.GetBuffer(0));
            } else if (kind == kMsgEndOfPage) {
                m_bDataEnded = true;  // left for EPAGE
                m_dataEndCode = kEndOfZone;
            } else {
                SDKMsgC* marker = m_qScan.GetBuffer(0);
                m_bDataEnded = true;
                m_dataEndCode = kind == kMsgScanError ? static_cast<SDKMsgSignalC*>(marker)->Code() : kEndOfZone;
                marker->Destroy();
            }
        }
        if (copied > 0) return static_cast<int32_t>(copied);
        return m_bDataEnded ? DataError(m_dataEndCode) : 0;
    }
    /* PIX_DRV_EZONE */
    case PIX_DRV_EZONE:
        ForwardToNext(msg, p1, p2);
        return kOk;
    /* PIX_DRV_EPAGE: the rest of the page (data unread is dropped), its later tags to the next driver */
    case PIX_DRV_EPAGE:
        if (m_bStalled) {
            ForwardToNext(msg, p1, p2);
            return kDeviceNotAnswering;
        }
        if (m_bPagePending) {
            if (m_pPartial) m_pPartial->Destroy();
            m_pPartial = nullptr;
            for (;;) {
                SDKMsgC* m = m_qScan.GetBuffer(ScanWaitTimeout());
                if (!m && !m_qScan.m_lAbort) {
                    ScanStalled("PIX_DRV_EPAGE");
                    ForwardToNext(msg, p1, p2);
                    return kDeviceNotAnswering;
                }
                if (!m) break;
                const int kind = m->Type();
                if (kind == kMsgEndOfPage) {
                    m->Destroy();
                    break;
                }
                if (IsTagKind(kind)) DeliverTagMessage(m);
                else m->Destroy();
            }
            m_bPagePending = false;
            m_bDataEnded = false;
            if (m_pScan) m_pScan->PageTaken();
        }
        ForwardToNext(msg, p1, p2);
        return kOk;
    /* PIX_DRV_ESTACK */
    case PIX_DRV_ESTACK:
        ForwardToNext(msg, p1, p2);
        return kOk;
    /* PIX_DRV_SCANAHEADCLEAR: drops what was scanned ahead and ends the batch */
    case PIX_DRV_SCANAHEADCLEAR:
        // The application ends the batch: mid-page that cancels the scan,
        // between pages it stops it. The driver sees the request in its
        // ScanCancel or ScanStop and in the flags it reports.
        if (m_pScan) {
            if (m_bPagePending) m_bCancelRequested = 1;
            else m_bStopRequested = 1;
        }
        ScanAheadClearInternal();
        return kOk;
    default:
        return kBadArgument;
    }
}

}  // namespace orv::kit
