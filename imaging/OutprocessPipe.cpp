/*
 * Carries the pipe protocol's bytes over a Windows named pipe, from either the serving or the
 * opening end. A stream begins with create and connect, or with open; read and write then loop
 * over transfer until the whole count has moved or an error ends them. An overlapped stream has
 * one event, shared by connect and each transfer, so it can run only one operation at a time. The
 * limit, stop event and cancel check act on overlapped transfers only.
 */
#include "OutprocessPipe.h"

#include <cstdio>

#include "orv/HResultMap.h"

namespace orv {

namespace {

constexpr const char* kPipeSource = "define_for_pipe";

// An error code of 0 becomes a general failure, so that a failed call is not reported as success.
int32_t Win32Result(DWORD error) { return HresultFromWin32(static_cast<int32_t>(error ? error : ERROR_GEN_FAILURE)); }

}  // namespace

// An id above 0x7FFFFFFF prints as a negative number, which still matches as long as both ends
// build the name here.
void PipeName(DWORD processId, char (&name)[toolpipe::kPipeNameChars]) {
    snprintf(name, sizeof name, toolpipe::kPipeNameFormat, static_cast<int>(processId));
}

CPipeStream::~CPipeStream() { close(); }

int32_t CPipeStream::create(DWORD processId, bool overlapped) {
    close();
    char name[toolpipe::kPipeNameChars];
    PipeName(processId, name);
    if (overlapped) {
        m_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (!m_event) return Win32Result(GetLastError());
    }
    m_handle = CreateNamedPipeA(name, PIPE_ACCESS_DUPLEX | (overlapped ? FILE_FLAG_OVERLAPPED : 0),
                                PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 0, 0, 0,
                                nullptr);
    if (m_handle == INVALID_HANDLE_VALUE) {
        // Saved first, because the calls in close may overwrite the last error.
        const DWORD e = GetLastError();
        close();
        return Win32Result(e);
    }
    m_served = true;
    return 0;
}

int32_t CPipeStream::connect(DWORD timeoutMs, HANDLE stop) {
    // Without an event the wait blocks until a client comes; `timeoutMs` and `stop` have no
    // effect.
    if (!m_event) {
        if (ConnectNamedPipe(m_handle, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) return 0;
        return Win32Result(GetLastError());
    }
    OVERLAPPED ov = {};
    ResetEvent(m_event);
    ov.hEvent = m_event;
    if (ConnectNamedPipe(m_handle, &ov)) return 0;
    const DWORD e = GetLastError();
    if (e == ERROR_PIPE_CONNECTED) return 0;
    if (e != ERROR_IO_PENDING) return Win32Result(e);
    HANDLE waits[2] = {m_event, stop};
    const DWORD got = WaitForMultipleObjects(stop ? 2 : 1, waits, FALSE, timeoutMs);
    if (got == WAIT_OBJECT_0) {
        DWORD unused = 0;
        if (GetOverlappedResult(m_handle, &ov, &unused, FALSE)) return 0;
        return Win32Result(GetLastError());
    }
    // The OVERLAPPED lies on this stack frame, so the cancelled connect must have finished before
    // the return. CancelIo reaches only requests of the calling thread, which is the one that
    // issued this connect.
    CancelIo(m_handle);
    DWORD unused = 0;
    GetOverlappedResult(m_handle, &ov, &unused, TRUE);
    return Win32Result(got == WAIT_TIMEOUT ? ERROR_TIMEOUT : ERROR_CANCELLED);
}

int32_t CPipeStream::open(DWORD processId, bool overlapped) {
    close();
    char name[toolpipe::kPipeNameChars];
    PipeName(processId, name);
    if (overlapped) {
        m_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (!m_event) return Win32Result(GetLastError());
    }
    m_handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | (overlapped ? FILE_FLAG_OVERLAPPED : 0), nullptr);
    if (m_handle == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        close();
        return Win32Result(e);
    }
    m_served = false;
    return 0;
}

DWORD CPipeStream::peer_process() const {
    ULONG id = 0;
    if (!is_open()) return 0;
    // Each end can ask only about the other, so the query depends on whether create or open made
    // the handle.
    const BOOL ok = m_served ? GetNamedPipeClientProcessId(m_handle, &id) : GetNamedPipeServerProcessId(m_handle, &id);
    return ok ? id : 0;
}

void CPipeStream::disconnect() {
    if (is_open() && m_served) DisconnectNamedPipe(m_handle);
}

void CPipeStream::close() {
    if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
    if (m_event) CloseHandle(m_event);
    m_event = nullptr;
    // Since create and open begin with close, an expected close must be announced after them or it
    // is lost.
    m_closeExpected = 0;
}

DWORD CPipeStream::await_transfer() {
    // The transfer's event comes first because the lowest signalled index wins: a transfer that
    // has finished counts as done even if the stop event is set too.
    HANDLE waits[2] = {m_event, m_stop};
    const DWORD count = m_stop ? 2 : 1;
    if (!m_cancelCheck) return WaitForMultipleObjects(count, waits, FALSE, m_limitMs);
    const DWORD start = GetTickCount();
    for (;;) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x64
        // gives 356 ms.
        const DWORD spent = GetTickCount() - start;
        if (m_limitMs != INFINITE && spent >= m_limitMs) return WAIT_TIMEOUT;
        const DWORD left = m_limitMs == INFINITE ? kCancelPollMs : m_limitMs - spent;
        // Waits in slices so that the cancel check gets its turn. A limit of 500 ms gives waits of
        // about 200, 200 and 100 ms, with the check asked after each, then WAIT_TIMEOUT.
        const DWORD got = WaitForMultipleObjects(count, waits, FALSE, left < kCancelPollMs ? left : kCancelPollMs);
        if (got != WAIT_TIMEOUT) return got;
        if (m_cancelCheck(m_cancelContext)) return WAIT_ABANDONED;
    }
}

