#include "RelayPipeServer.h"

#include <exception>
#include <memory>

namespace plt470sim {

namespace {
constexpr DWORD kPipeBufferBytes = 64 * 1024;  // one buffer per direction and instance
// Wine lets a second process create instances of a pipe that already has
// some (it ignores FILE_FLAG_FIRST_PIPE_INSTANCE), so a named object marks
// the one server; it goes when its last handle does, also on a crash.
constexpr char kServerMarkPrefix[] = "plt470sim_server_";
}

RelayPipeServer::RelayPipeServer(RelayHost& host, std::string pipeName)
    : host_(host), pipeName_(std::move(pipeName))
{
}

RelayPipeServer::~RelayPipeServer()
{
    stop();
}

HANDLE RelayPipeServer::createInstance(bool first) const
{
    // The first instance is created exclusively: a second unit on the same
    // pipe would answer some device handles and not others.
    DWORD openMode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED
                     | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
    return CreateNamedPipeA(pipeName_.c_str(), openMode, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                            PIPE_UNLIMITED_INSTANCES, kPipeBufferBytes, kPipeBufferBytes, 0, nullptr);
}

bool RelayPipeServer::start()
{
    if (stopEvent_)
        return true;
    std::string markName = kServerMarkPrefix;
    for (char c : pipeName_)
        markName += (c == '\\') ? '_' : c;
    serverMark_ = CreateEventA(nullptr, TRUE, FALSE, markName.c_str());
    if (!serverMark_ || GetLastError() == ERROR_ALREADY_EXISTS) {
        if (serverMark_)
            CloseHandle(serverMark_);
        serverMark_ = nullptr;
        SetLastError(ERROR_PIPE_BUSY);
        return false;
    }
    HANDLE first = createInstance(true);
    if (first == INVALID_HANDLE_VALUE) {
        CloseHandle(serverMark_);
        serverMark_ = nullptr;
        return false;
    }
    stopEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    listener_ = std::thread([this, first] { listen(first); });
    wakeWatchers();
    return true;
}

void RelayPipeServer::wakeWatchers()
{
    // A relay that is not loaded yet has no event: it tries the pipe first
    // when it starts.
    for (unsigned watcher : {ORV_RELAY_WATCHER_USB, ORV_RELAY_WATCHER_SCSI}) {
        const std::string name = ORV_RELAY_WAKE_NAME + std::to_string(watcher);
        if (HANDLE wake = OpenEventA(EVENT_MODIFY_STATE, FALSE, name.c_str())) {
            SetEvent(wake);
            CloseHandle(wake);
        }
    }
}

void RelayPipeServer::stop()
{
    if (!stopEvent_)
        return;
    SetEvent(stopEvent_);
    if (listener_.joinable())
        listener_.join();
    {
        std::unique_lock<std::mutex> lock(clientsLock_);
        clientsDone_.wait(lock, [this] { return activeClients_ == 0; });
    }
    CloseHandle(stopEvent_);
    stopEvent_ = nullptr;
    CloseHandle(serverMark_);
    serverMark_ = nullptr;
}

void RelayPipeServer::listen(HANDLE instance)
{
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    while (instance != INVALID_HANDLE_VALUE) {
        ResetEvent(overlapped.hEvent);
        bool connected = ConnectNamedPipe(instance, &overlapped) != 0;
        DWORD error = connected ? ERROR_PIPE_CONNECTED : GetLastError();
        if (error == ERROR_IO_PENDING) {
            HANDLE events[2] = {overlapped.hEvent, stopEvent_};
            DWORD which = WaitForMultipleObjects(2, events, FALSE, INFINITE);
            if (which != WAIT_OBJECT_0) {
                // The cancelled listen is over before its OVERLAPPED (on this
                // stack) and the instance go, so that nothing completes into
                // them afterwards and no listening instance outlives the
                // server: Wine does not enforce a first instance, and a
                // relay's open connects to the pipe's oldest listener.
                CancelIo(instance);
                DWORD ignored = 0;
                GetOverlappedResult(instance, &overlapped, &ignored, TRUE);
                CloseHandle(instance);
                break;
            }
            DWORD ignored = 0;
            error = GetOverlappedResult(instance, &overlapped, &ignored, FALSE) ? ERROR_PIPE_CONNECTED
                                                                                : GetLastError();
        }
        if (error != ERROR_PIPE_CONNECTED) {
            DisconnectNamedPipe(instance);
            continue;
        }
        // The next instance waits before this one is handed on, so a device
        // open finds the pipe ready.
        HANDLE next = createInstance(false);
        {
            std::lock_guard<std::mutex> lock(clientsLock_);
            ++activeClients_;
        }
        if (!startServing(instance))
            endServing(instance);
        instance = next;
    }
    CloseHandle(overlapped.hEvent);
}

bool RelayPipeServer::transfer(HANDLE pipe, bool write, void* buffer, DWORD length)
{
    auto* bytes = static_cast<BYTE*>(buffer);
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    bool ok = true;
    while (ok && length > 0) {
        ResetEvent(overlapped.hEvent);
        DWORD done = 0;
        BOOL immediate = write ? WriteFile(pipe, bytes, length, &done, &overlapped)
                               : ReadFile(pipe, bytes, length, &done, &overlapped);
        if (!immediate) {
            if (GetLastError() != ERROR_IO_PENDING) {
                ok = false;
                break;
            }
            HANDLE events[2] = {overlapped.hEvent, stopEvent_};
            if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
                CancelIo(pipe);
                GetOverlappedResult(pipe, &overlapped, &done, TRUE);
                ok = false;
                break;
            }
            if (!GetOverlappedResult(pipe, &overlapped, &done, FALSE)) {
                ok = false;
                break;
            }
        }
        if (done == 0) {
            ok = false;
            break;
        }
        bytes += done;
        length -= done;
    }
    CloseHandle(overlapped.hEvent);
    return ok;
}

