// The feeder scan sequence of CHopper: stack, page, zone and data from the
// host driver, the forwarding of the queued tag values to the core, scan-ahead
// on and off, the panel-scan cancel call-back, job separation, the TWAIN
// host's manual feed and the flatbed-only simulation switch.
#include <windows.h>

#include <memory>
#include <new>
#include <vector>

#include "FeederLog.h"
#include "FeederMsgQueue.h"
#include "FeederResult.h"
#include "Hopper.h"
#include "orv/IsisErrors.h"
#include "orv/OrvSDKDriver.h"
#include "orv/EntryGuard.h"

namespace orv::feeder {
using namespace isis;

namespace {

constexpr uint16_t TAG_SCANAHEAD = 1293;
constexpr uint16_t TAG_MANUALFEED = 4193;
constexpr uint16_t TAG_SCANTYPE = 1300;
constexpr uint16_t TAG_AUTOREMOVE_WHITE_PAGES = 5440;
constexpr uint16_t TAG_JOBSEPDETECTED = 1448;
constexpr uint16_t TAG_PANEL_CALLBACK = 2176;
constexpr int32_t kScanTypeDuplex = 4;
// Serves as buffer size, as the length asked of the host and as the highest count accepted from
// it.
constexpr uint16_t kReadBytes = 8192;
constexpr uint16_t kReadWait = 42;

// The cancel query of the panel call-back: the core's adapter while a panel
// scan is under way (one reference held), else null.
IOrvSDKDriverC2* volatile g_cancelQuery = nullptr;

// Takes over the caller's reference to the new query and releases the one held before; null just
// clears. The exchange is atomic, so two overlapping calls cannot both release the same old
// pointer.
void SetCancelQuery(IOrvSDKDriverC2* query) {
    auto* old = static_cast<IOrvSDKDriverC2*>(
        InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&g_cancelQuery), query));
    if (old) old->Release();
}

// Answers true for a nonzero DWORD value alone. A missing key, a missing value or another type
// means the simulation is off.
bool IsFlatbedOnlySimulation() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Norvi Electronics Inc.\\XB360", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, value = 0, size = sizeof value;
    const LONG rc = RegQueryValueExA(key, "simulation_flatbed_only", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_DWORD && value != 0;
}

using GetCurrentStateFn = int(WINAPI*)();

// Asks the first module for the TWAIN state and falls back to the second when the first is not
// loaded or lacks the export. The answer is 0 when neither can tell.
int TwainState() {
    int state = 0;
    HMODULE m_hm = GetModuleHandleA("PLT470.ds");
    if (m_hm) {
        auto fn = reinterpret_cast<GetCurrentStateFn>(reinterpret_cast<void*>(GetProcAddress(m_hm, "GetCurrentState")));
        if (fn) {
            state = fn();
            LogTrace("Current State is %d", state);
            return state;
        }
        LogTrace("GetProcAddress of GetProcAddress(m_hm, \"GetCurrentState\") is error(1) %d",
                 static_cast<int>(GetLastError()));
    }
    m_hm = GetModuleHandleA("XB360.org");
    if (!m_hm) {
        LogTrace("GetModuleHandle(_T(\"XB360.org\")) error %d", static_cast<int>(GetLastError()));
    } else {
        auto fn = reinterpret_cast<GetCurrentStateFn>(reinterpret_cast<void*>(GetProcAddress(m_hm, "GetCurrentState")));
        if (fn) state = fn();
        else
            LogTrace("GetProcAddress of GetProcAddress(m_hm, \"GetCurrentState\") is error(2) %d",
                     static_cast<int>(GetLastError()));
    }
    LogTrace("Current State is %d", state);
    return state;
}