bool CPipeStream::transfer(bool reading, void* bytes, DWORD count, DWORD* done) {
    *done = 0;
    if (!m_event) {
        return reading ? ReadFile(m_handle, bytes, count, done, nullptr) != FALSE
                       : WriteFile(m_handle, bytes, count, done, nullptr) != FALSE;
    }
    OVERLAPPED ov = {};
    ResetEvent(m_event);
    ov.hEvent = m_event;
    // A request that completes at once also sets the event, so both outcomes go through the same
    // wait and the byte count comes from GetOverlappedResult.
    const BOOL ok = reading ? ReadFile(m_handle, bytes, count, nullptr, &ov) : WriteFile(m_handle, bytes, count, nullptr, &ov);
    if (!ok && GetLastError() != ERROR_IO_PENDING) return false;
    const DWORD got = await_transfer();
    if (got != WAIT_OBJECT_0) {
        // The transfer is given back before its OVERLAPPED and buffer go.
        CancelIo(m_handle);
        GetOverlappedResult(m_handle, &ov, done, TRUE);
        *done = 0;
        SetLastError(got == WAIT_TIMEOUT ? ERROR_TIMEOUT : ERROR_CANCELLED);
        return false;
    }
    return GetOverlappedResult(m_handle, &ov, done, TRUE) != FALSE;
}

// With 1 expected, only a close before a read's first byte is normal: one that comes after 2 of 4
// bytes is still logged. With 2 it is normal anywhere. Other errors, such as a time-out, are
// logged either way.
bool CPipeStream::closed_on_purpose(DWORD error, bool atMessageStart) const {
    const LONG expected = m_closeExpected;
    if (expected == 0 || (expected == 1 && !atMessageStart)) return false;
    return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED || error == ERROR_NO_DATA;
}

int32_t CPipeStream::read(void* to, size_t count) {
    if (!is_open()) {
        m_log("program miss %s %d", kPipeSource, __LINE__);
        return Win32Result(ERROR_INVALID_HANDLE);
    }
    uint8_t* const first = static_cast<uint8_t*>(to);
    uint8_t* bytes = first;
    while (count) {
        DWORD got = 0;
        // ReadFile takes a 32-bit count, so large requests are split: 0x60000000 bytes are asked
        // for as 0x40000000 and then the rest. A short read just moves the position on.
        const DWORD piece = static_cast<DWORD>(count < 0x40000000u ? count : 0x40000000u);
        if (!transfer(true, bytes, piece, &got) || got == 0) {
            const DWORD e = GetLastError() ? GetLastError() : ERROR_BROKEN_PIPE;
            const bool normalEnd = closed_on_purpose(e, bytes == first);
            if (!normalEnd) m_log("error %d %s %d", static_cast<int>(e), kPipeSource, __LINE__);
            return Win32Result(e);
        }
        bytes += got;
        count -= got;
    }
    return 0;
}

int32_t CPipeStream::write(const void* from, size_t count) {
    if (!is_open()) {
        m_log("program miss %s %d", kPipeSource, __LINE__);
        return Win32Result(ERROR_INVALID_HANDLE);
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(from);
    while (count) {
        DWORD put = 0;
        const DWORD piece = static_cast<DWORD>(count < 0x40000000u ? count : 0x40000000u);
        if (!transfer(false, const_cast<uint8_t*>(bytes), piece, &put) || put == 0) {
            const DWORD e = GetLastError();
            // A write passes false, so a close announced with 1 does not silence it; only 2 does.
            if (!closed_on_purpose(e, false)) m_log("error %d %s %d", static_cast<int>(e), kPipeSource, __LINE__);
            return Win32Result(e ? e : ERROR_BROKEN_PIPE);
        }
        bytes += put;
        count -= put;
    }
    return 0;
}

}  // namespace orv
