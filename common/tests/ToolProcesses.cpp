/*
 * Finds a test's child processes by name in system snapshots, freezes them by suspending their
 * threads, and waits for or forces their end. FreezeSparrowMidPage and FreezeWatch both poll
 * ChildProcess and then call FreezeProcess: the first on the caller's thread within a time bound,
 * the second on its own thread until a freeze succeeds or the object is destroyed. Two atomics
 * carry the stop request and the frozen id between that thread and the test.
 */
#include "ToolProcesses.h"

#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace orvtest {

DWORD ChildProcess(DWORD parent, const char* exeName) {
    DWORD found = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    // The walk goes on after a match, so with several children of that name the last one in the
    // snapshot is returned.
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (entry.th32ParentProcessID == parent && _stricmp(entry.szExeFile, exeName) == 0) found = entry.th32ProcessID;
    CloseHandle(snapshot);
    return found;
}

bool FreezeProcess(DWORD id) {
    HANDLE threads = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (threads == INVALID_HANDLE_VALUE) return false;
    THREADENTRY32 t = {};
    t.dwSize = sizeof t;
    bool any = false;
    for (BOOL more = Thread32First(threads, &t); more; more = Thread32Next(threads, &t)) {
        // A thread snapshot covers the whole system, whatever process id is passed, so the owner
        // is checked here.
        if (t.th32OwnerProcessID != id) continue;
        if (HANDLE h = OpenThread(THREAD_SUSPEND_RESUME, FALSE, t.th32ThreadID)) {
            // The call stands left of the || so that it still runs for the remaining threads once
            // one has been suspended.
            any = SuspendThread(h) != DWORD(-1) || any;
            CloseHandle(h);
        }
    }
    CloseHandle(threads);
    return any;
}

bool Ended(DWORD id, DWORD ms) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (!process) return true;
    const bool ended = WaitForSingleObject(process, ms) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

void EndProcess(DWORD id) {
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, id)) {
        TerminateProcess(process, 9);
        CloseHandle(process);
    }
}

DWORD FreezeSparrowMidPage(DWORD client, DWORD boundMs) {
    DWORD id = 0;
    char name[64] = "";
    for (const ULONGLONG start = GetTickCount64(); GetTickCount64() - start < boundMs;) {
        if (id == 0) {
            // Until sparrow runs, a look every 20 ms: its start takes far longer.
            id = ChildProcess(client, "sparrow.exe");
            if (id == 0) {
                Sleep(20);
                continue;
            }
            snprintf(name, sizeof name, "\\\\.\\pipe\\%lu", static_cast<unsigned long>(id));
        }
        // Then no sleep between looks: a machine that runs the tools natively
        // takes sparrow through a page in less than one sleep of 50 ms.
        if (!WaitNamedPipeA(name, 1)) {
            const DWORD error = GetLastError();
            if (error == ERROR_SEM_TIMEOUT) {
                FreezeProcess(id);
                return id;
            }
            // The pipe is also missing before sparrow has made it, so the id is dropped only when
            // the process has really ended.
            if (error == ERROR_FILE_NOT_FOUND && Ended(id, 0)) id = 0;  // a sparrow of an earlier page
        }
        Sleep(0);
    }
    return 0;
}

FreezeWatch::FreezeWatch(const char* exeName, std::function<void(DWORD)> onFrozen)
    : m_exeName(exeName), m_onFrozen(std::move(onFrozen)) {
    m_watch = std::thread([this] {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
        while (!m_stop && m_frozen == 0) {
            const DWORD id = ChildProcess(GetCurrentProcessId(), m_exeName);
            if (id != 0 && FreezeProcess(id)) {
                // The callback runs before the id is published, so a WaitForFrozen that returns an
                // id also means that onFrozen has finished.
                if (m_onFrozen) m_onFrozen(id);
                m_frozen = id;
            } else {
                Sleep(0);
            }
        }
    });
}

FreezeWatch::~FreezeWatch() {
    m_stop = true;
    m_watch.join();
}

DWORD FreezeWatch::WaitForFrozen(DWORD ms) const {
    for (const ULONGLONG start = GetTickCount64(); m_frozen == 0 && GetTickCount64() - start < ms;) Sleep(20);
    return m_frozen;
}

}  // namespace orvtest
