/*
 * Supplies what device transports have in common: default answers for operations that a transport
 * does not override, framing of READ(10) and SEND(10) blocks, and the recording of errors and
 * sense data in Status. The read and send methods build a block and pass it to the virtual
 * CommandIn or CommandOut, so a derived transport mainly supplies those. AwaitDeviceRequest stands
 * apart as a bounded wait for an overlapped request.
 */
#include "DeviceTransport.h"

#include <cstring>

#include "DriverState.h"
#include "ErrorNumbers.h"
#include "InfoLog.h"

namespace kestrel {

// The request points at its OVERLAPPED and buffers: it is given back before any goes.
bool AwaitDeviceRequest(HANDLE device, HANDLE done, DWORD bound, const char* what) {
    // True means only that the request has finished; whether it succeeded is for the caller to
    // find out.
    if (WaitForSingleObject(done, bound) == WAIT_OBJECT_0) return true;
    orv::LogError("the unit did not answer a %s within %lu ms", what, static_cast<unsigned long>(bound));
    // CancelIo reaches only requests issued by the calling thread, so this function must run on
    // the thread that started the request. It does not wait for the cancellation, hence the second
    // wait.
    CancelIo(device);
    if (WaitForSingleObject(done, kGiveBackWaitMs) != WAIT_OBJECT_0) {
        orv::LogError("the driver keeps the cancelled %s; waiting for it", what);
        WaitForSingleObject(done, INFINITE);
    }
    return false;
}

namespace {
constexpr int kBaseInterfaceType = 129;
}  // namespace

bool IsNtFiveOrMillennium() {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExA(&version)) return true;
    // Windows 98 reports 4.10 and fails both tests, Millennium reports 4.90 and passes the second,
    // Windows 2000 reports 5.0 and passes the first. If the version cannot be read, the newer kind
    // is assumed.
    return version.dwMajorVersion >= 5 || version.dwMinorVersion >= 90;
}

CDeviceTransport::CDeviceTransport() : Status(new CTransportStatus) { InitializeCriticalSection(&m_commandLock); }
CDeviceTransport::~CDeviceTransport() {
    delete Status;
    DeleteCriticalSection(&m_commandLock);
}

int CDeviceTransport::GetInterfaceType() { return kBaseInterfaceType; }
// The default 0 counts as success, so Read10 on a transport that does not override this answers
// TRUE with the buffer untouched.
int CDeviceTransport::CommandIn(const uint8_t*, uint32_t, uint8_t*, uint32_t, uint32_t*) { return 0; }
int CDeviceTransport::CommandOut(const uint8_t*, uint32_t, const uint8_t*, uint32_t) { return 0; }
int CDeviceTransport::Command(const uint8_t*, uint32_t) { return 0; }
int CDeviceTransport::ReadStatusByte() { return kErrNoDevice; }
BOOL CDeviceTransport::FindDevice(uint16_t, uint16_t) { return FALSE; }
int CDeviceTransport::Read10Ex(uint8_t, uint32_t, uint8_t*, uint16_t) { return 0; }
int CDeviceTransport::Send10Ex(uint8_t, uint8_t, uint16_t, uint32_t, const uint8_t*) { return 0; }
void CDeviceTransport::Connect() {}
uintptr_t CDeviceTransport::OpenSocket(uint16_t) { return 0; }
int CDeviceTransport::SendSocket(uintptr_t, const uint8_t*, uint32_t) { return 0; }
int CDeviceTransport::ReceiveSocket(uintptr_t, uint8_t*, uint32_t) { return 0; }
int CDeviceTransport::CloseSocket(uintptr_t) { return 0; }
HANDLE CDeviceTransport::CreateDeviceFile() { return nullptr; }
void CDeviceTransport::CloseDevice() {}
BOOL CDeviceTransport::OpenDeviceOverlapped() { return FALSE; }
BOOL CDeviceTransport::OpenDevice() { return FALSE; }

