/*
 * Appends time-stamped entries to a log file in the temporary folder, opening and closing the file
 * for each entry. The constructor reads the registry switch and builds the path once, so a changed
 * switch counts from the next start. After an append that leaves the file too large, the file is
 * renamed into a numbered chain of older logs and the next entry starts a new one.
 */
#include "HostLogFile.h"

#include <cstdio>

namespace wiahost {

namespace {

constexpr size_t kPrefixChars = 64;

}  // namespace

CHostLogFile::CHostLogFile() {
    InitializeCriticalSection(&m_lock);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kHostKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD value = 0, size = sizeof value, type = 0;
        // A value of another size than a DWORD counts as off, as does a missing one; the type is
        // not compared.
        if (RegQueryValueExA(key, kWriteLogValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
                ERROR_SUCCESS ||
            size != sizeof value)
            value = 0;
        m_on = value != 0;
        RegCloseKey(key);
    }
    char temp[MAX_PATH] = "", module[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string name = module;
    const size_t slash = name.find_last_of("\\/");
    // A module path ending in "\xb360host.exe" is cut to "xb360host". GetTempPathA ends its result
    // with a backslash, so no separator is added below.
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    m_path = std::string(temp) + name + ".log";
}

CHostLogFile::~CHostLogFile() { DeleteCriticalSection(&m_lock); }

void CHostLogFile::Line(const char* text) {
    EnterCriticalSection(&m_lock);
    AppendLogLine((std::string(text) + "\r\n").c_str());
    LeaveCriticalSection(&m_lock);
}

void CHostLogFile::Dump(const char* text) { AppendLogLine(text); }

void CHostLogFile::AppendLogLine(const char* text) {
    // OPEN_ALWAYS keeps what the file holds, hence the seek to its end. Other programs may read
    // meanwhile, but if the file cannot be opened the entry is dropped silently.
    HANDLE file = CreateFileA(m_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    SetFilePointer(file, 0, nullptr, FILE_END);
    SYSTEMTIME t;
    GetLocalTime(&t);
    char prefix[kPrefixChars];
    snprintf(prefix, sizeof prefix, "%04d/%d/%d %02d:%02d:%02d.%03d [%08X] : ", t.wYear, t.wMonth, t.wDay, t.wHour,
             t.wMinute, t.wSecond, t.wMilliseconds, static_cast<unsigned>(GetCurrentThreadId()));
    DWORD written = 0;
    WriteFile(file, prefix, static_cast<DWORD>(strlen(prefix)), &written, nullptr);
    WriteFile(file, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
    const DWORD size = GetFileSize(file, nullptr);
    // The handle does not share deletion, so the file could not be renamed while it is open.
    CloseHandle(file);
    if (size != INVALID_FILE_SIZE && size > kRotateAbove) RotateLogFiles();
}

std::string CHostLogFile::OlderLog(int digit) const {
    const std::string stem = m_path.substr(0, m_path.size() - 4);  // without ".log"
    char tail[16];
    snprintf(tail, sizeof tail, "%d.log", digit);
    return stem + tail;
}

void CHostLogFile::RotateLogFiles() {
    // Runs from the oldest down, because MoveFileA does not overwrite: 9 is deleted, 8 becomes 9,
    // and so on to 0 becoming 1, which frees 0 for the current log.
    for (int n = kOlderLogs - 1; n >= 1; --n) {
        DeleteFileA(OlderLog(n).c_str());
        MoveFileA(OlderLog(n - 1).c_str(), OlderLog(n).c_str());
    }
    DeleteFileA(OlderLog(0).c_str());
    MoveFileA(m_path.c_str(), OlderLog(0).c_str());
}

}  // namespace wiahost
