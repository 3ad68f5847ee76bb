/*
 * Finds out from the panel buttons and the feeder's paper state whether a scan may start and from
 * which side, or that it was stopped or cancelled. Wait either blocks in WaitFor, which polls
 * about once a second, or asks once through a NotWait form while the TWAIN source is not yet
 * enabled. A decision answers later waits until ResetPanel, OnBatchEnd or Bind clears it. Bind has
 * to supply the devices first; OnBatchStart and OnBatchEnd then frame a batch and, unless the
 * document place is the feeder, switch the feeder's manual feed off and back.
 */
#include "PanelScanCtrl.h"

#include <new>

#include "CodeAddress.h"
#include "InfoLog.h"
#include "ProcessProbes.h"
#include "TagAccess.h"
#include "TimeSource.h"
#include "TwainSourceState.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "SourceName.h"

namespace orv::core {

namespace {

using namespace orv::isis;

constexpr LONG kStartPressed = 0x1;  // button bits of tag 1818
constexpr LONG kStopPressed = 0x2;
constexpr DWORD kPollIntervalMs = 1000;
constexpr LONG kPlaceFeeder = 2;      // tag 2177
constexpr LONG kPanelScanOn = 2;      // tag 2140
constexpr LONG kStackFeeder = 1;      // first argument of PIX_DRV_STACK

// States of the TWAIN data source before the application enabled it.
bool TwainSourceNotEnabled(int state) { return state >= 1 && state <= 4; }

}  // namespace

// The three waiting forms differ only in which buttons they watch and what
// they say; one loop serves them.
struct CPanelScanCtrl::WaitForm {
    const char* name;             // for the start and "already" lines
    bool pageAtFirstWait;         // a page on the feeder at the batch's first wait starts it
    bool flatbedButton;
    bool feederButton;
    bool answersStoredChoice;     // once decided: the stored answer, else decidedLoaded
    bool decidedLoaded;
    const char* feederStartText;
    const char* endFormat;
};

// The values follow the member order of WaitForm. Once a batch is decided, this form repeats the
// stored answer, so its decidedLoaded is not consulted; the feeder form then answers true and the
// flatbed form false, whatever m_loaded holds.
const CPanelScanCtrl::WaitForm CPanelScanCtrl::kWaitAuto = {
    "Wait_auto", true, true, true, true, true, "feeder scan start(2)", "CPanelScanCtrl::Wait_auto() end return %d"};
const CPanelScanCtrl::WaitForm CPanelScanCtrl::kWaitFeeder = {
    "Wait_feeder", false, false, true, false, true, "feeder scan start", "CPanelScanCtrl::Wait_feeder) end return %d"};
const CPanelScanCtrl::WaitForm CPanelScanCtrl::kWaitFlatbed = {
    "Wait_flatbed", false, true, false, false, false, "", "CPanelScanCtrl::Wait_flatbed() end return %d"};

// A failed allocation leaves a null keeper without notice here. Bind makes both anew and reports
// the failure, and the wait forms use the keepers unchecked, so a successful Bind has to come
// before them.
CPanelScanCtrl::CPanelScanCtrl(IOrvSDKDriverC2* adapter)
    : m_adapter(adapter),
      m_stopKeeper(new (std::nothrow) CKeepStopButtonPressed),
      m_cancelKeeper(new (std::nothrow) CKeepCancelStatus) {}

HRESULT STDMETHODCALLTYPE CPanelScanCtrl::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvPanelScanCtrl)) return E_NOINTERFACE;
    *out = static_cast<IOrvPanelScanCtrl*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CPanelScanCtrl::AddRef() { return InterlockedIncrement(&m_ref); }

ULONG STDMETHODCALLTYPE CPanelScanCtrl::Release() {
    LONG left = InterlockedDecrement(&m_ref);
    if (left == 0) delete this;
    return left;
}

BOOL STDMETHODCALLTYPE CPanelScanCtrl::IsPanelScan(int mode) {
    if (mode != m_panelMode) return FALSE;
    return DriverGetLong(m_adapter, TAG_INTERNAL_MANUALFEED, 0) == kPanelScanOn ? TRUE : FALSE;
}

