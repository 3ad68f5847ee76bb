#include "ProgramRun.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace orvtest {

namespace {

constexpr DWORD kPollMs = 250;

struct BoxSearch {
    DWORD pid;
    std::string texts;
};

BOOL CALLBACK AddChildText(HWND child, LPARAM texts) {
    char text[512] = "";
    GetWindowTextA(child, text, sizeof text);
    if (text[0]) *reinterpret_cast<std::string*>(texts) += std::string(" ") + text;
    return TRUE;
}

BOOL CALLBACK FindBox(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<BoxSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char cls[64] = "";
    GetClassNameA(window, cls, sizeof cls);
    if (pid != search->pid || std::strcmp(cls, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    char title[256] = "";
    GetWindowTextA(window, title, sizeof title);
    search->texts += std::string("[") + title + "]";
    EnumChildWindows(window, AddChildText, reinterpret_cast<LPARAM>(&search->texts));
    return TRUE;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

ProgramRun RunProgram(const std::string& command, const std::string& outputFile, DWORD timeoutMs) {
    ProgramRun run;
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE out = CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return run;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out;
    si.hStdError = out;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    std::string line = command;
    const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(out);
    if (!started) return run;
    for (DWORD waited = 0;; waited += kPollMs) {
        if (WaitForSingleObject(pi.hProcess, kPollMs) == WAIT_OBJECT_0) break;
        BoxSearch search{pi.dwProcessId, ""};
        EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
        if (!search.texts.empty() || waited >= timeoutMs) {
            run.boxes = search.texts;
            run.hung = search.texts.empty();
            TerminateProcess(pi.hProcess, 99);
            WaitForSingleObject(pi.hProcess, 10000);
            break;
        }
    }
    GetExitCodeProcess(pi.hProcess, &run.exitCode);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    run.output = ReadText(outputFile);
    return run;
}

std::string Describe(const ProgramRun& run) {
    return "exit " + std::to_string(run.exitCode) + (run.hung ? " (ended: no answer in time)" : "") +
           (run.boxes.empty() ? "" : " (ended at a box: " + run.boxes + ")") + "\n" + run.output;
}

}  // namespace orvtest