namespace {
struct ServeStart {
    RelayPipeServer* server;
    HANDLE pipe;
};
}  // namespace

// A connection's thread is a plain Win32 thread that nobody waits for, not a
// detached std::thread: the thread library reuses the record of a detached
// thread that has ended while that thread still runs its exit, and a thread
// started in that moment may get a cleared record and never run (its
// connection unanswered, the relay's request waiting for ever) or run its
// function without its argument. A connection that ends at once, while the
// listener is still handing it over, made exactly that moment.
bool RelayPipeServer::startServing(HANDLE pipe)
{
    auto* start = new ServeStart{this, pipe};
    HANDLE thread = CreateThread(nullptr, 0, &RelayPipeServer::serveThread, start, 0, nullptr);
    if (!thread) {
        delete start;
        return false;
    }
    CloseHandle(thread);
    return true;
}

DWORD WINAPI RelayPipeServer::serveThread(void* context)
{
    std::unique_ptr<ServeStart> start(static_cast<ServeStart*>(context));
    start->server->serve(start->pipe);
    return 0;
}

void RelayPipeServer::endServing(HANDLE pipe)
{
    DisconnectNamedPipe(pipe);
    CloseHandle(pipe);
    std::lock_guard<std::mutex> lock(clientsLock_);
    if (--activeClients_ == 0)
        clientsDone_.notify_all();
}

void RelayPipeServer::serve(HANDLE pipe)
{
    std::unique_ptr<RelayConnection> connection;
    // Looked at before every request: a client whose requests come without a
    // pause (a relay's watcher, answered at once once the unit shuts down)
    // never lets a read wait, where the stop would otherwise be seen.
    while (WaitForSingleObject(stopEvent_, 0) == WAIT_TIMEOUT) {
        OrvRelayRequest request{};
        if (!transfer(pipe, false, &request, sizeof(request)))
            break;
        if (request.length > ORV_RELAY_MAX_PAYLOAD)
            break;
        Bytes payload(request.length);
        if (request.length && !transfer(pipe, false, payload.data(), request.length))
            break;
        RelayAnswer answer;
        try {
            answer = dispatchRelayRequest(host_, connection, request, payload);
        } catch (const std::exception&) {
            // A request the unit cannot hold in memory fails alone.
            answer = RelayAnswer{};
            answer.status = ORV_RELAY_IO_ERROR;
        }
        OrvRelayReply reply{};
        reply.status = answer.status;
        reply.value = answer.value;
        reply.length = static_cast<unsigned>(answer.payload.size());
        if (!transfer(pipe, true, &reply, sizeof(reply)))
            break;
        if (reply.length && !transfer(pipe, true, answer.payload.data(), reply.length))
            break;
    }
    connection.reset();
    endServing(pipe);
}

}  // namespace plt470sim
