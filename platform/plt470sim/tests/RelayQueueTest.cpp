// The requests of one device file as usbscan.sys serves them: in the order
// they came, one exchange at a time on the file's pipe, each cancellable
// while it waits or runs. A request given up while it still waits never
// reaches the unit, and the file stays in step with the unit afterwards.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "CommandRecord.h"
#include "SimulatedUnitFixture.h"
#include "orv/DeviceIdentity.h"

using namespace plt470sim;

namespace {

const Bytes kInquiry = {op::kInquiry, 0, 0, 0, 0x60, 0, 0, 0, 0, 0};
const Bytes kTestUnitReady(10, 0);
constexpr std::uint32_t kInquiryBytes = 0x60;
// A bound on the driver and the unit; no test waits it out when they work.
constexpr DWORD kBoundMs = 30000;

// Stands between the relay pipe and the unit and writes down each request
// that reaches the unit ("write 10", "read 96"), in the order it came.
class RecordingFront : public RelayHost {
public:
    explicit RecordingFront(SimulatedUnitFixture& fixture)
        : fixture_(fixture), readArrived_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~RecordingFront() override { CloseHandle(readArrived_); }

    std::uint32_t open(unsigned number, std::unique_ptr<RelayConnection>& connection) override
    {
        std::unique_ptr<RelayConnection> inner;
        const std::uint32_t status = fixture_.unit().open(number, inner);
        if (status == 0)
            connection = std::make_unique<Connection>(std::move(inner), *this);
        return status;
    }
    RelayAnswer watch(std::uint32_t applied, std::uint32_t watcher) override
    {
        return fixture_.unit().watch(applied, watcher);
    }

    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return requests_;
    }
    // Set once a read has reached the unit (before the unit answers it).
    HANDLE readArrived() const { return readArrived_; }

private:
    void note(const std::string& request)
    {
        std::lock_guard<std::mutex> guard(lock_);
        requests_.push_back(request);
    }

    class Connection : public RelayConnection {
    public:
        Connection(std::unique_ptr<RelayConnection> inner, RecordingFront& front)
            : inner_(std::move(inner)), front_(front) {}
        RelayAnswer control(std::uint32_t code, const Bytes& input, std::uint32_t outputSize) override
        {
            front_.note("control");
            return inner_->control(code, input, outputSize);
        }
        RelayAnswer write(const Bytes& data) override
        {
            front_.note("write " + std::to_string(data.size()));
            return inner_->write(data);
        }
        RelayAnswer read(std::uint32_t size) override
        {
            front_.note("read " + std::to_string(size));
            SetEvent(front_.readArrived_);
            return inner_->read(size);
        }

    private:
        std::unique_ptr<RelayConnection> inner_;
        RecordingFront& front_;
    };

    SimulatedUnitFixture& fixture_;
    HANDLE readArrived_;
    std::mutex lock_;
    std::vector<std::string> requests_;
};

// One overlapped request and the bytes it moves.
struct Request {
    OVERLAPPED overlapped{};
    Bytes bytes;
    DWORD moved = 0;
    DWORD error = 0;  // of the request's end; 0 = it succeeded
};

// An overlapped handle on the device file. Every request it started has
// ended before its buffers go (a request left pending is cancelled).
class OverlappedFile {
public:
    explicit OverlappedFile(const std::string& path)
        : handle_(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_SYSTEM | FILE_FLAG_OVERLAPPED, nullptr))
    {
        // Requests never move once started: the driver completes into them.
        requests_.reserve(kMostRequests);
    }
    ~OverlappedFile()
    {
        if (handle_ == INVALID_HANDLE_VALUE)
            return;
        CancelIo(handle_);
        for (Request& request : requests_)
            WaitForSingleObject(request.overlapped.hEvent, kBoundMs);
        CloseHandle(handle_);
        for (Request& request : requests_)
            CloseHandle(request.overlapped.hEvent);
    }
    bool opened() const { return handle_ != INVALID_HANDLE_VALUE; }

    // Starts a write of `bytes` or a read of `count` bytes (marked 0xEE);
    // its index, or -1 when it failed at once.
    int write(const Bytes& bytes) { return start(false, bytes); }
    int read(std::uint32_t count) { return start(true, Bytes(count, 0xEE)); }

    // Waits for request `index` to end (at most the bound); false when it did not.
    bool finish(int index)
    {
        Request& request = requests_[std::size_t(index)];
        if (WaitForSingleObject(request.overlapped.hEvent, kBoundMs) != WAIT_OBJECT_0)
            return false;
        if (!GetOverlappedResult(handle_, &request.overlapped, &request.moved, FALSE))
            request.error = GetLastError();
        return true;
    }
    bool pending(int index) const
    {
        return WaitForSingleObject(requests_[std::size_t(index)].overlapped.hEvent, 0) == WAIT_TIMEOUT;
    }
    bool cancel(int index) { return CancelIoEx(handle_, &requests_[std::size_t(index)].overlapped) != FALSE; }
    const Request& operator[](int index) const { return requests_[std::size_t(index)]; }

    // One command without data: block, status byte; the status, 0xFF when a step failed.
    std::uint8_t testUnitReady()
    {
        const int block = write(kTestUnitReady);
        if (block < 0 || !finish(block) || (*this)[block].error != 0)
            return 0xFF;
        const int status = read(1);
        if (status < 0 || !finish(status) || (*this)[status].error != 0 || (*this)[status].moved != 1)
            return 0xFF;
        return (*this)[status].bytes[0];
    }

