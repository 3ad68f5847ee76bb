/*
 * Appends lines to a tool's log file in the temporary folder while its registry switch is on.
 * ToolLogOpen must come first, since it makes the lock that ToolLogPrintf enters and sets the
 * shared state in g_log. Each line opens and closes the file anew, and ToolLogPrintf does nothing
 * before the open or after the close.
 */
#include "ToolLog.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Registry.h"

namespace {

constexpr int kLineStartBytes = 1024;  // the text buffer grows by this much until the line fits
// The prefix built in ToolLogPrintf takes 50 characters with a four-digit year, so it fits.
constexpr int kPrefixChars = 63;

struct ToolLogState {
    CRITICAL_SECTION lock;
    bool open = false;
    DWORD enabled = 0;
    const char* switchName = "";
    char path[MAX_PATH] = {};
};

ToolLogState g_log;

DWORD ReadSwitch(const char* name) {
    DWORD value = 0;
    if (!orv::ReadUserDword(kToolSwitchKey, name, &value)) return 0;
    return value;
}

}  // namespace

void ToolLogOpen(const char* fileName, const char* switchName) {
    // A second open without a close keeps the existing lock and only replaces the names, switch
    // and path.
    if (!g_log.open) InitializeCriticalSection(&g_log.lock);
    g_log.open = true;
    g_log.switchName = switchName;
    g_log.enabled = ReadSwitch(switchName);
    char temp[MAX_PATH] = {};
    const DWORD n = GetTempPathA(MAX_PATH, temp);
    // An empty path marks a folder or name that did not fit; ToolLogEnabled then keeps logging
    // off.
    if (n == 0 || n >= MAX_PATH || snprintf(g_log.path, MAX_PATH, "%s%s", temp, fileName) >= MAX_PATH) g_log.path[0] = 0;
}

void ToolLogReadSwitchAgain() {
    if (g_log.open && g_log.enabled == 0) g_log.enabled = ReadSwitch(g_log.switchName);
}

void ToolLogClose() {
    if (!g_log.open) return;
    g_log.open = false;
    g_log.enabled = 0;
    DeleteCriticalSection(&g_log.lock);
}

bool ToolLogEnabled() { return g_log.open && g_log.enabled != 0 && g_log.path[0] != 0; }

void ToolLogPrintf(const char* format, ...) {
    if (!ToolLogEnabled()) return;
    // Logging makes Win32 calls of its own, so the caller's last error is kept here and put back
    // at the end. Callers can log between a failed call and GetLastError.
    const DWORD lastError = GetLastError();
    EnterCriticalSection(&g_log.lock);
    int size = kLineStartBytes;
    char* text = nullptr;
    for (;;) {
        char* grown = static_cast<char*>(realloc(text, size_t(size)));
        // When the buffer cannot grow, the old block stays valid and the cut text is still
        // written.
        if (!grown) break;
        text = grown;
        va_list args;
        // vsnprintf uses up the argument list, so each pass starts it again.
        va_start(args, format);
        const int n = vsnprintf(text, size_t(size), format, args);
        va_end(args);
        // n is the full length without the terminator: 1500 characters fail at 1024 bytes and fit
        // at 2048.
        if (n >= 0 && n < size) break;
        size += kLineStartBytes;
    }
    if (text) {
        HANDLE file = CreateFileA(g_log.path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            SYSTEMTIME t;
            GetLocalTime(&t);
            char prefix[kPrefixChars + 1];
            snprintf(prefix, sizeof prefix, "\r\n%4d/%2d/%2d %2d:%02d:%02d.%03d   Thread ID(%8X) : ", t.wYear, t.wMonth,
                     t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds, unsigned(GetCurrentThreadId()));
            // OPEN_ALWAYS keeps an existing file but starts at its beginning; without this seek
            // the new line would overwrite old ones.
            SetFilePointer(file, 0, nullptr, FILE_END);
            DWORD written = 0;
            WriteFile(file, prefix, DWORD(strlen(prefix)), &written, nullptr);
            WriteFile(file, text, DWORD(strlen(text)), &written, nullptr);
            CloseHandle(file);
        }
        free(text);
    }
    LeaveCriticalSection(&g_log.lock);
    SetLastError(lastError);
}
