// The command protocol of one device handle and the control commands, on a
// SimulatedUnit without pipes or device files.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ControlCommands.h"
#include "SimulatedUnit.h"
#include "orv/DeviceIdentity.h"

using namespace plt470sim;

namespace {
// Zero-fills the listed bytes to a ten-byte command block, so a test spells out just the bytes
// that matter to it; a list longer than ten would be cut by the resize.
Bytes block(std::initializer_list<std::uint8_t> bytes)
{
    Bytes cdb(bytes);
    cdb.resize(10, 0);
    return cdb;
}

// One open device handle. The number must be one the unit answers to at that moment: 0 for a
// default unit, 9 after "replug 9". Declared after the unit in each test, it is also closed before
// the unit goes.
struct Handle {
    std::unique_ptr<RelayConnection> connection;
    Handle(SimulatedUnit& unit, unsigned number) { EXPECT_EQ(unit.open(number, connection), 0u); }
    RelayAnswer write(const Bytes& data) { return connection->write(data); }
    RelayAnswer read(std::uint32_t size) { return connection->read(size); }
};

// Returns the command's answer text and drops the quit flag, so a test of "quit" has to call
// runControlCommand itself.
std::string control(SimulatedUnit& unit, const std::string& line)
{
    bool quit = false;
    return runControlCommand(unit, line, quit);
}
}  // namespace

TEST(UnitConnection, DataOutMayComeInPieces)
{
    SimulatedUnit unit;
    Handle handle(unit, 0);
    Bytes nvm(kNvmLength, 0x33);
    // Byte 8 announces 128 bytes of data-out. The block counts as a write of its own, hence 10 and
    // not 138.
    EXPECT_EQ(handle.write(block({0x2A, 0, 0x85, 0, 0, 0, 0, 0, 128})).value, 10u);
    EXPECT_EQ(handle.write(Bytes(nvm.begin(), nvm.begin() + 100)).value, 100u);
    EXPECT_EQ(unit.nvm(), defaultNvm());  // not yet carried out
    // 100 + 28 reaches the announced 128, which completes the command: from here on the NVM is
    // changed and a status byte waits to be read.
    EXPECT_EQ(handle.write(Bytes(nvm.begin() + 100, nvm.end())).value, 28u);
    EXPECT_EQ(handle.read(1).payload, Bytes{kStatusGood});
    EXPECT_EQ(unit.nvm(), nvm);
}

TEST(UnitConnection, DataInMayBeTakenInPiecesThenTheStatus)
{
    SimulatedUnit unit;
    Handle handle(unit, 0);
    handle.write(block({0x12, 0, 0, 0, 96}));
    Bytes first = handle.read(40).payload;
    // Asks for far more than the 96 - 40 = 56 bytes left and gets those 56 alone: a read stops at
    // the end of the data and does not run on into the status byte, which takes a read of its own.
    Bytes rest = handle.read(1000).payload;
    EXPECT_EQ(first.size(), 40u);
    EXPECT_EQ(rest.size(), 56u);
    EXPECT_EQ(handle.read(1).payload, Bytes{kStatusGood});
    EXPECT_EQ(handle.read(1).status, ORV_RELAY_IO_ERROR);  // nothing left to read
}

TEST(UnitConnection, NewCommandBlockDropsWhatTheHostDidNotTake)
{
    SimulatedUnit unit;
    Handle handle(unit, 0);
    handle.write(block({0x12, 0, 0, 0, 96}));
    // Sent while all 96 INQUIRY bytes and their status are still waiting. The new block ends that
    // command, so the next read, though it has room for 96 bytes, gets the one status byte of the
    // command without data.
    handle.write(block({0x00}));
    EXPECT_EQ(handle.read(96).payload, Bytes{kStatusGood});
    // The front entry is the dropped INQUIRY. It stays in the log, with nothing transferred and
    // its status marked as not delivered.
    EXPECT_EQ(unit.commandLog().front().transferred, 0u);
    EXPECT_FALSE(unit.commandLog().front().statusDelivered);
}

