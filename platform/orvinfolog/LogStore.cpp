/*
 * Writes the log lines of all modules in a process to one file. A single store, built on first
 * use, holds the level mask, the modules by handle, the thread names and the registrations, and
 * its public methods take one critical section before touching them. A module first gets a handle,
 * which also rereads the settings; a write goes through only with a live handle and a level that
 * is switched on. The file is opened by the first such write or the first question for its path,
 * and stays open under that name even if the folder setting changes later.
 */
#include "LogStore.h"

#include <cstdio>

#include "CriticalSectionLock.h"
#include "orv/InfoLogApi.h"

namespace orvinfolog {

namespace {

using Lock = orv::CriticalSectionLock;

std::string BaseName(const char* path) {
    const char* slash = strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

// Appends value in decimal with at least `width` digits (zeros in front), as "%0*u" would.
void AppendNumber(std::string& out, unsigned long value, int width) {
    char digits[16];
    int n = 0;
    // A do loop, so that 0 still gives one digit. Digits come out lowest first and are appended
    // backwards: 7 with width 3 becomes "007".
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    for (int i = n; i < width; ++i) out += '0';
    while (n) out += digits[--n];
}

// Creates each folder on the way down, starting behind the drive's "C:\". For "C:\a\b" that is
// "C:\a" at i = 4 and the whole path at i = 6. Results are ignored because most folders usually
// exist; a real failure shows when the file is opened.
void CreateFolders(const std::string& folder) {
    for (size_t i = 3; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == '\\') CreateDirectoryA(folder.substr(0, i).c_str(), nullptr);
    }
}

}  // namespace

LogStore& LogStore::Instance() {
    static LogStore store;
    return store;
}

LogStore::LogStore() {
    InitializeCriticalSection(&m_cs);
    ReadSettings();
}

// Sets the defaults first, so a missing key or value leaves a usable setting. Apart from the
// constructor, it must be called with the lock held.
void LogStore::ReadSettings() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    m_folder = std::string(temp) + "NorviLog";
    m_levels = kDefaultLevels;

    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    char folder[MAX_PATH] = {};
    // One byte less than the buffer: the registry may hold a string without its terminator, and
    // the last zero then ends it.
    DWORD size = sizeof(folder) - 1, type = 0;
    if (RegQueryValueExA(key, "LogFolder", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && folder[0]) {
        char expanded[MAX_PATH] = {};
        ExpandEnvironmentStringsA(folder, expanded, MAX_PATH);
        m_folder = expanded;
        while (!m_folder.empty() && m_folder.back() == '\\') m_folder.pop_back();
    }
    DWORD levels = 0;
    // The query before has overwritten size with the length of the folder text.
    size = sizeof(levels);
    if (RegQueryValueExA(key, "Levels", nullptr, &type, reinterpret_cast<BYTE*>(&levels), &size) == ERROR_SUCCESS &&
        type == REG_DWORD)
        m_levels = levels;
    RegCloseKey(key);
}

uintptr_t LogStore::CreateHandle(HMODULE module) {
    Lock hold(m_cs);
    ReadSettings();
    // With all levels off the caller gets 0 and no module is entered.
    if (m_levels == 0) return 0;
    char name[MAX_PATH] = {};
    // A null module gives the name of the program itself.
    GetModuleFileNameA(module, name, MAX_PATH);
    uintptr_t handle = m_nextHandle++;
    m_modules[handle] = BaseName(name);
    return handle;
}

void LogStore::ReleaseHandle(uintptr_t handle) {
    Lock hold(m_cs);
    m_modules.erase(handle);
}

bool LogStore::IsLevelOn(uintptr_t handle, int level) {
    // Must come before the shift, which is undefined for counts outside 0 to 31. Level 3 tests bit
    // 8 of the mask.
    if (level < 0 || level > 31) return false;
    Lock hold(m_cs);
    return m_modules.count(handle) != 0 && (m_levels & (1u << level)) != 0;
}

// Call with the lock held. After a failure m_file stays invalid, so the next call tries again,
// with a name made from the new time.
bool LogStore::OpenFile() {
    if (m_file != INVALID_HANDLE_VALUE) return true;
    CreateFolders(m_folder);
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string base = BaseName(exe);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos) base.resize(dot);
    // Process ids are soon reused: the start time keeps each process's file its own.
    SYSTEMTIME now;
    GetLocalTime(&now);
    char file[MAX_PATH] = {};
    snprintf(file, sizeof(file), "%s\\%s_%04u%02u%02u-%02u%02u%02u_%lu.log", m_folder.c_str(), base.c_str(), now.wYear,
             now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, GetCurrentProcessId());
    // Set before the file is opened, so LogPath gives the name that was tried even when opening
    // fails.
    m_path = file;
    // Appending writes of one line each: lines of several threads never interleave.
    m_file = CreateFileA(file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return m_file != INVALID_HANDLE_VALUE;
}

int LogStore::Write(uintptr_t handle, const char* text, size_t length, int level) {
    if (level < 0 || level > 31) return 0;
    Lock hold(m_cs);
    // Level and handle are checked before OpenFile, so a process whose lines are all refused
    // creates no file through its writes.
    if ((m_levels & (1u << level)) == 0) return 0;
    auto module = m_modules.find(handle);
    if (module == m_modules.end()) return 0;
    if (!OpenFile()) return 0;

    SYSTEMTIME now;
    GetLocalTime(&now);
    const DWORD tid = GetCurrentThreadId();
    auto named = m_threadNames.find(tid);
    // "yyyy/mm/dd hh:mm:ss.mmm pid:tid thread Llevel module: text\r\n", put together in one buffer.
    m_line.clear();
    // Each number with its smallest width and the character behind it: March gives "03/", while
    // process and thread ids are not padded.
    const struct {
        unsigned long value;
        int width;
        char after;
    } fields[] = {{now.wYear, 4, '/'},  {now.wMonth, 2, '/'},  {now.wDay, 2, ' '},
                  {now.wHour, 2, ':'},  {now.wMinute, 2, ':'}, {now.wSecond, 2, '.'},
                  {now.wMilliseconds, 3, ' '}, {GetCurrentProcessId(), 1, ':'}, {tid, 1, ' '}};
    for (const auto& field : fields) {
        AppendNumber(m_line, field.value, field.width);
        m_line += field.after;
    }
    // A thread without an entry is shown as '-'.
    if (named != m_threadNames.end()) m_line += named->second;
    else m_line += '-';
    m_line += " L";
    AppendNumber(m_line, static_cast<unsigned>(level), 1);
    m_line += ' ';
    m_line += module->second;
    m_line += ": ";
    m_line.append(text, length);
    m_line += "\r\n";
    DWORD written = 0;
    WriteFile(m_file, m_line.data(), static_cast<DWORD>(m_line.size()), &written, nullptr);
    // 1 only when the whole line reached the file.
    return written == m_line.size();
}

std::string LogStore::LogPath() {
    Lock hold(m_cs);
    // Opened here so that there is a path to tell before anything has been written.
    OpenFile();
    return m_path;
}

void LogStore::SetThreadName(DWORD threadId, const std::string& name) {
    Lock hold(m_cs);
    m_threadNames[threadId ? threadId : GetCurrentThreadId()] = name;
}

std::string LogStore::ThreadName(DWORD threadId) {
    Lock hold(m_cs);
    auto it = m_threadNames.find(threadId ? threadId : GetCurrentThreadId());
    return it == m_threadNames.end() ? std::string() : it->second;
}

// Windows reuses thread ids, so a name left behind would label a later thread that gets the same
// id.
void LogStore::RemoveThreadName(DWORD threadId) {
    Lock hold(m_cs);
    m_threadNames.erase(threadId ? threadId : GetCurrentThreadId());
}

int LogStore::RegisterModule(const void* data) {
    const auto* record = static_cast<const orv::infolog::ModuleRecord*>(data);
    if (!record || record->size != sizeof(orv::infolog::ModuleRecord)) return ERROR_INVALID_PARAMETER;
    Lock hold(m_cs);
    // A result set for tests wins over the duplicate check, and the record is then not entered.
    if (m_registerResult != -1) return m_registerResult;
    // The first registration of an instance stays; a second one does not replace its owner.
    if (m_registered.count(record->instance)) return orv::infolog::kErrorAlreadyRegistered;
    m_registered[record->instance] = record->owner;
    return 0;
}

void LogStore::SetRegisterResult(int result) {
    Lock hold(m_cs);
    m_registerResult = result;
}

}  // namespace orvinfolog
