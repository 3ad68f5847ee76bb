// Processing a page in the image-processing host sparrow.exe, which lies
// beside this library: OutprocessExecute starts it, drives it over its
// command pipe and serves its questions on the call-back pipe.
#pragma once

#include <windows.h>

#include "OutprocessCallbacks.h"
#include "OutprocessPipe.h"
#include "ToolProcess.h"

namespace orv {

constexpr int kSparrowConnectTries = 5;
constexpr DWORD kSparrowConnectRetryMs = 1000;  // after every failed try
// How long sparrow may take to end once its command pipe is closed (after
// command 2 or a failure) before it is ended; sparrow that never connected
// is ended at once.
constexpr DWORD kSparrowEndWaitMs = 60000;

// The client form of sparrow: its process and its command pipe.
class CSparrow {
public:
    // `cancel` (may be null) is asked while a reply is awaited: non-zero
    // gives the page up and ends sparrow at once.
    CSparrow(CallbackServer& server, IOrvLongData* cancel);
    ~CSparrow();
    CSparrow(const CSparrow&) = delete;
    CSparrow& operator=(const CSparrow&) = delete;

    // Starts sparrow, connects (five tries, sparrow's own pipe only) and
    // sends command 1; the reply, or the failure as an HRESULT.
    int32_t init(DWORD clientProcessId);
    // Command 2, then the pipe closed, the call-back thread and sparrow
    // waited for; sparrow's exit code.
    int32_t uninit();
    int32_t execute() { return command(toolpipe::kCommandExecute); }
    int32_t from_client() { return command(toolpipe::kCommandFromClient); }
    int32_t to_client() { return command(toolpipe::kCommandToClient); }
    // On a way out before uninit: the pipe closed so that sparrow leaves its
    // loop, sparrow waited for (or ended), its handle closed. A sparrow that
    // did not answer in time, or whose page was cancelled, is ended at once.
    void abandon(bool hung = false);

    DWORD process_id() const { return m_tool.id(); }

private:
    int32_t start();
    int32_t connect();
    // Sends a command (with its argument) and reads the reply; negative
    // replies and pipe failures are returned, anything else is 0.
    int32_t command(int32_t code, const int32_t* argument = nullptr, int32_t* reply = nullptr);
    // Waits up to `ms` for sparrow, then ends it; its exit code.
    DWORD wait_for_end(DWORD ms);

    static bool cancelled(void* self);

    CallbackServer& m_server;
    IOrvLongData* m_cancel;
    CPipeStream m_pipe;
    // sparrow in a job: ending it ends the tools it started for the page.
    CToolProcess m_tool;
    bool m_connected = false;
};

int OutprocessExecuteWork(IOrvEnumImage** source, IOrvEnumImage** result, IOrvAlmanac* info,
                          IOrvInformationStore* store);

}  // namespace orv
