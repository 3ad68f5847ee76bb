/*
 * Starts a command line inside a job object, waits for it in slices so that a cancel flag is
 * noticed, and can end it together with its children. start() comes first, then wait();
 * exit_code() follows kEnded, and end() follows the other two results. Where a job exists, closing
 * its handle ends what still runs in it.
 */
#include "ToolProcess.h"

#include "InfoLog.h"

namespace orv {

namespace {
constexpr DWORD kEndedToolWaitMs = 10000;  // for an ended tool to be gone
}  // namespace

CToolProcess::~CToolProcess() {
    if (m_process) CloseHandle(m_process);
    if (m_job) CloseHandle(m_job);
}

bool CToolProcess::start(char* commandLine) {
    // Without a job (none can be made, or this process's own job refuses
    // another) the tool still runs; only what outlives this process is lost.
    m_job = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (m_job && !SetInformationJobObject(m_job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        LogError("SetInformationJobObject error %d", static_cast<int>(GetLastError()));
        // Without the kill-on-close limit the job would not end its members on closing, so the
        // tool runs without one.
        CloseHandle(m_job);
        m_job = nullptr;
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // Suspended until it is in the job: nothing it starts escapes.
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS | CREATE_SUSPENDED,
                        nullptr, nullptr, &startup, &process))
        return false;
    if (m_job && !AssignProcessToJobObject(m_job, process.hProcess)) {
        LogError("AssignProcessToJobObject error %d", static_cast<int>(GetLastError()));
        CloseHandle(m_job);
        m_job = nullptr;
    }
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    m_process = process.hProcess;
    m_id = process.dwProcessId;
    return true;
}

CToolProcess::Wait CToolProcess::wait(DWORD ms, IOrvLongData* cancel) {
    if (!m_process) return Wait::kEnded;
    const ULONGLONG end = GetTickCount64() + ms;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        // One last look without waiting: a tool that ended right at the bound counts as ended, not
        // as timed out.
        if (now >= end) return WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0 ? Wait::kEnded : Wait::kTimedOut;
        const DWORD left = static_cast<DWORD>(end - now);
        // With a flag, 250 ms left are waited as 100, 100 and about 50; without one, the whole
        // rest is a single wait.
        const DWORD slice = cancel && left > kCancelLookMs ? kCancelLookMs : left;
        if (WaitForSingleObject(m_process, slice) == WAIT_OBJECT_0) return Wait::kEnded;
        if (cancel && cancel->get_long() != 0) return Wait::kCancelled;
    }
}

void CToolProcess::end(DWORD code) {
    if (m_job)
        TerminateJobObject(m_job, code);
    else if (m_process)
        TerminateProcess(m_process, code);
    // Termination is only requested above; until the process is gone it may still hold files open.
    if (m_process) WaitForSingleObject(m_process, kEndedToolWaitMs);
}

DWORD CToolProcess::exit_code() {
    DWORD code = 0;
    if (m_process) {
        GetExitCodeProcess(m_process, &code);
        CloseHandle(m_process);
        // Clearing the handle keeps the destructor from closing it twice; a further call returns
        // 0.
        m_process = nullptr;
    }
    return code;
}

IOrvLongData* TakeCancelFlag(IOrvInformationStore* store) {
    IUnknown* entry = nullptr;
    if (!store || store->get_information(INFO_CANCEL, &entry) != 0 || !entry) return nullptr;
    IOrvLongData* cancel = nullptr;
    if (entry->QueryInterface(IID_IOrvLongData, reinterpret_cast<void**>(&cancel)) != S_OK) cancel = nullptr;
    // The queried interface carries its own reference, so the entry's can go.
    entry->Release();
    return cancel;
}

}  // namespace orv
