#include "ScannerInformation.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <new>

#include "ConfigText.h"
#include "CoreConfig.h"
#include "CriticalSectionLock.h"
#include "InfoLog.h"
#include "StiCtrl.h"
#include "orv/HResultMap.h"
#include "orv/IsisErrors.h"

namespace orv::core {

namespace {

int g_simulation = 0;
std::string g_feederDriverName;

constexpr const char* kSimulatedFlatbedStiName = "NORVI PLT-470";
constexpr const wchar_t* kSimulatedDeviceKey = L"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0003";

template <size_t N>
void Format(char (&field)[N], const char* format, const char* a, const char* b = "") {
    snprintf(field, N, format, a, b);
}

void ClearTexts(ORVSCANNERINFO* info) {
    uint32_t size = info->size;
    uint8_t simulation = info->simulation;
    memset(info, 0, sizeof(*info));
    info->size = size;
    info->simulation = simulation;
}

}  // namespace

int SimulationValue() { return g_simulation; }
const std::string& SimulatedFeederDriverName() { return g_feederDriverName; }
void SetSimulation(int value, const std::string& feederDriverName) {
    g_simulation = value;
    g_feederDriverName = feederDriverName.substr(0, 127);
}

void FillSimulatedScannerInfo(ORVSCANNERINFO* info) {
    ClearTexts(info);
    const std::string& d = g_feederDriverName;
    std::string h = InsertSeriesHyphen(d);
    const std::string& suffix = CoreConfig().WithFlatbed();
    Format(info->full_name, "Norvi %s %s on None", h.c_str(), suffix.c_str());
    Format(info->name_on_none, "Norvi %s on None", h.c_str());
    Format(info->name_with_flatbed, "Norvi %s %s", h.c_str(), suffix.c_str());
    Format(info->name, "Norvi %s", h.c_str());
    Format(info->feeder_usb_name, "Norvi %s USB", h.c_str());
    Format(info->twain_name_with_flatbed, "Norvi %s %s TWAIN", h.c_str(), suffix.c_str());
    Format(info->twain_name, "Norvi %s TWAIN", h.c_str());
    Format(info->feeder_scanner_name, "%s", h.c_str());
    Format(info->feeder_driver_name, "%s", d.c_str());
    Format(info->flatbed_sti_name, "%s", kSimulatedFlatbedStiName);
    wcsncpy(info->device_key, kSimulatedDeviceKey, 127);
}

HRESULT FillLiveScannerInfo(ORVSCANNERINFO* info) {
    LogTrace("CheckScannerConnection() start");
    ClearTexts(info);
    // STI detection of the host scanner and the flatbed is not in this build:
    // the result reads as "no host scanner of the maker".
    LogTrace("Normal");
    LogTrace("CheckScannerConnection() end");
    return E_FAIL;
}

HRESULT CheckScannerConnection(HINSTANCE, ORVSCANNERINFO* info, char* stiName) {
    if (stiName) stiName[0] = '\0';
    return FillLiveScannerInfo(info);
}

COrvScannerInformation::COrvScannerInformation() {
    memset(&m_info, 0, sizeof(m_info));
    m_info.size = kScannerInfoSize;
    InitializeCriticalSection(&m_lock);
}

COrvScannerInformation::~COrvScannerInformation() {
    StopSti();
    DeleteCriticalSection(&m_lock);
}

HRESULT STDMETHODCALLTYPE COrvScannerInformation::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvScannerInformation)) return E_NOINTERFACE;
    *out = static_cast<IOrvScannerInformation*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE COrvScannerInformation::AddRef() { return InterlockedIncrement(&m_ref); }

ULONG STDMETHODCALLTYPE COrvScannerInformation::Release() {
    LONG left = InterlockedDecrement(&m_ref);
    if (left == 0) Destroy();
    return left;
}

void STDMETHODCALLTYPE COrvScannerInformation::Destroy() { delete this; }

using CLockScope = CriticalSectionLock;