// A TWAIN host that has not enabled its data source yet must not start a
// manual-feed wait from the page query: manual feed is off for the query.
class CKeepManualFeedInCaseOfTwainApp {
public:
    explicit CKeepManualFeedInCaseOfTwainApp(CFeederDriver* feeder) {
        LogTrace("CKeepManualFeedInCaseOfTwainApp() start");
        if (GetModuleHandleA("twpix32.dll")) {
            const int state = TwainState();
            // In TWAIN's numbering a source is open in state 4 and enabled in state 5, so 1 to 4
            // mean not yet enabled. State 0, the answer when no module could tell, leaves manual
            // feed alone.
            if (state >= 1 && state <= 4) {
                LogTrace("Twain Application");
                LogTrace("Pre Enable Ds");
                m_pkeep = new (std::nothrow) Keep{feeder, 0};
                if (!m_pkeep) {
                    LogTrace("memory error %s %d", FEEDER_FILE, __LINE__);
                } else {
                    // Read before the tag is zeroed, because the destructor writes this value
                    // back.
                    feeder->GetLong(TAG_MANUALFEED, &m_pkeep->saved);
                    feeder->SetLong(TAG_MANUALFEED, 0);
                }
            }
        }
        LogTrace("CKeepManualFeedInCaseOfTwainApp() end");
    }
    ~CKeepManualFeedInCaseOfTwainApp() {
        LogTrace("~CKeepManualFeedInCaseOfTwainApp() start");
        // Null when the constructor changed nothing, be it for the host, the state or a failed
        // allocation; then there is nothing to restore.
        if (m_pkeep) {
            LogTrace("Twain Application delete m_pkeep.");
            m_pkeep->feeder->SetLong(TAG_MANUALFEED, m_pkeep->saved);
            delete m_pkeep;
        }
        LogTrace("~CKeepManualFeedInCaseOfTwainApp() end");
    }
    CKeepManualFeedInCaseOfTwainApp(const CKeepManualFeedInCaseOfTwainApp&) = delete;
    CKeepManualFeedInCaseOfTwainApp& operator=(const CKeepManualFeedInCaseOfTwainApp&) = delete;

private:
    struct Keep {
        CFeederDriver* feeder;
        int32_t saved;
    };
    Keep* m_pkeep = nullptr;
};

}  // namespace

// Runs when the host driver asks during a panel scan. Without a stored query the answer is 0, so
// the scan goes on.
int ORV_STDCALL PanelScanCancelCallback() {
    IOrvSDKDriverC2* query = g_cancelQuery;
    if (query && query->IsCancelRequested()) {
        LogTrace("cancel");
        return 1;
    }
    return 0;
}

bool CHopper::IsScanAhead() {
    // Preset to 1, so a failed read that leaves the value alone counts as scan-ahead on. A value
    // other than 1 counts as off.
    int32_t value = 1;
    const int32_t rc = m_feeder->GetLong(TAG_SCANAHEAD, &value);
    if (rc != 0) LogTrace("PixTagGetLong error %d", rc);
    return value == 1;
}

void CHopper::ResetPanel() {
    if (m_panel) m_panel->ResetPanel();
}

// --- page query ---

int CHopper::ScanPageLoaded(int flags, UINT32* result) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        // This thread is also the one that empties the queue. Marking it first means that a push
        // made on it during a host call fails on a full queue instead of blocking for a place that
        // it alone would free.
        g_MsgQueue.SetPopThread(GetCurrentThreadId());
        LogTrace("CHopper::ScanPageLoaded(%d) start", flags);
        if (!result) {
            LogTrace("error %s %d", FEEDER_FILE, __LINE__);
            return kBadArgument;
        }
        // Tested ahead of the driver check, so the simulation answers "no page" even when no host
        // driver is loaded.
        if (IsFlatbedOnlySimulation()) {
            LogTrace("Flatbed Only Simulation Mode");
            *result = kStackNoPage;
            return 0;
        }
        if (!m_feeder || !m_feeder->IsLoaded()) return kBadArgument;
        int rc;
        {
            // Lives in its own block, so manual feed is off for both the scan-ahead read and the
            // page query, and is put back before the result is logged.
            CKeepManualFeedInCaseOfTwainApp keep(m_feeder.get());
            rc = IsScanAhead() ? ScanPageLoadedForScanAheadYes(flags, result) : ScanPageLoadedForScanAheadNo(flags, result);
        }
        LogTrace("CHopper::ScanPageLoaded() end %d", static_cast<int>(*result));
        return rc;
    });
}

int CHopper::ScanPageLoadedForScanAheadYes(int flags, UINT32* result) {
    LogTrace("CHopper::ScanPageLoadedForScanAheadYes(%d) start", flags);
    const int32_t rc = m_feeder->DrvSend(PIX_DRV_STACK, 1, Ptr(result));
    // Just negative codes are failures here; a positive one still returns 0 with whatever answer
    // the host stored.
    if (rc < 0) {
        LogTrace("m_feeder->DrvPageLoaded() error 0x%x", static_cast<unsigned>(rc));
        return HResultToPixError(rc);
    }
    LogTrace("CHopper::ScanPageLoadedForScanAheadYes() end %d", static_cast<int>(*result));
    return 0;
}

