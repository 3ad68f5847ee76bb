// The relay pipe server on a pipe of its own (no relay driver, no unit):
// every connection gets a thread that answers it, also while other
// connections come and go at once, as the relays' opens and closes do.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "RelayPipeServer.h"

using namespace plt470sim;

namespace {

// Answers every device number with a connection that takes every write.
class AnsweringHost : public RelayHost {
public:
    std::uint32_t open(unsigned, std::unique_ptr<RelayConnection>& connection) override
    {
        ++opens;
        connection = std::make_unique<Connection>();
        return 0;
    }
    RelayAnswer watch(std::uint32_t applied, std::uint32_t) override
    {
        RelayAnswer answer;
        answer.value = applied;
        answer.payload.assign(ORV_RELAY_DEVICE_COUNT, 0);
        return answer;
    }
    std::atomic<int> opens{0};

private:
    class Connection : public RelayConnection {
    public:
        RelayAnswer control(std::uint32_t, const Bytes&, std::uint32_t) override { return {}; }
        RelayAnswer write(const Bytes& data) override
        {
            RelayAnswer answer;
            answer.value = std::uint32_t(data.size());
            return answer;
        }
        RelayAnswer read(std::uint32_t) override { return {}; }
    };
};

std::string PipeName()
{
    return "\\\\.\\pipe\\plt470sim_servertest_" + std::to_string(GetCurrentProcessId());
}

HANDLE Connect(const std::string& name)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        HANDLE pipe = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OVERLAPPED, nullptr);
        if (pipe != INVALID_HANDLE_VALUE)
            return pipe;
        if (GetLastError() != ERROR_PIPE_BUSY)
            return INVALID_HANDLE_VALUE;
        WaitNamedPipeA(name.c_str(), 50);
    }
    return INVALID_HANDLE_VALUE;
}

// One overlapped transfer, bounded: false when it fails or takes longer than `ms`.
bool Transfer(HANDLE pipe, bool write, void* buffer, DWORD length, DWORD ms)
{
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD done = 0;
    BOOL ok = write ? WriteFile(pipe, buffer, length, &done, &overlapped)
                    : ReadFile(pipe, buffer, length, &done, &overlapped);
    if (!ok && GetLastError() == ERROR_IO_PENDING) {
        if (WaitForSingleObject(overlapped.hEvent, ms) != WAIT_OBJECT_0) {
            CancelIo(pipe);
            GetOverlappedResult(pipe, &overlapped, &done, TRUE);
            CloseHandle(overlapped.hEvent);
            return false;
        }
        ok = GetOverlappedResult(pipe, &overlapped, &done, FALSE);
    }
    CloseHandle(overlapped.hEvent);
    return ok && done == length;
}

}  // namespace

// A connection that ends before its thread reads anything ends that thread at
// once, while the server goes on to the next connection: each later
// connection must still be answered (a thread of a connection that ended
// early must leave nothing behind that the next connection's thread shares).
TEST(RelayPipeServer, AnswersEveryConnectionWhileOthersEndAtOnce)
{
    // One processor: the thread of a connection runs and ends while the
    // server is still handing it over, as on a loaded machine.
    DWORD_PTR processMask = 0, systemMask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
    DWORD_PTR one = processMask & (~processMask + 1);
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), one));

    // A connection nobody answers would hold stop() for ever: the server of a
    // failed round is left to the process's end, so the failure is reported.
    // (The host outlives every server, a leaked one's threads too.)
    static AnsweringHost& host = *new AnsweringHost;
    const int opensBefore = host.opens.load();
    const std::string name = PipeName();
    {
        auto owned = std::make_unique<RelayPipeServer>(host, name);
        RelayPipeServer& server = *owned;
        struct LeftOnFailure {
            std::unique_ptr<RelayPipeServer>& server;
            ~LeftOnFailure() { if (::testing::Test::HasFailure()) server.release(); }
        } leftOnFailure{owned};
        ASSERT_TRUE(server.start()) << GetLastError();
        constexpr int kRounds = 300;
        for (int round = 0; round < kRounds; ++round) {
            // Comes and goes before its thread can read.
            HANDLE brief = Connect(name);
            ASSERT_NE(INVALID_HANDLE_VALUE, brief) << "round " << round << " error " << GetLastError();
            CloseHandle(brief);

            HANDLE pipe = Connect(name);
            ASSERT_NE(INVALID_HANDLE_VALUE, pipe) << "round " << round << " error " << GetLastError();
            OrvRelayRequest request{};
            request.kind = ORV_RELAY_OPEN;
            request.value = 7;
            OrvRelayReply reply{};
            reply.status = 0xFFFFFFFF;
            const bool answered = Transfer(pipe, true, &request, sizeof(request), 10000)
                                  && Transfer(pipe, false, &reply, sizeof(reply), 10000);
            CloseHandle(pipe);
            ASSERT_TRUE(answered) << "round " << round << ": the open was not answered";
            ASSERT_EQ(0u, reply.status) << "round " << round;
        }
        EXPECT_EQ(opensBefore + kRounds, host.opens.load());
    }
    SetProcessAffinityMask(GetCurrentProcess(), processMask);
}

