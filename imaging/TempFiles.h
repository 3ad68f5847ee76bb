// The temporary files of the steps and the outside programs they start.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "orv/OrvInformationStore.h"

namespace orv {

// A new empty file in the OrvGetTempPath folder, named by GetTempFileName
// with the prefix ("tjp", "jg", "pfs", ...). Empty, with "OrvGetTempPath
// error %d" logged, when none can be made.
std::string get_temp_file_name(const char* prefix);

// Deletes a temporary file; a name that was never made is no error. A failure
// is logged as "DeleteFile error %d".
void DeleteTempFile(const std::string& name);

// One Win32 file handle, closed on every way out.
class CFile {
public:
    CFile() = default;
    ~CFile() { close(); }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // CreateFile with the given access, sharing and disposition; false (the
    // Win32 error kept) when it fails.
    bool open(const std::string& name, DWORD access, DWORD share, DWORD disposition);
    void close();
    bool is_open() const { return m_handle != INVALID_HANDLE_VALUE; }

    // The bytes moved, or -1 with the Win32 error kept.
    int64_t read(void* buffer, uint32_t bytes);
    int64_t write(const void* buffer, uint32_t bytes);
    // -1 when the size cannot be read.
    int64_t size() const;

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

// The whole of a write, or its error as an HRESULT.
int32_t WriteAll(CFile& file, const void* bytes, uint32_t count);

// Reads a whole file into a block from the C runtime's allocator (the stream
// of a CJpegImg). 0, the file error as an HRESULT, or E_OUTOFMEMORY.
int32_t ReadWholeFile(const std::string& name, uint8_t** bytes, int32_t* size);

// How long a tool (sparrow, pipit, siskin, tumbler) may keep a page: one
// reply of sparrow, or a whole run of the others. Far above the slowest page;
// a tool that takes longer has hung and is ended.
constexpr DWORD kToolWaitMs = 300000;
DWORD ToolWaitMs();
// Tests shorten the bound (0 restores kToolWaitMs).
void SetToolWaitMs(DWORD ms);

// Starts one of the library's programs from the library's own folder with
// the file name as its argument, in a job that ends with this process
// (CToolProcess), and waits for it up to ToolWaitMs(). The application's
// cancel that the flatbed lent the page's store (may be null) ends it at
// once. False when it cannot be started, or, the program and what it started
// ended, when it did not end in time (ERROR_TIMEOUT) or was cancelled
// (ERROR_CANCELLED); else its exit code.
bool RunTool(const char* programName, const std::string& argument, DWORD* exitCode,
             IOrvInformationStore* store = nullptr);

// What a step answers when RunTool returned false; ask at once, before
// anything else sets the thread's last error. The application's cancel ends
// the page as cancelled (-4526); a tool that could not be started or did not
// end in time fails the step with `stepFailure`.
int ToolRunFailure(int stepFailure);

}  // namespace orv
