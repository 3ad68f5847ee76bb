// One handle on a device file, seen from the unit: the command protocol of
// the still-image transport (command block write, data phase, status byte
// read), with injected faults applied where they hit.
#pragma once

#include <optional>

#include "Fault.h"
#include "Relay.h"
#include "UnitCore.h"

namespace plt470sim {

class SimulatedUnit;

class UnitConnection : public RelayConnection {
public:
    UnitConnection(SimulatedUnit& unit, unsigned number) : unit_(unit), number_(number) {}
    ~UnitConnection() override;

    RelayAnswer control(std::uint32_t code, const Bytes& input, std::uint32_t outputSize) override;
    RelayAnswer write(const Bytes& data) override;
    RelayAnswer read(std::uint32_t size) override;

private:
    enum class Phase { Command, DataOut, DataIn, Status };
    RelayAnswer startCommand(const Bytes& data);
    RelayAnswer continueDataOut(const Bytes& data);
    RelayAnswer deliverData(std::uint32_t size);
    RelayAnswer deliverStatus();
    void finish(const CommandResult& result);
    bool hits(FaultKind kind) const { return fault_ && fault_->kind == kind; }
    // A command from its block to its status byte (or until the host gives it up).
    void beginExchange();
    void endExchange();

    SimulatedUnit& unit_;
    unsigned number_;
    Phase phase_ = Phase::Command;
    std::uint8_t cdb_[10] = {};
    CommandShape shape_;
    std::uint64_t sequence_ = 0;
    std::optional<Fault> fault_;
    Bytes dataOut_;
    Bytes dataIn_;
    std::size_t dataInPosition_ = 0;
    bool delayed_ = false;
    std::uint8_t status_ = 0;
    bool inExchange_ = false;
};

// Another still-image device on the bus: it answers the descriptor request
// with another identity and every command with GOOD and no data.
class ForeignConnection : public RelayConnection {
public:
    RelayAnswer control(std::uint32_t code, const Bytes& input, std::uint32_t outputSize) override;
    RelayAnswer write(const Bytes& data) override;
    RelayAnswer read(std::uint32_t size) override;

private:
    std::uint32_t pending_ = 0;  // data bytes of the command the host may still read
    bool statusDue_ = false;
};

}  // namespace plt470sim
