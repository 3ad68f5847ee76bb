// The transport of the USB still-image driver: one device file per unit
// ("\\.\USBSCANn"), opened and closed around every command.
#pragma once

#include "DeviceTransport.h"

namespace kestrel {

constexpr DWORD kIoctlGetDeviceDescriptor = 0x80002018;  // the still-image driver's get-device-descriptor
constexpr int kDeviceNumberLast = 50;  // \\.\USBSCAN0 .. \\.\USBSCAN50
constexpr int kDeviceNameChars = 256;
// The hardware identifiers of other products whose class entries the older
// systems' search opens (REG_MULTI_SZ under the batch settings key); the
// unit itself is found by its USB identity.
constexpr const char* kUsbMatchingIdsValue = "UsbMatchingDeviceIds";

class CUsbScanTransport : public CDeviceTransport {
public:
    // Which systems' device search runs: the running system's, or one named (tests).
    enum class SearchPath { BySystem, Newer, Older };

    // Finds the unit; throws DriverError 129 when no device matches.
    CUsbScanTransport(uint16_t vendorId, uint16_t productId, SearchPath path = SearchPath::BySystem);
    ~CUsbScanTransport() override;

    int GetInterfaceType() override;
    int CommandIn(const uint8_t* cdb, uint32_t cdbLength, uint8_t* buffer, uint32_t length,
                  uint32_t* residual) override;
    int CommandOut(const uint8_t* cdb, uint32_t cdbLength, const uint8_t* buffer, uint32_t length) override;
    int Command(const uint8_t* cdb, uint32_t cdbLength) override;
    int ReadStatusByte() override;
    BOOL FindDevice(uint16_t vendorId, uint16_t productId) override;
    int Read10(uint8_t dataType, uint32_t* length, uint8_t qualifier, uint8_t* buffer, uint32_t* residual) override;
    int Send10(uint8_t dataType, uint16_t qualifier, uint32_t length, const uint8_t* buffer) override;
    HANDLE CreateDeviceFile() override;
    void CloseDevice() override;
    BOOL OpenDeviceOverlapped() override;
    BOOL OpenDevice() override;

    const char* GetDeviceName() const { return DeviceName; }

protected:
    // Without the device search: the second set's USB transport before it
    // searches itself, and the network transports, which use no device file.
    CUsbScanTransport();

    enum class DataPhase { None, In, Out };
    int Execute(const uint8_t* cdb, uint32_t cdbLength, DataPhase phase, uint8_t* in, const uint8_t* out,
                uint32_t length);
    // Writes one command block; 0, or the error number recorded.
    int WriteBlock(const CommandBlock10& block);
    BOOL ReadCommandStatus(int& out, bool nested);
    void RequestSense(int& out);
    HANDLE OpenPath(const char* path, DWORD flags) const;
    // One ReadFile or WriteFile on the open device file (overlapped), waited
    // for up to CommandWaitMs(). A transfer not done by then is cancelled and
    // given back before this returns: FALSE with ERROR_TIMEOUT.
    BOOL DeviceTransfer(bool reading, void* bytes, DWORD count, DWORD* moved);
    // The bound of one transfer; a test transport shortens it.
    virtual DWORD CommandWaitMs() const { return kCommandWaitMs; }
    bool MatchesIdentity(HANDLE device) const;
    void CloseSearchHandle();
    // Older systems: the first class entry of a listed hardware identifier
    // whose USB still-image file opens; it becomes the device found.
    bool SearchImageClass();
    // \\.\USBSCANn by number (from 0 up, or from 50 down) until one answers the identity.
    bool SearchNumbers(bool ascending);
    void TakeFound(const char* path);

    uint16_t VendorId = 0;
    uint16_t ProductId = 0;
    HANDLE DeviceHandle = nullptr;
    char DeviceName[kDeviceNameChars] = {};
    HANDLE SearchHandle = nullptr;
    HANDLE m_transferEvent = nullptr;  // of DeviceTransfer, made once
    SearchPath m_searchPath = SearchPath::BySystem;
};

}  // namespace kestrel
