// The logging library's state for one process: which levels are on, the log
// file, thread names and the module handles that have been created.
#pragma once

#include <windows.h>

#include <map>
#include <string>

namespace orvinfolog {

// HKLM "SOFTWARE\Norvi Electronics Inc.\InfoLog": "LogFolder" (REG_SZ, default
// "%TEMP%\NorviLog") and "Levels" (REG_DWORD, bit n = library level n on,
// default 0x3E: levels 1 to 5). "Levels" of 0 turns logging off entirely.
constexpr const char* kSettingsKey = "SOFTWARE\\Norvi Electronics Inc.\\InfoLog";
constexpr DWORD kDefaultLevels = 0x3E;

class LogStore {
public:
    static LogStore& Instance();

    uintptr_t CreateHandle(HMODULE module);
    void ReleaseHandle(uintptr_t handle);
    bool IsLevelOn(uintptr_t handle, int level);
    // Writes one line when the handle is known and the level on (one check under the lock).
    int Write(uintptr_t handle, const char* utf8Text, size_t length, int level);
    std::string LogPath();
    void SetThreadName(DWORD threadId, const std::string& name);
    std::string ThreadName(DWORD threadId);
    void RemoveThreadName(DWORD threadId);
    int RegisterModule(const void* record);
    // Tests: every later registration answers result; -1 gives the normal answers again.
    void SetRegisterResult(int result);

private:
    LogStore();
    void ReadSettings();
    bool OpenFile();

    CRITICAL_SECTION m_cs;
    DWORD m_levels = kDefaultLevels;
    std::string m_folder;
    std::string m_path;
    HANDLE m_file = INVALID_HANDLE_VALUE;
    uintptr_t m_nextHandle = 1;
    std::map<uintptr_t, std::string> m_modules;  // handle -> module file name
    std::map<DWORD, std::string> m_threadNames;
    std::map<uint32_t, uint32_t> m_registered;   // instance -> owner
    int m_registerResult = -1;                    // -1: not set by a test
    std::string m_line;                           // the line being written (under m_cs)
};

}  // namespace orvinfolog
