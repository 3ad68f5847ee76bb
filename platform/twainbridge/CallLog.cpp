/*
 * Appends printf-style lines to a log file beside the module. OpenCallLog derives the shared path,
 * and until it has done so CallLogLine returns without writing. Each line opens and closes the
 * file, so no handle is kept between calls.
 */
#include "CallLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "ModuleFolder.h"

namespace orv::twainbridge {

namespace {
constexpr LONGLONG kLogRestartBytes = 1 << 20;
std::string g_path;
}  // namespace

void OpenCallLog(HMODULE module) {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    std::string file(path);
    const size_t slash = file.find_last_of('\\');
    // The first dot after the last backslash counts: C:\x.y\a.b.ds gives C:\x.y\a.calls.log.
    const size_t dot = file.find('.', slash == std::string::npos ? 0 : slash + 1);
    g_path = (dot == std::string::npos ? file : file.substr(0, dot)) + ".calls.log";
    WIN32_FILE_ATTRIBUTE_DATA data;
    // Size is checked only here, so the log can outgrow the limit between opens.
    if (GetFileAttributesExA(g_path.c_str(), GetFileExInfoStandard, &data) &&
        (static_cast<LONGLONG>(data.nFileSizeHigh) << 32 | data.nFileSizeLow) > kLogRestartBytes)
        DeleteFileA(g_path.c_str());
}

void CallLogLine(const char* format, ...) {
    if (g_path.empty()) return;
    char line[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line - 2, format, args);
    va_end(args);
    if (n < 0) return;
    // vsnprintf returns the uncut length: for 600 characters, n becomes 509, leaving room for CR
    // LF.
    if (n > static_cast<int>(sizeof line) - 3) n = sizeof line - 3;
    line[n++] = '\r';
    line[n++] = '\n';
    // Kept across the file calls so that logging doesn't change the error the caller may read
    // next.
    const DWORD error = GetLastError();
    HANDLE file = CreateFileA(g_path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, line, static_cast<DWORD>(n), &written, nullptr);
        CloseHandle(file);
    }
    SetLastError(error);
}

}  // namespace orv::twainbridge
