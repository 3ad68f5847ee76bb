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
    int32_t open(DWORD processId);
    // The process at the other end: the client of a served pipe, the server
    // of an opened one; 0 when unknown.
    DWORD peer_process() const;
    void disconnect();
    void close();
    bool is_open() const { return m_handle != INVALID_HANDLE_VALUE; }
    // An overlapped handle also gives up a transfer when this event is set.
    void set_stop(HANDLE stop) { m_stop = stop; }
    HANDLE handle() const { return m_handle; }

    int32_t read(void* to, size_t count) override;
    int32_t write(const void* from, size_t count) override;

private:
    // One ReadFile or WriteFile, waited for on an overlapped handle.
    bool transfer(bool reading, void* bytes, DWORD count, DWORD* done);

    PipeLogFn m_log;
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    HANDLE m_event = nullptr;  // overlapped handles only
    HANDLE m_stop = nullptr;
    bool m_served = false;
};

}  // namespace orv
