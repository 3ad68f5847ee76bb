/*
 * Carries scanner commands over TCP: a padded command block goes out on the command connection,
 * data follows in either direction, and a status byte ends the exchange, with sense data fetched
 * when the scanner asks for it. Connect has to succeed before commands can be sent. After a scan
 * command the roles turn round: a worker thread listens, the scanner connects back, and the worker
 * hands the accepted socket over through m_dataSocket and an event. The second transport then
 * reads its image data from that socket. Commands run under one lock, and a failure is returned as
 * a code and recorded in Status.
 */
#include "NetScanTransport.h"

#include <cstdio>
#include <cstring>

#include "CriticalSectionLock.h"
#include "DriverState.h"
#include "ErrorNumbers.h"
#include "InfoLog.h"
#include "NetErrors.h"
#include "orv/EntryGuard.h"

namespace kestrel {

namespace {

constexpr WORD kWinsockVersion = MAKEWORD(1, 1);
constexpr uint8_t kStatusGood = 0x00;
constexpr uint8_t kStatusCheckCondition = 0x02;
// Answers of the register port to the probe in Connect; kProbeFailed also stands in for an
// exchange that did not work.
constexpr uint8_t kProbeFree = 0, kProbeBusy = 1, kProbeFailed = 2;
constexpr uint8_t kRegisterProbe = 0;
// A scanner that stops answering, or stops taking what is sent (a whole
// firmware image goes in one SEND), does not hold the driver: every send and
// receive goes in pieces, and a piece that makes no progress in this long fails.
constexpr DWORD kSocketWaitMs = 60000;
constexpr DWORD kWorkerPollMs = 200;        // the worker looks at its stop flag this often
constexpr int kNoDetail = 129;
// SO_EXCLUSIVEADDRUSE, which only the Sockets 2 headers name.
constexpr int kExclusiveAddressUse = int(~SO_REUSEADDR);

// The handle is reset after closing, so a second call does nothing and the teardown paths may
// overlap.
void CloseIf(SOCKET& s) {
    if (s != INVALID_SOCKET) closesocket(s);
    s = INVALID_SOCKET;
}

void CloseIf(HANDLE& h) {
    if (h) CloseHandle(h);
    h = nullptr;
}

}  // namespace

// The host name is cut to the size of m_hostName and always terminated; a null name becomes an
// empty one. WSAStartup returns its error directly, as WSAGetLastError cannot be used before it
// has succeeded. A throw from here means that the destructor does not run, so no WSACleanup
// follows a failed start.
CNetScanTransport::CNetScanTransport(const char* hostName, uint16_t port) : m_port(port) {
    lstrcpynA(m_hostName, hostName ? hostName : "", sizeof(m_hostName));
    const int error = WSAStartup(kWinsockVersion, &m_wsaData);
    if (error != 0) {
        std::snprintf(m_text, sizeof(m_text), "WSAStartup failed. Error: %d", error);
        orv::LogError("%s", m_text);
        MapError(error);
        throw DriverError{kErrTransfer};
    }
    m_started = true;
}

// The worker and the data connection go first, then the command socket, and Winsock last, because
// closing sockets still needs it.
CNetScanTransport::~CNetScanTransport() {
    TearDownData();
    if (m_commandSocket != INVALID_SOCKET) shutdown(m_commandSocket, 2);  // both directions
    CloseIf(m_commandSocket);
    if (m_started) WSACleanup();
}

int CNetScanTransport::GetInterfaceType() { return 5; }

// Keeps both the raw and the mapped error, sets the detail code and returns the mapped code, so a
// caller can fail with `return MapError(...)`.
int CNetScanTransport::MapError(int wsaError) {
    const SocketErrorCode mapped = MapSocketError(wsaError);
    m_lastError = wsaError;
    m_mappedError = mapped.Code;
    Status->SetDetailCode(mapped.Detail);
    return mapped.Code;
}

// Returns the connected socket, or 0 on failure with the detail code set. The host name is
// resolved anew at each call and its first IPv4 address is used.
uintptr_t CNetScanTransport::OpenSocket(uint16_t port) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    int error = 0;
    if (s == INVALID_SOCKET) {
        error = WSAGetLastError();
    } else if (const hostent* host = gethostbyname(m_hostName); !host || !host->h_addr_list || !host->h_addr_list[0]) {
        error = WSAGetLastError();
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        std::memcpy(&address.sin_addr, host->h_addr_list[0], sizeof(address.sin_addr));
        // Kept because Listen compares the address of whoever connects back with this one.
        m_address = address;
        if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            BoundSocket(s);
            return static_cast<uintptr_t>(s);
        }
        // Fetched before CloseIf, since closing the socket could replace the last error.
        error = WSAGetLastError();
    }
    CloseIf(s);
    m_lastError = error;
    // A lookup can come back without an address and without a Winsock error; the detail code is
    // then kNoDetail.
    if (error != 0)
        MapError(error);
    else
        Status->SetDetailCode(kNoDetail);
    return 0;
}

