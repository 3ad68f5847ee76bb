// The network transports: SCSI-style commands to a scanner over TCP (Windows
// Sockets 1.1). The command connection goes to HOSTADDRESS at PORT and lives
// as long as the transport; after a SCAN the scanner connects back to the
// host's port 64001 (the data connection); port 64003 answers a busy probe.
#pragma once

#include <winsock.h>

#include "UsbScanTransport.h"

namespace kestrel {

constexpr uint16_t kNetRegisterPort = 64003;
constexpr uint16_t kNetDataPort = 64001;
constexpr DWORD kNetScanWaitMs = 60000;
constexpr DWORD kNetScanWaitMs2 = 180000;
constexpr uint32_t kNetPieceBytes = 8192;
constexpr const char* kNetScanEventName = "NetScanEvent";

class CNetScanTransport : public CUsbScanTransport {
public:
    // Starts Windows Sockets 1.1; throws DriverError 250 when it cannot.
    CNetScanTransport(const char* hostName, uint16_t port);
    ~CNetScanTransport() override;

    int GetInterfaceType() override;
    int CommandIn(const uint8_t* cdb, uint32_t cdbLength, uint8_t* buffer, uint32_t length,
                  uint32_t* residual) override;
    int CommandOut(const uint8_t* cdb, uint32_t cdbLength, const uint8_t* buffer, uint32_t length) override;
    int Command(const uint8_t* cdb, uint32_t cdbLength) override;
    int Read10Ex(uint8_t, uint32_t, uint8_t*, uint16_t) override { return 0; }
    int Send10Ex(uint8_t, uint8_t, uint16_t, uint32_t, const uint8_t*) override { return 0; }
    // Probes the register port, then opens the command connection. Throws
    // DriverError 2001 (busy), 250 (no answer) or 129 (refused).
    void Connect() override;
    uintptr_t OpenSocket(uint16_t port) override;
    int SendSocket(uintptr_t socket, const uint8_t* data, uint32_t length) override;
    int ReceiveSocket(uintptr_t socket, uint8_t* data, uint32_t length) override;
    int CloseSocket(uintptr_t socket) override;

    // One exchange with the register port (first byte `kind`, then `extra`);
    // the reply byte, or -1 when the exchange failed.
    int RegisterExchange(uint8_t kind, const uint8_t* extra, uint32_t extraLength, bool reply);
    bool Connected() const { return m_connected != 0; }
    int LastSocketError() const { return m_lastError; }

protected:
    CNetScanTransport() = default;  // without Windows Sockets
    int MapError(int wsaError);
    // Status byte after a command; on CHECK CONDITION the REQUEST SENSE exchange.
    int StatusPhase();
    int SendBlock(const uint8_t* cdb, uint32_t cdbLength);
    // Clears the data connection and waits up to `waitMs` for the scanner to
    // connect back; 0 or 250.
    int AwaitDataConnection(DWORD waitMs, bool stopOnAnyFailure);
    // The one wait on the listener's signal, bounded by the SCAN's own time-out;
    // a test transport shortens it here and sees the bound the SCAN asked for.
    virtual DWORD WaitForScanner(HANDLE connected, DWORD waitMs);
    // How long a socket's send or receive may go without progress (a test
    // transport shortens it).
    virtual DWORD SocketWaitMs() const;
    void BoundSocket(SOCKET s) const;
    void TearDownData();
    // Stops the listening worker and waits until it has ended, without a
    // bound: it never blocks, and what it works in goes after it.
    void StopWorker();
    static DWORD WINAPI ListenEntry(void* self);
    void Listen();

    char m_hostName[256] = {};
    uint16_t m_port = 0;
    WSADATA m_wsaData{};
    bool m_started = false;
    SOCKET m_commandSocket = INVALID_SOCKET;
    LONG m_connected = 0;
    sockaddr_in m_address{};  // of the last connect: the scanner
    int m_lastError = 0;
    int m_mappedError = 0;
    int m_bytesSent = 0;
    char m_text[256] = {};
    // The data connection.
    HANDLE m_worker = nullptr;
    DWORD m_workerId = 0;
    HANDLE m_scanEvent = nullptr;
    DWORD m_waitResult = 0;
    SOCKET m_listenSocket = INVALID_SOCKET;
    SOCKET m_dataSocket = INVALID_SOCKET;
    volatile LONG m_stop = 0;
};

class CNetScanTransport2 : public CNetScanTransport {
public:
    CNetScanTransport2(const char* hostName, uint16_t port) : CNetScanTransport(hostName, port) {}

    // Image READs come from the data connection, without a status.
    int CommandIn(const uint8_t* cdb, uint32_t cdbLength, uint8_t* buffer, uint32_t length,
                  uint32_t* residual) override;
    // SCAN has no status: the scanner streams the image.
    int Command(const uint8_t* cdb, uint32_t cdbLength) override;
    int Read10(uint8_t dataType, uint32_t* length, uint8_t qualifier, uint8_t* buffer, uint32_t* residual) override;

protected:
    CNetScanTransport2() = default;
};

}  // namespace kestrel
