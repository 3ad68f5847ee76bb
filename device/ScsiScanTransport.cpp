/*
 * Finds a scanner's device file and sends it SCSI commands as request blocks through an I/O
 * control call. A search at construction settles the device handle, the device number and the path
 * that a later reopening uses. The three command methods all end in Execute, which fills the one
 * shared request block under the command lock, waits for the driver and sorts the outcome into
 * success, sense data or a driver error. A read also leaves its undelivered byte count in a
 * member, so CommandIn collects it before it lets go of the lock.
 */
#include "ScsiScanTransport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BatchSettings.h"
#include "ByteOrder.h"
#include "CriticalSectionLock.h"
#include "DriverState.h"
#include "ErrorNumbers.h"
#include "ImageClassKeys.h"
#include "InfoLog.h"

namespace kestrel {

namespace {

constexpr const char* kFirstScanner = "\\\\.\\Scanner0";
constexpr const char* kScannerPrefix = "\\\\.\\Scanner";
constexpr const char* kScannerPath = "\\\\.\\Scanner%d";
// Twelve characters are the whole of \\.\Scanner0, its number included.
constexpr size_t kFileNameCompared = 12;
constexpr size_t kDeviceIdNumberAt = 39;
constexpr size_t kDeviceIdNumberChars = 4;
constexpr int kLastScannerNumber = 50;
// Compared with the whole first INQUIRY byte, so a nonzero peripheral qualifier in the top three
// bits also fails the test.
constexpr uint8_t kScannerDeviceType = 6;
// The top two bits of an SRB status are flags (queue frozen, sense valid): 0x81 masked gives 0x01,
// which is success.
constexpr uint8_t kSrbStatusMask = 0x3F;

// The newer path shares the file with nobody, so a second open fails while one handle is still
// held.
HANDLE SystemOpen(const char* path, bool olderPath) {
    return olderPath ? CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr)
                     : CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                                   nullptr);
}

BOOL WINAPI SystemIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                            DWORD* returned, OVERLAPPED* overlapped) {
    return DeviceIoControl(device, code, in, inSize, out, outSize, returned, overlapped);
}

}  // namespace

CScsiScanTransport::CScsiScanTransport() : m_control(SystemIoControl), m_open(SystemOpen) {
    // A constructor that throws runs no destructor, so a failed search has to close what it
    // opened. The INQUIRY sent from here also uses this class's own CommandWaitMs, since a derived
    // override is not yet in force.
    if (!Search()) {
        Status->SetErrorCode(kErrNoDevice);
        KESTREL_LOG_ERROR(kErrNoDevice);
        throw DriverError{kErrNoDevice};
    }
}

// No search runs, so m_path stays empty and Reopen does nothing, even for an owned handle.
// m_overlapped stays false too: commands go out without an OVERLAPPED and without the bounded
// wait.
CScsiScanTransport::CScsiScanTransport(HANDLE device, uint16_t deviceNumber, IoControl control, bool owned)
    : m_device(device), m_owned(owned), m_deviceNumber(deviceNumber), m_control(control), m_open(SystemOpen) {}

CScsiScanTransport::CScsiScanTransport(Opener open, IoControl control, SearchPath path)
    : m_owned(false), m_control(control), m_open(open) {
    if (!Search(path)) {
        Status->SetErrorCode(kErrNoDevice);
        throw DriverError{kErrNoDevice};
    }
}

CScsiScanTransport::~CScsiScanTransport() {
    if (m_owned && m_device != INVALID_HANDLE_VALUE && m_device) CloseHandle(m_device);
}

int CScsiScanTransport::GetInterfaceType() { return 4; }

// The driver's exchange with the unit on the old handle ended mid-command:
// the next command goes out on a device file of its own.
void CScsiScanTransport::Reopen() {
    if (!m_owned || m_path.empty()) return;
    // The old handle must go first, because the newer path opens without sharing. If the new open
    // fails, m_device stays invalid and later commands report an error.
    if (m_device != INVALID_HANDLE_VALUE && m_device) CloseHandle(m_device);
    m_device = m_open(m_path.c_str(), m_olderPath);
    if (m_device == INVALID_HANDLE_VALUE) orv::LogError("%s does not open again", m_path.c_str());
}

uint16_t CScsiScanTransport::DeviceNumberFromId(const std::string& deviceId) {
    // The text needs at least 43 characters. With "0012" at offset 39 the result is 12; digits
    // that do not parse give 0.
    if (deviceId.size() < kDeviceIdNumberAt + kDeviceIdNumberChars) return 0;
    const std::string digits = deviceId.substr(kDeviceIdNumberAt, kDeviceIdNumberChars);
    return static_cast<uint16_t>(std::strtoul(digits.c_str(), nullptr, 10));
}