// Leaves m_firstWait alone: after a decision in the same batch, a page lying on the feeder does
// not start the next automatic wait by itself, and a button press is needed.
void STDMETHODCALLTYPE CPanelScanCtrl::ResetPanel() { m_decided = false; }

int STDMETHODCALLTYPE CPanelScanCtrl::Wait(int mode, BYTE* loaded) {
    LogTrace("CPanelScanCtrl::Wait(%d) start", mode);
    if (loaded) *loaded = 0;
    bool answer = false;
    int result = kBadArgument;
    // Before the TWAIN application enabled the source the control only asks;
    // such an answer decides nothing for the batch.
    bool waits = true;
    if (IsTwainBridgeLoaded()) {
        const int state = GetTwainSourceState();
        LogTrace("Current State is %d", state);
        if (TwainSourceNotEnabled(state)) {
            LogTrace("Twain Application");
            LogTrace("Pre EnableDS");
            waits = false;
        }
    }

    switch (mode) {
    case kModeAutomatic: result = waits ? Wait_auto(&answer) : NotWait_auto(&answer); break;
    case kModeFeeder: result = waits ? Wait_feeder(&answer) : NotWait_feeder(&answer); break;
    case kModeFlatbed: result = waits ? Wait_flatbed(&answer) : NotWait_flatbed(&answer); break;
    default: break;
    }
    // Only a result of 0 passes the answer on. A stop at the feeder sets answer to true but
    // returns kNoPage, so the caller's flag stays 0. An answer from a NotWait form is stored in
    // m_loaded without deciding the batch, so a later wait still looks for itself.
    if (result == 0) {
        if (waits) m_decided = true;
        m_loaded = answer;
        if (loaded) *loaded = answer ? 1 : 0;
    }
    LogTrace("CPanelScanCtrl::Wait() end %d", result);
    return result;
}

int CPanelScanCtrl::Wait_auto(bool* loaded) { return WaitFor(kWaitAuto, loaded); }
int CPanelScanCtrl::Wait_feeder(bool* loaded) { return WaitFor(kWaitFeeder, loaded); }
int CPanelScanCtrl::Wait_flatbed(bool* loaded) { return WaitFor(kWaitFlatbed, loaded); }

int CPanelScanCtrl::WaitFor(const WaitForm& form, bool* loaded) {
    LogTrace("CPanelScanCtrl::%s() start", form.name);
    if (m_decided) {
        *loaded = form.answersStoredChoice ? m_loaded : form.decidedLoaded;
        LogTrace("CPanelScanCtrl::%s() end. already paper loaded", form.name);
        return 0;
    }
    ReadCancelFunction();

    // Without a page the wait goes on to the buttons. m_firstWait is cleared only by a decision,
    // so a wait that ended in a stop or cancel leaves this shortcut open for the next one.
    if (form.pageAtFirstWait && m_firstWait) {
        int result = FeederPageLoaded(loaded);
        if (result != 0) return result;
        if (*loaded) {
            LogTrace("feeder scan start(1)");
            Decide();
            return 0;
        }
    }
    if (form.flatbedButton) {
        FlatbedButtons();  // a press from before the wait does not count
        LogTrace("wait start");
    }

    int result = 0;
    // The order of the checks sets what wins: a cancel comes before any button, and the buttons
    // come before a stop still being kept, so a fresh start press can override that stop. The
    // sleep comes last, so the first round looks at everything at once.
    for (;;) {
        if (CancelByApplication()) {
            LogTrace("cancel by app(1)");
            m_cancelKeeper->StartKeeping();
            result = kNoPage;
            break;
        }
        // A cancel that the application no longer reports still ends the wait while the keeper
        // holds it, and each such hit starts the keeping again. The kept stop further down is not
        // renewed in this way.
        if (m_cancelKeeper->IsKeeping()) {
            m_cancelKeeper->StartKeeping();
            result = kNoPage;
            break;
        }
        if (form.flatbedButton) {
            const LONG buttons = FlatbedButtons();
            if (buttons & kStartPressed) {
                *loaded = false;
                LogTrace("flatbed scan start");
                Decide();
                result = 0;
                break;
            }
            if (buttons & kStopPressed) {
                *loaded = false;
                LogTrace("flatbed scan stop");
                m_stopKeeper->StartKeeping();
                result = kNoPage;
                break;
            }
        }
        if (form.feederButton) {
            const LONG buttons = FeederButtons();
            // Start is tested before stop, so a button value of 3, with both bits set, counts as
            // start. A start press with no page on the feeder decides nothing and the polling goes
            // on, while an error from the feeder ends the wait.
            if (buttons & kStartPressed) {
                result = FeederPageLoaded(loaded);
                if (result != 0) break;
                if (*loaded) {
                    LogTrace("%s", form.feederStartText);
                    Decide();
                    break;
                }
            } else if (buttons & kStopPressed) {
                *loaded = true;
                LogTrace("feeder scan stop");
                m_stopKeeper->StartKeeping();
                result = kNoPage;
                break;
            }
        }
        if (m_stopKeeper->IsKeeping()) {
            *loaded = false;
            LogTrace("stop. keep!!!");
            result = kNoPage;
            break;
        }
        CoreTimeSource().Sleep(kPollIntervalMs);
    }
    LogTrace("wait end");
    LogTrace(form.endFormat, result);
    return result;
}

