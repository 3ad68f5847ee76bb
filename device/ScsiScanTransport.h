// The transport of the still-image SCSI driver: commands go to the scanner's
// device file (\\.\ScannerN) as a 44-byte request block through
// DeviceIoControl 0x190012; the driver writes the status byte and the sense
// data through the block's pointers.
#pragma once

#include <string>
#include <vector>

#include "DeviceTransport.h"
#include "ImageClassKeys.h"

namespace kestrel {

constexpr DWORD kIoctlScsiScanCommand = 0x190012;
constexpr uint32_t kScsiSrbFlagsNoData = 0x08;   // synchronous transfer disabled
constexpr uint32_t kScsiSrbFlagsDataIn = 0x48;
constexpr uint32_t kScsiSrbFlagsDataOut = 0x88;
constexpr uint8_t kScsiSrbStatusSuccess = 0x01;
constexpr const char* kScsiClassKey =
    "System\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";
constexpr const char* kScsiOldClassKey = kOlderImageClassKey;
// The device identifiers the older systems' search accepts (REG_MULTI_SZ under the batch settings key).
constexpr const char* kScsiMatchingIdsValue = "ScsiMatchingDeviceIds";

#pragma pack(push, 1)
// SCSISCAN_CMD as the still-image SCSI driver defines it.
struct ScsiScanCommand {
    uint32_t Reserved1;
    uint32_t Size;
    uint32_t SrbFlags;
    uint8_t CdbLength;
    uint8_t SenseLength;
    uint8_t Reserved2;
    uint8_t Reserved3;
    uint32_t TransferLength;
    uint8_t Cdb[16];
    uint8_t* pSrbStatus;
    uint8_t* pSenseBuffer;
};
#pragma pack(pop)
static_assert(sizeof(void*) != 4 || sizeof(ScsiScanCommand) == 44, "the driver's request block is 44 bytes");

class CScsiScanTransport : public CDeviceTransport {
public:
    using IoControl = BOOL(WINAPI*)(HANDLE, DWORD, void*, DWORD, void*, DWORD, DWORD*, OVERLAPPED*);
    // Opens a device file: overlapped and shared on the older systems' path.
    using Opener = HANDLE (*)(const char* path, bool olderPath);
    enum class SearchPath { BySystem, Newer, Older };

    // Finds and opens the scanner; throws DriverError 129 when none is found.
    CScsiScanTransport();
    // On a device handle opened elsewhere, through `control` (a recording
    // double in tests); the transport owns the handle when `owned`.
    CScsiScanTransport(HANDLE device, uint16_t deviceNumber, IoControl control, bool owned = false);
    // The search through other hands: device files opened by `open`, commands
    // through `control`; the path by the system's version or as given.
    CScsiScanTransport(Opener open, IoControl control, SearchPath path);
    ~CScsiScanTransport() override;

    int GetInterfaceType() override;
    int CommandIn(const uint8_t* cdb, uint32_t cdbLength, uint8_t* buffer, uint32_t length,
                  uint32_t* residual) override;
    int CommandOut(const uint8_t* cdb, uint32_t cdbLength, const uint8_t* buffer, uint32_t length) override;
    int Command(const uint8_t* cdb, uint32_t cdbLength) override;

    uint16_t DeviceNumber() const { return m_deviceNumber; }
    const ScsiScanCommand& LastRequest() const { return m_request; }

    // Characters 39 to 42 of a "DeviceID" as a decimal number; 0 when it is shorter.
    static uint16_t DeviceNumberFromId(const std::string& deviceId);

protected:
    // The bound of one command; a test transport shortens it.
    virtual DWORD CommandWaitMs() const { return kCommandWaitMs; }

private:
    enum class Phase { None, In, Out };
    // 0 success; else the sense path (1 or 0 with end of data) or 129.
    int Execute(const uint8_t* cdb, uint32_t cdbLength, Phase phase, void* buffer, uint32_t length);
    bool Search(SearchPath path = SearchPath::BySystem);
    bool SearchByInquiry();
    bool SearchOlderSystems();
    bool IsScanner();
    // Finds the device number of `fileName` in the class key: false when no subkey names it.
    bool NumberFromClassKey(const char* classKey, const char* fileName);
    // After a command given up at its bound: the device file closed and opened anew.
    void Reopen();

    HANDLE m_device = INVALID_HANDLE_VALUE;
    bool m_owned = true;
    bool m_overlapped = false;
    uint16_t m_deviceNumber = 0;
    std::string m_path;  // the device file found, for Reopen
    bool m_olderPath = false;
    uint32_t m_residue = 0;  // of the last data-in: bytes asked and not delivered
    ScsiScanCommand m_request{};
    IoControl m_control;
    Opener m_open;
};

}  // namespace kestrel
