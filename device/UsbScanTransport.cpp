/*
 * Finds a USB still-image device by vendor and product number and runs ten-byte commands on it.
 * FindDevice leaves the path in DeviceName and, when it fits, in g_Shared.DevicePath, where the
 * next search looks first. Execute takes the command lock, opens the device, sends the block,
 * moves the data, reads the status byte and closes; a failed block or data phase goes straight to
 * the close. A check condition status starts a REQUEST SENSE on the same open handle to learn the
 * reason. SearchHandle serves the search only, DeviceHandle the running command.
 */
#include "UsbScanTransport.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BatchSettings.h"
#include "CriticalSectionLock.h"
#include "DriverState.h"
#include "ErrorNumbers.h"
#include "ImageClassKeys.h"
#include "InfoLog.h"
#include "orv/DeviceIdentity.h"

namespace kestrel {

namespace {

constexpr const char* kUsbPathPrefix = "\\\\.\\USB";  // a stored path must begin so
constexpr size_t kUsbPathPrefixChars = 7;
constexpr const char* kUsbClassFilePrefix = "\\\\.\\Usb";  // a class entry's file, compared without case
constexpr const char* kUsbScanPath = "\\\\.\\USBSCAN%d";
constexpr DWORD kCommandSettleMs = 1;  // after a command without data phase
constexpr uint8_t kStatusGood = 0x00;
constexpr uint8_t kStatusCheckCondition = 0x02;

}  // namespace

CUsbScanTransport::CUsbScanTransport(uint16_t vendorId, uint16_t productId, SearchPath path)
    : VendorId(vendorId), ProductId(productId), m_searchPath(path) {
    DeviceName[0] = '\0';
    // The destructor does not run after the throw below, so FindDevice must not leave SearchHandle
    // open when it fails.
    if (!FindDevice(VendorId, ProductId)) {
        Status->SetErrorCode(kErrNoDevice);
        KESTREL_LOG_ERROR(kErrNoDevice);
        throw DriverError{kErrNoDevice};
    }
}

CUsbScanTransport::CUsbScanTransport() { DeviceName[0] = '\0'; }

CUsbScanTransport::~CUsbScanTransport() {
    DeviceName[0] = '\0';
    CloseDevice();
    CloseSearchHandle();
    if (m_transferEvent) CloseHandle(m_transferEvent);
}

int CUsbScanTransport::GetInterfaceType() { return 1; }

HANDLE CUsbScanTransport::OpenPath(const char* path, DWORD flags) const {
    HANDLE handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, flags, nullptr);
    // A failed open becomes null, so that every handle member can be tested and closed by the same
    // null check.
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

// Overlapped, unlike the search's handles: every transfer of a command has a bound.
HANDLE CUsbScanTransport::CreateDeviceFile() {
    return OpenPath(DeviceName, FILE_ATTRIBUTE_SYSTEM | FILE_FLAG_OVERLAPPED);
}

BOOL CUsbScanTransport::DeviceTransfer(bool reading, void* bytes, DWORD count, DWORD* moved) {
    *moved = 0;
    // Manual reset: the event stays signalled after the wait until the ResetEvent before the next
    // transfer.
    if (!m_transferEvent) m_transferEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!m_transferEvent || !DeviceHandle) return FALSE;
    OVERLAPPED ov = {};
    ResetEvent(m_transferEvent);
    ov.hEvent = m_transferEvent;
    const BOOL started = reading ? ReadFile(DeviceHandle, bytes, count, nullptr, &ov)
                                 : WriteFile(DeviceHandle, bytes, count, nullptr, &ov);
    // ERROR_IO_PENDING is the normal answer of an overlapped request under way; any other error
    // means that nothing was started.
    if (!started && GetLastError() != ERROR_IO_PENDING) return FALSE;
    // The request must be over, done or cancelled, before this returns: ov, and often the buffer
    // too, lie on the stack, and the driver would write into a dead frame.
    if (AwaitDeviceRequest(DeviceHandle, m_transferEvent, CommandWaitMs(), reading ? "read" : "write"))
        return GetOverlappedResult(DeviceHandle, &ov, moved, FALSE);
    SetLastError(ERROR_TIMEOUT);
    return FALSE;
}