int CPanelScanCtrl::NotWait_auto(bool* loaded) {
    LogTrace("CPanelScanCtrl::NotWait_auto() start");
    *loaded = false;
    int result = 0;
    if (m_stopKeeper->IsKeeping()) {
        result = kNoPage;
    } else {
        result = FeederPageLoaded(loaded);
        if (result != 0) return result;
    }
    LogTrace("CPanelScanCtrl::NotWait_auto() end return %d", result);
    return result;
}

int CPanelScanCtrl::NotWait_feeder(bool* loaded) {
    LogTrace("CPanelScanCtrl::NotWait_feeder() start");
    const CTagTarget feeder = CTagTarget::Feeder(m_feeder);
    const LONG manualFeed = DeviceGetLong(feeder, TAG_MANUALFEED, 0, 0);
    DeviceSetLong(feeder, TAG_MANUALFEED, 0);
    // Asked with manual feed off. The result is held back rather than returned at once, because
    // the feeder's former value has to be written back on failure too.
    const int result = NotWait_auto(loaded);
    DeviceSetLong(feeder, TAG_MANUALFEED, manualFeed);
    LogTrace("CPanelScanCtrl::NotWait_feeder() end return %d", result);
    return result;
}

int CPanelScanCtrl::NotWait_flatbed(bool* loaded) {
    LogTrace("CPanelScanCtrl::NotWait_flatbed() start");
    int result = 0;
    // The stop keeper alone settles this answer. Without a kept stop the flatbed counts as loaded,
    // whereas the waiting form answers false for a flatbed start.
    if (m_stopKeeper->IsKeeping()) {
        *loaded = false;
        result = kNoPage;
    } else {
        *loaded = true;
    }
    LogTrace("CPanelScanCtrl::NotWait_flatbed() end return %d", result);
    return result;
}

int CPanelScanCtrl::FeederPageLoaded(bool* loaded) {
    if (m_feeder == nullptr) return kBadArgument;
    // Preset so that a call that succeeds without writing a state reads as no page. On an error
    // *loaded is left as the caller had it.
    LONG stack = kStackNoPage;
    const int result = m_feeder->DrvSend(PIX_DRV_STACK, kStackFeeder, static_cast<LONG>(reinterpret_cast<LONG_PTR>(&stack)));
    if (result != 0) {
        LogError("FeederPageLoaded return error");
        return result;
    }
    *loaded = stack == kStackPageLoaded;
    return 0;
}

LONG CPanelScanCtrl::FlatbedButtons() { return GetButtonState(m_flatbed); }

LONG CPanelScanCtrl::FeederButtons() { return DeviceGetLong(CTagTarget::Feeder(m_feeder), TAG_USER23, 0, 0); }