TEST(UnitConnection, UnpluggedHandleIsDisconnected)
{
    SimulatedUnit unit;
    Handle handle(unit, 0);
    unit.unplug();
    EXPECT_EQ(handle.write(block({0x00})).status, ORV_RELAY_DISCONNECTED);
    // Control requests fail like the writes do, although a device descriptor needs no command to
    // the unit.
    EXPECT_EQ(handle.connection->control(ORV_IOCTL_GET_DEVICE_DESCRIPTOR, {}, 8).status, ORV_RELAY_DISCONNECTED);
    std::unique_ptr<RelayConnection> none;
    EXPECT_EQ(unit.open(0, none), ORV_RELAY_NO_DEVICE);
    // The unit comes back under another number, so the old number has to stay without a device and
    // only 5 opens.
    unit.replug(5);
    EXPECT_EQ(unit.open(0, none), ORV_RELAY_NO_DEVICE);
    EXPECT_EQ(unit.open(5, none), 0u);
}

TEST(UnitConnection, WatchReportsThePresentNumbers)
{
    UnitConfig config;
    config.deviceNumber = 7;
    config.foreignNumbers = {2};
    SimulatedUnit unit(config);
    // The payload holds one byte per device number, 1 for present. Number 7 is the unit's own and
    // 2 is a foreign one, so both are set while 0 is not.
    RelayAnswer first = unit.watch(0);
    EXPECT_EQ(first.payload.size(), std::size_t(ORV_RELAY_DEVICE_COUNT));
    EXPECT_EQ(first.payload[7], 1);
    EXPECT_EQ(first.payload[2], 1);
    EXPECT_EQ(first.payload[0], 0);
    unit.unplug();
    // A watcher hands back the value of the last answer it got. The unplug has happened since, so
    // this answer carries a new value and a list without number 7.
    RelayAnswer second = unit.watch(first.value);
    EXPECT_NE(second.value, first.value);
    EXPECT_EQ(second.payload[7], 0);
    // The second answer has been given but not yet acknowledged: the driver counts as up to date
    // once it watches again with the newest value, which is what the next call does.
    EXPECT_FALSE(unit.waitForDriver(0));
    unit.watch(second.value);  // the driver applied it
    EXPECT_TRUE(unit.waitForDriver(0));
}

TEST(ControlCommands, ChangeTheUnit)
{
    SimulatedUnit unit;
    EXPECT_EQ(control(unit, "lock on"), "ok\n");
    EXPECT_TRUE(unit.lockSwitch());
    EXPECT_EQ(control(unit, "replug 9"), "ok\n");
    EXPECT_EQ(unit.deviceNumber(), 9u);
    EXPECT_EQ(control(unit, "document 12"), "ok\n");
    EXPECT_EQ(unit.config().documentLines, 12u);
    // Numbers may be hexadecimal: 0x20 is 32 ms.
    EXPECT_EQ(control(unit, "delay 0x20"), "ok\n");
    EXPECT_EQ(unit.config().readDelayMs, 32u);
    EXPECT_EQ(control(unit, "end-of-page read"), "ok\n");
    EXPECT_EQ(unit.config().endOfPageCount, EndOfPageCount::Read);
    EXPECT_EQ(control(unit, "end-of-page segment"), "ok\n");
    EXPECT_EQ(unit.config().endOfPageCount, EndOfPageCount::Segment);
    EXPECT_EQ(control(unit, "lock off"), "ok\n");

    // The first three numbers are the sense to report (key 3, 0x80, 1), the last two choose the
    // command it hits: operation code 0x28 with 0x69 in byte 2, as in the block sent below.
    EXPECT_EQ(control(unit, "sense 3 0x80 1 0x28 0x69"), "ok\n");
    Handle handle(unit, 9);
    handle.write(block({0x28, 0, 0x69, 0, 0x0A, 0x0D, 0, 0, 128}));
    handle.read(128);
    EXPECT_EQ(handle.read(1).payload, Bytes{kStatusCheckCondition});
    EXPECT_EQ(unit.commandLog().back().sense, (Sense{3, 0x80, 0x01, 0}));

    // Here the number is the operation code to hit, 0x00. The command then ends with status byte
    // 0x08, SCSI's BUSY, instead of good or check condition.
    EXPECT_EQ(control(unit, "fault status 0"), "ok\n");
    handle.write(block({0x00}));
    EXPECT_EQ(handle.read(1).payload, Bytes{0x08});

    bool quit = false;
    EXPECT_EQ(runControlCommand(unit, "quit", quit), "ok\n");
    EXPECT_TRUE(quit);
}