// Records the error and returns it, so that a caller can fail in a single return statement. Status
// keeps only the low 8 bits of the number, and a negative detail leaves the earlier detail code in
// place.
int CDeviceTransport::Fail(int error, int32_t detail) {
    Status->SetErrorCode(static_cast<uint8_t>(error));
    if (detail >= 0) Status->SetDetailCode(detail);
    KESTREL_LOG_ERROR(error);
    return error;
}

// When this answers false the error is already recorded, and the caller must return without
// sending the block.
bool CDeviceTransport::FrameRead10(uint8_t dataType, uint8_t qualifier, uint32_t length, CommandBlock10& block) {
    if (BuildRead10(dataType, qualifier, length, block)) return true;
    orv::LogError("READ(10) type 0x%02X of %u bytes exceeds the 24-bit length", dataType, length);
    Fail(kErrTransferTooLong, kDetailBadField);
    return false;
}

bool CDeviceTransport::FrameSend10(uint8_t dataType, uint16_t qualifier, uint32_t length, CommandBlock10& block) {
    if (BuildSend10(dataType, qualifier, length, block)) return true;
    orv::LogError("SEND(10) type 0x%02X of %u bytes exceeds the 24-bit length", dataType, length);
    Fail(kErrTransferTooLong, kDetailBadField);
    return false;
}

// Other transports frame READ(10) without the constant bytes and answer TRUE or FALSE.
int CDeviceTransport::Read10(uint8_t dataType, uint32_t* length, uint8_t qualifier, uint8_t* buffer,
                             uint32_t* residual) {
    CommandBlock10 block;
    if (!FrameRead10(dataType, qualifier, *length, block)) return FALSE;
    block[4] = block[5] = 0;
    // The error number from CommandIn is reduced to FALSE here, unlike in ReadSecondSet and
    // ReadExtended.
    return CommandIn(block.data(), kCdbBytes, buffer, *length, residual) == 0;
}

int CDeviceTransport::Send10(uint8_t dataType, uint16_t qualifier, uint32_t length, const uint8_t* buffer) {
    CommandBlock10 block;
    if (!FrameSend10(dataType, qualifier, length, block)) return FALSE;
    return CommandOut(block.data(), kCdbBytes, buffer, length) == 0;
}

int CDeviceTransport::ReadSecondSet(uint8_t dataType, uint32_t length, uint8_t byte3, uint8_t* buffer,
                                    uint32_t* residual) {
    CommandBlock10 block;
    if (!BuildRead10Second(dataType, byte3, length, block)) return Fail(kErrTransferTooLong, kDetailBadField);
    const int result = CommandIn(block.data(), kCdbBytes, buffer, length, residual);
    // Success is 1 and a failure is its error number, so a caller must compare with 1: an error
    // such as 103 is nonzero too.
    return result == 0 ? 1 : result;
}

int CDeviceTransport::ReadExtended(uint8_t dataType, uint32_t length, uint8_t* buffer, uint16_t qualifier) {
    CommandBlock10 block;
    if (!BuildRead10Ex(dataType, qualifier, length, block)) return Fail(kErrTransferTooLong, kDetailBadField);
    const int result = CommandIn(block.data(), kCdbBytes, buffer, length, nullptr);
    // Same answers as ReadSecondSet; a caller gets no residual count from this form.
    return result == 0 ? 1 : result;
}

// Keeps a copy of the sense bytes and puts the decoded error and detail in Status, where a result
// of 0 replaces an earlier error. The caller must pass at least kSenseBytes readable bytes.
int CDeviceTransport::DecodeSense(const uint8_t* sense) {
    ++m_sensesDecoded;
    std::memcpy(SenseArea, sense, kSenseBytes);
    const SenseResult result = DecodeSenseData(sense);
    Status->SetErrorCode(static_cast<uint8_t>(result.error));
    Status->SetDetailCode(result.detail);
    // Without an information field the value from an earlier sense stays, so SenseInformation may
    // be older than SenseArea.
    if (result.hasInformation) SenseInformation = result.information;
    if (result.error != 0)
        orv::LogDetail("sense key %u ASC 0x%02X ASCQ 0x%02X: error %d detail %d", sense[2] & 0x0F, sense[12],
                       sense[13], result.error, result.detail);
    return result.error;
}

}  // namespace kestrel
