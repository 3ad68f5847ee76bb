// The relay wire's lengths as usbscan.sys checks them: a unit that answers
// more than the host asked for, or claims to have taken more than it was
// given, fails the host's request (ERROR_IO_DEVICE) instead of being cut to
// size, and the handle goes on in step with the unit.
#include <gtest/gtest.h>

#include <atomic>

#include "CommandRecord.h"
#include "SimulatedUnitFixture.h"
#include "orv/DeviceIdentity.h"

using namespace plt470sim;

namespace {

const Bytes kInquiry = {op::kInquiry, 0, 0, 0, 0x60, 0, 0, 0, 0, 0};

// Which answer of the unit the stand-in bends (once).
enum class Bend { None, LongRead, LongControl, OverTaken, ErrorWithBytes };

// Stands between the relay pipe and the unit and bends one answer.
class BendingFront : public RelayHost {
public:
    explicit BendingFront(SimulatedUnitFixture& fixture) : fixture_(fixture) {}

    void arm(Bend bend) { bend_ = bend; }

    std::uint32_t open(unsigned number, std::unique_ptr<RelayConnection>& connection) override
    {
        std::unique_ptr<RelayConnection> inner;
        const std::uint32_t status = fixture_.unit().open(number, inner);
        if (status == 0)
            connection = std::make_unique<Connection>(std::move(inner), bend_);
        return status;
    }
    RelayAnswer watch(std::uint32_t applied, std::uint32_t watcher) override
    {
        return fixture_.unit().watch(applied, watcher);
    }

private:
    class Connection : public RelayConnection {
    public:
        Connection(std::unique_ptr<RelayConnection> inner, std::atomic<Bend>& bend)
            : inner_(std::move(inner)), bend_(bend) {}
        RelayAnswer control(std::uint32_t code, const Bytes& input, std::uint32_t outputSize) override
        {
            RelayAnswer answer = inner_->control(code, input, outputSize);
            if (take(Bend::LongControl))
                answer.payload.resize(outputSize + 4, 0xEE);
            return answer;
        }
        RelayAnswer write(const Bytes& data) override
        {
            RelayAnswer answer = inner_->write(data);
            if (take(Bend::OverTaken))
                answer.value = std::uint32_t(data.size()) + 1;
            return answer;
        }
        RelayAnswer read(std::uint32_t size) override
        {
            RelayAnswer answer = inner_->read(size);
            if (take(Bend::LongRead))
                answer.payload.resize(size + 3, 0xEE);
            if (take(Bend::ErrorWithBytes))
                answer.status = ORV_RELAY_IO_ERROR;  // the bytes stay in the reply
            return answer;
        }

    private:
        bool take(Bend bend)
        {
            Bend expected = bend;
            return bend_.compare_exchange_strong(expected, Bend::None);
        }
        std::unique_ptr<RelayConnection> inner_;
        std::atomic<Bend>& bend_;
    };

    SimulatedUnitFixture& fixture_;
    std::atomic<Bend> bend_{Bend::None};
};

class RelayWireTest : public SimulatedUnitTest {
protected:
    RelayHost* relayFront() override { return &front_; }

    // INQUIRY on `handle`, step by step; true when every step went through.
    static bool Inquiry(HANDLE handle, Bytes& data, std::uint8_t& status)
    {
        DWORD done = 0;
        data.assign(0x60, 0);
        status = 0xFF;
        return WriteFile(handle, kInquiry.data(), 10, &done, nullptr) && done == 10 &&
               ReadFile(handle, data.data(), 0x60, &done, nullptr) && done == 0x60 &&
               ReadFile(handle, &status, 1, &done, nullptr) && done == 1;
    }

    BendingFront front_{fixture()};
};

}  // namespace

TEST_F(RelayWireTest, AnswersThatDoNotFitTheRequestFailItAndTheHandleStaysInStep)
{
    HANDLE handle = DeviceFileClient(fixture().devicePath()).open();
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    Bytes data;
    std::uint8_t status = 0xFF;
    ASSERT_TRUE(Inquiry(handle, data, status));
    const Bytes inquiry = data;

    DWORD done = 0;
    // A read answered with more bytes than asked.
    front_.arm(Bend::LongRead);
    ASSERT_TRUE(WriteFile(handle, kInquiry.data(), 10, &done, nullptr));
    data.assign(0x60, 0);
    EXPECT_FALSE(ReadFile(handle, data.data(), 0x60, &done, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_IO_DEVICE));
    ASSERT_TRUE(Inquiry(handle, data, status)) << "the handle lost step with the unit";
    EXPECT_EQ(data, inquiry);
    EXPECT_EQ(status, kStatusGood);

    // A write the unit claims to have taken more of than it was given.
    front_.arm(Bend::OverTaken);
    EXPECT_FALSE(WriteFile(handle, kInquiry.data(), 10, &done, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_IO_DEVICE));
    ASSERT_TRUE(Inquiry(handle, data, status));
    EXPECT_EQ(data, inquiry);

    // A failure that still carries bytes.
    front_.arm(Bend::ErrorWithBytes);
    ASSERT_TRUE(WriteFile(handle, kInquiry.data(), 10, &done, nullptr));
    EXPECT_FALSE(ReadFile(handle, data.data(), 0x60, &done, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_IO_DEVICE));
    ASSERT_TRUE(Inquiry(handle, data, status));
    EXPECT_EQ(data, inquiry);

    // A control request answered past its output buffer.
    front_.arm(Bend::LongControl);
    Bytes descriptor(8);
    EXPECT_FALSE(DeviceIoControl(handle, ORV_IOCTL_GET_DEVICE_DESCRIPTOR, nullptr, 0, descriptor.data(), 8, &done,
                                 nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_IO_DEVICE));
    EXPECT_TRUE(DeviceIoControl(handle, ORV_IOCTL_GET_DEVICE_DESCRIPTOR, nullptr, 0, descriptor.data(), 8, &done,
                                nullptr));
    EXPECT_EQ(done, 8u);
    CloseHandle(handle);
}

TEST_F(RelayWireTest, AReadOfNothingMovesNothingNotEvenTheStatusByte)
{
    HANDLE handle = DeviceFileClient(fixture().devicePath()).open();
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    const Bytes testUnitReady(10, 0);
    ASSERT_TRUE(WriteFile(handle, testUnitReady.data(), 10, &done, nullptr));
    std::uint8_t status = 0xFF;
    EXPECT_TRUE(ReadFile(handle, &status, 0, &done, nullptr));
    EXPECT_EQ(done, 0u);
    ASSERT_TRUE(ReadFile(handle, &status, 1, &done, nullptr));
    EXPECT_EQ(done, 1u);
    EXPECT_EQ(status, kStatusGood);
    CloseHandle(handle);
}
