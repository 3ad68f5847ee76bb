// One end of a pipe between Retouch.dll's out-of-process client and sparrow,
// as the protocol's byte stream. Both sides compile this file, each with its
// own log writer. A handle made for overlapped use waits for each transfer,
// and for a connection only as long as it is told to.
#pragma once

#include <windows.h>

#include "PipeProtocol.h"

namespace orv {

using PipeLogFn = void (*)(const char* format, ...);

// "\\.\pipe\%d" of a process id.
void PipeName(DWORD processId, char (&name)[toolpipe::kPipeNameChars]);

class CPipeStream final : public toolpipe::ByteStream {
public:
    explicit CPipeStream(PipeLogFn log) : m_log(log) {}
    ~CPipeStream() override;
    CPipeStream(const CPipeStream&) = delete;
    CPipeStream& operator=(const CPipeStream&) = delete;

    // The serving end: duplex, byte type and read mode, unlimited instances,
    // buffers 0, default time-out and security. 0 or the Win32 error as an HRESULT.
    int32_t create(DWORD processId, bool overlapped);
    // Waits for the other side; a side that connected before counts. With an
    // overlapped handle the wait ends after `timeoutMs` or when `stop` is set
    // (ERROR_TIMEOUT / ERROR_CANCELLED as HRESULTs).
    int32_t connect(DWORD timeoutMs = INFINITE, HANDLE stop = nullptr);
    // The opening end: read and write, no sharing, open-existing. One attempt.
    // An overlapped handle's transfers can be bounded and given up.
    int32_t open(DWORD processId, bool overlapped = false);
    // The process at the other end: the client of a served pipe, the server
    // of an opened one; 0 when unknown.
    DWORD peer_process() const;
    void disconnect();
    void close();
    bool is_open() const { return m_handle != INVALID_HANDLE_VALUE; }
    // An overlapped handle also gives up a transfer when this event is set.
    void set_stop(HANDLE stop) { m_stop = stop; }
    // The other side is about to close its end on purpose: a read that finds
    // the pipe closed before its first byte is the normal end, not an error
    // (answered ERROR_BROKEN_PIPE as ever, without the error line). When it is
    // ended at any point (a hung or cancelled tool), a read or write it cuts
    // off mid-message is no pipe failure either.
    void expect_close(bool midMessage = false) { InterlockedExchange(&m_closeExpected, midMessage ? 2 : 1); }
    // Bounds each wait of a transfer on an overlapped handle (ERROR_TIMEOUT).
    void set_transfer_limit(DWORD ms) { m_limitMs = ms; }
    // Asked every kCancelPollMs while an overlapped transfer waits; true gives
    // the transfer up (ERROR_CANCELLED).
    using CancelCheck = bool (*)(void* context);
    void set_cancel_check(CancelCheck check, void* context) {
        m_cancelCheck = check;
        m_cancelContext = context;
    }
    static constexpr DWORD kCancelPollMs = 200;
    HANDLE handle() const { return m_handle; }

    int32_t read(void* to, size_t count) override;
    int32_t write(const void* from, size_t count) override;

private:
    // A transfer ended by `error` is the other side's expected close.
    bool closed_on_purpose(DWORD error, bool atMessageStart) const;
    // One ReadFile or WriteFile, waited for on an overlapped handle.
    bool transfer(bool reading, void* bytes, DWORD count, DWORD* done);
    // Waits for the transfer's event: WAIT_OBJECT_0, or why it gave up
    // (WAIT_TIMEOUT, or anything else for the stop event or a cancel).
    DWORD await_transfer();

    PipeLogFn m_log;
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    HANDLE m_event = nullptr;  // overlapped handles only
    HANDLE m_stop = nullptr;
    bool m_served = false;
    volatile LONG m_closeExpected = 0;
    DWORD m_limitMs = INFINITE;
    CancelCheck m_cancelCheck = nullptr;
    void* m_cancelContext = nullptr;
};

}  // namespace orv
