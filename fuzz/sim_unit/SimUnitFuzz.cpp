// The simulated unit behind its relay wire: the requests usbscan.sys relays
// (open, control request, write, read) carry outside bytes to the unit's
// command parser, its data types and its image stream; the controls tests
// use (plugging, buttons, the lock switch, faults, sense) change its state
// in between.
//
// Input: up to 64 records, each a kind byte, two 32-bit numbers and a
// payload (16-bit length, then the bytes). Kinds: open, control request,
// write, read, a control of the unit, and a request header that may break
// the wire's rules (any kind, any numbers, a length other than the payload's). The watcher's request is left out
// (it waits up to 300 ms by design), and so is the read delay. The other
// models' personalities (second-set framing, data-in pieces, ramp records,
// the model the unit acts as) are controls too. Command
// blocks of READ(10), SEND(10) and SET WINDOW ask for at most 4 KiB, so
// that one input stays fast.
//
// Properties: every answer stays inside what the host asked for (a read
// delivers at most the bytes asked, a write takes at most the bytes given, a
// control request answers at most its output size: each answer passes the
// relays' own check of a reply); a request that does not fit its kind is
// refused with an I/O error and no payload; the command log never
// counts more data than a command asked for, and a status byte is GOOD or
// CHECK CONDITION unless an injected fault made it another.
#include <algorithm>

#include "FuzzInput.h"
#include "ModelPersonality.h"
#include "SimulatedUnit.h"

namespace {

using namespace plt470sim;

constexpr unsigned kRecordsMax = 64;
constexpr uint32_t kTransferMax = 4 * 1024;
constexpr unsigned kForeignNumber = 3;

enum Kind : uint8_t { kOpen, kControl, kWrite, kRead, kUnitControl, kAnyHeader, kKinds };

// A command block's transfer length held to kTransferMax. The unit reads a
// block shorter than 10 bytes as if zeros followed, so one that ends inside
// the length field gets those zeros first.
void HoldTransfer(Bytes& block) {
    if (block.size() < 7) return;
    const uint8_t opcode = block[0];
    if (opcode != op::kRead10 && opcode != op::kSend10 && opcode != op::kSetWindow) return;
    if (block.size() < 9) block.resize(9, 0);
    uint32_t length = uint32_t(block[6]) << 16 | uint32_t(block[7]) << 8 | block[8];
    length %= kTransferMax + 1;
    block[6] = uint8_t(length >> 16);
    block[7] = uint8_t(length >> 8);
    block[8] = uint8_t(length);
}

void ControlUnit(SimulatedUnit& unit, uint32_t a, uint32_t b) {
    switch (a % 13) {
    case 0:
        unit.unplug();
        break;
    case 1:
        unit.replug();
        break;
    case 2:
        unit.replug(b % ORV_RELAY_DEVICE_COUNT);
        break;
    case 3:
        unit.pressButton(uint8_t(b));
        break;
    case 4:
        unit.releaseButton();
        break;
    case 5:
        unit.setLockSwitch(b & 1);
        break;
    case 6:
        unit.injectSense(uint8_t(b), uint8_t(b >> 8), uint8_t(b >> 16), (b >> 24) & 1 ? kAnyCode : int(b >> 24));
        break;
    case 7: {
        Fault fault;
        fault.kind = FaultKind((b & 0xFF) % 7);
        fault.opcode = (b >> 8) & 0x80 ? kAnyCode : int((b >> 8) & 0x7F) | 0x20;
        fault.dataType = (b >> 16) & 0x80 ? kAnyCode : int((b >> 16) & 0xFF);
        fault.count = 1 + (b >> 24) % 3;
        fault.statusByte = uint8_t(b >> 24);
        fault.shortBy = 1 + (b >> 8) % 16;
        unit.injectFault(fault);
        break;
    }
    case 8:
        unit.clearFaults();
        break;
    case 9:
        unit.configure([b](UnitConfig& config) { config.documentLines = b % 4096; });
        break;
    case 10:
        unit.configure([b](UnitConfig& config) {
            config.endOfPageCount = b & 1 ? EndOfPageCount::Read : EndOfPageCount::Segment;
        });
        break;
    case 11:
        // The other models' personalities: second-set framing (an image READ
        // of at most about 1 MiB after HoldTransfer), data-in pieces, ramp records.
        unit.configure([b](UnitConfig& config) {
            config.secondSetFraming = b & 1;
            config.dataInPiece = (b >> 1) % 512;
            config.rampRecords.assign((b >> 10) % 3, Bytes(24, uint8_t(b >> 16)));
        });
        break;
    case 12:
        // The unit acting as another model of the driver family (0 and 23: none).
        unit.configure([b](UnitConfig& config) { applyModel(config, b % 24); });
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    UnitConfig config;
    config.foreignNumbers = {kForeignNumber};
    SimulatedUnit unit(config);
    std::unique_ptr<RelayConnection> connection;

    for (unsigned record = 0; record < kRecordsMax && !in.Empty(); ++record) {
        const uint8_t kind = in.U8() % kKinds;
        const uint32_t value = in.U32();
        const uint32_t extra = in.U32();
        Bytes payload = in.Bytes(in.U16() % 1024);
        if (kind == kUnitControl) {
            ControlUnit(unit, value, extra);
            continue;
        }
        OrvRelayRequest request{};
        if (kind == kAnyHeader) {
            request.kind = value & 7;
            request.value = value >> 3;
            request.extra = extra;
            request.length = uint32_t(payload.size()) + (value >> 31);
            // Well-formed headers are the kinds above (a watch would wait for the unit).
            if (OrvRelayRequestFits(&request) && request.length == payload.size()) continue;
            const RelayAnswer answer = dispatchRelayRequest(unit, connection, request, payload);
            FUZZ_CHECK(answer.status == ORV_RELAY_IO_ERROR && answer.payload.empty());
            continue;
        }
        request.kind = kind == kOpen      ? ORV_RELAY_OPEN
                       : kind == kControl ? ORV_RELAY_IOCTL
                       : kind == kWrite   ? ORV_RELAY_WRITE
                                          : ORV_RELAY_READ;
        request.value = kind == kOpen ? value % 8 : value;
        request.extra = extra % (kTransferMax + 1);
        if (kind == kWrite) HoldTransfer(payload);
        request.length = uint32_t(payload.size());

        const RelayAnswer answer = dispatchRelayRequest(unit, connection, request, payload);
        OrvRelayReply reply{};
        reply.status = answer.status;
        reply.value = answer.value;
        reply.length = uint32_t(answer.payload.size());
        FUZZ_CHECK(OrvRelayReplyFits(&request, &reply));
    }

    // What the unit logged of each command of its own device file.
    for (const CommandRecord& logged : unit.commandLog()) {
        FUZZ_CHECK(logged.data.size() <= kLoggedDataBytes);
        if (!logged.fault.empty()) continue;
        FUZZ_CHECK(logged.transferred <= logged.dataLength);
        if (logged.statusDelivered) FUZZ_CHECK(logged.status == kStatusGood || logged.status == kStatusCheckCondition);
    }
    unit.shutdown();
    return 0;
}