bool CScsiScanTransport::Search(SearchPath path) {
    if (path == SearchPath::BySystem) path = IsNtFiveOrMillennium() ? SearchPath::Newer : SearchPath::Older;
    return path == SearchPath::Newer ? SearchByInquiry() : SearchOlderSystems();
}

bool CScsiScanTransport::IsScanner() {
    uint8_t inquiry[kInquiryBytes] = {};
    const CommandBlock10 block = InquiryBlock();
    return CommandIn(block.data(), 6, inquiry, kInquiryBytes, nullptr) == 0 && inquiry[0] == kScannerDeviceType;
}

/* Newer systems: \\.\Scanner0 must answer INQUIRY as a scanner; the class key only gives its number. */
bool CScsiScanTransport::SearchByInquiry() {
    // Overlapped on both paths: no command waits on a silent unit for good.
    m_overlapped = true;
    m_device = m_open(kFirstScanner, false);
    if (m_device == INVALID_HANDLE_VALUE) return false;
    if (!IsScanner()) {
        if (m_owned) CloseHandle(m_device);
        m_device = INVALID_HANDLE_VALUE;
        return false;
    }
    // Zero stands unless the class key names this file. The path is kept only now, after the
    // INQUIRY, so a probe that timed out was not reopened by Execute.
    m_deviceNumber = 0;
    m_path = kFirstScanner;
    m_olderPath = false;
    NumberFromClassKey(kScsiClassKey, kFirstScanner);
    orv::LogDetail("CScsiScanTransport found %s, device number %u", kFirstScanner, m_deviceNumber);
    return true;
}

bool CScsiScanTransport::NumberFromClassKey(const char* classKey, const char* fileName) {
    return TakeClassSubkey(classKey, [&](HKEY sub) {
        const std::string file = QueryKeyText(sub, "CreateFileName", kClassFileNameBytes);
        if (file.size() <= 1 || _strnicmp(file.c_str(), fileName, kFileNameCompared) != 0) return false;
        m_deviceNumber = DeviceNumberFromId(QueryKeyText(sub, "DeviceID", kClassTextBytes));
        return true;
    });
}

/* Older systems: the image class lists the scanners by device identifier; else the numbers from the top. */
bool CScsiScanTransport::SearchOlderSystems() {
    m_overlapped = true;
    const std::vector<std::string> ids = ReadBatchList(kScsiMatchingIdsValue);
    // Without listed identifiers the class key is not consulted and the numbered files are tried
    // directly.
    if (!ids.empty()) {
        TakeClassSubkey(kScsiOldClassKey, [&](HKEY sub) {
            if (!IsListedId(QueryKeyText(sub, "MatchingDeviceId", kClassTextBytes), ids)) return false;
            const std::string file = QueryKeyText(sub, "CreateFileName", kClassFileNameBytes);
            if (file.size() <= 1 || _strnicmp(file.c_str(), kScannerPrefix, std::strlen(kScannerPrefix)) != 0)
                return false;
            m_device = m_open(file.c_str(), true);
            // m_device is still invalid here, which lets the numbered search below run if no other
            // subkey opens.
            if (m_device == INVALID_HANDLE_VALUE) return false;
            m_deviceNumber = DeviceNumberFromId(QueryKeyText(sub, "DeviceID", kClassTextBytes));
            m_path = file;
            m_olderPath = true;
            return true;
        });
    }
    // Runs from 50 down to 0 and keeps the first file that opens; no INQUIRY is sent on this path.
    for (int n = kLastScannerNumber; n >= 0 && m_device == INVALID_HANDLE_VALUE; --n) {
        char path[32];
        std::snprintf(path, sizeof(path), kScannerPath, n);
        m_device = m_open(path, true);
        if (m_device != INVALID_HANDLE_VALUE) {
            m_deviceNumber = static_cast<uint16_t>(n);
            m_path = path;
            m_olderPath = true;
        }
    }
    return m_device != INVALID_HANDLE_VALUE;
}