int CHopper::ScanPageLoadedForScanAheadNo(int flags, UINT32* result) {
    LogTrace("CHopper::ScanPageLoadedForScanAheadNo(%d) start", flags);
    const int32_t rc = m_feeder->DrvSend(PIX_DRV_STACK, 1, Ptr(result));
    // With scan-ahead off, a nonzero code ends the scan at once, though just a negative one is
    // returned as an error. A positive code together with "no page" runs the finish twice; the
    // second run finds the handles empty and the link gone, but sends the clear message again.
    if (rc != 0) {
        ScanFinishForScanAheadNo();
        if (rc < 0) {
            LogTrace("m_feeder->DrvPageLoaded() error 0x%x", static_cast<unsigned>(rc));
            return HResultToPixError(rc);
        }
    }
    if (*result == kStackNoPage) {
        LogTrace("no page");
        ScanFinishForScanAheadNo();
    }
    LogTrace("CHopper::ScanPageLoadedForScanAheadNo() end %d", static_cast<int>(*result));
    return 0;
}

int CHopper::ScanCancel(int flags) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogTrace("CHopper::ScanCancel(%d) start", flags);
        ResetPanel();
        if (m_feeder) {
            const int32_t rc = m_feeder->DrvSend(PIX_DRV_SCANAHEADCLEAR, 0, 0);
            // A refusal by the host is logged and cancelling still answers 0.
            if (rc != 0) LogTrace("m_feeder->DrvSend(PIX_DRV_SCANAHEADCLEAR, 0, 0) err %d  %s, %d", rc, FEEDER_FILE, __LINE__);
        }
        LogTrace("CHopper::ScanCancel() end");
        return 0;
    });
}

// --- batch ---

void CHopper::DisposePanelRecord(PanelRecord* record) {
    if (!record) return;
    // The query goes before the tag is restored, so a call-back that starts between the two steps
    // answers 0.
    SetCancelQuery(nullptr);
    // The old value is written back just when this record replaced it; otherwise the saved 0 would
    // overwrite the host's own setting.
    if (record->installed && record->feeder) record->feeder->SetLong(TAG_PANEL_CALLBACK, record->saved);
    delete record;
}

// Prepares a batch: raises the scanning event, runs the host workarounds, installs the cancel
// call-back when manual feed is on, then branches on scan-ahead to load and link the mini driver.
int CHopper::ScanBatchStart(int flags) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        g_MsgQueue.SetPopThread(GetCurrentThreadId());
        LogTrace("CHopper::ScanBatchStart(%d) start", flags);
        if (!m_feeder || !m_feeder->IsLoaded() || !m_scan) return kBadArgument;
        if (!m_scanningEvent) {
            // Manual reset keeps the event signalled until ScanBatchFinish resets it, however many
            // waits it satisfies. CreateEventA opens an existing event of that name, whose state
            // may differ from the one asked for here, hence the explicit SetEvent.
            m_scanningEvent = CreateEventA(nullptr, TRUE, FALSE, "FeederScanning");
            if (!m_scanningEvent) {
                LogTrace("CreateEvent() error %d %s %d", static_cast<int>(GetLastError()), FEEDER_FILE, __LINE__);
                return kBadArgument;
            }
            if (!SetEvent(m_scanningEvent)) {
                LogTrace("SetEvent() error %d %s %d", static_cast<int>(GetLastError()), FEEDER_FILE, __LINE__);
                CloseHandle(m_scanningEvent);
                m_scanningEvent = nullptr;
                return kBadArgument;
            }
        }
        CounterMeasureForPellamDriver(m_feeder.get());
        CounterMeasureForPellamDriver2(m_feeder.get());

        // An earlier batch's record (left by a failed batch start, which the core
        // does not finish) goes first: disposing of it after the new call-back is
        // installed would clear the new cancel query and restore the old value.
        DisposePanelRecord(m_panelRecord);
        m_panelRecord = nullptr;

        auto* record = new (std::nothrow) PanelRecord();
        if (!record) {
            LogTrace("no memory %s %d", FEEDER_FILE, __LINE__);
            return kOutOfMemory;
        }
        record->feeder = m_feeder.get();
        SetCancelQuery(nullptr);
        int32_t manual = 0;
        m_feeder->GetLong(TAG_MANUALFEED, &manual);
        if (manual != 0) {
            record->installed = true;
            LogTrace("PanelScan");
            IOrvSDKDriverC2* query = nullptr;
            const HRESULT hr = m_driver ? m_driver->QueryInterface(IID_IOrvSDKDriverC2, reinterpret_cast<void**>(&query))
                                        : E_NOINTERFACE;
            // Failing to get the query does not stop the batch: the call-back is still installed
            // and answers 0 each time.
            if (FAILED(hr) || !query) LogError("error 0x%x, %s, %d", static_cast<unsigned>(hr), FEEDER_FILE, __LINE__);
            else SetCancelQuery(query);
            // The host's present call-back value must be read before the next line replaces it;
            // DisposePanelRecord puts it back.
            m_feeder->GetLong(TAG_PANEL_CALLBACK, &record->saved);
            m_feeder->SetLong(TAG_PANEL_CALLBACK, Ptr(reinterpret_cast<const void*>(&PanelScanCancelCallback)));
        }
        // Stored before the branch below, so if that start fails the next batch start,
        // ScanBatchFinish or the destructor can still restore the host's tag.
        m_panelRecord = record;

        const bool ahead = IsScanAhead();
        LogTrace("CHopper::ScanBatchStart() end");
        return ahead ? ScanBatchStartForScanAheadYes(flags) : ScanBatchStartForScanAheadNo(flags);
    });
}

