/*
 * Runs a child program and talks to it over a named pipe. The calls go in order: CreatePipe makes
 * the pipe and its event, StartHost launches the program, WaitConnected waits for it to open the
 * pipe, and Command then exchanges header, data and status. Pipe traffic goes through Transfer,
 * which shares the event m_event with WaitConnected, so a session can have one operation under way
 * at a time. The free functions at the end build the command blocks and parameter lists that
 * Command takes as cdb and out.
 */
#include "WiaSession.h"

#include <cstdio>
#include <cstring>

#include "BigEndian.h"

namespace wiaside {

namespace wp = orv::wiapipe;
using wiahost::PutBe16;
using wiahost::PutBe32;

namespace {

// Serves both as the pipe's buffer size and as the largest piece Transfer asks for in one call.
constexpr DWORD kPipeBuffer = 64 * 1024;
// Shared by the sessions of this process and raised with an interlocked increment, so two sessions
// created at once still get different names.
LONG g_pipes = 0;

}  // namespace

// The pipe is closed before the wait, so that a host still reading sees its end and can exit by
// itself; after 10 seconds WaitHostExit ends it by force.
CWiaSession::~CWiaSession() {
    ClosePipe();
    if (m_process) {
        DWORD code = 0;
        WaitHostExit(10000, &code);
        CloseHandle(m_process);
    }
    if (m_event) CloseHandle(m_event);
}

bool CWiaSession::CreatePipe() {
    char name[128];
    snprintf(name, sizeof name, "\\\\.\\pipe\\wiaside-%lu-%ld", GetCurrentProcessId(), InterlockedIncrement(&g_pipes));
    m_name = name;
    // Overlapped mode is what lets the waits be bounded. Byte mode keeps no message boundaries, so
    // a read may return less than was asked and Transfer has to loop.
    m_pipe = CreateNamedPipeA(name, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                              1, kPipeBuffer, kPipeBuffer, 0, nullptr);
    if (m_pipe == INVALID_HANDLE_VALUE) return false;
    m_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    return m_event != nullptr;
}

bool CWiaSession::StartHost(const std::string& program, const std::string& argument) {
    std::string command = "\"" + program + "\"";
    if (!argument.empty()) command += " " + argument;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // No handles are inherited: the host reaches the pipe by its name alone, which has to arrive
    // in the argument.
    if (!CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    m_process = pi.hProcess;
    return true;
}

bool CWiaSession::WaitConnected(DWORD ms) {
    if (m_connected) return true;
    OVERLAPPED o{};
    ResetEvent(m_event);
    o.hEvent = m_event;
    if (ConnectNamedPipe(m_pipe, &o)) {
        m_connected = true;
        return true;
    }
    const DWORD error = GetLastError();
    // The host may open the pipe before ConnectNamedPipe is called. The call then reports failure
    // with this code, although the connection stands.
    if (error == ERROR_PIPE_CONNECTED) {
        m_connected = true;
        return true;
    }
    if (error != ERROR_IO_PENDING) return false;
    if (WaitForSingleObject(m_event, ms) != WAIT_OBJECT_0) {
        CancelIo(m_pipe);
        // The OVERLAPPED lives on this stack frame, so the cancelled connect is given up to a
        // second to finish with it.
        WaitForSingleObject(m_event, 1000);
        return false;
    }
    DWORD unused = 0;
    m_connected = GetOverlappedResult(m_pipe, &o, &unused, FALSE) != FALSE;
    return m_connected;
}

// Moves exactly n bytes or fails, and after a failure part of them may already have gone through.
// The limit ms covers the whole loop, not one piece. With n = 150000 the requests are 65536, 65536
// and 18928 bytes if each completes in full; n = 0 succeeds without touching the pipe.
bool CWiaSession::Transfer(bool write, void* bytes, size_t n, DWORD ms) {
    auto* p = static_cast<uint8_t*>(bytes);
    const DWORD start = GetTickCount();
    while (n) {
        OVERLAPPED o{};
        ResetEvent(m_event);
        o.hEvent = m_event;
        const DWORD piece = static_cast<DWORD>(n < kPipeBuffer ? n : kPipeBuffer);
        DWORD done = 0;
        BOOL ok = write ? WriteFile(m_pipe, p, piece, &done, &o) : ReadFile(m_pipe, p, piece, &done, &o);
        if (!ok && GetLastError() != ERROR_IO_PENDING) return false;
        // The unsigned difference stays right when the tick count wraps. With ms = 1000, 400 ms
        // spent leaves 600; once the time is used up the wait is 0, which still accepts a piece
        // that has already completed.
        const DWORD spent = GetTickCount() - start;
        if (WaitForSingleObject(m_event, spent < ms ? ms - spent : 0) != WAIT_OBJECT_0) {
            CancelIo(m_pipe);
            WaitForSingleObject(m_event, 1000);
            return false;
        }
        // A completed transfer of zero bytes counts as failure, since the loop would make no
        // progress on it.
        if (!GetOverlappedResult(m_pipe, &o, &done, FALSE) || done == 0) return false;
        p += done;
        n -= done;
    }
    return true;
}

bool CWiaSession::Write(const void* bytes, size_t n, DWORD ms) {
    return Transfer(true, const_cast<void*>(bytes), n, ms);
}

bool CWiaSession::Read(void* bytes, size_t n, DWORD ms) { return Transfer(false, bytes, n, ms); }

// The header starts zeroed, so a short cdb is padded with zeros, and at most 16 bytes of a long
// one are copied. A negative cdbLength means the vector's own size; another value is sent as
// given, even if it disagrees with cdb.
bool CWiaSession::SendHeader(int32_t code, uint32_t length, const std::vector<uint8_t>& cdb, int32_t cdbLength) {
    wp::WiaPipeHeader h{};
    h.code = code;
    h.data_length = length;
    if (!cdb.empty()) std::memcpy(h.cdb, cdb.data(), cdb.size() < 16 ? cdb.size() : 16);
    h.cdb_length = cdbLength >= 0 ? cdbLength : static_cast<int32_t>(cdb.size());
    return Write(&h, sizeof h);
}

bool CWiaSession::ReadStatus(wp::WiaPipeStatus* status, DWORD ms) { return Read(status, sizeof *status, ms); }

// Every early return leaves reply.ok false. The limit ms applies to the data and to the status
// separately, while the header goes out under the default wait.
Reply CWiaSession::Command(int32_t code, const std::vector<uint8_t>& cdb, const std::vector<uint8_t>& out,
                           uint32_t inLength, DWORD ms) {
    Reply reply;
    const uint32_t length = code == wp::kCodeDataIn ? inLength : static_cast<uint32_t>(out.size());
    if (!SendHeader(code, length, cdb)) return reply;
    if (!out.empty() && (code == wp::kCodeDataOut || code == wp::kCodePortName) && !Write(out.data(), out.size(), ms))
        return reply;
    if (code == wp::kCodeDataIn && inLength) {
        // Sized before the read, so after a failed read data still has inLength bytes, not all of
        // them received.
        reply.data.resize(inLength);
        if (!Read(reply.data.data(), inLength, ms)) return reply;
    }
    reply.ok = ReadStatus(&reply.status, ms);
    return reply;
}

Reply CWiaSession::PortName(const std::string& name) {
    std::vector<uint8_t> bytes(name.begin(), name.end());
    // The terminating zero is part of the data and is counted: a name of 3 characters announces 4
    // bytes.
    bytes.push_back(0);
    return Command(wp::kCodePortName, {}, bytes);
}

void CWiaSession::ClosePipe() {
    if (m_pipe == INVALID_HANDLE_VALUE) return;
    if (m_connected) {
        // Disconnecting discards whatever the client has not read yet, so the flush comes first
        // and blocks until it has read everything.
        FlushFileBuffers(m_pipe);
        DisconnectNamedPipe(m_pipe);
    }
    CloseHandle(m_pipe);
    // Resetting the handle makes a second call do nothing, so the destructor can follow an
    // explicit ClosePipe.
    m_pipe = INVALID_HANDLE_VALUE;
    m_connected = false;
}

// Without a process it returns false and leaves exitCode untouched. After a forced end the result
// is also false, and the code is normally 99. The handle stays open for the destructor.
bool CWiaSession::WaitHostExit(DWORD ms, DWORD* exitCode) {
    if (m_process == nullptr) return false;
    if (WaitForSingleObject(m_process, ms) != WAIT_OBJECT_0) {
        TerminateProcess(m_process, 99);
        WaitForSingleObject(m_process, 10000);
        GetExitCodeProcess(m_process, exitCode);
        return false;
    }
    GetExitCodeProcess(m_process, exitCode);
    return true;
}

std::vector<uint8_t> CdbInquiry(uint8_t allocation, bool vitalPage, uint8_t page) {
    return {0x12, static_cast<uint8_t>(vitalPage ? 1 : 0), page, 0, allocation, 0};
}

// The length goes into bytes 6 to 8, high byte first: 70000 (0x011170) becomes 01 11 70. Bits
// above the lowest 24 are dropped.
std::vector<uint8_t> CdbRead10(uint32_t transfer) {
    return {0x28, 0, 0, 0, 0, 0, static_cast<uint8_t>(transfer >> 16), static_cast<uint8_t>(transfer >> 8),
            static_cast<uint8_t>(transfer), 0};
}

std::vector<uint8_t> CdbRequestSense(uint8_t allocation) { return {0x03, 0, 0, 0, allocation, 0}; }

std::vector<uint8_t> CdbModeSelect(uint8_t length) { return {0x15, 0x10, 0, 0, length, 0}; }

// Same three-byte length as in CdbRead10; the list from WindowParameters is 48 bytes, sent as 00
// 00 30.
std::vector<uint8_t> CdbSetWindow(uint32_t length) {
    return {0x24, 0, 0, 0, 0, 0, static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 8),
            static_cast<uint8_t>(length), 0};
}

std::vector<uint8_t> CdbScan() { return {0x1B, 0, 0, 0, 1, 0}; }

std::vector<uint8_t> CdbTestUnitReady() { return {0x00, 0, 0, 0, 0, 0}; }

std::vector<uint8_t> ModeSelectUnits(uint16_t divisor) {
    // Four-byte header, then the measurement units page (code 0x03, length 6).
    std::vector<uint8_t> p(12, 0);
    p[4] = 0x03;
    // Counts the bytes after this one, p[6] to p[11], which together with the header makes 12.
    p[5] = 6;
    p[6] = 1;  // basic measurement unit: inch
    PutBe16(&p[8], divisor);
    return p;
}

std::vector<uint8_t> WindowParameters(const Window& w) {
    // Eight-byte header (descriptor length 40 at bytes 6-7), then the descriptor.
    std::vector<uint8_t> p(48, 0);
    // The descriptor starts at p[8], so its byte n is p[8 + n]: the resolutions sit at its bytes 2
    // to 5.
    PutBe16(&p[6], 40);
    PutBe16(&p[10], w.xres);
    PutBe16(&p[12], w.yres);
    PutBe32(&p[14], static_cast<uint32_t>(w.left));
    PutBe32(&p[18], static_cast<uint32_t>(w.top));
    // In units of 1/1200 inch, a width of 8.5 inches is 10200 and goes out as 00 00 27 D8.
    PutBe32(&p[22], static_cast<uint32_t>(w.width));
    PutBe32(&p[26], static_cast<uint32_t>(w.length));
    p[31] = w.brightness;
    p[32] = w.contrast;
    p[33] = w.composition;
    p[34] = w.bpp;
    return p;
}

}  // namespace wiaside
