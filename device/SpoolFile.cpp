/*
 * Builds paths in the temporary folder and writes and reads files there by path. Each call opens
 * its own handle and closes it before returning, so nothing is held between calls; a spool is
 * emptied with TruncateFile, then appended to and read back by offset.
 */
#include "SpoolFile.h"

#include <windows.h>

namespace kestrel {

std::string TempFolder() {
    char folder[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathA(MAX_PATH, folder);
    // A count above MAX_PATH is the size GetTempPathA would need, not a length; it gives an empty
    // path, as 0 on failure does.
    std::string path(folder, n <= MAX_PATH ? n : 0);
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    return path;
}

std::string TempSubfolder(const char* folder) {
    const std::string path = TempFolder() + folder;
    // The result is not checked: the call also fails when the folder exists already, and the path
    // is returned either way.
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

std::string RearSpoolPath() { return TempFolder() + '\\' + kRearSpoolName; }

bool TruncateFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

bool AppendToFile(const uint8_t* data, uint32_t length, const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, data, length, &written, nullptr);
    CloseHandle(file);
    return ok && written == length;
}

uint32_t ReadFromFile(uint8_t* data, uint32_t length, uint64_t offset, const std::string& path) {
    // Sharing for write lets this open succeed while AppendToFile still holds the file; that
    // handle shares reading in turn.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    DWORD got = 0;
    if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) || !ReadFile(file, data, length, &got, nullptr)) got = 0;
    CloseHandle(file);
    return got;
}

}  // namespace kestrel