TEST(ControlCommands, RefuseWhatTheyDoNotKnow)
{
    SimulatedUnit unit;
    for (const char* line : {"", "bogus", "replug 51", "replug -1", "fault bogus", "lock maybe", "sense 1 2",
                             "button", "delay -5", "end-of-page", "end-of-page line"}) {
        // rfind with start 0 matches at the very beginning only, so the answer must start with
        // "error:" and not merely contain it.
        EXPECT_EQ(control(unit, line).rfind("error:", 0), 0u) << line;
    }
    // "replug" and "lock" were both tried with bad arguments, so the start values here show that a
    // refused command leaves the unit as it was.
    EXPECT_EQ(unit.deviceNumber(), 0u);
    EXPECT_FALSE(unit.lockSwitch());
}

TEST(RelayWire, RequestsThatDoNotFitTheirKindAreRefusedAndTouchNothing)
{
    SimulatedUnit unit;
    std::unique_ptr<RelayConnection> connection;
    // The value-initialised request has zero in each field not set here. `length` is the payload
    // size that goes with the request, `extra` the size asked back or, for a watch, the watcher's
    // kind.
    auto request = [](unsigned kind, unsigned value, unsigned length, unsigned extra) {
        OrvRelayRequest r{};
        r.kind = kind;
        r.value = value;
        r.length = length;
        r.extra = extra;
        return r;
    };
    // ASSERT rather than EXPECT: the cases below need an open connection with a command under way.
    ASSERT_EQ(dispatchRelayRequest(unit, connection, request(ORV_RELAY_OPEN, 0, 0, 0), {}).status, 0u);
    ASSERT_TRUE(connection);
    const Bytes inquiry = block({0x12, 0, 0, 0, 96});
    // The 96 bytes of this INQUIRY are left unread on purpose. A refused request that reached the
    // connection would disturb them, and the reads after the loop would show it.
    ASSERT_EQ(dispatchRelayRequest(unit, connection, request(ORV_RELAY_WRITE, 0, 10, 0), inquiry).value, 10u);

    struct Case {
        const char* what;
        OrvRelayRequest request;
        Bytes payload;
    };
    // Each row breaks one rule and keeps the rest. "Read with a payload", for instance, has a
    // length of 2 and two bytes to match, so it is refused for carrying a payload at all, while
    // the write row claims 10 bytes and brings 9.
    const Case cases[] = {
        {"open with a payload", request(ORV_RELAY_OPEN, 0, 1, 0), Bytes(1)},
        {"open past the device numbers", request(ORV_RELAY_OPEN, ORV_RELAY_DEVICE_COUNT, 0, 0), {}},
        {"read with a payload", request(ORV_RELAY_READ, 0, 2, 96), Bytes(2)},
        {"read past the largest payload", request(ORV_RELAY_READ, 0, 0, ORV_RELAY_MAX_PAYLOAD + 1), {}},
        {"control past the largest payload", request(ORV_RELAY_IOCTL, ORV_IOCTL_GET_DEVICE_DESCRIPTOR, 0,
                                                     ORV_RELAY_MAX_PAYLOAD + 1), {}},
        {"write longer than its payload", request(ORV_RELAY_WRITE, 0, 10, 0), Bytes(9)},
        {"watch by an unknown relay", request(ORV_RELAY_WATCH, 0, 0, ORV_RELAY_WATCHER_SCSI + 1), {}},
        {"watch with a payload", request(ORV_RELAY_WATCH, 0, 1, ORV_RELAY_WATCHER_USB), Bytes(1)},
        {"no kind", request(0, 0, 0, 0), {}},
        {"an unknown kind", request(ORV_RELAY_WATCH + 1, 0, 0, 0), {}},
    };
    for (const Case& c : cases) {
        const RelayAnswer answer = dispatchRelayRequest(unit, connection, c.request, c.payload);
        EXPECT_EQ(answer.status, ORV_RELAY_IO_ERROR) << c.what;
        EXPECT_TRUE(answer.payload.empty()) << c.what;
        // The connection is passed by reference, so this catches a refused open that closes or
        // replaces the handle in use.
        EXPECT_TRUE(connection) << c.what;
    }
    // The INQUIRY under way is untouched: its data, then its status.
    EXPECT_EQ(dispatchRelayRequest(unit, connection, request(ORV_RELAY_READ, 0, 0, 96), {}).payload.size(), 96u);
    // A read of nothing moves nothing, not even the status byte.
    EXPECT_TRUE(dispatchRelayRequest(unit, connection, request(ORV_RELAY_READ, 0, 0, 0), {}).payload.empty());
    EXPECT_EQ(dispatchRelayRequest(unit, connection, request(ORV_RELAY_READ, 0, 0, 1), {}).payload,
              Bytes{kStatusGood});
    // The refused watcher is no relay the unit waits for.
    const RelayAnswer watched = unit.watch(0);
    // Acknowledges as a watcher the unit does know. Had the refused one been registered, its
    // missing acknowledgement would keep waitForDriver from succeeding.
    unit.watch(watched.value);
    EXPECT_TRUE(unit.waitForDriver(0));
    // The INQUIRY alone is logged: the refused write, whose payload was one byte short, started no
    // command.
    EXPECT_EQ(unit.commandLog().size(), 1u);
}

