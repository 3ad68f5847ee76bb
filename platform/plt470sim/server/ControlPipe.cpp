#include "ControlPipe.h"

#include <windows.h>

#include "ControlCommands.h"

namespace plt470sim {

namespace {
constexpr DWORD kControlBufferBytes = 4096;
constexpr DWORD kRetryPauseMs = 10;     // between two tries to reach it
constexpr std::size_t kMaxLine = 1024;

bool writeAll(HANDLE pipe, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD wrote = 0;
        if (!WriteFile(pipe, text.data() + done, DWORD(text.size() - done), &wrote, nullptr) || wrote == 0)
            return false;
        done += wrote;
    }
    return true;
}

// Reads up to the first newline (or the end of the connection).
std::string readLine(HANDLE pipe)
{
    std::string line;
    char c = 0;
    DWORD got = 0;
    while (line.size() < kMaxLine && ReadFile(pipe, &c, 1, &got, nullptr) && got == 1 && c != '\n')
        if (c != '\r')
            line += c;
    return line;
}
}  // namespace

bool serveControlPipe(SimulatedUnit& unit)
{
    bool quit = false;
    while (!quit) {
        HANDLE pipe = CreateNamedPipeA(kControlPipeName, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                       kControlBufferBytes, kControlBufferBytes, 0, nullptr);
        if (pipe == INVALID_HANDLE_VALUE)
            return false;
        if (ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
            std::string reply = runControlCommand(unit, readLine(pipe), quit);
            writeAll(pipe, reply);
            FlushFileBuffers(pipe);
        }
        DisconnectNamedPipe(pipe);
        CloseHandle(pipe);
    }
    return true;
}

bool sendControlCommand(const std::string& line, std::string& reply, unsigned long waitMs)
{
    // The server has one instance and makes it anew after each command: between
    // two commands the name is briefly absent (WaitNamedPipe then fails at once)
    // or the instance is taken by another client. Both pass; keep trying.
    HANDLE pipe = INVALID_HANDLE_VALUE;
    const DWORD start = GetTickCount();
    while (pipe == INVALID_HANDLE_VALUE) {
        if (WaitNamedPipeA(kControlPipeName, waitMs))
            pipe = CreateFileA(kControlPipeName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (pipe != INVALID_HANDLE_VALUE)
            break;
        // Any failure to open counts as the instance being remade (under a
        // loaded emulator Wine also answers "not connected" or "bad pipe" then).
        if (GetTickCount() - start >= waitMs)
            return false;
        Sleep(kRetryPauseMs);
    }
    bool ok = writeAll(pipe, line + "\n");
    reply.clear();
    char buffer[kControlBufferBytes];
    DWORD got = 0;
    while (ok && ReadFile(pipe, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        reply.append(buffer, got);
    CloseHandle(pipe);
    return ok;
}

}  // namespace plt470sim