int CScsiScanTransport::Execute(const uint8_t* cdb, uint32_t cdbLength, Phase phase, void* buffer, uint32_t length) {
    orv::CriticalSectionLock guard(CommandLock());
    // Manual reset, so the event is still signalled when the result is fetched after the wait.
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    uint8_t srbStatus = 0;
    std::memset(&m_request, 0, sizeof(m_request));
    // Cleared for each command, or the sense of an earlier one would be taken for this one's.
    std::memset(SenseArea, 0, sizeof(SenseArea));
    m_residue = phase == Phase::In ? length : 0;  // nothing delivered yet
    m_request.Size = sizeof(ScsiScanCommand);
    m_request.SrbFlags = phase == Phase::In    ? kScsiSrbFlagsDataIn
                         : phase == Phase::Out ? kScsiSrbFlagsDataOut
                                               : kScsiSrbFlagsNoData;
    m_request.CdbLength = static_cast<uint8_t>(cdbLength < sizeof(m_request.Cdb) ? cdbLength : sizeof(m_request.Cdb));
    m_request.SenseLength = kSenseBytes;
    m_request.TransferLength = phase == Phase::None ? 0 : length;
    std::memcpy(m_request.Cdb, cdb, m_request.CdbLength);
    // The status byte is a local, so this pointer holds only until Execute returns.
    m_request.pSrbStatus = &srbStatus;
    m_request.pSenseBuffer = SenseArea;

    OVERLAPPED overlapped{};
    overlapped.hEvent = event;
    DWORD returned = 0;
    // The request block is the input and the data buffer goes in the output place for both
    // directions; SrbFlags tells the driver which way the bytes move.
    BOOL ok = m_control(m_device, kIoctlScsiScanCommand, &m_request, sizeof(m_request),
                        phase == Phase::None ? nullptr : buffer, phase == Phase::None ? 0 : length, &returned,
                        m_overlapped ? &overlapped : nullptr);
    // A pending call is judged once it has completed, or given up at the bound.
    bool timedOut = false;
    if (!ok && m_overlapped && GetLastError() == ERROR_IO_PENDING) {
        if (event && AwaitDeviceRequest(m_device, event, CommandWaitMs(), "SCSI request"))
            ok = GetOverlappedResult(m_device, &overlapped, &returned, FALSE);
        else
            timedOut = event != nullptr;
        // With no event there is nothing to wait on with a bound, so this waits on the device
        // handle until the request ends.
        if (!event) ok = GetOverlappedResult(m_device, &overlapped, &returned, TRUE);
    }
    if (event) {
        ResetEvent(event);
        CloseHandle(event);
    }
    if (timedOut) {
        Reopen();
        if (phase == Phase::In) return Fail(kErrTransfer, kErrTransfer);
        SetLastDriverError(kErrTransfer);
        return kErrTransfer;
    }
    // A read must also return its full length: 600 bytes of 1000 with a good status still falls
    // through to the sense check.
    if (ok && (srbStatus & kSrbStatusMask) == kScsiSrbStatusSuccess && (phase != Phase::In || returned == length)) {
        m_residue = 0;
        return 0;
    }

    // Sense key, additional code and qualifier. The flag bits in the upper half of byte 2 do not
    // count as sense.
    const bool senseHeld = (SenseArea[2] & 0x0F) != 0 || SenseArea[12] != 0 || SenseArea[13] != 0;
    // For a write or a plain command, 1 tells the caller that sense data is waiting; the driver
    // error is cleared.
    if (senseHeld && phase != Phase::In) {
        SetLastDriverError(0);
        return 1;
    }
    if (senseHeld) {
        // The information field counts the bytes delivered; past the length asked it fills nothing.
        SetLastDriverError(kErrEndOfPage);
        // With 1000 bytes asked and 600 in the field, the last 400 are set to FillByte and the
        // residue is 400. The call still returns 0, so the short read shows only in EndOfData, the
        // residue and the last driver error.
        const uint32_t delivered = LoadBe32(SenseArea + 3);
        if (buffer && delivered < length)
            std::memset(static_cast<uint8_t*>(buffer) + delivered, static_cast<uint8_t>(FillByte), length - delivered);
        m_residue = delivered < length ? length - delivered : 0;
        EndOfData = 1;
        return 0;
    }
    if (phase == Phase::In) return Fail(kErrNoDevice);
    SetLastDriverError(kErrNoDevice);
    return kErrNoDevice;
}

// The residue (bytes asked and not delivered) goes to the caller's count; it
// is read under the command's lock, so it is this READ's.
int CScsiScanTransport::CommandIn(const uint8_t* cdb, uint32_t cdbLength, uint8_t* buffer, uint32_t length,
                                  uint32_t* residual) {
    // Execute enters the same lock again, which a critical section allows its own thread. Without
    // this outer hold another command could overwrite m_residue before it is read.
    orv::CriticalSectionLock guard(CommandLock());
    const int result = Execute(cdb, cdbLength, Phase::In, buffer, length);
    if (residual) *residual = m_residue;
    return result;
}

int CScsiScanTransport::CommandOut(const uint8_t* cdb, uint32_t cdbLength, const uint8_t* buffer, uint32_t length) {
    return Execute(cdb, cdbLength, Phase::Out, const_cast<uint8_t*>(buffer), length);
}

int CScsiScanTransport::Command(const uint8_t* cdb, uint32_t cdbLength) {
    return Execute(cdb, cdbLength, Phase::None, nullptr, 0);
}

}  // namespace kestrel