private:
    int start(bool reading, Bytes bytes)
    {
        if (requests_.size() == kMostRequests)
            return -1;
        requests_.emplace_back();
        Request& request = requests_.back();
        request.bytes = std::move(bytes);
        request.overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        const DWORD count = DWORD(request.bytes.size());
        const BOOL done = reading ? ReadFile(handle_, request.bytes.data(), count, nullptr, &request.overlapped)
                                  : WriteFile(handle_, request.bytes.data(), count, nullptr, &request.overlapped);
        if (!done && GetLastError() != ERROR_IO_PENDING) {
            CloseHandle(request.overlapped.hEvent);
            requests_.pop_back();
            return -1;
        }
        return int(requests_.size() - 1);
    }

    static constexpr std::size_t kMostRequests = 16;
    HANDLE handle_;
    std::vector<Request> requests_;
};

class RelayQueueTest : public SimulatedUnitTest {
protected:
    RelayHost* relayFront() override { return &front_; }

    RecordingFront front_{fixture()};
};

}  // namespace

// Block, data and status started together, none waiting for the one before:
// the unit gets them in that order and each gets its own answer.
TEST_F(RelayQueueTest, RequestsStartedTogetherAreServedInOrder)
{
    OverlappedFile file(fixture().devicePath());
    ASSERT_TRUE(file.opened());
    const int block = file.write(kInquiry);
    const int data = file.read(kInquiryBytes);
    const int status = file.read(1);
    ASSERT_GE(block, 0);
    ASSERT_GE(data, 0);
    ASSERT_GE(status, 0);
    ASSERT_TRUE(file.finish(block));
    ASSERT_TRUE(file.finish(data));
    ASSERT_TRUE(file.finish(status));
    EXPECT_EQ(file[block].error, 0u);
    EXPECT_EQ(file[data].error, 0u);
    EXPECT_EQ(file[data].bytes, defaultInquiry());
    EXPECT_EQ(file[status].moved, 1u);
    EXPECT_EQ(file[status].bytes, Bytes{kStatusGood});
    EXPECT_EQ(front_.requests(), (std::vector<std::string>{"write 10", "read 96", "read 1"}));
}

// The unit holds its answer to the data phase. The status read queued behind
// it is cancelled and comes back at once, never having reached the unit; the
// running read is cancelled too, its buffer untouched. Once the unit speaks
// again its late answer is dropped, and the same file runs the next command.
TEST_F(RelayQueueTest, ARequestCancelledWhileItWaitsNeverReachesTheUnit)
{
    Fault silent;
    silent.kind = FaultKind::Silent;
    silent.opcode = op::kInquiry;
    unit().injectFault(silent);
    OverlappedFile file(fixture().devicePath());
    ASSERT_TRUE(file.opened());
    const int block = file.write(kInquiry);
    ASSERT_GE(block, 0);
    ASSERT_TRUE(file.finish(block));
    ResetEvent(front_.readArrived());
    const int data = file.read(kInquiryBytes);
    ASSERT_GE(data, 0);
    ASSERT_EQ(WaitForSingleObject(front_.readArrived(), kBoundMs), WAIT_OBJECT_0) << "the read never reached the unit";
    const int status = file.read(1);
    ASSERT_GE(status, 0);

    ASSERT_TRUE(file.cancel(status));
    ASSERT_TRUE(file.finish(status)) << "the waiting read was not given back";
    EXPECT_EQ(file[status].error, DWORD(ERROR_OPERATION_ABORTED));
    EXPECT_TRUE(file.pending(data)) << "the silent read ended without an answer";

    ASSERT_TRUE(file.cancel(data));
    ASSERT_TRUE(file.finish(data)) << "the running read was not given back";
    EXPECT_EQ(file[data].error, DWORD(ERROR_OPERATION_ABORTED));
    EXPECT_EQ(file[data].bytes, Bytes(kInquiryBytes, 0xEE));

    unit().clearFaults();
    EXPECT_EQ(file.testUnitReady(), kStatusGood);
    EXPECT_EQ(file[data].bytes, Bytes(kInquiryBytes, 0xEE)) << "the late answer reached the given-up buffer";
    EXPECT_EQ(front_.requests(), (std::vector<std::string>{"write 10", "read 96", "write 10", "read 1"}));
}