int CHopper::ScanBatchStartForScanAheadYes(int flags) {
    LogTrace("CHopper::ScanBatchStartForScanAheadYes(%d) start", flags);
    UINT32 answer = kStackPageLoaded;
    // Goes through the public query, so the flatbed simulation and the manual-feed guard apply
    // here too. Success with any answer but kStackPageLoaded becomes kNoPage, before anything is
    // loaded or linked.
    int rc = ScanPageLoaded(flags, &answer);
    if (rc != 0) return rc;
    if (answer != kStackPageLoaded) return kNoPage;
    LogTrace("ClearQueue() start");
    // Emptied before linking, so leftovers of an earlier scan are not forwarded as tags of this
    // one.
    ClearQueue();
    LogTrace("ClearQueue() end");
    LogTrace("m_scan->InitMiniDvr() start");
    // ScanFinish unloads the mini driver, so a later batch has to load it again; right after Init
    // this finds it loaded and returns 0.
    rc = m_scan->InitMinDvr();
    LogTrace("m_scan->InitMiniDvr() end");
    if (rc != 0) return HResultToPixError(rc);
    LogTrace("m_scan->Link() start");
    rc = m_scan->Link();
    LogTrace("m_scan->Link() end");
    if (rc != 0) return HResultToPixError(rc);
    LogTrace("CHopper::ScanBatchStartForScanAheadYes() end");
    return 0;
}

int CHopper::ScanBatchStartForScanAheadNo(int flags) {
    LogTrace("CHopper::ScanBatchStartForScanAheadNo(%d) start", flags);
    LogTrace("m_scan->InitMiniDvr() start");
    int rc = m_scan->InitMinDvr();
    LogTrace("m_scan->InitMiniDvr() end");
    if (rc == 0) {
        LogTrace("m_scan->Link() start");
        // Returns 0 at once if the link still stands, as it does after the first of two duplex
        // batches, when the finish was put off.
        rc = m_scan->Link();
        LogTrace("m_scan->Link() end");
    }
    if (rc != 0) {
        // A failed load or link undoes the whole setup here, unlike the scan-ahead start, which
        // just returns the code.
        ScanFinishForScanAheadNo();
        return HResultToPixError(rc);
    }
    LogTrace("CHopper::ScanBatchStartForScanAheadNo(%d) end", flags);
    return 0;
}

// --- forwarding ---

