// The tools' temporary files: the 28-byte image header and the lines, read
// into a new image, and the debug copies as BMP files.
#pragma once

#include <windows.h>

#include <string>

#include "Img.h"

namespace orv {

// Reads the header at the file's position, logs its fields, refuses a header
// whose image cannot be made or whose lines the file does not hold
// (HRESULT_FROM_WIN32(ERROR_INVALID_DATA)), then makes the image
// (E_OUTOFMEMORY) and reads its lines. The file is only read.
HRESULT read_bmp_file(HANDLE file, CImg** out);

// The image as a BMP file (x resolution in both fields) when `enabled`.
void DumpBmp(bool enabled, IOrvImage* image, const std::string& path);

// The DWORD switch under the tools' key; 0 when missing.
bool ToolSwitchOn(const char* name);

// Exit code of a failed Win32 call.
HRESULT LastErrorResult();

// Exactly `count` bytes, in pieces that a Win32 call takes.
HRESULT ReadExactly(HANDLE file, void* to, uint64_t count);
HRESULT WriteExactly(HANDLE file, const void* from, uint64_t count);

// A file handle closed on every way out.
class CToolFile {
public:
    explicit CToolFile(HANDLE handle) : m_handle(handle) {}
    ~CToolFile() { close(); }
    CToolFile(const CToolFile&) = delete;
    CToolFile& operator=(const CToolFile&) = delete;
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }
    void close() {
        if (valid()) CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_handle;
};

}  // namespace orv
