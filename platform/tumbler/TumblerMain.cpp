// tumbler.exe: turns the page in the temporary file that the rotation step
// hands over when it has no memory for a second page. Windows subsystem,
// no window: its only answer is the exit code, 0 or the negative HRESULT
// of the failing step. Every check comes before the first write, so a
// refused file stays as it was.
#include <windows.h>

#include <memory>
#include <new>
#include <string>

#include "TurnFile.h"

namespace {

int32_t LastError() {
    const DWORD e = GetLastError();
    return e ? int32_t(HRESULT_FROM_WIN32(e)) : int32_t(E_FAIL);
}

class FileHandle {
public:
    explicit FileHandle(HANDLE h) : m_handle(h) {}
    ~FileHandle() {
        if (valid()) CloseHandle(m_handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// The lines fit one call: both buffers were allocated in this 32-bit process.
bool ReadAll(HANDLE file, uint8_t* to, DWORD count) {
    DWORD read = 0;
    return ReadFile(file, to, count, &read, nullptr) && read == count;
}

bool WriteAll(HANDLE file, const uint8_t* from, DWORD count) {
    DWORD written = 0;
    return WriteFile(file, from, count, &written, nullptr) && written == count;
}

int32_t TurnFile(const std::string& path) {
    if (path.empty()) return tumbler::kErrNoPath;
    FileHandle file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return LastError();
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.get(), &size)) return LastError();
    uint8_t head[tumbler::kHeaderBytes] = {};
    DWORD read = 0;
    if (!ReadFile(file.get(), head, sizeof head, &read, nullptr)) return LastError();
    tumbler::TurnHeader header;
    const int32_t checked = tumbler::ParseTurnHeader(head, read, uint64_t(size.QuadPart), header);
    if (checked != tumbler::kOk) return checked;

    const uint64_t bytes = header.LineBytes();
    if (bytes > SIZE_MAX || bytes > MAXDWORD) return tumbler::kErrOutOfMemory;
    std::unique_ptr<uint8_t[]> lines(new (std::nothrow) uint8_t[size_t(bytes)]);
    std::unique_ptr<uint8_t[]> turned(new (std::nothrow) uint8_t[size_t(bytes)]);
    if (!lines || !turned) return tumbler::kErrOutOfMemory;
    if (!ReadAll(file.get(), lines.get(), DWORD(bytes))) return LastError();
    tumbler::TurnLines(header, lines.get(), turned.get());

    LARGE_INTEGER start = {};
    if (!SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN)) return LastError();
    if (!WriteAll(file.get(), turned.get(), DWORD(bytes)) || !SetEndOfFile(file.get())) return LastError();
    return tumbler::kOk;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return int(TurnFile(tumbler::PathFromCommandLine(GetCommandLineA())));
}
