#include "UsbScanTransport2.h"

#include "CriticalSectionLock.h"
#include "ErrorNumbers.h"
#include "InfoLog.h"

namespace kestrel {

CUsbScanTransport2::CUsbScanTransport2(uint16_t vendorId, uint16_t productId)
    : CUsbScanTransport(vendorId, productId) {}

/* CommandIn: the data phase reads the remainder again and again until it is complete or a read brings nothing. */
int CUsbScanTransport2::CommandIn(const uint8_t* cdb, uint32_t cdbLength, uint8_t* buffer, uint32_t length,
                                  uint32_t*) {
    orv::CriticalSectionLock guard(CommandLock());
    const CommandBlock10 block = PadCommandBlock(cdb, cdbLength);
    if (!OpenDevice()) return Fail(kErrNoDevice);
    int result = WriteBlock(block);
    // Every data-in moves on through the buffer: a read that stayed put would
    // overwrite what the piece before it brought.
    for (uint32_t done = 0; result == 0 && done < length;) {
        DWORD moved = 0;
        if (!DeviceTransfer(true, buffer + done, length - done, &moved)) {
            result = Fail(kErrTransfer, kErrTransfer);
            break;
        }
        if (moved == 0) break;
        done += moved;
    }
    if (result == 0) {
        int status = 0;
        result = ReadCommandStatus(status, false) ? 0 : Status->GetErrorCode();
    }
    CloseDevice();
    return result;
}

int CUsbScanTransport2::Read10(uint8_t dataType, uint32_t* length, uint8_t qualifier, uint8_t* buffer,
                               uint32_t* residual) {
    return ReadSecondSet(dataType, *length, qualifier, buffer, residual);
}

int CUsbScanTransport2::Read10Ex(uint8_t dataType, uint32_t length, uint8_t* buffer, uint16_t qualifier) {
    return ReadExtended(dataType, length, buffer, qualifier);
}

int CUsbScanTransport2::Send10Ex(uint8_t dataType, uint8_t byte3, uint16_t qualifier, uint32_t length,
                                 const uint8_t* data) {
    CommandBlock10 block;
    if (!BuildSend10Ex(dataType, byte3, qualifier, length, block)) return Fail(kErrTransferTooLong, kDetailBadField);
    const int result = CommandOut(block.data(), kCdbBytes, data, length);
    return result == 0 ? 1 : result;
}

}  // namespace kestrel
