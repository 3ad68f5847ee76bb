// The service tool's device access: the small interface the dialog uses, and
// its implementation over robin.dll, which also holds the exclusion mutex.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "LLDDll.h"
#include "orv/IsisCore.h"

namespace heron {

// The tool's own results: a device failure with the status byte in the low
// byte (facility 90), and the driver in use by another program (facility 91).
constexpr HRESULT kDeviceFailure = static_cast<HRESULT>(0x805A0000u);
constexpr HRESULT kDriverInUse = static_cast<HRESULT>(0x805B0001u);
// The ISIS core's exclusion mutex: while the tool holds it, no driver starts.
constexpr const char* kServiceMutexName = orv::kExclusionMutexName;

class ILLDCtrl {
public:
    virtual ~ILLDCtrl() = default;
    virtual HRESULT Load() = 0;
    virtual void Unload() = 0;
    virtual HRESULT Connect() = 0;
    virtual void Terminate() = 0;
    // Throws mfc::CComError on failure; either output may be null.
    virtual void GetServiceParameter(int32_t* leading, int32_t* side) = 0;
    virtual HRESULT SetServiceParameter(int32_t leading, int32_t side) = 0;
    virtual uint8_t GetStatus() = 0;
    virtual std::wstring GetFirmwareVersion() = 0;
};

// Closes the mutex handle when the control object ends.
class CMutexHandle {
public:
    CMutexHandle() = default;
    ~CMutexHandle() { Reset(nullptr); }
    CMutexHandle(const CMutexHandle&) = delete;
    CMutexHandle& operator=(const CMutexHandle&) = delete;
    void Reset(HANDLE handle) {
        if (m_handle) CloseHandle(m_handle);
        m_handle = handle;
    }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle = nullptr;
};

class CLLDCtrl : public ILLDCtrl {
public:
    CLLDCtrl() = default;
    ~CLLDCtrl() override;

    HRESULT Load() override;
    void Unload() override;
    HRESULT Connect() override;
    void Terminate() override;
    void GetServiceParameter(int32_t* leading, int32_t* side) override;
    HRESULT SetServiceParameter(int32_t leading, int32_t side) override;
    uint8_t GetStatus() override;
    std::wstring GetFirmwareVersion() override;

private:
    HRESULT StatusFailure();

    std::unique_ptr<CLLDDll> m_dll;
    bool m_driverInitialized = false;
    CMutexHandle m_mutex;
};

// The mutex whose existence keeps the ISIS driver off the unit (never owned,
// never waited on). 0, kDriverInUse, E_FAIL for a null `mutex`, or the Win32
// error of the creation as an HRESULT.
HRESULT CreateServiceMutex(HANDLE* mutex);

}  // namespace heron
