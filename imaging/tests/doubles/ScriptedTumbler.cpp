// A scripted turning tool, started by the rotation step in place of the real
// one: it writes its command line to "tumbler_command.txt" and a copy of the
// file it was given to "tumbler_input.bin" beside itself, then does what
// "tumbler_script.ini" beside itself says, section [tumbler]:
//   "exit" non-zero: exits with that code, the file untouched;
//   otherwise it starts the real tool (copied beside it as
//   "tumbler_real.exe") on the same file and exits with its code.
#include <windows.h>

#include <string>

#include "BesideProgram.h"

int main() {
    const std::string line = GetCommandLineA();
    HANDLE record = CreateFileA(BesideMe("tumbler_command.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                nullptr);
    if (record != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(record, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        CloseHandle(record);
    }
    // Everything after the program's own name is the path.
    size_t start = line[0] == '"' ? line.find('"', 1) + 1 : line.find(' ');
    std::string path = start == std::string::npos ? "" : line.substr(start);
    while (!path.empty() && path[0] == ' ') path.erase(0, 1);
    CopyFileA(path.c_str(), BesideMe("tumbler_input.bin").c_str(), FALSE);

    const int exitCode = static_cast<int>(
        GetPrivateProfileIntA("tumbler", "exit", 0, BesideMe("tumbler_script.ini").c_str()));
    if (exitCode != 0) return exitCode;
    std::string command = "\"" + BesideMe("tumbler_real.exe") + "\" " + path;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 99;
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 99;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
