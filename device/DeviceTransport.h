// The base of every transport: operations in the slot order the other device
// models build on, with the defaults of a transport that can do nothing.
#pragma once

#include <windows.h>

#include <cstdint>

#include "CommandBlock.h"
#include "SenseDecoder.h"
#include "TransportStatus.h"

namespace kestrel {

constexpr uint32_t kFillByteDefault = 220;  // pads short reads of other transports
// Each transfer of a command on a device file: far above the slowest answer
// of a working unit (the network transport's bound). A unit silent past it
// fails the command with the read error (250).
constexpr DWORD kCommandWaitMs = 60000;
// How long a cancelled request may take to be given back by the driver.
constexpr DWORD kGiveBackWaitMs = 10000;

// Waits up to `bound` for an overlapped request on `device` whose OVERLAPPED
// holds `done`. True when it completed; false when it did not in time: it is
// then cancelled and given back (its buffers are free again) before this returns.
bool AwaitDeviceRequest(HANDLE device, HANDLE done, DWORD bound, const char* what);

// Windows NT 5 and later, or Windows Me: the device searches of these systems.
bool IsNtFiveOrMillennium();

class CDeviceTransport {
public:
    CDeviceTransport();

    /* 0 */ virtual int GetInterfaceType();
    /* 1 */ virtual int CommandIn(const uint8_t* cdb, uint32_t cdbLength, uint8_t* buffer, uint32_t length,
                                  uint32_t* residual);
    /* 2 */ virtual int CommandOut(const uint8_t* cdb, uint32_t cdbLength, const uint8_t* buffer, uint32_t length);
    /* 3 */ virtual int Command(const uint8_t* cdb, uint32_t cdbLength);
    /* 4 */ virtual int ReadStatusByte();
    /* 5 */ virtual BOOL FindDevice(uint16_t vendorId, uint16_t productId);
    /* 6 */ virtual int Read10(uint8_t dataType, uint32_t* length, uint8_t qualifier, uint8_t* buffer,
                               uint32_t* residual);
    /* 7 */ virtual int Send10(uint8_t dataType, uint16_t qualifier, uint32_t length, const uint8_t* buffer);
    /* 8 */ virtual int Read10Ex(uint8_t dataType, uint32_t length, uint8_t* buffer, uint16_t qualifier);
    /* 9 */ virtual int Send10Ex(uint8_t dataType, uint8_t byte3, uint16_t qualifier, uint32_t length,
                                 const uint8_t* data);
    // Throws DriverError when the transport cannot reach its device.
    /* 10 */ virtual void Connect();
    // The connected socket, or 0.
    /* 11 */ virtual uintptr_t OpenSocket(uint16_t port);
    /* 12 */ virtual int SendSocket(uintptr_t socket, const uint8_t* data, uint32_t length);
    /* 13 */ virtual int ReceiveSocket(uintptr_t socket, uint8_t* data, uint32_t length);
    /* 14 */ virtual int CloseSocket(uintptr_t socket);
    /* 15 */ virtual ~CDeviceTransport();
    /* 16 */ virtual HANDLE CreateDeviceFile();
    /* 17 */ virtual void CloseDevice();
    /* 18 */ virtual BOOL OpenDeviceOverlapped();
    /* 19 */ virtual BOOL OpenDevice();

    CDeviceTransport(const CDeviceTransport&) = delete;
    CDeviceTransport& operator=(const CDeviceTransport&) = delete;

    CTransportStatus* GetStatus() { return Status; }
    // The API's thread and a scan's reading thread share one transport. Each
    // command holds this lock from its block to its status byte; a caller
    // that must read the status its command left holds it around both.
    CRITICAL_SECTION& CommandLock() { return m_commandLock; }
    uint32_t GetSenseInformation() const { return SenseInformation; }
    const uint8_t* GetSenseArea() const { return SenseArea; }
    // The byte short reads are padded with, and whether a read ended at the end of the data.
    uint32_t GetFillByte() const { return FillByte; }
    void SetFillByte(uint32_t value) { FillByte = value; }
    uint32_t GetEndOfData() const { return EndOfData; }
    void SetEndOfData(uint32_t value) { EndOfData = value; }

    // Applies the sense data to the status object; returns the error number.
    int DecodeSense(const uint8_t* sense);
    // How many sense answers were decoded so far: a command that met CHECK
    // CONDITION counts one, also when its sense decodes to success (0).
    uint32_t SensesDecoded() const { return m_sensesDecoded; }

protected:
    // Builds a READ(10)/SEND(10) block; false (error recorded) when the length
    // does not fit its 24-bit field.
    bool FrameRead10(uint8_t dataType, uint8_t qualifier, uint32_t length, CommandBlock10& block);
    bool FrameSend10(uint8_t dataType, uint16_t qualifier, uint32_t length, CommandBlock10& block);
    int Fail(int error, int32_t detail = -1);
    // The second transport set's READ(10) (32-bit image length) and extended
    // READ (qualifier low byte first): 1, or the error number.
    int ReadSecondSet(uint8_t dataType, uint32_t length, uint8_t byte3, uint8_t* buffer, uint32_t* residual);
    int ReadExtended(uint8_t dataType, uint32_t length, uint8_t* buffer, uint16_t qualifier);

    HANDLE OverlappedHandle = nullptr;
    uint32_t FillByte = kFillByteDefault;
    uint32_t EndOfData = 0;
    CTransportStatus* Status = nullptr;
    uint32_t SenseInformation = 0;
    uint8_t Unused[3] = {};
    LldSenseData SenseArea = {};
    uint16_t Word = 0;

private:
    CRITICAL_SECTION m_commandLock;
    uint32_t m_sensesDecoded = 0;
};

}  // namespace kestrel
