/*
 * Opens a named pipe as its client and moves exact byte counts over it. Read and Write loop until
 * n bytes have passed, so callers can treat the pipe as a plain stream. A failure there stores its
 * code for LastError, and a later success does not clear it.
 */
#include "PipeStream.h"

#include "HostLog.h"

namespace wiahost {

bool CPipeStream::OpenPipe(const char* name, DWORD timeout) {
    LogMessage("OpenPipe %s", name);
    if (!WaitNamedPipeA(name, timeout)) {
        LogMessage("WaitNamedPipe(%s, 0x%08X) failed. ERROR(%08X). The server have not create pipe yet.", name,
                   static_cast<unsigned>(timeout), static_cast<unsigned>(GetLastError()));
        return false;
    }
    // Another client can take the pipe instance after the wait has succeeded, so the open can
    // still fail.
    m_pipe = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (m_pipe == INVALID_HANDLE_VALUE) {
        LogMessage("CreateFile(%s) failed. ERROR(%08X)", name, static_cast<unsigned>(GetLastError()));
        return false;
    }
    LogMessage("OpenPipe succeeded.");
    return true;
}

void CPipeStream::ClosePipe() {
    if (m_pipe != INVALID_HANDLE_VALUE) CloseHandle(m_pipe);
    // The reset lets the destructor close again after an explicit call.
    m_pipe = INVALID_HANDLE_VALUE;
}

bool CPipeStream::Read(void* to, uint32_t n) {
    auto* p = static_cast<uint8_t*>(to);
    while (n) {
        DWORD got = 0;
        if (!ReadFile(m_pipe, p, n, &got, nullptr)) {
            // A message longer than asked for still delivers what was asked.
            if (GetLastError() != ERROR_MORE_DATA) {
                m_error = GetLastError();
                return false;
            }
        }
        // A successful read of zero bytes would leave n unchanged and loop for ever, so it ends as
        // a broken pipe.
        if (got == 0) {
            m_error = ERROR_BROKEN_PIPE;
            return false;
        }
        p += got;
        n -= got;
    }
    return true;
}

bool CPipeStream::Write(const void* from, uint32_t n) {
    const auto* p = static_cast<const uint8_t*>(from);
    while (n) {
        DWORD put = 0;
        if (!WriteFile(m_pipe, p, n, &put, nullptr) || put == 0) {
            m_error = GetLastError();
            return false;
        }
        p += put;
        n -= put;
    }
    return true;
}

}  // namespace wiahost