int CHopper::ForwardOne(CFeederMsg* msg) {
    IOrvSDKDriverC2* adapter = nullptr;
    // Each message takes one adapter reference and gives it back at the end. Without an adapter
    // the value is skipped and the result stays 0, so the queue still drains.
    if (m_driver) m_driver->QueryInterface(IID_IOrvSDKDriverC2, reinterpret_cast<void**>(&adapter));
    IOrvSDKDriverC* driver = adapter;
    int rc = 0;
    // The tag is the low word of the first argument: 0x00010514 gives 0x0514, which is 1300.
    const WORD tag = static_cast<WORD>(msg->m_first & 0xFFFF);
    // The message number alone decides the casts below, so whoever pushes must build the class
    // that matches it: text for ASCII, a pair for rational, a value for long. The second PutBuffer
    // argument tells the kinds apart: 0 long, 1 rational, 2 text, 3 bar data.
    switch (msg->m_msg) {
    case PIX_TAG_SET_ASCII:
        LogTrace("PIX_TAG_SET_ASCII");
        if (driver)
            rc = HResultToPixError(driver->PutBuffer(
                tag, 2, const_cast<char*>(static_cast<CFeederAsciiMsg*>(msg)->m_text.c_str())));
        break;
    case PIX_TAG_SET_LONG:
        LogTrace("PIX_TAG_SET_LONG");
        // A long travels inside the pointer argument itself, while text and rational pass an
        // address that stays valid just until the caller deletes the message.
        if (driver)
            rc = HResultToPixError(driver->PutBuffer(
                tag, 0, reinterpret_cast<void*>(static_cast<intptr_t>(static_cast<CFeederLongMsg*>(msg)->m_value))));
        break;
    case PIX_TAG_SET_RATIONAL:
        LogTrace("PIX_TAG_SET_RATIONAL");
        if (driver) rc = HResultToPixError(driver->PutBuffer(tag, 1, static_cast<CFeederRationalMsg*>(msg)->m_pair));
        break;
    case PIX_DRV_BARDATAREADY:
        LogTrace("PIX_DRV_BARDATAREADY");
        if (driver) rc = HResultToPixError(driver->PutBuffer(tag, 3, nullptr));
        break;
    // The end markers PIX_DRV_NDATA and PIX_DRV_ESTACK land here and yield 0, which lets
    // ScanForwardTags see them and stop.
    default:
        LogTrace("0x%x", static_cast<unsigned>(msg->m_msg));
        break;
    }
    if (adapter) adapter->Release();
    return rc;
}

// Forwards queued messages up to and including the next end marker, and leaves those behind it for
// a later call. With long, NDATA, long, ESTACK queued, the first call takes two messages and the
// second takes the other two.
int CHopper::ScanForwardTags(int flags) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        g_MsgQueue.SetPopThread(GetCurrentThreadId());
        LogTrace("CHopper::ScanForwardTags(0x%x) start", static_cast<unsigned>(flags));
        // Reads and clears the flag at the start, so it speaks for messages lost before this call.
        // The values that did arrive are still forwarded before the loss is reported.
        const bool dropped = g_MsgQueue.TakeOverflow();
        std::unique_ptr<CFeederMsg> msg;
        for (;;) {
            // The limit applies to each message, not to the whole call: ten messages arriving 4000
            // ms apart all get through.
            msg.reset(g_MsgQueue.Pop(kForwardWaitMs));
            if (!msg) {
                // The host never passed its end of data or stack on.
                LogError("ScanForwardTags: no PIX_DRV_NDATA or PIX_DRV_ESTACK within %u ms %s %d",
                         static_cast<unsigned>(kForwardWaitMs), FEEDER_FILE, __LINE__);
                // If a message was dropped, it may have been the end marker itself, so the timeout
                // is then reported as kOutOfMemory.
                return dropped ? kOutOfMemory : kBadArgument;
            }
            const int rc = ForwardOne(msg.get());
            // The smart pointer deletes the refused message; those after it stay queued.
            if (rc != 0) return rc;
            if (msg->m_msg == PIX_DRV_ESTACK || msg->m_msg == PIX_DRV_NDATA) break;
            LogTrace("0x%x", static_cast<unsigned>(msg->m_msg));
        }
        LogTrace(msg->m_msg == PIX_DRV_ESTACK ? "PIX_DRV_ESTACK" : "PIX_DRV_NDATA");
        LogTrace("g_MsgQueue.GetCount() is %d", g_MsgQueue.GetCount());
        LogTrace("CHopper::ScanForwardTags() end");
        if (dropped) {
            LogError("ScanForwardTags: a tag value was dropped (queue full) %s %d", FEEDER_FILE, __LINE__);
            return kOutOfMemory;
        }
        return 0;
    });
}

// Takes messages with a zero wait until the count is 0. Each Pop also frees a place, so a pusher
// blocked on a full queue may add another message, which the next count picks up. A Pop that
// yields null is harmless to delete.
void CHopper::ClearQueue() {
    LogTrace("CHopper::ClearQueue() start");
    while (g_MsgQueue.GetCount() != 0) delete g_MsgQueue.Pop(0);
    LogTrace("CHopper::ClearQueue() end");
}

// --- page ---

