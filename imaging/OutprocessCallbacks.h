// The client's side of the call-back pipe: sparrow's questions about the
// scan, and the images and side results that travel each way, served on a
// thread of its own while the caller waits for a command's reply.
#pragma once

#include <windows.h>

#include "OutprocessPipe.h"
#include "orv/OrvAlmanac.h"
#include "orv/OrvImage.h"
#include "orv/OrvInformationStore.h"

namespace orv {

// How long the call-back thread waits for sparrow to connect: sparrow opens
// the pipe at command 1, right after the command pipe connected, so a
// sparrow that has not come by then never will.
constexpr DWORD kCallbackConnectWaitMs = 30000;

class CallbackServer {
public:
    // Takes over `source` (released once sent, or with the server).
    CallbackServer(IOrvAlmanac* info, IOrvInformationStore* store, IOrvEnumImage* source);
    ~CallbackServer();
    CallbackServer(const CallbackServer&) = delete;
    CallbackServer& operator=(const CallbackServer&) = delete;

    // Creates the pipe named with the client's id and starts ServeCallbacks;
    // 0 or the Win32 error as an HRESULT.
    int32_t start(DWORD clientProcessId);
    // The only process the thread serves (known once sparrow has started).
    void expect_peer(DWORD processId);
    // sparrow is about to close the call-back pipe (command 2), or is ended
    // mid-page on purpose (`midMessage`: hung or cancelled): its close is the
    // normal end of the service, not a pipe error.
    void expect_end(bool midMessage = false) { m_pipe.expect_close(midMessage); }
    // Waits for the thread; `release` first stops a connect or transfer it
    // still waits on. Then closes the pipe.
    void end(bool release);
    // The first failure of a request's handler, 0 when none failed.
    int32_t failure() const { return m_failure; }
    // The first refusal (data that sparrow sent, or a page that cannot be
    // sent) that ended the exchange; 0 when none.
    int32_t refusal() const { return m_refusal; }
    // The result list; the server no longer holds it.
    IOrvEnumImage* take_result();

    // The thread's work (public for the thread entry).
    void serve();
    // The thread's end at a fault: the page refused with `code`, the pipe closed.
    void abandon(int32_t code);

private:
    // Requests 1 to 14: the caller's scan information and the result 0.
    bool answer_question(const toolpipe::PipeRequest& request);
    int32_t value_of(const toolpipe::PipeRequest& request);
    // Requests 15 to 21; the result to write.
    int32_t handle(const toolpipe::PipeRequest& request);
    int32_t receive_result();
    int32_t send_source();
    int32_t send_back_image();
    int32_t receive_barcodes();
    int32_t receive_original();
    int32_t send_orientation();
    int32_t receive_orientation();
    // Waits until sparrow's id is known and a process connected that is sparrow.
    bool connect_peer();

    IOrvAlmanac* m_info;
    IOrvInformationStore* m_store;
    IOrvEnumImage* m_source;
    IOrvEnumImage* m_result = nullptr;
    CPipeStream m_pipe;
    HANDLE m_thread = nullptr;
    HANDLE m_stop = nullptr;       // set to release the thread
    HANDLE m_peerKnown = nullptr;  // set once sparrow's id is stored
    volatile LONG m_peer = 0;
    int32_t m_failure = 0;
    int32_t m_refusal = 0;
};

}  // namespace orv