DWORD CNetScanTransport::SocketWaitMs() const { return kSocketWaitMs; }

void CNetScanTransport::BoundSocket(SOCKET s) const {
    const DWORD timeout = SocketWaitMs();
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
}

// Returns 1 when the whole length is sent, otherwise the mapped error. `send` may take less than
// it is offered: if it takes 60 of 100 bytes, the next round offers the remaining 40. A zero
// length succeeds without touching the socket.
int CNetScanTransport::SendSocket(uintptr_t socket, const uint8_t* data, uint32_t length) {
    uint32_t sent = 0;
    while (sent < length) {
        const uint32_t piece = length - sent < kNetPieceBytes ? length - sent : kNetPieceBytes;
        const int n = send(static_cast<SOCKET>(socket), reinterpret_cast<const char*>(data + sent),
                           static_cast<int>(piece), 0);
        if (n <= 0) {
            const int error = WSAGetLastError();
            std::snprintf(m_text, sizeof(m_text), "Sending data to the server failed. Error: %d", error);
            return MapError(error);
        }
        sent += static_cast<uint32_t>(n);
        m_bytesSent = static_cast<int>(sent);
    }
    return 1;
}

// Like SendSocket, returns 1 only when `length` bytes have arrived; on failure the first part of
// `data` may already be overwritten.
int CNetScanTransport::ReceiveSocket(uintptr_t socket, uint8_t* data, uint32_t length) {
    uint32_t received = 0;
    while (received < length) {
        const uint32_t piece = length - received < kNetPieceBytes ? length - received : kNetPieceBytes;
        const int n = recv(static_cast<SOCKET>(socket), reinterpret_cast<char*>(data + received),
                           static_cast<int>(piece), 0);
        // A result of 0 means that the other side closed the connection, for which Winsock sets no
        // error, so 0 is mapped instead of a stale last error.
        if (n <= 0) return MapError(n == 0 ? 0 : WSAGetLastError());
        received += static_cast<uint32_t>(n);
    }
    return 1;
}

int CNetScanTransport::CloseSocket(uintptr_t socket) {
    if (socket != 0) closesocket(static_cast<SOCKET>(socket));
    return 0;
}

// One exchange uses one short connection to the register port. Returns -1 on failure, otherwise
// the reply byte, 0 to 255, or 0 when no reply was asked for.
int CNetScanTransport::RegisterExchange(uint8_t kind, const uint8_t* extra, uint32_t extraLength, bool reply) {
    const uintptr_t s = OpenSocket(kNetRegisterPort);
    if (!s) return -1;
    int answer = 0;
    uint8_t byte = 0;
    if (SendSocket(s, &kind, 1) != 1 || (extraLength && SendSocket(s, extra, extraLength) != 1) ||
        (reply && ReceiveSocket(s, &byte, 1) != 1))
        answer = -1;
    else
        answer = byte;
    CloseSocket(s);
    return answer;
}