int CHopper::ScanPageStart(int flags) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        g_MsgQueue.SetPopThread(GetCurrentThreadId());
        LogTrace("CHopper::ScanPageStart(%d) start", flags);
        LogTrace("PixDrvPageLoaded (^^) start");
        if (!m_feeder || !m_scan) return kBadArgument;
        // Preset to "no page", so a host that returns 0 without storing an answer does not start a
        // scan.
        int32_t answer = kStackNoPage;
        int32_t rc = m_feeder->DrvSend(PIX_DRV_STACK, 1, Ptr(&answer));
        if (rc == 0 && answer != kStackPageLoaded) {
            ErrorProcInScanPageStart();
            return kNoPage;
        }
        if (rc == 0) {
            LogTrace("PixDrvPageLoaded (^^) end");
            struct Step {
                const char* start;
                const char* end;
                int (CFeederScanCtrl::*run)();
            } steps[] = {{"m_scan->StartStack() start", "m_scan->StartStack() end", &CFeederScanCtrl::StartStack},
                         {"m_scan->StartPage() start", "m_scan->StartPage() end", &CFeederScanCtrl::StartPage},
                         {"m_scan->StartZone() start", "m_scan->StartZone() end", &CFeederScanCtrl::StartZone},
                         {"m_scan->Forward() start", "m_scan->Forward() end", &CFeederScanCtrl::Forward},
                         {"m_scan->StartData() start", "m_scan->StartData() end", &CFeederScanCtrl::StartData}};
            // The order is fixed, as each start needs the handle opened by the one before, and
            // forwarding and data both need the zone. The first nonzero result ends the loop; if
            // StartPage fails, the zone is not attempted.
            for (const Step& step : steps) {
                LogTrace("%s", step.start);
                rc = (m_scan.get()->*step.run)();
                LogTrace("%s", step.end);
                if (rc != 0) break;
            }
        }
        if (rc != 0) {
            // Any nonzero code ends up here, positive ones included, whether from the page query
            // or from a step.
            ErrorProcInScanPageStart();
            return HResultToPixError(rc);
        }
        LogTrace("CHopper::ScanPageStart() end");
        return 0;
    });
}

void CHopper::ErrorProcInScanPageStart() {
    LogTrace("CHopper::ErrorProcInScanPageStart() start");
    // With scan-ahead on, nothing is undone here: handles already opened stay open until
    // EndHandles runs.
    if (!IsScanAhead()) {
        LogTrace("TAG_SCANAHEAD_NO");
        ScanFinishForScanAheadNo();
    }
    LogTrace("CHopper::ErrorProcInScanPageStart() end");
}

// Moves one block from the host to the sink. The caller repeats it until a nonzero code comes
// back, kEndOfZone being the regular end of the page's data.
int CHopper::ScanReadData(IOrvDataStream* sink, int flags) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogTrace("CHopper::ScanReadData(0x%x, 0x%x) start", Ptr(sink), static_cast<unsigned>(flags));
        if (!sink) return kOutOfMemory;
        if (!m_scan) return kBadArgument;
        std::vector<uint8_t> buffer;
        try {
            buffer.assign(kReadBytes, 0);
        } catch (...) {
            return kOutOfMemory;
        }
        // A negative result is a code, any other a byte count: 8192 is a full buffer, 8193 is
        // refused, and a short count writes just that many bytes.
        const int n = m_scan->ReadData(buffer.data(), kReadBytes, kReadWait);
        if (n < 0) {
            if (HResultToPixError(n) == kEndOfZone) {
                LogTrace("CHopper::ScanReadData() end(EndZone), %d", n);
                return kEndOfZone;
            }
            return HResultToPixError(n);
        }
        if (n > kReadBytes) {
            // More than the buffer holds: the host wrote past it or lies; nothing goes to the sink.
            LogError("host count %d above %d %s %d", n, static_cast<int>(kReadBytes), FEEDER_FILE, __LINE__);
            return kBadArgument;
        }
        const int rc = sink->Write(buffer.data(), static_cast<UINT>(n));
        // The sink's own code is returned as it is, without the mapping used for host codes.
        if (rc != 0) return rc;
        LogTrace("CHopper::ScanReadData() end, %d", 0);
        return 0;
    });
}