void CUsbScanTransport::CloseDevice() {
    if (DeviceHandle) CloseHandle(DeviceHandle);
    DeviceHandle = nullptr;
}

void CUsbScanTransport::CloseSearchHandle() {
    if (SearchHandle) CloseHandle(SearchHandle);
    SearchHandle = nullptr;
}

bool CUsbScanTransport::MatchesIdentity(HANDLE device) const {
    orv::UsbDeviceDescriptor descriptor{};
    DWORD returned = 0;
    // The call passes no OVERLAPPED, so the handle must come from an open without
    // FILE_FLAG_OVERLAPPED, as the search's handles do. A short answer counts as no match, because
    // the identity fields might not be filled.
    if (!DeviceIoControl(device, kIoctlGetDeviceDescriptor, nullptr, 0, &descriptor, sizeof(descriptor), &returned,
                         nullptr) ||
        returned < sizeof(descriptor))
        return false;
    return descriptor.vendorId == VendorId && descriptor.productId == ProductId;
}

/* Device search: the stored path first, then \\.\USBSCAN0 .. 50 by USB identity (older systems: the
   class registry's entries, then the numbers from 50 down). */
BOOL CUsbScanTransport::FindDevice(uint16_t vendorId, uint16_t productId) {
    // Kept for MatchesIdentity and for the repeated search in OpenDevice.
    VendorId = vendorId;
    ProductId = productId;
    DeviceName[0] = '\0';
    CloseSearchHandle();
    if (g_Shared.DevicePath[0] != '\0') {
        // A stored path of another kind ends the search at once; the numbers are not tried.
        if (_strnicmp(g_Shared.DevicePath, kUsbPathPrefix, kUsbPathPrefixChars) != 0) {
            orv::LogError("stored device path is not a USB still-image path");
            Status->SetErrorCode(kErrNoDevice);
            return FALSE;
        }
        // The path found last may be another model's unit (another object in
        // this process): taken only when it is this identity, else searched.
        SearchHandle = OpenPath(g_Shared.DevicePath, FILE_ATTRIBUTE_SYSTEM);
        if (SearchHandle && MatchesIdentity(SearchHandle)) {
            lstrcpynA(DeviceName, g_Shared.DevicePath, kDevicePathChars);
            // The search's handle is not used for commands: they need an overlapped one, which
            // OpenDevice makes from DeviceName.
            CloseSearchHandle();
            return TRUE;
        }
        CloseSearchHandle();
    }
    const bool newer =
        m_searchPath == SearchPath::Newer || (m_searchPath == SearchPath::BySystem && IsNtFiveOrMillennium());
    if (newer) return SearchNumbers(true);
    // Systems before NT 5 list imaging devices in the class registry; what
    // it names goes first, then the numbers from the top.
    return SearchImageClass() || SearchNumbers(false);
}

void CUsbScanTransport::TakeFound(const char* path) {
    // The shared path holds 15 characters: a longer class entry is kept only
    // here, and the next transport searches again.
    if (std::strlen(path) < size_t(kDevicePathChars))
        lstrcpynA(g_Shared.DevicePath, path, kDevicePathChars);
    else
        g_Shared.DevicePath[0] = '\0';
    lstrcpynA(DeviceName, path, kDeviceNameChars);
    orv::LogDetail("CUsbScanTransport::FindDevice() found %s", path);
    CloseSearchHandle();
}

bool CUsbScanTransport::SearchImageClass() {
    const std::vector<std::string> ids = ReadBatchList(kUsbMatchingIdsValue);
    // Without listed identifiers no class entry could be chosen, so the search goes on to the
    // numbers.
    if (ids.empty()) return false;
    return TakeClassSubkey(kOlderImageClassKey, [&](HKEY sub) {
        // Returning false turns this entry down; true takes it. The cheap text checks come before
        // the device is opened.
        if (!IsListedId(QueryKeyText(sub, "MatchingDeviceId", kClassTextBytes), ids)) return false;
        const std::string file = QueryKeyText(sub, "CreateFileName", kClassFileNameBytes);
        if (file.size() <= 1 || _strnicmp(file.c_str(), kUsbClassFilePrefix, kUsbPathPrefixChars) != 0) return false;
        // Here a successful open is enough: the entry was already chosen by its hardware
        // identifier, and MatchesIdentity is not asked.
        SearchHandle = OpenPath(file.c_str(), FILE_ATTRIBUTE_SYSTEM);
        if (!SearchHandle) return false;
        TakeFound(file.c_str());
        return true;
    });
}

