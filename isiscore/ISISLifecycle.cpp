// CISIS: NewDriver, StartDriver and EndDriver of one driver instance.
#include <cstring>
#include <new>

#include "ComRefs.h"
#include "CoreErrors.h"
#include "FlatbedControl.h"
#include "ISIS.h"
#include "InfoLog.h"
#include "PanelScanCtrl.h"
#include "ProcessProbes.h"
#include "SDKDriverC.h"
#include "ScanCtrl.h"
#include "ScannerInformation.h"
#include "SharedLibrary.h"
#include "TagCtrl.h"
#include "orv/HResultMap.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"
#include "orv/OutsideLibraries.h"
#include "SourceName.h"
#include "orv/EntryGuard.h"

namespace orv::core {

namespace {

constexpr int kFeederDriverNameChars = 128;
constexpr DWORD kStiRelockTimeoutMs = 10000;
// The earlier flatbed unit's driver module expects this feeder setting.
constexpr WORD kEarlierUnitFeederTag = 1966;
constexpr LONG kEarlierUnitFeederValue = 31;

// Loads one holder; on failure the holders of this step are dropped.
template <typename Holder>
int32_t LoadHolder(std::unique_ptr<Holder>* slot) {
    Holder* holder = new (std::nothrow) Holder();
    if (holder == nullptr) return kHrOutOfMemory;
    slot->reset(holder);
    int32_t hr = holder->load();
    return hr < 0 ? hr : 0;
}

}  // namespace

int STDMETHODCALLTYPE CISIS::NewDriver(IOrvPxnDriver* driver, IOrvDriverBaseCallBack* cb) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogTrace("[CISIS]CISIS::NewDriver() start");
        if (driver == nullptr || cb == nullptr) return isis::kBadArgument;
        // A driver instance begun again after its end takes device changes
        // again, unless a change of the old one still runs in its devices.
        if (!m_devicesLeft) m_ending = false;

        m_driver = driver;
        ReleaseAndClear(m_services);
        ReleaseAndClear(m_sti);
        if (FAILED(driver->QueryInterface(IID_IOrvPxnServices, reinterpret_cast<void**>(&m_services))) ||
            FAILED(driver->QueryInterface(IID_IOrvPxnSti, reinterpret_cast<void**>(&m_sti)))) {
            LogError("error %s %d", ORV_SOURCE_NAME, __LINE__);
            return isis::kBadArgument;
        }

        int simulation = m_services->GetDriverProfileInt("Simulation", 0);
        if (simulation != 0 || m_services->IsSimulationMode()) {
            char feederDriverName[kFeederDriverNameChars] = {};
            m_services->GetDriverProfileString("FeederDriverName", "", feederDriverName, kFeederDriverNameChars);
            feederDriverName[kFeederDriverNameChars - 1] = '\0';
            SetSimulation(simulation, feederDriverName);
        }

        if (m_scannerInformation == nullptr) {
            COrvScannerInformation* information = new (std::nothrow) COrvScannerInformation();
            if (information == nullptr) return isis::kOutOfMemory;
            int result = SimulationValue() != 0 ? information->InitSimulated() : information->InitLive();
            if (result != 0) {
                LogError("p->Init() error %d", result);
                information->Release();
                return result;
            }
            m_scannerInformation = information;
        }

        CSDKDriverC* adapter = new (std::nothrow) CSDKDriverC(driver, m_scannerInformation);
        if (adapter == nullptr) return isis::kOutOfMemory;
        ReleaseAndClear(m_adapter);
        m_adapter = adapter;
        int result = m_adapter->Init();
        if (result != 0) return result;

        result = LoadLibraries();
        if (result != 0) return result;

        result = cb->NewDriver();
        if (result != 0) return result;

        // Loaded for its effect on the process (the ISIS runtime's locale data);
        // it stays loaded.
        LoadLibraryA(isis::runtime::kLocaleLibrary);
        LogTrace("[CISIS]CISIS::NewDriver() end");
        return 0;
    });
}

int CISIS::LoadLibraries() {
    int32_t hr = LoadHolder(&m_glassbedDll);
    if (hr == 0) hr = LoadHolder(&m_hopperDll);
    if (hr == 0) hr = LoadHolder(&m_uiDll);
    if (hr == 0) return 0;
    LogError("error 0x%x %s %d", static_cast<unsigned>(hr), ORV_SOURCE_NAME, __LINE__);
    m_glassbedDll.reset();
    m_hopperDll.reset();
    m_uiDll.reset();
    return IsisErrorFromHresultCore(hr);
}