// Faults in the middle of a page and a unit switched on again (the long-batch
// soak's rows).
TEST(ControlCommands, SenseAfterSomeReadsSilenceAndPowerOn)
{
    SimulatedUnit unit;
    Handle handle(unit, 0);
    const Bytes inquiry = block({0x12, 0, 0, 0, 96});
    // The last number lets that many matching commands pass first: with 2, INQUIRY number 0 and 1
    // end good and number 2 gets the sense.
    EXPECT_EQ(control(unit, "sense 4 0x99 0 0x12 -1 2"), "ok\n");
    for (int i = 0; i < 3; ++i) {
        handle.write(inquiry);
        handle.read(96);
        EXPECT_EQ(handle.read(1).payload, Bytes{i < 2 ? kStatusGood : kStatusCheckCondition}) << i;
    }
    EXPECT_EQ(unit.commandLog().back().sense, (Sense{4, 0x99, 0, 0}));

    EXPECT_EQ(control(unit, "power-on"), "ok\n");
    // After power-on the first command is answered with unit attention (key 6, code 0x29).
    // Reporting it clears it, so the same command sent again ends good.
    handle.write(block({0x00}));
    EXPECT_EQ(handle.read(1).payload, Bytes{kStatusCheckCondition});
    EXPECT_EQ(unit.commandLog().back().sense.key, 6);
    EXPECT_EQ(unit.commandLog().back().sense.asc, 0x29);
    handle.write(block({0x00}));
    EXPECT_EQ(handle.read(1).payload, Bytes{kStatusGood});

    // The silent data phase answers nothing until the faults are cleared, then fails.
    EXPECT_EQ(control(unit, "fault silent 0x12 -1 1"), "ok\n");
    handle.write(inquiry);
    EXPECT_EQ(handle.read(96).payload.size(), 96u);
    // Takes the status to finish the INQUIRY that the count of 1 lets through, so the next one is
    // the command that falls silent.
    handle.read(1);
    handle.write(inquiry);
    std::atomic<bool> answered{false};
    RelayAnswer silent;
    // The silent read blocks, so it needs a thread of its own. `answered` is atomic because it is
    // looked at while the thread runs; `silent` is plain and may be read only after the join.
    std::thread reader([&] {
        silent = handle.read(96);
        answered = true;
    });
    // A slow thread cannot make the check below fail, since it only looks for an answer that came
    // too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(answered);
    // Must come before the join, which would otherwise wait on a read that gets no answer. The
    // checks up to the join are EXPECTs for a like reason: leaving the test with the thread
    // unjoined would end the whole program.
    EXPECT_EQ(control(unit, "clear-faults"), "ok\n");
    reader.join();
    EXPECT_EQ(silent.status, ORV_RELAY_IO_ERROR);
}