void CHopper::EndHandles() {
    struct Step {
        const char* start;
        const char* error;
        const char* end;
        int (CFeederScanCtrl::*run)();
    } steps[] = {{"m_scan->EndZone() start", "EndZone err %d  %s, %d", "m_scan->EndZone() end", &CFeederScanCtrl::EndZone},
                 {"m_scan->EndPage() start", "EndPage err %d  %s, %d", "m_scan->EndPage() end", &CFeederScanCtrl::EndPage},
                 {"m_scan->EndStack() start", "EndStack err %d  %s, %d", "m_scan->EndStack() end",
                  &CFeederScanCtrl::EndStack}};
    if (!m_scan) return;
    // Closes from the inside out: zone, page, stack. An error is logged and the loop goes on, so a
    // failing zone does not keep the page and stack open. Closed handles send nothing, which lets
    // ScanPageFinish and ScanFinish both come through here.
    for (const Step& step : steps) {
        LogTrace("%s", step.start);
        const int rc = (m_scan.get()->*step.run)();
        // The format comes from the table and takes the code, file and line in that order, so each
        // entry must keep those three places.
        if (rc != 0) LogAt(kLogTrace, step.error, rc, FEEDER_FILE, __LINE__);
        LogTrace("%s", step.end);
    }
}

int CHopper::ScanPageFinish(int flags) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        g_MsgQueue.SetPopThread(GetCurrentThreadId());
        LogTrace("CHopper::ScanPageFinish(0x%x) start", static_cast<unsigned>(flags));
        // Ending comes before forwarding, because ending the stack lets the host pass on
        // PIX_DRV_ESTACK, one of the two markers ScanForwardTags stops at. With no marker queued,
        // forwarding would wait out its 5000 ms.
        EndHandles();
        LogTrace("ScanForwardTags(dwFlags) start");
        int rc = ScanForwardTags(flags);
        // Neither a forwarding nor a separator error reaches the caller: both are logged and the
        // page finish answers 0.
        if (rc != 0) LogTrace("ScanForwardTags err %d  %s, %d", rc, FEEDER_FILE, __LINE__);
        LogTrace("ScanForwardTags(dwFlags) end");
        LogTrace("JobSepCheck() start");
        rc = JobSepCheck();
        if (rc != 0) LogTrace("JobSepCheck err %d  %s, %d", rc, FEEDER_FILE, __LINE__);
        LogTrace("JobSepCheck() end");
        LogTrace("CHopper::ScanPageFinish() end");
        return 0;
    });
}

int CHopper::JobSepCheck() {
    LogTrace("CHopper::JobSepCheck() start");
    if (!m_feeder) return kBadArgument;
    int32_t value = 0;
    int32_t rc = m_feeder->GetLong(TAG_JOBSEPDETECTED, &value);
    if (rc != 0) LogTrace("PixTagGetLong error %d", rc);
    if (value != 0) {
        LogTrace("JobSep is detected!!!");
        IOrvSDKDriverC2* adapter = nullptr;
        if (m_driver) m_driver->QueryInterface(IID_IOrvSDKDriverC2, reinterpret_cast<void**>(&adapter));
        if (adapter) {
            // Kind 0 is a long, and the 1 is the value itself, so the core sees "detected"
            // whatever nonzero number the host gave.
            adapter->PutBuffer(TAG_JOBSEPDETECTED, 0, reinterpret_cast<void*>(static_cast<intptr_t>(1)));
            adapter->Release();
        }
        // Put back to 0 so that the next page does not report the same separator again. The result
        // of this write replaces that of the read.
        rc = m_feeder->SetLong(TAG_JOBSEPDETECTED, 0);
        if (rc != 0) LogTrace("PixTagSetLong error %d", rc);
    }
    LogTrace("CHopper::JobSepCheck() end");
    return rc;
}

int CHopper::ScanBatchFinish(int flags) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        g_MsgQueue.SetPopThread(GetCurrentThreadId());
        LogTrace("CHopper::ScanBatchFinish(0x%x) start", static_cast<unsigned>(flags));
        int r = 0;
        // Without a loaded host driver there is nothing to finish, but the record and the event
        // below are still cleaned up.
        if (m_feeder && m_feeder->IsLoaded())
            r = IsScanAhead() ? ScanBatchFinishForScanAheadYes(flags) : ScanBatchFinishForScanAheadNo(flags);
        // Comes after the finish, so the cancel call-back stays installed while the host is still
        // being sent messages.
        DisposePanelRecord(m_panelRecord);
        m_panelRecord = nullptr;
        if (m_scanningEvent) {
            ResetEvent(m_scanningEvent);
            CloseHandle(m_scanningEvent);
            m_scanningEvent = nullptr;
        }
        LogTrace("CHopper::ScanBatchFinish() end %d", r);
        return HResultToPixError(r);
    });
}