int STDMETHODCALLTYPE CISIS::StartDriver(IOrvDriverBaseCallBack* cb) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogTrace("[CISIS]CISIS::StartDriver() start");
        if (cb == nullptr) {
            LogError("error %d", kNullOutPointer);
            return kNullOutPointer;
        }
        bool complete = true;
        for (bool present : {m_adapter != nullptr, m_scannerInformation != nullptr, m_glassbedDll != nullptr,
                             m_hopperDll != nullptr, m_uiDll != nullptr}) {
            if (!present) {
                LogError("not enough memory %s %d", ORV_SOURCE_NAME, __LINE__);
                complete = false;
            }
        }
        if (!complete) {
            LogTrace("pCallBack->StartDriver() (default)");
            return cb->StartDriver();
        }

        m_notifiedName = m_scannerInformation->GetFeederScannerName();
        NotifyPennant(m_notifiedName, kPennantDriverStarted);
        m_notified = true;

        int result = CreateExclusionMutex(&m_mutex);
        if (result != 0) {
            LogError("Exclusion Control error %d", result);
            return result;
        }

        m_adapter->DrvSend(isis::PIX_TAG_SET_ASCII, isis::TAG_CONFIG_1,
                           static_cast<LONG>(reinterpret_cast<LONG_PTR>(m_scannerInformation->GetFullName())));

        result = cb->StartDriver();
        if (result != 0) return result;

        if (!m_scannerInformation->IsFlatbedPresent()) {
            m_sti->UnlockDevice();
            m_sti->UninitSTI();
        }
        if ((result = BuildDevices()) != 0) return result;
        if ((result = StartDriver_tags()) != 0) return result;
        if ((result = StartDeviceMonitor()) != 0) return result;
        LogTrace("[CISIS]CISIS::StartDriver() end");
        return 0;
    });
}

int CISIS::BuildDevices() {
    ReleaseAndClear(m_feeder);
    HRESULT hr = m_hopperDll->CreateHopper(&m_feeder);
    if (FAILED(hr)) {
        m_feeder = nullptr;
        LogError("m_HopperDll->CreateHopper() error 0x%x", static_cast<unsigned>(hr));
        return IsisErrorFromHresultCore(hr);
    }
    int result = m_feeder->Init(m_adapter->AsUnknown());
    if (result != 0) {
        LogError("m_feeder->Init error %d", result);
        return result;
    }
    if (IsEarlierUnitLoaded()) m_feeder->DrvSend(isis::PIX_TAG_SET_LONG, kEarlierUnitFeederTag, kEarlierUnitFeederValue);

    CFlatbedControl* flatbed = new (std::nothrow) CFlatbedControl(m_scannerInformation);
    if (flatbed == nullptr) return isis::kOutOfMemory;
    ReleaseAndClear(m_flatbed);
    m_flatbed = flatbed;

    // Under WOW64 the flatbed opens the unit itself: the kit's STI device
    // lets go of it meanwhile.
    bool relock = RunsUnderWow64();
    if (relock) m_sti->UnlockDevice();
    result = m_flatbed->Init(m_adapter->AsUnknown());
    if (relock) m_sti->LockDevice(kStiRelockTimeoutMs);
    if (result != 0) {
        LogError("m_flatbed->Init error %d", result);
        return result < 0 ? result : kFlatbedInitFailed;
    }

    CScanCtrl* scanCtrl = new (std::nothrow) CScanCtrl(m_feeder, m_flatbed->AsGlassbed(), m_adapter->AsDriver());
    if (scanCtrl == nullptr) return isis::kOutOfMemory;
    ReleaseAndClear(m_scanCtrl);
    m_scanCtrl = scanCtrl;

    m_adapter->SetDevices(m_feeder, m_flatbed->AsGlassbed());

    IUnknown* entry = nullptr;
    result = m_adapter->get_from_clipboad(CLP_ID_PANELCTRL, &entry);
    if (result != 0) return result;
    IOrvPanelScanCtrl* panel = nullptr;
    hr = entry->QueryInterface(IID_IOrvPanelScanCtrl, reinterpret_cast<void**>(&panel));
    entry->Release();
    if (FAILED(hr)) return IsisErrorFromHresultCore(hr);
    result = static_cast<CPanelScanCtrl*>(panel)->Bind(m_adapter->AsDriver(), m_feeder, m_flatbed->AsGlassbed());
    ReleaseAndClear(m_panel);
    m_panel = panel;
    return result;
}

