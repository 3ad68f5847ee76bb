/*
 * Takes one page through a sparrow process of its own. OutprocessExecuteWork starts the call-back
 * server before sparrow, then sends the commands in order: init, from_client, execute, to_client
 * and, once the result list is taken, uninit. A failure before uninit skips the remaining commands
 * and goes to abandon, which closes the command pipe and waits for the process or ends it. While a
 * command waits for its reply the server's thread answers sparrow, so refusals there are checked
 * apart from the replies.
 */
#include "OutprocessClient.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "InfoLog.h"
#include "ModuleFolder.h"
#include "TempFiles.h"
#include "orv/HResultMap.h"

namespace orv {

namespace {

constexpr const char* kSource = "outprocess_execute";
constexpr const char* kSparrowProgram = "sparrow.exe";
constexpr size_t kCommandLineChars = 2 * MAX_PATH;

void PipeLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogAtV(kLogError, format, args);
    va_end(args);
}

}  // namespace

CSparrow::CSparrow(CallbackServer& server, IOrvLongData* cancel)
    : m_server(server), m_cancel(cancel), m_pipe(PipeLog) {}

bool CSparrow::cancelled(void* self) {
    IOrvLongData* cancel = static_cast<CSparrow*>(self)->m_cancel;
    return cancel && cancel->get_long() != 0;
}

CSparrow::~CSparrow() { abandon(); }

int32_t CSparrow::start() {
    const std::string program = FileBesideModule(ThisModule(), kSparrowProgram);
    char commandLine[kCommandLineChars];
    // The quotes keep a path with spaces in one piece. The 520 characters also hold both quotes
    // and the terminator, so a path of 517 characters still fits; a longer one is refused instead
    // of being started cut short.
    const int n = snprintf(commandLine, sizeof commandLine, "\"%s\"", program.c_str());
    if (n < 0 || size_t(n) >= sizeof commandLine) return HresultFromWin32(ERROR_FILENAME_EXCED_RANGE);
    if (!m_tool.start(commandLine)) return LastErrorAsHresult();
    // The id exists only after the start, and the call-back thread serves nobody before it has it.
    m_server.expect_peer(m_tool.id());
    return 0;
}

// Sparrow may not have created its pipe yet, so a failed open is tried again. Five tries with 1000
// ms after each make a missing pipe cost about five seconds; the last error is returned.
int32_t CSparrow::connect() {
    int32_t last = 0;
    for (int attempt = 0; attempt < kSparrowConnectTries; ++attempt) {
        last = m_pipe.open(m_tool.id(), true);
        if (last == 0) {
            // A pipe of that name served by another process is not sparrow's.
            if (m_pipe.peer_process() == m_tool.id()) {
                m_connected = true;
                // No reply waits for good: a hung sparrow, or the application's cancel, ends it.
                m_pipe.set_transfer_limit(ToolWaitMs());
                m_pipe.set_cancel_check(cancelled, this);
                return 0;
            }
            LogError("error %d %s %d", int(m_pipe.peer_process()), kSource, __LINE__);
            m_pipe.close();
            last = HresultFromWin32(ERROR_ACCESS_DENIED);
        }
        Sleep(kSparrowConnectRetryMs);
    }
    return last;
}

int32_t CSparrow::init(DWORD clientProcessId) {
    if (int32_t r = start(); r != 0) return r;
    if (int32_t r = connect(); r != 0) return r;
    const int32_t id = int32_t(clientProcessId);
    int32_t reply = 0;
    if (int32_t r = command(toolpipe::kCommandInit, &id, &reply); r != 0) return r;
    return reply;
}

// Header and argument leave in one write, then one integer is read back. A reply of 5 is stored in
// `reply` and gives 0; a reply of -5 is stored and also returned. After a pipe failure `reply` is
// untouched.
int32_t CSparrow::command(int32_t code, const int32_t* argument, int32_t* reply) {
    uint8_t message[sizeof(toolpipe::PipeCommand) + sizeof(int32_t)];
    const toolpipe::PipeCommand c = {code, 0, 0, 0};
    std::memcpy(message, &c, sizeof c);
    size_t size = sizeof c;
    if (argument) {
        std::memcpy(message + size, argument, sizeof *argument);
        size += sizeof *argument;
    }
    if (int32_t r = m_pipe.write(message, size); r != 0) return r;
    int32_t answer = 0;
    if (int32_t r = toolpipe::ReadInt(m_pipe, &answer); r != 0) return r;
    if (reply) *reply = answer;
    return answer < 0 ? answer : 0;
}

