// One Win32 file handle of the slant and image tools' temporary files.
// Every operation returns 0, E_FAIL when used while closed, or the Win32
// error as an HRESULT; a read or write that moves fewer bytes than asked
// fails with ERROR_HANDLE_EOF, so a short file is never taken for a whole one.
#pragma once

#include <windows.h>

#include <cstdint>

namespace orv {

class CFileHandle {
public:
    CFileHandle() = default;
    ~CFileHandle() { close(); }
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;

    HRESULT close();
    // GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS.
    HRESULT create(const char* name);
    // FILE_SHARE_READ; CREATE_ALWAYS for GENERIC_WRITE, else OPEN_EXISTING.
    HRESULT open(const char* name, DWORD access);
    HRESULT write(const void* buffer, uint32_t bytes);
    HRESULT read(void* buffer, uint32_t bytes);

    bool is_open() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

}  // namespace orv
