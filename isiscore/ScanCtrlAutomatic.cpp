/*
 * Routes a scan sequence to the feeder or the flatbed and remembers the choice in m_chosen.
 * ScanPageLoaded and ScanBatchStart make the choice, either from the panel's Wait or from the
 * feeder's answer whether it holds a page; the other steps go to the device chosen last.
 * m_batchRunning freezes the choice during a batch started without panel scanning. Finishing or
 * cancelling resets the panel, so that a later wait begins afresh.
 */
#include "ScanCtrlAutomatic.h"

#include "ComRefs.h"
#include "InfoLog.h"
#include "ScanCtrl.h"
#include "orv/IsisErrors.h"
#include "SourceName.h"

namespace orv::core {

namespace {
constexpr UINT32 kFeederNoPage = 1;  // ScanPageLoaded's answers
constexpr UINT32 kPageLoaded = 2;
constexpr int kPanelModeAutomatic = 0;

// Goes from the adapter to its clipboard, from there to the object stored under CLP_ID_PANELCTRL,
// and then to that object's panel interface. Each intermediate reference is dropped as soon as it
// has been used; the returned one belongs to the caller. Null means routing without a panel.
IOrvPanelScanCtrl* FindPanel(IOrvSDKDriverC2* adapter) {
    if (adapter == nullptr) return nullptr;
    IOrvClipBoard* clip = nullptr;
    HRESULT hr = adapter->QueryInterface(IID_IOrvClipBoard, reinterpret_cast<void**>(&clip));
    if (FAILED(hr)) {
        LogError("pDriver->QueryInterface() 0x%x %s %d", static_cast<unsigned>(hr), ORV_SOURCE_NAME, __LINE__);
        return nullptr;
    }
    IUnknown* unknown = nullptr;
    int result = clip->get_from_clipboad(CLP_ID_PANELCTRL, &unknown);
    // Released before the result is looked at, so that the failing path needs no release of its
    // own.
    clip->Release();
    if (result != 0 || unknown == nullptr) {
        LogError("clip->get_from_clipboad(CLP_ID_PANELCTRL, &unknown) %d %s %d", result, ORV_SOURCE_NAME, __LINE__);
        return nullptr;
    }
    IOrvPanelScanCtrl* panel = nullptr;
    hr = unknown->QueryInterface(IID_IOrvPanelScanCtrl, reinterpret_cast<void**>(&panel));
    unknown->Release();
    if (FAILED(hr)) {
        LogError("unknown->QueryInterface() 0x%x %s %d", static_cast<unsigned>(hr), ORV_SOURCE_NAME, __LINE__);
        return nullptr;
    }
    return panel;
}
}  // namespace

CScanCtrlAutomatic::CScanCtrlAutomatic(IOrvHopper* feeder, IOrvGlassbed* flatbed, IOrvSDKDriverC2* adapter)
    : m_feeder(AddRefed(feeder)), m_flatbed(AddRefed(flatbed)), m_adapter(AddRefed(adapter)) {
    m_feederScan = QueryScanCtrl(m_feeder, "m_feeder");
    m_flatbedScan = QueryScanCtrl(m_flatbed, "m_flatbed");
    // The feeder is the first choice. Without a feeder scan interface m_chosen stays null, and
    // since ScanPageLoaded and ScanBatchStart check it first, the calls go on answering
    // kBadArgument.
    m_chosen = m_feederScan;
    // Looked up only once, so the adapter's clipboard must already hold the panel control when the
    // router is created.
    m_panel = FindPanel(m_adapter);
}

CScanCtrlAutomatic::~CScanCtrlAutomatic() {
    m_chosen = nullptr;
    ReleaseAndClear(m_panel);
    ReleaseAndClear(m_adapter);
    ReleaseAndClear(m_flatbedScan);
    ReleaseAndClear(m_feederScan);
    ReleaseAndClear(m_flatbed);
    ReleaseAndClear(m_feeder);
}

// True implies that m_panel is not null; ScanPageLoaded relies on this when it calls Wait.
bool CScanCtrlAutomatic::IsPanelScan() { return m_panel && m_panel->IsPanelScan(kPanelModeAutomatic); }

void CScanCtrlAutomatic::ResetPanel() {
    if (m_panel) m_panel->ResetPanel();
}

// Asks the feeder directly, whatever device is chosen, and leaves m_chosen alone.
int CScanCtrlAutomatic::AskFeeder(int flags, UINT32* result) {
    return m_feederScan ? m_feederScan->ScanPageLoaded(flags, result) : isis::kBadArgument;
}

int STDMETHODCALLTYPE CScanCtrlAutomatic::ScanPageLoaded(int flags, UINT32* result) {
    if (m_chosen == nullptr) return isis::kBadArgument;
    LogTrace("CScanCtrlAutomatic::ScanPageLoaded(%d) start", flags);
    if (IsPanelScan()) {
        LogTrace("panel sacn");
        BYTE loaded = 0;
        int answer = m_panel->Wait(kPanelModeAutomatic, &loaded);
        if (answer != 0) {
            LogError("m_panel->Wait() error %d", answer);
            return answer;
        }
        // The caller is told 2 for either device, since the panel has settled where the page comes
        // from. Only m_chosen shows which: a nonzero loaded means the feeder, zero the flatbed.
        if (result) *result = kPageLoaded;
        m_chosen = loaded ? m_feederScan : m_flatbedScan;
    } else {
        LogTrace("Not panel sacn");
        UINT32 feederAnswer = kFeederNoPage;
        // Routing needs the feeder's answer even when the caller passes no result. Outside a batch
        // an answer of 1 selects the flatbed and 2 the feeder; the caller sees the same number, so
        // 1 can come back although the flatbed is now ready to be used.
        UINT32* answerTo = result ? result : &feederAnswer;
        int answer = AskFeeder(flags, answerTo);
        if (answer != 0) return answer;
        // Within a batch the page start and the finish go to the batch's
        // device (a flatbed without a batch of its own fails them).
        if (!m_batchRunning) m_chosen = *answerTo == kFeederNoPage ? m_flatbedScan : m_feederScan;
    }
    if (result) {
        LogTrace("CScanCtrlAutomatic::ScanPageLoaded() end result is %d", static_cast<int>(*result));
    } else {
        LogTrace("CScanCtrlAutomatic::ScanPageLoaded() end");
    }
    return 0;
}

int STDMETHODCALLTYPE CScanCtrlAutomatic::ScanBatchStart(int flags) {
    if (m_chosen == nullptr) return isis::kBadArgument;
    LogTrace("CScanCtrlAutomatic::ScanBatchStart(%d) start", flags);
    // Read once, so that the way the device is chosen and the value of m_batchRunning below rest
    // on the same answer.
    const bool panel = IsPanelScan();
    if (panel) {
        LogTrace("panel feed");
        int answer = ScanPageLoaded(flags, nullptr);
        if (answer != 0) return answer;
    } else {
        LogTrace("Not panel feed");
        UINT32 feederAnswer = kFeederNoPage;
        // The feeder is asked here rather than through ScanPageLoaded, because that method keeps
        // the old device while m_batchRunning is set and a new batch has to choose again.
        int answer = AskFeeder(flags, &feederAnswer);
        if (answer != 0) return answer;
        if (feederAnswer == kFeederNoPage) {
            LogTrace("flatbed scan");
            m_chosen = m_flatbedScan;
        } else {
            LogTrace("feeder scan");
            m_chosen = m_feederScan;
        }
    }
    // The choice above may have fallen on a device without a scan interface.
    if (m_chosen == nullptr) return isis::kBadArgument;
    int result = m_chosen->ScanBatchStart(flags);
    // Set only for a batch that did start and has no panel. A panel batch leaves it false, as its
    // device may change from page to page.
    m_batchRunning = result == 0 && !panel;
    LogTrace("CScanCtrlAutomatic::ScanBatchStart() end");
    return result;
}

int STDMETHODCALLTYPE CScanCtrlAutomatic::ScanPageStart(int flags) {
    if (m_chosen == nullptr) return isis::kBadArgument;
    // With panel scanning a side without a page ends its batch and the user
    // is asked again, until a page starts or a wait fails.
    while (IsPanelScan()) {
        int answer = ScanPageLoaded(flags, nullptr);
        if (answer != 0) return answer;
        if (m_chosen == nullptr) return isis::kBadArgument;
        answer = m_chosen->ScanPageStart(flags);
        // Success and errors other than kNoPage both go back to the caller; only a side without a
        // page leads to another round.
        if (answer != isis::kNoPage) return answer;
        // The finish resets the panel and ScanBatchStart then chooses a device anew, so the next
        // round may use the other side. The answer of the finish is not looked at.
        ScanBatchFinish(flags);
        answer = ScanBatchStart(flags);
        if (answer != 0) return answer;
    }
    // Reached without panel scanning, or when it is switched off between two rounds.
    if (m_chosen == nullptr) return isis::kBadArgument;
    return m_chosen->ScanPageStart(flags);
}

int STDMETHODCALLTYPE CScanCtrlAutomatic::ScanCancel(int flags) {
    if (m_chosen == nullptr) return isis::kBadArgument;
    int result = m_chosen->ScanCancel(flags);
    // The panel is reset even if the device's cancel fails. m_batchRunning is not touched here;
    // ScanBatchFinish clears it.
    ResetPanel();
    return result;
}

int STDMETHODCALLTYPE CScanCtrlAutomatic::ScanBatchFinish(int flags) {
    if (m_chosen == nullptr) return isis::kBadArgument;
    int result = m_chosen->ScanBatchFinish(flags);
    // Cleared even if the device reports an error, so that the next ScanPageLoaded may choose
    // again.
    m_batchRunning = false;
    ResetPanel();
    return result;
}

int STDMETHODCALLTYPE CScanCtrlAutomatic::ScanForwardTags(int flags) {
    return m_chosen ? m_chosen->ScanForwardTags(flags) : isis::kBadArgument;
}

int STDMETHODCALLTYPE CScanCtrlAutomatic::ScanReadData(IOrvDataStream* stream, int flags) {
    return m_chosen ? m_chosen->ScanReadData(stream, flags) : isis::kBadArgument;
}

int STDMETHODCALLTYPE CScanCtrlAutomatic::ScanPageFinish(int flags) {
    return m_chosen ? m_chosen->ScanPageFinish(flags) : isis::kBadArgument;
}

}  // namespace orv::core