int CISIS::StartDeviceMonitor() {
    LogTrace("CISIS::StartDriver_sti() start");
    if (m_scannerInformation == nullptr) return isis::kOutOfMemory;
    int result = m_scannerInformation->StartSti(m_sti, this);
    if (result != 0) return result;
    LogTrace("CISIS::StartDriver_sti() end");
    return 0;
}

void CISIS::NotifyPennant(const std::string& scannerName, int state) {
    HMODULE pennant = LoadSharedLibrary("Pennant.dll");
    if (pennant == nullptr) return;
    auto notify = reinterpret_cast<PennantFn>(reinterpret_cast<void*>(GetProcAddress(pennant, "Pennant3")));
    if (notify == nullptr) notify = reinterpret_cast<PennantFn>(reinterpret_cast<void*>(GetProcAddress(pennant, "Pennant")));
    if (notify) notify(scannerName.c_str(), state);
    FreeLibrary(pennant);
}

int STDMETHODCALLTYPE CISIS::EndDriver(IOrvDriverBaseCallBack* cb) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogTrace("[CISIS]CISIS::EndDriver() start");
        if (cb == nullptr) LogError("error %d", kNullOutPointer);
        m_ending = true;
        // A device change that outlived the stop's wait may be working in the
        // devices (an arrival's unit commands): it holds this object, and the
        // devices, their libraries, the adapter and the scanner information
        // go with the last reference (the destructor), after that change.
        m_devicesLeft = m_scannerInformation != nullptr && !m_scannerInformation->StopSti();
        if (m_devicesLeft) LogError("A device change still runs: the devices are ended after it");
        if (cb) {
            int result = cb->EndDriver();
            if (result != 0) LogError("error %d %s %d", result, ORV_SOURCE_NAME, __LINE__);
        }
        if (!m_devicesLeft) EndDevices();
        std::string feederScannerName;
        // That change holds the record's lock while it works in the devices:
        // the name told at the start stands in.
        if (m_notified && m_scannerInformation)
            feederScannerName = m_devicesLeft ? m_notifiedName : m_scannerInformation->GetFeederScannerName();
        DeleteTags();
        if (!m_devicesLeft) {
            ReleaseAndClear(m_scannerInformation);
            ReleaseAndClear(m_adapter);
        }
        m_mutex.reset();
        if (m_notified) {
            NotifyPennant(feederScannerName, kPennantDriverEnded);
            m_notified = false;
        }
        if (!m_devicesLeft) ReleaseEverything();
        // The driver module's call-back object may go with the driver instance.
        ReleaseAndClear(m_services);
        ReleaseAndClear(m_sti);
        m_driver = nullptr;
        LogTrace("[CISIS]CISIS::EndDriver() end");
        return 0;
    });
}

// Steps 4 to 7 of the end: the scan control, the panel's references, the
// flatbed and the feeder, and the adapter's references to them.
void CISIS::EndDevices() {
    ReleaseAndClear(m_scanCtrl);
    if (m_panel) static_cast<CPanelScanCtrl*>(m_panel)->Unbind();
    if (m_flatbed) m_flatbed->UnInit();
    if (m_feeder) m_feeder->UnInit();
    if (m_adapter) m_adapter->ReleaseDevices();
}

void CISIS::DeleteTags() {
    m_tagMap.clear();
    for (CTagCtrl* tag : m_tagList) delete tag;
    m_tagList.clear();
}

// The last steps of EndDriver, also run by the destructor: every remaining
// interface, then the libraries in the order feeder, flatbed, settings UI.
void CISIS::ReleaseEverything() {
    ReleaseAndClear(m_scanCtrl);
    ReleaseAndClear(m_feeder);
    ReleaseAndClear(m_flatbed);
    ReleaseAndClear(m_panel);
    ReleaseAndClear(m_extendedDialogUI);
    ReleaseAndClear(m_scannerInformation);
    ReleaseAndClear(m_adapter);
    m_hopperDll.reset();
    m_glassbedDll.reset();
    m_uiDll.reset();
}

}  // namespace orv::core