void CNetScanTransport::Connect() {
    const int probe = RegisterExchange(kRegisterProbe, nullptr, 0, true);
    // A failed exchange, -1, is folded into kProbeFailed. Just 1 and 2 stop the connect; other
    // answers let it go on.
    const uint8_t result = probe < 0 ? kProbeFailed : static_cast<uint8_t>(probe);
    if (result == kProbeBusy) {
        Status->SetDetailCode(kNetCodeBusy);
        throw DriverError{kNetCodeBusy};
    }
    if (result == kProbeFailed) throw DriverError{kErrTransfer};
    // A second Connect replaces the command connection; the old one is closed, not leaked.
    TearDownData();
    if (m_commandSocket != INVALID_SOCKET) shutdown(m_commandSocket, 2);
    CloseIf(m_commandSocket);
    // Cleared before the new socket is opened, so a failed open leaves the transport marked as not
    // connected.
    m_connected = 0;
    const uintptr_t s = OpenSocket(m_port);
    if (!s) throw DriverError{kErrNoDevice};
    m_commandSocket = static_cast<SOCKET>(s);
    m_connected = 1;
}

// Pads the command to the fixed block size and sends it. SendSocket reports success as 1, and this
// turns it into the 0 that the command methods return. The caller holds the command lock.
int CNetScanTransport::SendBlock(const uint8_t* cdb, uint32_t cdbLength) {
    if (m_commandSocket == INVALID_SOCKET) return Fail(kErrNoDevice, kErrNoDevice);
    const CommandBlock10 block = PadCommandBlock(cdb, cdbLength);
    const int sent = SendSocket(m_commandSocket, block.data(), kCdbBytes);
    if (sent != 1) Status->SetDetailCode(sent);
    return sent == 1 ? 0 : sent;
}

// Reads the status byte that ends a command and returns 0 only for a good status. On a check
// condition it asks for the sense data at once, on the same connection, and returns the code
// decoded from it.
int CNetScanTransport::StatusPhase() {
    uint8_t status = 0;
    int r = ReceiveSocket(m_commandSocket, &status, 1);
    if (r != 1) {
        Status->SetDetailCode(r);
        return r;
    }
    if (status == kStatusGood) return 0;
    if (status != kStatusCheckCondition) return Fail(kErrStatusByte, kDetailStatusByte);
    uint8_t sense[kSenseBytes] = {};
    uint8_t senseStatus = 0;
    const CommandBlock10 request = RequestSenseBlock();
    int code = 0;
    // The chain stops at the first step that fails, and `r` then holds that step's code. The
    // status byte after the sense data has to be read too, or the next command would take it for
    // its own answer.
    if ((r = SendSocket(m_commandSocket, request.data(), kCdbBytes)) != 1 ||
        (r = ReceiveSocket(m_commandSocket, sense, kSenseBytes)) != 1 ||
        (r = ReceiveSocket(m_commandSocket, &senseStatus, 1)) != 1)
        code = r;
    else if (senseStatus != kStatusGood && senseStatus != kStatusCheckCondition)
        code = kErrStatusByte;
    else
        code = DecodeSense(sense);
    Status->SetDetailCode(code);
    return code;
}

// Block, data and status form one exchange, so the lock is held to the end; a second thread's
// bytes in between would break the order on the connection. With a zero length the data step is
// left out. The residual count is not filled in.
int CNetScanTransport::CommandIn(const uint8_t* cdb, uint32_t cdbLength, uint8_t* buffer, uint32_t length,
                                 uint32_t*) {
    orv::CriticalSectionLock guard(CommandLock());
    int r = SendBlock(cdb, cdbLength);
    if (r != 0) return r;
    if (length && (r = ReceiveSocket(m_commandSocket, buffer, length)) != 1) {
        Status->SetDetailCode(r);
        return r;
    }
    return StatusPhase();
}

// The same exchange as CommandIn with the data going out; the status is read only after the whole
// buffer has been sent.
int CNetScanTransport::CommandOut(const uint8_t* cdb, uint32_t cdbLength, const uint8_t* buffer, uint32_t length) {
    orv::CriticalSectionLock guard(CommandLock());
    int r = SendBlock(cdb, cdbLength);
    if (r != 0) return r;
    if (length && (r = SendSocket(m_commandSocket, buffer, length)) != 1) {
        Status->SetDetailCode(r);
        return r;
    }
    return StatusPhase();
}

int CNetScanTransport::Command(const uint8_t* cdb, uint32_t cdbLength) {
    orv::CriticalSectionLock guard(CommandLock());
    // Releasing the unit ends the scan, so the data connection goes before the command is sent.
    if (cdbLength && cdb[0] == kOpReleaseUnit) TearDownData();
    int r = SendBlock(cdb, cdbLength);
    if (r == 0) r = StatusPhase();
    // Only a scan command that was accepted waits for the scanner to connect back. The command
    // lock stays held during the wait.
    if (r == 0 && cdbLength && cdb[0] == kOpScan) r = AwaitDataConnection(kNetScanWaitMs, true);
    return r;
}