bool CUsbScanTransport::SearchNumbers(bool ascending) {
    for (int i = 0; i <= kDeviceNumberLast; ++i) {
        // Going down, i = 0 gives 50 and i = 50 gives 0, so both directions try the same 51
        // numbers.
        const int n = ascending ? i : kDeviceNumberLast - i;
        char path[kDevicePathChars];
        std::snprintf(path, sizeof(path), kUsbScanPath, n);
        SearchHandle = OpenPath(path, FILE_ATTRIBUTE_SYSTEM);
        // A number that does not open is passed over rather than ending the search, since the
        // numbers in use may have gaps.
        if (!SearchHandle) continue;
        if (MatchesIdentity(SearchHandle)) {
            TakeFound(path);
            return true;
        }
        CloseSearchHandle();
    }
    return false;
}

/* Before every command: the unit may have been unplugged and come back under another number. */
BOOL CUsbScanTransport::OpenDevice() {
    DeviceHandle = CreateDeviceFile();
    if (DeviceHandle) return TRUE;
    // Clearing the stored path makes FindDevice search afresh instead of trying the old one first.
    // If that fails too, DeviceName stays empty, so the next command fails its first open and
    // searches again.
    g_Shared.DevicePath[0] = '\0';
    if (!FindDevice(VendorId, ProductId)) return FALSE;
    DeviceHandle = CreateDeviceFile();
    return DeviceHandle != nullptr;
}

BOOL CUsbScanTransport::OpenDeviceOverlapped() {
    HANDLE handle = OpenPath(DeviceName, FILE_ATTRIBUTE_SYSTEM | FILE_FLAG_OVERLAPPED);
    if (!handle) return FALSE;
    // The old handle is closed only once the new one is open, so a failed open leaves the earlier
    // handle in use.
    if (OverlappedHandle) CloseHandle(OverlappedHandle);
    OverlappedHandle = handle;
    return TRUE;
}

int CUsbScanTransport::ReadStatusByte() {
    uint8_t status = 0;
    DWORD read = 0;
    if (!DeviceHandle || !DeviceTransfer(true, &status, 1, &read) || read != 1) return kErrStatusByte;
    return 0;
}

int CUsbScanTransport::WriteBlock(const CommandBlock10& block) {
    DWORD written = 0;
    // DeviceTransfer takes one pointer type for both directions; a write only reads from it, so
    // the cast changes nothing in the block.
    if (!DeviceTransfer(false, const_cast<uint8_t*>(block.data()), kCdbBytes, &written)) return Fail(kErrTransfer, kErrTransfer);
    if (written < kCdbBytes) return Fail(kErrShortWrite);
    return 0;
}

// TRUE means the status byte ends the command well and `out` is 0. FALSE means a failed read, an
// unexpected status or a check condition, even one whose sense data then decode to 0.
BOOL CUsbScanTransport::ReadCommandStatus(int& out, bool nested) {
    uint8_t status = 0;
    DWORD read = 0;
    if (!DeviceTransfer(true, &status, 1, &read) || read != 1) {
        out = Fail(kErrTransfer, kErrTransfer);
        return FALSE;
    }
    if (status == kStatusGood) {
        out = 0;
        return TRUE;
    }
    if (status == kStatusCheckCondition) {
        out = 0;
        // This stops the recursion: RequestSense reads its own status with `nested` set, and a
        // second check condition must not start another REQUEST SENSE.
        if (nested) return TRUE;
        RequestSense(out);
        return FALSE;
    }
    out = Fail(kErrStatusByte, kDetailStatusByte);
    return FALSE;
}

