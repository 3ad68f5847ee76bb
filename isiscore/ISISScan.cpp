// CISIS: the scan interface the kit calls on its scan thread. Each step goes
// to the scan control, which passes it to the device the document place
// chooses; the batch and page flags keep the finishing steps from reaching a
// device whose start failed.
#include "ISIS.h"
#include "InfoLog.h"
#include "PanelScanCtrl.h"
#include "ScanCtrl.h"
#include "ScannerInformation.h"
#include "orv/IsisErrors.h"
#include "SourceName.h"
#include "orv/EntryGuard.h"

namespace orv::core {

namespace {
constexpr UINT32 kStackNoPage = 1;  // ScanPageLoaded's answer without a page
}

// Without a scanner information object nothing is known about the host, and the answer is false:
// the scan step goes on and the device decides.
bool CISIS::IsFeederMissing() {
    if (m_scannerInformation == nullptr || m_scannerInformation->IsFeederConnected()) return false;
    LogInfo("Feeder is not connected");
    return true;
}

int STDMETHODCALLTYPE CISIS::ScanPageLoaded(int flags, UINT32* state) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogInfo("PageLoaded() start");
        LogTrace("[Scan]CISIS::ScanPageLoaded(%d) start", flags);
        if (m_scanCtrl == nullptr) {
            LogError("[Scan]error %s %d", ORV_SOURCE_NAME, __LINE__);
            return isis::kOutOfMemory;
        }
        // These checks leave the state unwritten, so the caller may read it only after an answer
        // of 0.
        if (state == nullptr) return isis::kBadArgument;
        if (IsFeederMissing()) return isis::kFeederNotConnected;
        int result = m_scanCtrl->ScanPageLoaded(flags, state);
        if (result != 0) {
            LogError("[Scan]ScanPageLoaded() end %d", result);
            return result;
        }
        // Only the value 1 means an empty stack; any other value is logged as a page. The kit
        // learns which it is from the state, since the answer is 0 in both cases.
        LogInfo("PageLoaded() end %s", *state == kStackNoPage ? "stack no page" : "stack page");
        LogTrace("[Scan]CISIS::ScanPageLoaded() end");
        return 0;
    });
}

int STDMETHODCALLTYPE CISIS::ScanCancel(int flags) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogTrace("[Scan]CISIS::ScanCancel(%d) start", flags);
        if (m_scanCtrl == nullptr) return isis::kOutOfMemory;
        int result = m_scanCtrl->ScanCancel(flags);
        if (result != 0) {
            LogError("[Scan]ScanCancel() error %d", result);
            return result;
        }
        LogTrace("[Scan]CISIS::ScanCancel() end");
        // A cancel that worked answers kCancelled, not 0, so a result other than 0 does not by
        // itself mean that the cancel failed. An error of the scan control is returned above with
        // its own code.
        return isis::kCancelled;
    });
}

// The scan stops through ScanCancel or the device's own look at the kit's
// stop flag; nothing to do here.
int STDMETHODCALLTYPE CISIS::ScanStop(int flags) {
    // The flags are only logged. The one thing that counts is whether the scan control exists:
    // kOutOfMemory without it, otherwise 0.
    LogTrace("[Scan]CISIS::ScanStop(%d) start", flags);
    if (m_scanCtrl == nullptr) {
        LogError("[Scan]ScanStop() error %s %d", ORV_SOURCE_NAME, __LINE__);
        return isis::kOutOfMemory;
    }
    LogTrace("[Scan]CISIS::ScanStop() end");
    return 0;
}

int STDMETHODCALLTYPE CISIS::ScanBatchStart(int flags) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        // The name belongs to the calling thread, so it is set here, in a call the kit makes on
        // its scan thread, and again with each batch.
        CInfoLogger::Instance().SetThreadName("Scan");
        LogInfo("ScanBatchStart() start");
        LogTrace("[Scan]CISIS::ScanBatchStart(%d) start", flags);
        if (m_scanCtrl == nullptr) return isis::kOutOfMemory;
        // Checked before device changes are held back, so this way out has nothing to undo.
        if (IsFeederMissing()) return isis::kFeederNotConnected;

        // Device changes wait until the batch is over. The kit finishes no
        // batch whose start failed: on every way out short of a started batch
        // (a failure, or a fault such as no memory) they are handled again.
        if (m_scannerInformation) m_scannerInformation->SetScanning(true);
        // The destructor undoes SetScanning(true) unless started was set. A refused batch start
        // returns with started still false, and the device changes are released as the scope is
        // left.
        struct ScanningUntilStarted {
            COrvScannerInformation* information;
            bool started = false;
            ~ScanningUntilStarted() {
                if (information && !started) information->SetScanning(false);
            }
        } scanning{m_scannerInformation};

        LogTrace("CISIS::Switch() start");
        // Both adjustments change feeder settings and therefore come before the scan control
        // starts the batch, so that the batch runs with them.
        Switch_BatchSep();
        Switch_Margin(kSwitchAtBatchStart);
        LogTrace("CISIS::Switch() end");

        // The cast relies on BuildDevices, which stores in m_panel only the kit's panel entry and
        // binds it as a CPanelScanCtrl.
        if (m_panel) static_cast<CPanelScanCtrl*>(m_panel)->OnBatchStart();

        int result = m_scanCtrl->ScanBatchStart(flags);
        if (result != 0) {
            LogError("[Scan]ScanBatchStart() error %d", result);
            return result;
        }
        // From here the duty to end the scanning state passes to ScanBatchFinish. Setting this
        // before the result has been checked would leave device changes waiting after a failed
        // start.
        scanning.started = true;
        // Opens the way for ScanBatchFinish to the device; after a failed start the flag stays
        // unset and the finish skips the scan control.
        m_batchStarted = true;
        LogInfo("ScanBatchStart() end");
        LogTrace("[Scan]CISIS::ScanBatchStart() end");
        return 0;
    });
}

