#include "ProgramRun.h"

#include <fstream>
#include <iterator>

#include "DialogDriver.h"

namespace orvtest {

namespace {

constexpr DWORD kPollMs = 250;
// "[title] text text" of every dialog box the process shows now.
std::string BoxTexts(DWORD process) {
    const DialogDriver boxes(0, process);
    std::string texts;
    for (HWND box : boxes.FindWindowsNow(nullptr, "#32770")) {
        texts += "[" + DialogDriver::Text(box) + "]";
        for (const ControlFacts& control : DialogDriver::Controls(box))
            if (!control.text.empty()) texts += " " + control.text;
    }
    return texts;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

ProgramRun RunProgram(const std::string& command, const std::string& outputFile, DWORD timeoutMs, bool endAtBox) {
    ProgramRun run;
    // Taken without slack: the file clock lags the system time, so a file
    // the last run wrote before it ended is never newer than this.
    GetSystemTimeAsFileTime(&run.startedAt);
    // The desktop's window is made by the first process that wants it, and
    // Wine starts the desktop process (explorer.exe) from that process with
    // its standard handles. Were the program the first, that long-lived
    // process would keep the output file open and the next run could not
    // make it again (sharing violation). Made here, the desktop is this
    // process's, and it stays up while this process lives.
    GetDesktopWindow();
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE out = CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        run.notStarted =
            "the output file " + outputFile + " cannot be made (error " + std::to_string(GetLastError()) + ")";
        return run;
    }
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out;
    si.hStdError = out;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    std::string line = command;
    // The program and what it starts live in a job that goes with this
    // process: when the test program is ended at its own limit (CTest kills
    // it), a hung program does not run on unseen in the prefix.
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job == nullptr ||
        !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        run.notStarted = "the job cannot be made (error " + std::to_string(GetLastError()) + ")";
        if (job) CloseHandle(job);
        CloseHandle(out);
        return run;
    }
    BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr,
                                  &si, &pi);
    DWORD startError = started ? 0 : GetLastError();
    if (started && !AssignProcessToJobObject(job, pi.hProcess)) {
        startError = GetLastError();
        TerminateProcess(pi.hProcess, 99);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        started = FALSE;
    }
    CloseHandle(out);
    if (!started) {
        run.notStarted = "the process cannot be made (error " + std::to_string(startError) + ")";
        CloseHandle(job);
        return run;
    }
    ResumeThread(pi.hThread);
    run.processId = pi.dwProcessId;
    // The limit is read on the clock: under load a round of polling takes
    // far longer than its wait, and counted waits let a hung run go on.
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        if (WaitForSingleObject(pi.hProcess, kPollMs) == WAIT_OBJECT_0) break;
        const std::string boxes = endAtBox ? BoxTexts(pi.dwProcessId) : std::string();
        if (!boxes.empty() || GetTickCount64() - start >= timeoutMs) {
            run.boxes = boxes;
            run.hung = boxes.empty();
            TerminateProcess(pi.hProcess, 99);
            WaitForSingleObject(pi.hProcess, 10000);
            break;
        }
    }
    GetExitCodeProcess(pi.hProcess, &run.exitCode);
    CloseHandle(job);  // ends what the program left running
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    run.output = ReadText(outputFile);
    return run;
}

ProgramRun TwainScanRuns::Run(const std::string& arguments) const {
    constexpr const char* kTwainScan = "C:\\NorviTools\\twainscan.exe";
    constexpr DWORD kRunTimeoutMs = 15 * 60 * 1000;  // a page under emulation, with room for a loaded machine
    // The manager's default is the first source it finds, and Wine's own sources (gphoto2.ds, sane.ds in
    // twain_32) come first where their libraries are installed: a run names the source it means.
    constexpr const char* kStackSource = "--source \"Norvi KS-3482V w/flatbed TWAIN\" ";
    const bool named = arguments.find("--source") != std::string::npos || arguments.find("--list") != std::string::npos;
    return RunProgram(std::string("\"") + kTwainScan + "\" --out \"" + m_folder.substr(0, m_folder.size() - 1) +
                          "\" " + (named ? "" : kStackSource) + arguments,
                      m_folder + "run.txt", kRunTimeoutMs);
}

std::string Describe(const ProgramRun& run) {
    return "exit " + std::to_string(run.exitCode) +
           (run.notStarted.empty() ? "" : " (not started: " + run.notStarted + ")") +
           (run.hung ? " (ended: no answer in time)" : "") +
           (run.boxes.empty() ? "" : " (ended at a box: " + run.boxes + ")") + "\n" + run.output;
}

std::string ProgramLogText(const ProgramRun& run, const std::string& program) {
    const std::string folder = "C:\\NorviLogs\\";
    const std::string pattern = folder + program + "_*_" + std::to_string(run.processId) + ".log";
    // Process ids come back under Wine: earlier runs may have left files with
    // the same id. Only a file written since this run began is its log.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return "";
    std::string newest;
    FILETIME newestTime{};
    do {
        if (CompareFileTime(&found.ftLastWriteTime, &run.startedAt) < 0) continue;
        if (newest.empty() || CompareFileTime(&found.ftLastWriteTime, &newestTime) > 0) {
            newest = found.cFileName;
            newestTime = found.ftLastWriteTime;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    if (newest.empty()) return "";
    std::ifstream in(folder + newest, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace orvtest
