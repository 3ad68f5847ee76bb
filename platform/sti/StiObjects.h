// The STI layer's two objects: the still-image object (device list, device
// creation) and one device (lock, escape calls).
#pragma once

#include "StiDeviceConfig.h"
#include "orv/StiApi.h"

namespace orv::sti {

// Holds no state but its reference count. Device data is read from the registry in each call that
// needs it, so list and lookups follow the present configuration.
class CStillImage : public IStillImageW {
public:
    CStillImage() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE instance, DWORD version) override;
    HRESULT STDMETHODCALLTYPE GetDeviceList(DWORD type, DWORD flags, DWORD* count, void** list) override;
    HRESULT STDMETHODCALLTYPE GetDeviceInfo(LPWSTR deviceName, void** info) override;
    HRESULT STDMETHODCALLTYPE CreateDevice(LPWSTR deviceName, DWORD mode, IStiDevice** device, IUnknown* outer) override;
    HRESULT STDMETHODCALLTYPE GetDeviceValue(LPWSTR deviceName, LPWSTR valueName, DWORD* type, BYTE* data,
                                             DWORD* size) override;
    // The unsupported methods return at once and leave their output arguments unwritten, so a
    // caller has to check the result before reading them.
    HRESULT STDMETHODCALLTYPE SetDeviceValue(LPWSTR, LPWSTR, DWORD, BYTE*, DWORD) override { return kErrUnsupported; }
    HRESULT STDMETHODCALLTYPE GetSTILaunchInformation(LPWSTR, DWORD*, LPWSTR) override { return kErrUnsupported; }
    HRESULT STDMETHODCALLTYPE RegisterLaunchApplication(LPWSTR, LPWSTR) override { return kErrUnsupported; }
    HRESULT STDMETHODCALLTYPE UnregisterLaunchApplication(LPWSTR) override { return kErrUnsupported; }
    HRESULT STDMETHODCALLTYPE EnableHwNotifications(LPCWSTR, BOOL) override { return kErrUnsupported; }
    HRESULT STDMETHODCALLTYPE GetHwNotificationState(LPCWSTR, BOOL*) override { return kErrUnsupported; }
    // Succeeds without work: GetDeviceList keeps no list that could be out of date.
    HRESULT STDMETHODCALLTYPE RefreshDeviceBus(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LaunchApplicationForDevice(LPWSTR, LPWSTR, void*) override { return kErrUnsupported; }
    HRESULT STDMETHODCALLTYPE SetupDeviceParameters(void*) override { return kErrUnsupported; }
    // Reports success but drops the text.
    HRESULT STDMETHODCALLTYPE WriteToErrorLog(DWORD, LPCWSTR) override { return S_OK; }

private:
    // Private, so that an object can end only through Release and cannot be created on the stack
    // or deleted by a caller.
    virtual ~CStillImage() = default;
    // Starts at 1 for the creator's reference. Changed through the Interlocked calls alone, since
    // references may be taken and dropped on several threads.
    volatile LONG m_refs = 1;
};

// One opened device. Several objects may exist for the same device, each with its own error code
// and lock flag; what they share is the named semaphore behind m_lock.
class CStiDevice : public IStiDevice {
public:
    explicit CStiDevice(StiDeviceConfig config);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // Nothing is left to do here, because the constructor takes the configuration and opens the
    // semaphore.
    HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, LPCWSTR, DWORD, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetCapabilities(void*) override { return kErrUnsupported; }
    HRESULT STDMETHODCALLTYPE GetStatus(void*) override { return kErrUnsupported; }
    // Succeeds without touching the lock, the stored error or the device.
    HRESULT STDMETHODCALLTYPE DeviceReset() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Diagnostic(void*) override { return kErrUnsupported; }
    HRESULT STDMETHODCALLTYPE Escape(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                                     DWORD* outUsed) override;
    HRESULT STDMETHODCALLTYPE GetLastError(DWORD* error) override;
    // Waits up to timeoutMs milliseconds; 0 tries once without waiting. Returns E_FAIL when the
    // constructor could not create the semaphore.
    HRESULT STDMETHODCALLTYPE LockDevice(DWORD timeoutMs) override;
    HRESULT STDMETHODCALLTYPE UnLockDevice() override;
    HRESULT STDMETHODCALLTYPE RawReadData(void*, DWORD*, void*) override { return kErrUnsupported; }
    HRESULT STDMETHODCALLTYPE RawWriteData(void*, DWORD, void*) override { return kErrUnsupported; }
    HRESULT STDMETHODCALLTYPE RawReadCommand(void*, DWORD*, void*) override { return kErrUnsupported; }
    HRESULT STDMETHODCALLTYPE RawWriteCommand(void*, DWORD, void*) override { return kErrUnsupported; }
    HRESULT STDMETHODCALLTYPE Subscribe(void*) override { return kErrUnsupported; }
    HRESULT STDMETHODCALLTYPE GetLastNotificationData(void*) override { return kErrUnsupported; }
    HRESULT STDMETHODCALLTYPE UnSubscribe() override { return kErrUnsupported; }
    HRESULT STDMETHODCALLTYPE GetLastErrorInfo(void*) override { return kErrUnsupported; }

private:
    virtual ~CStiDevice();
    volatile LONG m_refs = 1;
    // Copy taken at creation; later registry changes do not reach an open device.
    StiDeviceConfig m_config;
    HANDLE m_lock = nullptr;  // named semaphore of the device: one holder in all processes
    // True while this object, not just some object, holds the semaphore. It decides whether
    // UnLockDevice and the destructor may release it.
    bool m_locked = false;
    DWORD m_lastError = 0;
};

}  // namespace orv::sti