int STDMETHODCALLTYPE CISIS::ScanForwardTags(int flags) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogTrace("[Scan]CISIS::ScanForwardTags(%d) start", flags);
        if (m_scanCtrl == nullptr) return isis::kOutOfMemory;
        // Neither the batch flag nor the page flag is looked at: the call goes through whenever
        // the scan control exists.
        int result = m_scanCtrl->ScanForwardTags(flags);
        if (result != 0) {
            LogError("[Scan]ScanForwardTags() error %d", result);
            return result;
        }
        LogTrace("[Scan]CISIS::ScanForwardTags() end");
        return 0;
    });
}

int STDMETHODCALLTYPE CISIS::ScanPageStart(int flags) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogTrace("[Scan]CISIS::ScanPageStart(%d) start", flags);
        if (m_scanCtrl == nullptr) return isis::kOutOfMemory;
        int result = m_scanCtrl->ScanPageStart(flags);
        // Only an answer of 0 marks the page as begun, and ScanPageFinish goes to the device only
        // for such a page.
        if (result == 0) {
            m_pageStarted = true;
        } else if (result == isis::kNoPage) {
            // Running out of pages is the ordinary end of a stack, so it goes to the trace and not
            // to the error log. The code itself is still returned to the kit.
            LogTrace("[Scan]ScanPageStart() error %d", result);
        } else {
            LogError("[Scan]ScanPageStart() error %d", result);
        }
        LogTrace("[Scan]CISIS::ScanPageStart() end");
        return result;
    });
}

int STDMETHODCALLTYPE CISIS::ScanReadData(IOrvDataStream* stream, int flags) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogTrace("[Scan]CISIS::ScanReadData(%d) start", flags);
        if (stream == nullptr) return isis::kBadArgument;
        if (m_scanCtrl == nullptr) return isis::kOutOfMemory;
        int result = m_scanCtrl->ScanReadData(stream, flags);
        // kEndOfZone differs from 0 but is the normal end of the data. It must reach the kit
        // unchanged, as must a real error; only the logging differs.
        if (result == isis::kEndOfZone) {
            LogTrace("[Scan]ScanReadData finish");
        } else if (result != 0) {
            LogError("[Scan]ScanReadData() error %d %s %d", result, ORV_SOURCE_NAME, __LINE__);
        }
        LogTrace("[Scan]CISIS::ScanReadData() end");
        return result;
    });
}

int STDMETHODCALLTYPE CISIS::ScanPageFinish(int flags) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogTrace("[Scan]CISIS::ScanPageFinish(%d) start", flags);
        // A page that never began is not finished in the device. The kit gets 0 in any case, and
        // an error of the device is only logged.
        if (m_pageStarted && m_scanCtrl) {
            int result = m_scanCtrl->ScanPageFinish(flags);
            if (result != 0) LogError("[Scan]ScanPageFinish() error %d", result);
        }
        // Cleared even when the device reported an error, so a second finish for the same page
        // does not reach it again.
        m_pageStarted = false;
        LogTrace("[Scan]CISIS::ScanPageFinish() end");
        return 0;
    });
}

int STDMETHODCALLTYPE CISIS::ScanBatchFinish(int flags) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogInfo("ScanBatchFinish() start");
        LogTrace("[Scan]CISIS::ScanBatchFinish(%d) start", flags);
        if (m_batchStarted && m_scanCtrl) {
            int result = m_scanCtrl->ScanBatchFinish(flags);
            if (result != 0) LogError("[Scan]ScanBatchFinish() error %d", result);
            // The panel is told after the scan control has finished, and also when that finish
            // reported an error, so it does not stay in the batch state.
            if (m_panel) static_cast<CPanelScanCtrl*>(m_panel)->OnBatchEnd();
        }
        m_batchStarted = false;
        // Stands outside the condition, so the scanning state ends even if no batch was started or
        // the scan control is gone. It comes after the device's own finish because device changes
        // that waited may be handled from here on.
        if (m_scannerInformation) m_scannerInformation->SetScanning(false);
        LogInfo("ScanBatchFinish() end");
        LogTrace("[Scan]CISIS::ScanBatchFinish() end");
        return 0;
    });
}

// Nothing is passed to the scan control, and unlike the other steps this one does not ask whether
// it exists: the answer is 0 even without devices.
int STDMETHODCALLTYPE CISIS::ScanPageToAppFinish(int flags) {
    LogTrace("[Scan]CISIS::ScanPageToAppFinish(%d) start", flags);
    LogTrace("[Scan]CISIS::ScanPageToAppFinish() end");
    return 0;
}

}  // namespace orv::core