/* REQUEST SENSE on the open device file; always a failure for the command that triggered it. */
void CUsbScanTransport::RequestSense(int& out) {
    uint8_t sense[kSenseBytes] = {};
    DWORD read = 0;
    int nestedStatus = 0;
    // Runs inside the failed command, on its DeviceHandle and under its lock, so it must neither
    // open nor close the device. The order is that of any command: block, data, status. The sense
    // bytes are decoded only when all three have succeeded.
    if (WriteBlock(RequestSenseBlock()) != 0) {
        // WriteBlock has recorded its error already, so the code is read back rather than recorded
        // again.
        out = Status->GetErrorCode();
    } else if (!DeviceTransfer(true, sense, kSenseBytes, &read)) {
        out = Fail(kErrTransfer, kErrTransfer);
    } else if (read < kSenseBytes) {
        out = Fail(kErrShortRead);
    } else if (!ReadCommandStatus(nestedStatus, true)) {
        out = Fail(kErrStatusByte);
    } else {
        out = DecodeSense(sense);
    }
}

int CUsbScanTransport::Execute(const uint8_t* cdb, uint32_t cdbLength, DataPhase phase, uint8_t* in,
                               const uint8_t* out, uint32_t length) {
    // One command at a time: DeviceHandle belongs to the command that runs.
    orv::CriticalSectionLock guard(CommandLock());
    const CommandBlock10 block = PadCommandBlock(cdb, cdbLength);
    // Nothing is open after a failed OpenDevice, so this return needs no CloseDevice.
    if (!OpenDevice()) {
        Fail(kErrNoDevice);
        return kErrNoDevice;
    }
    int result = WriteBlock(block);
    if (result == 0) {
        DWORD moved = 0;
        if (phase == DataPhase::None) {
            Sleep(kCommandSettleMs);
        } else if (phase == DataPhase::In) {
            // A failed transfer and one that ends early are told apart: with `length` 512 and 500
            // bytes moved, the result is kErrShortRead, not kErrTransfer.
            if (!DeviceTransfer(true, in, length, &moved))
                result = Fail(kErrTransfer, kErrTransfer);
            else if (moved < length)
                result = Fail(kErrShortRead);
        } else {
            if (!DeviceTransfer(false, const_cast<uint8_t*>(out), length, &moved))
                result = Fail(kErrTransfer, kErrTransfer);
            else if (moved < length)
                result = Fail(kErrShortWrite);
        }
    }
    // The status byte is read only after a complete data phase; otherwise the first error stands.
    if (result == 0) {
        int status = 0;
        // A check condition that decodes to 0 (power on, no sense) is a success.
        result = ReadCommandStatus(status, false) ? 0 : Status->GetErrorCode();
    }
    // Reached on success and on failure alike, so that the next command finds no handle left in
    // DeviceHandle, which OpenDevice overwrites without closing.
    CloseDevice();
    return result;
}

int CUsbScanTransport::CommandIn(const uint8_t* cdb, uint32_t cdbLength, uint8_t* buffer, uint32_t length,
                                 uint32_t* residual) {
    return Execute(cdb, cdbLength, DataPhase::In, buffer, nullptr, length);
}

int CUsbScanTransport::CommandOut(const uint8_t* cdb, uint32_t cdbLength, const uint8_t* buffer, uint32_t length) {
    return Execute(cdb, cdbLength, DataPhase::Out, nullptr, buffer, length);
}

int CUsbScanTransport::Command(const uint8_t* cdb, uint32_t cdbLength) {
    return Execute(cdb, cdbLength, DataPhase::None, nullptr, nullptr, 0);
}

int CUsbScanTransport::Read10(uint8_t dataType, uint32_t* length, uint8_t qualifier, uint8_t* buffer,
                              uint32_t* residual) {
    CommandBlock10 block;
    if (!FrameRead10(dataType, qualifier, *length, block)) return Status->GetErrorCode();
    const int result = CommandIn(block.data(), kCdbBytes, buffer, *length, residual);
    // Success is 1 here but 0 in CommandIn, so callers must not test both the same way; Send10
    // does likewise.
    return result == 0 ? 1 : result;
}

int CUsbScanTransport::Send10(uint8_t dataType, uint16_t qualifier, uint32_t length, const uint8_t* buffer) {
    CommandBlock10 block;
    if (!FrameSend10(dataType, qualifier, length, block)) return Status->GetErrorCode();
    const int result = CommandOut(block.data(), kCdbBytes, buffer, length);
    return result == 0 ? 1 : result;
}

}  // namespace kestrel
