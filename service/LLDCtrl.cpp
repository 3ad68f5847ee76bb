/*
 * Drives the scanner through function pointers bound from robin.dll. The calls go in order: Load,
 * Connect, then the parameter, status and version calls, and Terminate last. Connect takes the
 * exclusion mutex before it touches the device, and m_driverInitialized records whether Terminate
 * has a driver to shut down. Device failures are reported as kDeviceFailure with the status byte
 * added, and the pointers are tested before they are called.
 */
#include "LLDCtrl.h"

#include <new>

#include "EveryoneSyncSecurity.h"
#include "InfoLog.h"
#include "mfc/ComError.h"
#include "orv/HResultMap.h"

namespace heron {

using orv::LogError;

HRESULT CreateServiceMutex(HANDLE* mutex) {
    if (mutex == nullptr) return E_FAIL;
    DWORD error = 0;
    HANDLE handle = orv::CreateEveryoneMutex(kServiceMutexName, &error);
    // CreateMutex hands out a valid handle even when the name exists; keeping it would hold the
    // other program's mutex alive after that program ends.
    if (handle != nullptr && error == ERROR_ALREADY_EXISTS) {
        CloseHandle(handle);
        return kDriverInUse;
    }
    if (handle != nullptr) {
        *mutex = handle;
        return S_OK;
    }
    // Another account's instance made it, and this one may not open it.
    if (error == ERROR_ACCESS_DENIED) return kDriverInUse;
    LogError(L"CreateMutex error %d", static_cast<int>(error));
    return orv::HresultFromWin32(static_cast<int32_t>(error));
}

CLLDCtrl::~CLLDCtrl() {
    // Order matters: TerminateDriver needs the library still loaded, and the mutex is given up
    // only after the driver has been told to stop.
    Terminate();
    m_mutex.Reset(nullptr);
    m_dll.reset();
}

HRESULT CLLDCtrl::Load() {
    m_dll.reset();
    CLLDDll* dll = new (std::nothrow) CLLDDll;
    if (!dll) return E_OUTOFMEMORY;
    m_dll.reset(dll);
    return m_dll->load();
}

void CLLDCtrl::Unload() { m_dll.reset(); }

// Status 0x05 gives 0x805A0005; status 0 still counts as a failure, as the top bit is set.
HRESULT CLLDCtrl::StatusFailure() { return kDeviceFailure | GetStatus(); }

HRESULT CLLDCtrl::Connect() {
    if (!m_dll) return E_OUTOFMEMORY;
    HANDLE mutex = nullptr;
    HRESULT hr = CreateServiceMutex(&mutex);
    if (FAILED(hr)) return hr;
    m_mutex.Reset(mutex);
    if (!m_dll->FindScannerEx || !m_dll->FindScannerEx(0)) return StatusFailure();
    if (!m_dll->InitializeDriver || !m_dll->InitializeDriver()) return StatusFailure();
    // Set before InitializeScanner, so that a failure there still gets TerminateDriver from the
    // destructor.
    m_driverInitialized = true;
    if (!m_dll->InitializeScanner || !m_dll->InitializeScanner()) return StatusFailure();
    return S_OK;
}

void CLLDCtrl::Terminate() {
    if (!m_driverInitialized) return;
    if (m_dll && m_dll->TerminateDriver) m_dll->TerminateDriver();
    m_driverInitialized = false;
}

void CLLDCtrl::GetServiceParameter(int32_t* leading, int32_t* side) {
    orv::ServiceParameter record{sizeof(orv::ServiceParameter), 0, 0};
    if (m_dll && m_dll->GetServiceParameter && m_dll->GetServiceParameter(&record)) {
        if (leading) *leading = static_cast<int32_t>(record.LeadingEdge);
        if (side) *side = static_cast<int32_t>(record.SideEdge);
        return;
    }
    const uint8_t status = GetStatus();
    LogError(L"GetServiceParameter error %d", status);
    mfc::AfxThrowComError(kDeviceFailure | status);
}

HRESULT CLLDCtrl::SetServiceParameter(int32_t leading, int32_t side) {
    orv::ServiceParameter record{sizeof(orv::ServiceParameter), static_cast<uint32_t>(leading),
                                 static_cast<uint32_t>(side)};
    if (m_dll && m_dll->SetServiceParameter && m_dll->SetServiceParameter(&record)) return S_OK;
    const uint8_t status = GetStatus();
    LogError(L"SetServiceParameter error %d", status);
    return kDeviceFailure | status;
}

uint8_t CLLDCtrl::GetStatus() {
    uint8_t status = 0;
    if (m_dll && m_dll->GetScannerStatus) m_dll->GetScannerStatus(&status);
    return status;
}

std::wstring CLLDCtrl::GetFirmwareVersion() {
    orv::ScannerAbility ability{};
    // Without this export the record stays zeroed and the text comes out empty.
    if (m_dll && m_dll->GetScannerAbilityEx) m_dll->GetScannerAbilityEx(&ability);
    ability.Revision[7] = '\0';  // at most 7 characters are shown
    wchar_t text[8] = {};
    MultiByteToWideChar(CP_ACP, 0, ability.Revision, -1, text, 8);
    return text;
}

}  // namespace heron
