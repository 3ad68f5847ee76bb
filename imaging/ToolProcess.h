// One outside program of this library (sparrow, pipit, siskin, tumbler) in a
// job of its own that ends with its holder: the tool and whatever it starts
// never outlive the process that waits for it, also when that process is
// ended (sparrow ended by its client at a cancel takes its pipit along), and
// ending the tool ends what it started.
#pragma once

#include <windows.h>

#include "orv/OrvImage.h"
#include "orv/OrvInformationStore.h"

namespace orv {

class CToolProcess {
public:
    CToolProcess() = default;
    // Closes the job: what still runs of the tool ends.
    ~CToolProcess();
    CToolProcess(const CToolProcess&) = delete;
    CToolProcess& operator=(const CToolProcess&) = delete;

    // Starts the command line (no handle inheritance, normal priority) in
    // the job; false, with the Win32 error kept, when it cannot be started.
    bool start(char* commandLine);
    HANDLE process() const { return m_process; }
    DWORD id() const { return m_id; }

    enum class Wait { kEnded, kTimedOut, kCancelled };
    // Waits up to `ms` for the tool to end, looking at `cancel` (may be null)
    // every kCancelLookMs meanwhile.
    Wait wait(DWORD ms, IOrvLongData* cancel);
    // Ends the tool and everything it started, and waits (bounded) for it.
    void end(DWORD code);
    // The tool's exit code (it has ended); its handle is closed.
    DWORD exit_code();

private:
    HANDLE m_job = nullptr;
    HANDLE m_process = nullptr;
    DWORD m_id = 0;
};

// How often a waiting caller looks at the application's cancel (ms).
constexpr DWORD kCancelLookMs = 100;

// The live cancel flag the flatbed lends a page's store (INFO_CANCEL), with a
// reference for the caller; null when the store holds none.
IOrvLongData* TakeCancelFlag(IOrvInformationStore* store);

}  // namespace orv
