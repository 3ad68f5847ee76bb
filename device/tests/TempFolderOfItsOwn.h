// The files the driver writes, as the tests look at them; and, for its life,
// this process's temporary folder (TMP and TEMP, which GetTempPath reads) as
// an empty folder of the test's own below the real one: files the driver
// keeps "in the temporary folder" land there and go with it. The old values
// come back after.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kestreltest {

inline bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A file's bytes; none when it cannot be read.
inline std::vector<uint8_t> FileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    uint8_t buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    CloseHandle(file);
    return bytes;
}

class TempFolderOfItsOwn {
public:
    explicit TempFolderOfItsOwn(const char* name) {
        m_oldTmp = Variable("TMP", m_hadTmp);
        m_oldTemp = Variable("TEMP", m_hadTemp);
        char temp[MAX_PATH + 1] = {};
        const DWORD n = GetTempPathA(MAX_PATH, temp);
        m_path = std::string(temp, n <= MAX_PATH ? n : 0) + name + "-" + std::to_string(GetCurrentProcessId());
        RemoveTree(m_path);
        m_made = CreateDirectoryA(m_path.c_str(), nullptr) != FALSE;
        SetEnvironmentVariableA("TMP", m_path.c_str());
        SetEnvironmentVariableA("TEMP", m_path.c_str());
    }
    ~TempFolderOfItsOwn() {
        SetEnvironmentVariableA("TMP", m_hadTmp ? m_oldTmp.c_str() : nullptr);
        SetEnvironmentVariableA("TEMP", m_hadTemp ? m_oldTemp.c_str() : nullptr);
        RemoveTree(m_path);
    }
    TempFolderOfItsOwn(const TempFolderOfItsOwn&) = delete;
    TempFolderOfItsOwn& operator=(const TempFolderOfItsOwn&) = delete;

    bool made() const { return m_made; }
    const std::string& path() const { return m_path; }
    // The folder's path joined with `tail` ("\\name").
    std::string operator+(const char* tail) const { return m_path + tail; }

private:
    static std::string Variable(const char* name, bool& had) {
        char value[MAX_PATH + 1] = {};
        const DWORD n = GetEnvironmentVariableA(name, value, sizeof(value));
        had = n > 0 && n < sizeof(value);
        return had ? std::string(value, n) : std::string();
    }
    // The folder and what the tests left in it (files and folders of files).
    static void RemoveTree(const std::string& folder) {
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = found.cFileName;
                if (name == "." || name == "..") continue;
                const std::string path = folder + "\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveTree(path);
                else
                    DeleteFileA(path.c_str());
            } while (FindNextFileA(find, &found));
            FindClose(find);
        }
        RemoveDirectoryA(folder.c_str());
    }

    std::string m_path;
    bool m_made = false;
    std::string m_oldTmp, m_oldTemp;
    bool m_hadTmp = false, m_hadTemp = false;
};

}  // namespace kestreltest
