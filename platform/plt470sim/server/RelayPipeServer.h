// Serves the relay pipe that usbscan.sys connects to: one thread per device
// handle the host opens, each answering framed requests through a RelayHost.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "Relay.h"

namespace plt470sim {

class RelayPipeServer {
public:
    explicit RelayPipeServer(RelayHost& host, std::string pipeName = ORV_RELAY_PIPE_NAME);
    ~RelayPipeServer();
    RelayPipeServer(const RelayPipeServer&) = delete;
    RelayPipeServer& operator=(const RelayPipeServer&) = delete;

    // Creates the first pipe instance (so the device files answer once this
    // returns) and starts listening. False when the pipe cannot be created,
    // for example because another unit already serves it.
    bool start();
    // Ends every connection and waits for the threads.
    void stop();

private:
    HANDLE createInstance(bool first) const;
    // Wakes the relays' watchers that wait for a unit (ORV_RELAY_WAKE_NAME).
    static void wakeWatchers();
    void listen(HANDLE instance);
    // Starts the thread that answers a connected instance; false when no
    // thread could be made.
    bool startServing(HANDLE pipe);
    static DWORD WINAPI serveThread(void* context);
    void serve(HANDLE pipe);
    // Ends a connection and counts it out.
    void endServing(HANDLE pipe);
    bool transfer(HANDLE pipe, bool write, void* buffer, DWORD length);

    RelayHost& host_;
    std::string pipeName_;
    HANDLE stopEvent_ = nullptr;
    HANDLE serverMark_ = nullptr;  // named: exists while a unit serves the pipe
    std::thread listener_;
    // Connection threads are not waited for one by one (a handle lives for one
    // command); stop() waits until the count of running ones is back to zero.
    std::mutex clientsLock_;
    std::condition_variable clientsDone_;
    int activeClients_ = 0;
};

}  // namespace plt470sim