int32_t CSparrow::uninit() {
    int32_t reply = 0;
    // Set before the command leaves, because sparrow may close the call-back pipe before its reply
    // is read here.
    m_server.expect_end();
    // A failure is only logged: the pipe, the thread and the process must still be wound up, and
    // the exit code decides the result.
    if (int32_t r = command(toolpipe::kCommandUninit, nullptr, &reply); r != 0)
        LogError("error 0x%x %s %d", unsigned(r), kSource, __LINE__);
    m_pipe.close();
    m_server.end(false);
    const DWORD code = wait_for_end(kSparrowEndWaitMs);
    return int32_t(code);
}

DWORD CSparrow::wait_for_end(DWORD ms) {
    if (!m_tool.process()) return 0;
    if (m_tool.wait(ms, nullptr) != CToolProcess::Wait::kEnded) {
        LogError("error %d %s %d", int(m_tool.id()), kSource, __LINE__);
        m_tool.end(DWORD(E_ABORT));
    }
    return m_tool.exit_code();
}

void CSparrow::abandon(bool hung) {
    m_pipe.close();
    // A sparrow that never got its client would wait for one for good.
    wait_for_end(m_connected && !hung ? kSparrowEndWaitMs : 0);
}

int OutprocessExecuteWork(IOrvEnumImage** source, IOrvEnumImage** result, IOrvAlmanac* info,
                          IOrvInformationStore* store) {
    LogTrace("Outprocess_Execute start");
    if (result) *result = nullptr;
    IOrvEnumImage* pages = source ? *source : nullptr;
    // The caller's pointer is cleared before the checks, so the pages are given up on every
    // return: released here on bad arguments, by the server otherwise.
    if (source) *source = nullptr;
    // Without a page sparrow would wait for one that never comes.
    if (!result || !info || !store || !pages || pages->get_count() < 1) {
        if (pages) pages->Release();
        return E_INVALIDARG;
    }
    CallbackServer server(info, store, pages);
    if (int32_t r = server.start(GetCurrentProcessId()); r != 0) {
        LogError("error 0x%x %s %d", unsigned(r), kSource, __LINE__);
        return r;
    }
    // The flatbed's live cancel flag, when it lent one for this page.
    IOrvLongData* cancel = TakeCancelFlag(store);
    // Declared after the server and before sparrow, so on return sparrow goes first, while the
    // flag its cancel check reads and the server it refers to still exist.
    struct CancelRef {
        IOrvLongData* p;
        ~CancelRef() {
            if (p) p->Release();
        }
    } cancelRef{cancel};
    CSparrow sparrow(server, cancel);
    int32_t r = sparrow.init(GetCurrentProcessId());
    if (r == 0) r = sparrow.from_client();
    if (r == 0) r = sparrow.execute();
    if (r == 0) r = sparrow.to_client();
    // A page whose results were refused has failed, whatever sparrow answered.
    if (r == 0 && server.refusal() < 0) r = server.refusal();
    if (r != 0) {
        LogError("error 0x%x %s %d", unsigned(r), kSource, __LINE__);
        const bool hung = r == HresultFromWin32(ERROR_TIMEOUT) || r == HresultFromWin32(ERROR_CANCELLED);
        // Ending a hung or cancelled sparrow closes its pipes on purpose: no pipe error.
        if (hung) server.expect_end(true);
        sparrow.abandon(hung);
        server.end(true);
        // What the client refused is the cause; sparrow only saw the pipe close.
        return server.refusal() < 0 ? server.refusal() : r;
    }
    IOrvEnumImage* list = server.take_result();
    r = sparrow.uninit();
    if (r < 0) {
        LogError("error 0x%x %s %d", unsigned(r), kSource, __LINE__);
        if (list) list->Release();
        return r;
    }
    *result = list;
    LogTrace("Outprocess_Execute end");
    return 0;
}

}  // namespace orv