int CHopper::ScanBatchFinishForScanAheadYes(int flags) {
    LogTrace("CHopper::ScanBatchFinishForScanAheadYes(%d) start", flags);
    const int r = ScanFinish();
    LogTrace("CHopper::ScanBatchFinishForScanAheadYes() end");
    return r;
}

int CHopper::ScanBatchFinishForScanAheadNo(int flags) {
    LogTrace("CHopper::ScanBatchFinishForScanAheadNo(%d) start", flags);
    // The values assumed when a tag cannot be read: no manual feed, a scan type that is not
    // duplex, and no white-page removal. With all three reads failing, the simplex branch finishes
    // the scan.
    int32_t manual = 0, type = 3, white = 0;
    int r = 0;
    struct Read {
        uint16_t tag;
        int32_t* value;
    } reads[] = {{TAG_MANUALFEED, &manual}, {TAG_SCANTYPE, &type}, {TAG_AUTOREMOVE_WHITE_PAGES, &white}};
    for (const Read& read : reads) {
        // Kept because a failed read may have changed the variable; the preset is then put back.
        const int32_t preset = *read.value;
        r = m_feeder->GetLong(read.tag, read.value);
        if (r != 0) {
            LogTrace("error %d %s %d", r, FEEDER_FILE, __LINE__);
            *read.value = preset;
        }
    }
    // With manual feed or white-page removal on, the link and mini driver stay up after the batch.
    // The finish then comes from a later page query that finds no page or fails, or from a failing
    // start.
    if (manual == 0 && white == 0) {
        LogTrace("check paper");
        if (type != kScanTypeDuplex) {
            LogTrace("simplex scanning");
            LogTrace("ScanFinish (1)");
            r = ScanFinish();
            if (r != 0) LogTrace("error %d %s %d", r, FEEDER_FILE, __LINE__);
            // Drops a count left by a single duplex batch, so a later return to duplex starts from
            // its first side again.
            m_duplexFinish = 0;
        } else {
            LogTrace("duplex scanning");
            // Duplex finishes on each second call: the first raises the count from 0 to 1 and
            // leaves the scan open, the second reaches 2, finishes and returns it to 0.
            if (++m_duplexFinish > 1) {
                LogTrace("ScanFinish (2)");
                r = ScanFinish();
                if (r != 0) LogTrace("error %d %s %d", r, FEEDER_FILE, __LINE__);
                m_duplexFinish = 0;
            } else {
                LogTrace("not call ScanFinish because of first page is output.");
            }
        }
    } else {
        LogTrace("do nothing");
    }
    LogTrace("CHopper::ScanBatchFinishForScanAheadNo() end");
    return r;
}

// Takes the scan down in a fixed order: end the handles, unlink, clear the host's scan-ahead,
// unload the mini driver, empty the queue, reset the panel. Callers must have checked m_feeder,
// which is used without a test, whereas m_scan may be null.
int CHopper::ScanFinish() {
    LogTrace("CHopper::ScanFinish() start");
    EndHandles();
    LogTrace("m_scan->Unlink() start");
    if (m_scan) m_scan->Unlink();
    LogTrace("m_scan->Unlink() end");
    const int32_t rc = m_feeder->DrvSend(PIX_DRV_SCANAHEADCLEAR, 0, 0);
    if (rc != 0) LogTrace("m_feeder->DrvSend(PIX_DRV_SCANAHEADCLEAR, 0, 0) err %d  %s, %d", rc, FEEDER_FILE, __LINE__);
    // Follows Unlink, because unloading zeroes the handle whose address the host driver was given.
    if (m_scan) m_scan->UninitMinDvr();
    // Runs after the steps that can still bring messages from the mini driver, so what they queue
    // does not reach the next scan.
    ClearQueue();
    ResetPanel();
    LogTrace("CHopper::ScanFinish() end");
    // Reports the outcome of the clear message alone; errors from ending the handles were just
    // logged.
    return rc;
}

// Used where another result is already on its way to the caller, so a finish error is logged and
// does not replace it.
void CHopper::ScanFinishForScanAheadNo() {
    LogTrace("CHopper::ScanFinishForScanAheadNo() start");
    const int rc = ScanFinish();
    if (rc != 0) LogTrace("error %d %s %d", rc, FEEDER_FILE, __LINE__);
    LogTrace("CHopper::ScanFinishForScanAheadNo() end");
}

}  // namespace orv::feeder