// The slot is called: a value that is no function of a loaded module (the
// host's own or the feeder control's call-back) is taken as none.
void CPanelScanCtrl::ReadCancelFunction() {
    const LONG address = DeviceGetLong(CTagTarget::Feeder(m_feeder), TAG_PANEL_CANCEL_CALLBACK, 0, 0);
    // Going through ULONG keeps an address with the top bit set from being sign-extended where
    // uintptr_t is wider than LONG: 0x80001000 stays 0x80001000.
    const uintptr_t code = static_cast<uintptr_t>(static_cast<ULONG>(address));
    if (code != 0 && !IsModuleCodeAddress(code)) {
        LogError("error %d %s %d", kBadArgument, ORV_SOURCE_NAME, __LINE__);
        m_cancelFunction = nullptr;
        return;
    }
    m_cancelFunction = reinterpret_cast<CancelFunction>(code);
}

bool CPanelScanCtrl::CancelByApplication() {
    LogTrace("CancelByApplication() start");
    bool cancelled = m_cancelFunction != nullptr && m_cancelFunction() != 0;
    // The adapter is asked only when the application's function is missing or reports no cancel,
    // so either of the two can end a wait.
    if (!cancelled && m_adapter != nullptr) cancelled = m_adapter->IsCancelRequested() != 0;
    LogTrace("CancelByApplication() end");
    return cancelled;
}

bool CPanelScanCtrl::PlaceIsFeeder() {
    return DriverGetLong(m_adapter, TAG_DOCUMENT_PLACE, 0) == kPlaceFeeder;
}

// Does not store which side was chosen; Wait copies that into m_loaded once the form has returned
// 0.
void CPanelScanCtrl::Decide() {
    m_decided = true;
    m_firstWait = false;
}

int CPanelScanCtrl::Bind(IOrvSDKDriverC2* adapter, IOrvHopper* feeder, IOrvGlassbed* flatbed) {
    // The adapter is kept without a reference, unlike the two devices, so it has to outlive its
    // use here.
    m_adapter = adapter;
    // The new references are taken before Unbind drops the old ones, so binding the same device
    // again cannot destroy it in between.
    if (feeder) feeder->AddRef();
    if (flatbed) flatbed->AddRef();
    Unbind();
    m_feeder = feeder;
    m_flatbed = flatbed;
    m_decided = false;
    m_loaded = true;
    m_panelMode = kModeAutomatic;
    m_firstWait = true;
    // A value parked from the feeder bound before must not be written to the new one.
    m_manualFeedParked = false;
    m_stopKeeper.reset(new (std::nothrow) CKeepStopButtonPressed);
    m_cancelKeeper.reset(new (std::nothrow) CKeepCancelStatus);
    if (!m_stopKeeper || !m_cancelKeeper) {
        LogError("not enough memory %s %d", ORV_SOURCE_NAME, __LINE__);
        return kOutOfMemory;
    }
    return 0;
}

void CPanelScanCtrl::Unbind() {
    if (m_feeder) m_feeder->Release();
    if (m_flatbed) m_flatbed->Release();
    m_feeder = nullptr;
    m_flatbed = nullptr;
}

void CPanelScanCtrl::OnBatchStart() {
    m_firstWait = true;
    if (PlaceIsFeeder()) return;
    const CTagTarget feeder = CTagTarget::Feeder(m_feeder);
    // A batch whose start failed never ends: its park still holds the
    // user's value, and the feeder now says 0.
    if (!m_manualFeedParked) {
        m_parkedManualFeed = DeviceGetLong(feeder, TAG_MANUALFEED, 0, 0);
        m_manualFeedParked = true;
    }
    DeviceSetLong(feeder, TAG_MANUALFEED, 0);
}

void CPanelScanCtrl::OnBatchEnd() {
    // These resets hold for each document place, so they come before the return below.
    m_firstWait = true;
    m_decided = false;
    m_loaded = false;
    // Without a park m_parkedManualFeed holds no value of this batch, and writing it would
    // overwrite the feeder's own setting.
    if (PlaceIsFeeder() || !m_manualFeedParked) return;
    DeviceSetLong(CTagTarget::Feeder(m_feeder), TAG_MANUALFEED, m_parkedManualFeed);
    m_manualFeedParked = false;
}

}  // namespace orv::core
