/*
 * Checks a caller's request in full before touching the device, then opens the device file for
 * this one exchange and sends the command block, moves the data and reads the status byte, in that
 * order. A check condition adds a second exchange for the sense data while the same handle is
 * open. The reply header is assembled locally and copied out at the end, and DeviceFile closes the
 * handle on each way out.
 */
#include "ScsiEscape.h"

#include <cstring>

#include "orv/StiApi.h"

namespace orv::sti {

namespace {

constexpr DWORD kCommandBlockBytes = 10;    // every command block travels padded to this
constexpr DWORD kDataBytesMax = 0xFFFFFF;   // the 24-bit transfer length of a command block
constexpr uint8_t kOpRequestSense = 0x03;
constexpr uint8_t kSenseRequestBytes = 22;  // as the low-level device driver asks the unit
constexpr uint8_t kStatusCheckCondition = 0x02;

// A zero error code would become S_OK and report a failure as success, hence the fallback. The
// code is fetched before the caller's DeviceFile is destroyed, so closing the handle cannot
// overwrite it.
HRESULT LastError() {
    const DWORD error = GetLastError();
    return HRESULT_FROM_WIN32(error ? error : ERROR_GEN_FAILURE);
}

// Sole owner of the handle; a copy would close it twice.
class DeviceFile {
public:
    explicit DeviceFile(const std::wstring& path)
        : m_handle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~DeviceFile() {
        if (open()) CloseHandle(m_handle);
    }
    DeviceFile(const DeviceFile&) = delete;
    DeviceFile& operator=(const DeviceFile&) = delete;

    bool open() const { return m_handle != INVALID_HANDLE_VALUE; }
    // The whole buffer, or false with the Win32 error set.
    bool Write(const void* data, DWORD length) {
        DWORD moved = 0;
        if (!WriteFile(m_handle, data, length, &moved, nullptr)) return false;
        if (moved == length) return true;
        // A short write still counts as success for WriteFile and leaves no error code, so one is
        // set for LastError to find.
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    // Up to length bytes; the count read into *moved.
    bool Read(void* data, DWORD length, DWORD* moved) { return ReadFile(m_handle, data, length, moved, nullptr) != 0; }
    bool ReadByte(uint8_t* byte) {
        DWORD moved = 0;
        if (!Read(byte, 1, &moved)) return false;
        if (moved == 1) return true;
        SetLastError(ERROR_READ_FAULT);
        return false;
    }

private:
    HANDLE m_handle;
};

// cdbLength must not exceed the block; callers ensure it. A 6-byte command goes out with four zero
// bytes after it.
bool WriteBlock(DeviceFile& file, const uint8_t* cdb, DWORD cdbLength) {
    uint8_t block[kCommandBlockBytes] = {};
    std::memcpy(block, cdb, cdbLength);
    return file.Write(block, kCommandBlockBytes);
}

}  // namespace

HRESULT RunScsiEscape(const std::wstring& deviceFile, const void* in, DWORD inSize, void* out, DWORD outSize,
                      DWORD* outUsed) {
    // Cleared first, so each failing return reports 0 bytes used.
    if (outUsed) *outUsed = 0;
    if (!in || inSize < sizeof(StiScsiRequest) || !out || outSize < sizeof(StiScsiReply)) return E_INVALIDARG;
    StiScsiRequest request;
    std::memcpy(&request, in, sizeof request);
    const bool toDevice = request.direction == kScsiDirOut;
    const bool fromDevice = request.direction == kScsiDirIn;
    if (request.cdbLength == 0 || request.cdbLength > kCommandBlockBytes) return E_INVALIDARG;
    if (!toDevice && !fromDevice && request.direction != kScsiDirNone) return E_INVALIDARG;
    // Without a data phase the request's dataLength is ignored, whatever it holds.
    const DWORD length = toDevice || fromDevice ? request.dataLength : 0;
    if (length > kDataBytesMax) return E_INVALIDARG;
    // The subtraction cannot wrap, because both sizes were checked against their headers above.
    if (toDevice && inSize - sizeof(StiScsiRequest) < length) return E_INVALIDARG;
    if (fromDevice && outSize - sizeof(StiScsiReply) < length) return E_INVALIDARG;

    DeviceFile file(deviceFile);
    if (!file.open()) return LastError();
    if (!WriteBlock(file, request.cdb, request.cdbLength)) return LastError();
    auto* dataIn = static_cast<uint8_t*>(out) + sizeof(StiScsiReply);
    DWORD moved = 0;
    if (toDevice && length && !file.Write(static_cast<const uint8_t*>(in) + sizeof(StiScsiRequest), length))
        return LastError();
    // A short read is no error: moved carries the actual count into the reply. It stays 0 for the
    // other directions.
    if (fromDevice && length && !file.Read(dataIn, length, &moved)) return LastError();

    StiScsiReply reply = {};
    if (!file.ReadByte(&reply.status)) return LastError();
    if (reply.status == kStatusCheckCondition) {
        const uint8_t requestSense[6] = {kOpRequestSense, 0, 0, 0, kSenseRequestBytes, 0};
        DWORD senseBytes = 0;
        uint8_t senseStatus = 0;
        // The short circuit keeps the order of command, sense and status. The second status byte
        // is read to complete the exchange, but its value is not passed on.
        if (!WriteBlock(file, requestSense, sizeof requestSense) ||
            !file.Read(reply.sense, kSenseRequestBytes, &senseBytes) || !file.ReadByte(&senseStatus))
            return LastError();
        reply.senseLength = static_cast<uint8_t>(senseBytes);
    }
    reply.dataLength = moved;
    std::memcpy(out, &reply, sizeof reply);
    if (outUsed) *outUsed = static_cast<DWORD>(sizeof reply) + moved;
    return S_OK;
}

}  // namespace orv::sti