// The worker has to end first: until then it may still store a socket in m_dataSocket or signal
// the event, and a socket stored after the close would stay open.
void CNetScanTransport::TearDownData() {
    StopWorker();
    CloseIf(m_dataSocket);
    CloseIf(m_scanEvent);
}

// The worker looks at its stop flag between short waits and never blocks, so
// it ends without being terminated. The stop waits for it however long it is
// kept from running: it works in this transport's sockets, event and memory,
// which may go only after it. Its listening socket is closed after it, which
// frees the port.
void CNetScanTransport::StopWorker() {
    InterlockedExchange(&m_stop, 1);
    if (m_worker) WaitForSingleObject(m_worker, INFINITE);
    CloseIf(m_worker);
    CloseIf(m_listenSocket);
}

// Opens the listener, starts the worker and waits up to `waitMs` for the scanner to connect.
// Returns 0 with m_dataSocket set, or fails with kErrTransfer. Whatever an earlier scan left is
// torn down first.
int CNetScanTransport::AwaitDataConnection(DWORD waitMs, bool stopOnAnyFailure) {
    TearDownData();
    // StopWorker in the teardown leaves the flag at 1; a worker started with it would end before
    // its first wait.
    InterlockedExchange(&m_stop, 0);
    // The listener binds to the address the command connection uses and
    // takes only the scanner's connection.
    sockaddr_in local{};
    int localLength = sizeof(local);
    if (getsockname(m_commandSocket, reinterpret_cast<sockaddr*>(&local), &localLength) != 0)
        return Fail(kErrTransfer, kErrTransfer);
    local.sin_port = htons(kNetDataPort);
    m_listenSocket = socket(AF_INET, SOCK_STREAM, 0);
    // The port is the scanner's alone: no other local socket may bind it
    // beside the listener and take the scanner's connection.
    const BOOL exclusive = TRUE;
    // Not blocking: a connection that goes between select and accept makes
    // accept fail at once instead of waiting for the next one.
    u_long nonBlocking = 1;
    if (m_listenSocket == INVALID_SOCKET || ioctlsocket(m_listenSocket, FIONBIO, &nonBlocking) != 0 ||
        setsockopt(m_listenSocket, SOL_SOCKET, kExclusiveAddressUse, reinterpret_cast<const char*>(&exclusive),
                   sizeof(exclusive)) != 0 ||
        bind(m_listenSocket, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0 ||
        listen(m_listenSocket, 1) != 0) {
        orv::LogError("cannot listen for the data connection: %d", WSAGetLastError());
        CloseIf(m_listenSocket);
        return Fail(kErrTransfer, kErrTransfer);
    }
    // An auto-reset event that starts unsignalled: the one wait below uses up the worker's signal.
    m_scanEvent = CreateEventA(nullptr, FALSE, FALSE, kNetScanEventName);
    if (!m_scanEvent) {
        CloseIf(m_listenSocket);
        return Fail(kErrTransfer, kErrTransfer);
    }
    // Started only now, because Listen uses the listening socket and the event at once. If the
    // thread cannot be made, the event stays until the next teardown closes it.
    m_worker = CreateThread(nullptr, 0, ListenEntry, this, 0, &m_workerId);
    if (!m_worker) {
        CloseIf(m_listenSocket);
        return Fail(kErrTransfer, kErrTransfer);
    }
    m_waitResult = WaitForScanner(m_scanEvent, waitMs);
    if (m_waitResult == WAIT_OBJECT_0) {
        StopWorker();  // it has ended with its one connection
        return 0;
    }
    orv::LogError("the scanner did not connect back within %lu ms (%lu)", waitMs, m_waitResult);
    // Without stopOnAnyFailure, a wait that ends other than by timeout leaves the worker listening
    // until the next teardown stops it.
    if (stopOnAnyFailure || m_waitResult == WAIT_TIMEOUT) StopWorker();
    return Fail(kErrTransfer, kErrTransfer);
}

DWORD CNetScanTransport::WaitForScanner(HANDLE connected, DWORD waitMs) {
    return WaitForSingleObject(connected, waitMs);
}

// A fault while listening (no memory) ends the listening, not the application:
// a unit that calls back afterwards is not taken, and the wait for it is bounded.
DWORD WINAPI CNetScanTransport::ListenEntry(void* self) {
    return orv::GuardEntry(
        [self]() -> DWORD {
            static_cast<CNetScanTransport*>(self)->Listen();
            return 0;
        },
        [](orv::EntryFault) -> DWORD {
            orv::LogError("the network listener failed and ends");
            return 1;
        });
}

// Runs on the worker thread and ends after one accepted connection, on the stop flag or on a
// socket error.
void CNetScanTransport::Listen() {
    while (!m_stop) {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(m_listenSocket, &ready);
        // timeval counts in microseconds: 200 ms become 200000. The set and the time are built
        // anew each round because select overwrites the set.
        timeval poll{0, static_cast<long>(kWorkerPollMs * 1000)};
        const int n = select(0, &ready, nullptr, nullptr, &poll);
        if (n < 0) return;
        if (n == 0) continue;
        sockaddr_in peer{};
        int peerLength = sizeof(peer);
        SOCKET s = accept(m_listenSocket, reinterpret_cast<sockaddr*>(&peer), &peerLength);
        if (s == INVALID_SOCKET) {
            if (WSAGetLastError() == WSAEWOULDBLOCK) continue;
            return;
        }
        // Only the address is compared, as the port of the calling side is not known beforehand. A
        // stranger is closed and the listening goes on, so the scanner can still get through.
        if (peer.sin_addr.s_addr != m_address.sin_addr.s_addr) {
            orv::LogError("data connection from %s refused: not the scanner", inet_ntoa(peer.sin_addr));
            closesocket(s);
            continue;
        }
        // An accepted socket takes the listener's mode: the data connection blocks.
        u_long blocking = 0;
        if (ioctlsocket(s, FIONBIO, &blocking) != 0) {
            orv::LogError("the data connection cannot wait: %d", WSAGetLastError());
            closesocket(s);
            return;
        }
        BoundSocket(s);
        // Stored before the event is set, so the waiting thread finds the socket in place when it
        // wakes.
        m_dataSocket = s;
        SetEvent(m_scanEvent);
        return;
    }
}

// A read of data type 0x00 takes its bytes straight from the data connection: no command block is
// sent and no status byte is read. Other commands go the base class's way. The length is tested
// first, so that cdb[2] is not read from a shorter block.
int CNetScanTransport2::CommandIn(const uint8_t* cdb, uint32_t cdbLength, uint8_t* buffer, uint32_t length,
                                  uint32_t* residual) {
    if (cdbLength < 3 || cdb[0] != kOpRead10 || cdb[2] != 0x00)
        return CNetScanTransport::CommandIn(cdb, cdbLength, buffer, length, residual);
    orv::CriticalSectionLock guard(CommandLock());
    if (m_dataSocket == INVALID_SOCKET) return Fail(kErrTransfer, kErrTransfer);
    const int r = ReceiveSocket(m_dataSocket, buffer, length);
    if (r != 1) {
        Status->SetDetailCode(r);
        return r;
    }
    return 0;
}

// For a scan no status byte is read after the block; the scanner's connection back is the answer.
// Passing false lets the worker go on after a wait that failed without timing out.
int CNetScanTransport2::Command(const uint8_t* cdb, uint32_t cdbLength) {
    if (cdbLength == 0 || cdb[0] != kOpScan) return CNetScanTransport::Command(cdb, cdbLength);
    orv::CriticalSectionLock guard(CommandLock());
    const int r = SendBlock(cdb, cdbLength);
    if (r != 0) return r;
    return AwaitDataConnection(kNetScanWaitMs2, false);
}

// `length` must not be null, as it is read here before the call is passed on.
int CNetScanTransport2::Read10(uint8_t dataType, uint32_t* length, uint8_t qualifier, uint8_t* buffer,
                               uint32_t* residual) {
    return ReadSecondSet(dataType, *length, qualifier, buffer, residual);
}

}  // namespace kestrel
