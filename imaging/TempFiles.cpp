/*
 * Makes, reads, writes and deletes temporary files, and runs a helper program until it ends, times
 * out or is cancelled. Failures travel through the thread's last error: the file helpers turn it
 * into an HRESULT at once, while RunTool leaves it set so that ToolRunFailure can tell a cancel
 * from other failures. The order of calls therefore matters, since a Win32 call in between may
 * replace the value.
 */
#include "TempFiles.h"

#include <cstdio>
#include <cstdlib>

#include "InfoLog.h"
#include "ModuleFolder.h"
#include "OrvDll.h"
#include "PfsConfig.h"
#include "ToolProcess.h"
#include "orv/HResultMap.h"
#include "orv/IsisErrors.h"

namespace orv {

namespace {

constexpr size_t kCommandLineChars = 512;  // quoted program path, blank, file name

volatile LONG g_toolWaitMs = 0;

}  // namespace

DWORD ToolWaitMs() {
    // Read once into a local, so that the test and the returned value agree even when another
    // thread calls SetToolWaitMs meanwhile.
    const LONG ms = g_toolWaitMs;
    return ms > 0 ? DWORD(ms) : kToolWaitMs;
}

void SetToolWaitMs(DWORD ms) { InterlockedExchange(&g_toolWaitMs, LONG(ms)); }

std::string get_temp_file_name(const char* prefix) {
    char folder[MAX_PATH] = {};
    char name[MAX_PATH] = {};
    // With a unique number of 0, GetTempFileNameA also creates the file, which keeps the name
    // taken until DeleteTempFile.
    if (OrvGetTempPath(folder) == 0 || GetTempFileNameA(folder, prefix, 0, name) == 0) {
        LogError("OrvGetTempPath error %d", static_cast<int>(GetLastError()));
        return std::string();
    }
    return name;
}

void DeleteTempFile(const std::string& name) {
    if (name.empty()) return;
    if (!DeleteFileA(name.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        LogError("DeleteFile error %d", static_cast<int>(GetLastError()));
}

bool CFile::open(const std::string& name, DWORD access, DWORD share, DWORD disposition) {
    // Opening again on the same object must not leak the earlier handle.
    close();
    m_handle = CreateFileA(name.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return is_open();
}

void CFile::close() {
    if (is_open()) CloseHandle(m_handle);
    // The reset makes a second close, such as the destructor's, do nothing.
    m_handle = INVALID_HANDLE_VALUE;
}

int64_t CFile::read(void* buffer, uint32_t bytes) {
    DWORD moved = 0;
    if (!ReadFile(m_handle, buffer, bytes, &moved, nullptr)) return -1;
    return moved;
}

int64_t CFile::write(const void* buffer, uint32_t bytes) {
    DWORD moved = 0;
    if (!WriteFile(m_handle, buffer, bytes, &moved, nullptr)) return -1;
    return moved;
}

int64_t CFile::size() const {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_handle, &size)) return -1;
    return size.QuadPart;
}

int32_t ReadWholeFile(const std::string& name, uint8_t** bytes, int32_t* size) {
    *bytes = nullptr;
    *size = 0;
    CFile file;
    if (!file.open(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING)) return LastErrorAsHresult();
    const int64_t total = file.size();
    if (total < 0) return LastErrorAsHresult();
    // The size goes out as int32_t, so a file above 2147483647 bytes is refused before allocating.
    if (total > INT32_MAX) return E_OUTOFMEMORY;
    // An empty file still gets one byte, because malloc(0) may return null and would pass for a
    // lack of memory.
    uint8_t* block = static_cast<uint8_t*>(std::malloc(total > 0 ? static_cast<size_t>(total) : 1));
    if (!block) return E_OUTOFMEMORY;
    int64_t done = 0;
    while (done < total) {
        const int64_t moved = file.read(block + done, static_cast<uint32_t>(total - done));
        if (moved <= 0) {
            // ReadFile succeeds with 0 bytes at the end of the file, so a file that shrank after
            // size() needs its error supplied here. The error is fetched before free can disturb
            // it.
            const int32_t error = moved < 0 ? LastErrorAsHresult() : HresultFromWin32(ERROR_HANDLE_EOF);
            std::free(block);
            return error;
        }
        done += moved;
    }
    *bytes = block;
    *size = static_cast<int32_t>(total);
    return 0;
}

int32_t WriteAll(CFile& file, const void* bytes, uint32_t count) {
    const int64_t written = file.write(bytes, count);
    if (written < 0) return LastErrorAsHresult();
    // WriteFile reported success here, so a short count has no error of its own to pass on.
    if (written < count) return HresultFromWin32(ERROR_DISK_FULL);
    return 0;
}

bool RunTool(const char* programName, const std::string& argument, DWORD* exitCode, IOrvInformationStore* store) {
    const std::string program = FileBesideModule(ThisModule(), programName);
    char commandLine[kCommandLineChars];
    const int length = snprintf(commandLine, sizeof(commandLine), "\"%s\" %s", program.c_str(), argument.c_str());
    // snprintf returns the length it needed, so 512 or more means that the line was cut; it is not
    // started.
    if (length < 0 || static_cast<size_t>(length) >= sizeof(commandLine)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    CToolProcess tool;
    if (!tool.start(commandLine)) return false;
    IOrvLongData* cancel = TakeCancelFlag(store);
    const CToolProcess::Wait waited = tool.wait(ToolWaitMs(), cancel);
    if (cancel) cancel->Release();
    if (waited != CToolProcess::Wait::kEnded) {
        if (waited == CToolProcess::Wait::kCancelled)
            LogTrace("%s ended at the application's cancel", programName);
        else
            LogError("%s did not end within %lu ms: ended", programName, ToolWaitMs());
        tool.end(DWORD(E_ABORT));
        // Set last, because the logging, Release and end() above may change the error that
        // ToolRunFailure reads.
        SetLastError(waited == CToolProcess::Wait::kCancelled ? ERROR_CANCELLED : ERROR_TIMEOUT);
        return false;
    }
    *exitCode = tool.exit_code();
    return true;
}

int ToolRunFailure(int stepFailure) { return GetLastError() == ERROR_CANCELLED ? isis::kCancelled : stepFailure; }

}  // namespace orv