const char* STDMETHODCALLTYPE COrvScannerInformation::GetFullName() {
    CLockScope scope(m_lock);
    return m_info.full_name;
}

char* STDMETHODCALLTYPE COrvScannerInformation::CopyName(char* buffer, int length) {
    if (buffer == nullptr || length <= 0) return buffer;
    CLockScope scope(m_lock);
    snprintf(buffer, length, "%s", m_info.name_with_flatbed);
    return buffer;
}

const char* STDMETHODCALLTYPE COrvScannerInformation::GetFeederDriverName() {
    CLockScope scope(m_lock);
    return m_info.feeder_driver_name;
}

const char* STDMETHODCALLTYPE COrvScannerInformation::GetFeederScannerName() {
    CLockScope scope(m_lock);
    return m_info.feeder_scanner_name;
}

const char* STDMETHODCALLTYPE COrvScannerInformation::GetFlatbedName() {
    CLockScope scope(m_lock);
    return m_info.flatbed_sti_name;
}

const char* STDMETHODCALLTYPE COrvScannerInformation::GetStiDeviceName() {
    CLockScope scope(m_lock);
    return m_info.flatbed_sti_name;
}

const wchar_t* STDMETHODCALLTYPE COrvScannerInformation::GetDeviceKey() {
    CLockScope scope(m_lock);
    return m_info.device_key;
}

BOOL STDMETHODCALLTYPE COrvScannerInformation::IsFlatbedPresent() {
    CLockScope scope(m_lock);
    return m_info.flatbed_sti_name[0] != '\0';
}

BOOL STDMETHODCALLTYPE COrvScannerInformation::IsFeederConnected() {
    CLockScope scope(m_lock);
    return m_info.feeder_usb_name[0] != '\0';
}

std::string COrvScannerInformation::FeederUsbName() {
    CLockScope scope(m_lock);
    return m_info.feeder_usb_name;
}

int COrvScannerInformation::Fill(bool simulated) {
    ORVSCANNERINFO info;
    memset(&info, 0, sizeof(info));
    info.size = kScannerInfoSize;
    info.simulation = simulated ? 1 : 0;
    HRESULT hr = S_OK;
    if (simulated) {
        FillSimulatedScannerInfo(&info);
    } else {
        hr = FillLiveScannerInfo(&info);
    }
    CLockScope scope(m_lock);
    m_info = info;
    if (FAILED(hr)) {
        LogError("GetScannerInformation error 0x%x", static_cast<unsigned>(hr));
        return IsisErrorFromHresultCore(hr);
    }
    return 0;
}

int COrvScannerInformation::InitLive() { return Fill(false); }

int COrvScannerInformation::InitSimulated() { return Fill(true); }

int COrvScannerInformation::StartSti(IOrvPxnSti* sti, IISIS* owner) {
    StopSti();
    m_sti = sti;
    m_owner = owner;
    CStiCtrl* monitor = new (std::nothrow) CStiCtrl(sti);
    if (monitor == nullptr) return isis::kOutOfMemory;
    {
        CLockScope scope(m_lock);
        m_monitor = monitor;
    }
    int result = monitor->Init(this);
    if (result != 0) LogError("error %d %s %d", result, __FILE__, __LINE__);
    return result;
}

void COrvScannerInformation::Refresh() {}

void COrvScannerInformation::Change() {}

void COrvScannerInformation::SetScanning(bool scanning) {
    CLockScope scope(m_lock);
    if (m_monitor) m_monitor->SetScanning(scanning);
}

// The monitor thread may be waiting for the lock of the record: it is
// stopped outside that lock.
void COrvScannerInformation::StopSti() {
    CStiCtrl* monitor = nullptr;
    {
        CLockScope scope(m_lock);
        monitor = m_monitor;
        m_monitor = nullptr;
    }
    if (monitor) {
        monitor->uninit();
        delete monitor;
    }
    m_sti = nullptr;
    m_owner = nullptr;
}

}  // namespace orv::core