// The server ends every connection at stop, also one that is waiting for a
// request, and can serve the pipe again afterwards.
TEST(RelayPipeServer, StopEndsWaitingConnectionsAndTheServerStartsAgain)
{
    AnsweringHost host;
    const std::string name = PipeName();
    RelayPipeServer server(host, name);
    for (int generation = 0; generation < 3; ++generation) {
        ASSERT_TRUE(server.start()) << "generation " << generation << " error " << GetLastError();
        HANDLE waiting = Connect(name);
        ASSERT_NE(INVALID_HANDLE_VALUE, waiting);
        OrvRelayRequest request{};
        request.kind = ORV_RELAY_OPEN;
        OrvRelayReply reply{};
        ASSERT_TRUE(Transfer(waiting, true, &request, sizeof(request), 10000));
        ASSERT_TRUE(Transfer(waiting, false, &reply, sizeof(reply), 10000));
        server.stop();
        // The connection's thread is gone: its end of the pipe reads nothing more.
        ASSERT_FALSE(Transfer(waiting, false, &reply, sizeof(reply), 2000)) << "generation " << generation;
        CloseHandle(waiting);
    }
}

// Requests that wait in the pipe when the server stops are not answered: a
// client that always has its next request there (a relay's watcher, answered
// at once while the unit shuts down) would otherwise never let a read of the
// server wait, where the stop is seen, and hold the stop for ever.
TEST(RelayPipeServer, StopAnswersNoRequestThatWaitsInThePipe)
{
    // The first open holds its connection's thread until the stop has begun.
    class GatedHost : public AnsweringHost {
    public:
        ~GatedHost() override
        {
            CloseHandle(entered);
            CloseHandle(gate);
        }
        std::uint32_t open(unsigned number, std::unique_ptr<RelayConnection>& connection) override
        {
            if (opens == 0) {
                SetEvent(entered);
                WaitForSingleObject(gate, 20000);
            }
            return AnsweringHost::open(number, connection);
        }
        HANDLE entered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    };
    // The server's stop waits for its connections, so the host outlives them.
    GatedHost host;
    const std::string name = PipeName();
    RelayPipeServer server(host, name);
    ASSERT_TRUE(server.start()) << GetLastError();
    HANDLE pipe = Connect(name);
    ASSERT_NE(INVALID_HANDLE_VALUE, pipe);
    constexpr int kQueued = 16;
    OrvRelayRequest request{};
    request.kind = ORV_RELAY_OPEN;
    for (int queued = 0; queued < kQueued; ++queued)
        ASSERT_TRUE(Transfer(pipe, true, &request, sizeof(request), 10000)) << "request " << queued;
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(host.entered, 10000)) << "the first request never reached the host";

    std::thread stopper([&] { server.stop(); });
    // The stop has begun once no instance listens any more: only the busy
    // one of the held connection is left.
    bool listenerGone = false;
    for (int tries = 0; tries < 1000 && !listenerGone; ++tries) {
        HANDLE probe = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        const DWORD error = GetLastError();
        if (probe != INVALID_HANDLE_VALUE)
            CloseHandle(probe);
        listenerGone = probe == INVALID_HANDLE_VALUE && (error == ERROR_PIPE_BUSY || error == ERROR_FILE_NOT_FOUND);
        if (!listenerGone)
            Sleep(10);
    }
    SetEvent(host.gate);
    EXPECT_TRUE(listenerGone) << "the stop did not end the listener";
    stopper.join();
    CloseHandle(pipe);
    EXPECT_EQ(1, host.opens.load()) << "requests answered after the stop began";
}
