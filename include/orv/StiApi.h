// The still-image (STI) layer as this system uses it: the instance factory
// exported by sti.dll, the device list and device interfaces, the device
// information record and the escape codes.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <cstdint>

#include "orv/Abi.h"

namespace orv::sti {

constexpr const char* kLibrary = "sti.dll";
constexpr DWORD kVersion = 2;                       // StiCreateInstanceW's version argument
constexpr int kMaxInternalName = 128;               // wide characters of the internal name

constexpr DWORD kDeviceCreateStatus = 1;
constexpr DWORD kDeviceCreateData = 2;
constexpr DWORD STI_DEVICE_CREATE_BOTH = kDeviceCreateStatus | kDeviceCreateData;

constexpr DWORD kDeviceTypeDefault = 0;
constexpr DWORD kDeviceTypeScanner = 1;
constexpr DWORD kDeviceTypeCamera = 2;

// Escape codes of IStiDevice::Escape.
constexpr DWORD kEscapeDeviceName = 0x8003;    // out: the device's own name, at most 64 bytes
constexpr DWORD kEscapeNameMaxBytes = 64;

// Escape carrying one SCSI command to the device (the driver kit's STI
// pass-through): in StiScsiRequest (+ data to the device), out StiScsiReply
// (+ data from the device).
constexpr DWORD kEscapeScsiCommand = 0x8010;
constexpr size_t kSenseBytesMax = 64;
constexpr uint8_t kScsiDirOut = 16;
constexpr uint8_t kScsiDirIn = 8;
constexpr uint8_t kScsiDirNone = 0;
#pragma pack(push, 1)
struct StiScsiRequest {
    uint8_t cdb[16];
    uint8_t cdbLength;
    uint8_t direction;  // kScsiDir...
    uint16_t reserved;
    uint32_t dataLength;
};
struct StiScsiReply {
    uint8_t status;       // SCSI status byte
    uint8_t senseLength;
    uint16_t reserved;
    uint32_t dataLength;  // bytes that follow (from the device)
    uint8_t sense[kSenseBytesMax];
};
#pragma pack(pop)
ORV_CHECK_SIZE(StiScsiRequest, 24);
ORV_CHECK_SIZE(StiScsiReply, 72);

// The imaging device class: every STI device has a key below it whose name is
// the device's internal name, such as {6BDD1FC6-...}\0001.
constexpr const char* kClassGuid = "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";
constexpr const char* kClassKey = "SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";

constexpr HRESULT kErrNotFound = static_cast<HRESULT>(0x80070002u);     // no such device
constexpr HRESULT kErrLockTimeout = static_cast<HRESULT>(0x800705B4u);  // ERROR_TIMEOUT
constexpr HRESULT kErrNotLocked = static_cast<HRESULT>(0x8007009Eu);    // ERROR_NOT_LOCKED
constexpr HRESULT kErrUnsupported = static_cast<HRESULT>(0x80004001u);  // E_NOTIMPL

// One device of GetDeviceList. The list is one allocation (the record array
// followed by the texts) that the caller frees with LocalFree.
#pragma pack(push, 4)
struct STI_DEVICE_INFORMATIONW {
    DWORD dwSize;                               // sizeof(STI_DEVICE_INFORMATIONW)
    DWORD DeviceType;                           // kDeviceType...
    WCHAR szDeviceInternalName[kMaxInternalName];
    DWORD DeviceCapabilities;
    DWORD dwHardwareConfiguration;
    LPWSTR pszVendorDescription;
    LPWSTR pszDeviceDescription;
    LPWSTR pszPortName;
    LPWSTR pszPropProvider;
    LPWSTR pszLocalName;
};
#pragma pack(pop)
ORV_CHECK_SIZE(STI_DEVICE_INFORMATIONW, 292);
ORV_CHECK_OFFSET(STI_DEVICE_INFORMATIONW, DeviceCapabilities, 264);

// IStiDevice, slots after IUnknown in this order.
struct IStiDevice : public IUnknown {
    ORV_METHOD(HRESULT) Initialize(HINSTANCE instance, LPCWSTR deviceName, DWORD version, DWORD mode) = 0;
    ORV_METHOD(HRESULT) GetCapabilities(void* caps) = 0;
    ORV_METHOD(HRESULT) GetStatus(void* status) = 0;
    ORV_METHOD(HRESULT) DeviceReset() = 0;
    ORV_METHOD(HRESULT) Diagnostic(void* buffer) = 0;
    ORV_METHOD(HRESULT) Escape(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* outUsed) = 0;
    ORV_METHOD(HRESULT) GetLastError(DWORD* error) = 0;
    ORV_METHOD(HRESULT) LockDevice(DWORD timeoutMs) = 0;
    ORV_METHOD(HRESULT) UnLockDevice() = 0;
    ORV_METHOD(HRESULT) RawReadData(void* buffer, DWORD* size, void* overlapped) = 0;
    ORV_METHOD(HRESULT) RawWriteData(void* buffer, DWORD size, void* overlapped) = 0;
    ORV_METHOD(HRESULT) RawReadCommand(void* buffer, DWORD* size, void* overlapped) = 0;
    ORV_METHOD(HRESULT) RawWriteCommand(void* buffer, DWORD size, void* overlapped) = 0;
    ORV_METHOD(HRESULT) Subscribe(void* request) = 0;
    ORV_METHOD(HRESULT) GetLastNotificationData(void* info) = 0;
    ORV_METHOD(HRESULT) UnSubscribe() = 0;
    ORV_METHOD(HRESULT) GetLastErrorInfo(void* info) = 0;
};

// IStillImageW, slots after IUnknown in this order.
struct IStillImageW : public IUnknown {
    ORV_METHOD(HRESULT) Initialize(HINSTANCE instance, DWORD version) = 0;
    ORV_METHOD(HRESULT) GetDeviceList(DWORD type, DWORD flags, DWORD* count, void** list) = 0;
    ORV_METHOD(HRESULT) GetDeviceInfo(LPWSTR deviceName, void** info) = 0;
    ORV_METHOD(HRESULT) CreateDevice(LPWSTR deviceName, DWORD mode, IStiDevice** device, IUnknown* outer) = 0;
    ORV_METHOD(HRESULT) GetDeviceValue(LPWSTR deviceName, LPWSTR valueName, DWORD* type, BYTE* data, DWORD* size) = 0;
    ORV_METHOD(HRESULT) SetDeviceValue(LPWSTR deviceName, LPWSTR valueName, DWORD type, BYTE* data, DWORD size) = 0;
    ORV_METHOD(HRESULT) GetSTILaunchInformation(LPWSTR deviceName, DWORD* eventCode, LPWSTR eventName) = 0;
    ORV_METHOD(HRESULT) RegisterLaunchApplication(LPWSTR appName, LPWSTR commandLine) = 0;
    ORV_METHOD(HRESULT) UnregisterLaunchApplication(LPWSTR appName) = 0;
    ORV_METHOD(HRESULT) EnableHwNotifications(LPCWSTR deviceName, BOOL enable) = 0;
    ORV_METHOD(HRESULT) GetHwNotificationState(LPCWSTR deviceName, BOOL* enabled) = 0;
    ORV_METHOD(HRESULT) RefreshDeviceBus(LPCWSTR deviceName) = 0;
    ORV_METHOD(HRESULT) LaunchApplicationForDevice(LPWSTR deviceName, LPWSTR appName, void* notify) = 0;
    ORV_METHOD(HRESULT) SetupDeviceParameters(void* info) = 0;
    ORV_METHOD(HRESULT) WriteToErrorLog(DWORD type, LPCWSTR message) = 0;
};

// sti.dll export.
// The still image interface under its plain name: this system speaks the wide one.
using IStillImage = IStillImageW;

using StiCreateInstanceWFn = HRESULT(ORV_STDCALL*)(HINSTANCE instance, DWORD version, IStillImageW** out, IUnknown* outer);

}  // namespace orv::sti
