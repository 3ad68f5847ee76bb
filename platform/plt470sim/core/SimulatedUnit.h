// The simulated PLT-470 as the relay driver sees it: which device file
// numbers exist, and one command protocol (command block, data, status byte)
// per open handle. Everything a test or the demo does to the unit goes
// through the control functions below; all of them are thread-safe, and the
// unit's state is one for every process that opens its device file.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "CommandRecord.h"
#include "Fault.h"
#include "Relay.h"
#include "UnitConfig.h"
#include "UnitCore.h"

namespace plt470sim {

// The identity a foreign still-image device answers with.
constexpr std::uint16_t kForeignVendorId = 0x04B8;
constexpr std::uint16_t kForeignProductId = 0x0131;

class SimulatedUnit : public RelayHost {
public:
    // Throws UnitStateError when the state folder cannot serve (UnitState.h).
    explicit SimulatedUnit(UnitConfig config = UnitConfig());
    ~SimulatedUnit() override;

    // RelayHost
    std::uint32_t open(unsigned number, std::unique_ptr<RelayConnection>& connection) override;
    RelayAnswer watch(std::uint32_t applied, std::uint32_t watcher = ORV_RELAY_WATCHER_USB) override;

    // --- plugging ---
    // The device file goes away; handles still open fail their next request.
    void unplug();
    // The unit comes back on its number, or on another one (a "move").
    void replug();
    void replug(unsigned number);
    bool plugged() const;
    unsigned deviceNumber() const;
    void setForeignNumbers(std::vector<unsigned> numbers);
    // Waits until the relay driver has made the device files match the
    // present plugging (after start, unplug, replug). False on time-out.
    bool waitForDriver(unsigned timeoutMs) const;
    // Unplugs and waits until the relays have removed the device files, so
    // the next user of the prefix finds none of this unit's.
    bool withdraw(unsigned timeoutMs);

    // --- conditions ---
    void pressButton(std::uint8_t number);
    void releaseButton();
    void setLockSwitch(bool on);
    void injectFault(const Fault& fault);
    // CHECK CONDITION with this sense for the next command with `opcode`.
    void injectSense(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq, int opcode = kAnyCode,
                     int dataType = kAnyCode);
    // Also ends the wait of a silent data phase.
    void clearFaults();
    // The next command gets UNIT ATTENTION, power on, as after switching on.
    void powerOn();
    void setReadDelay(unsigned ms);
    // Any other change of the configuration while the unit runs.
    void configure(const std::function<void(UnitConfig&)>& change);

    // --- what happened ---
    std::vector<CommandRecord> commandLog() const;
    std::vector<CommandRecord> commandLog(std::uint8_t opcode) const;
    void clearCommandLog();
    unsigned openCount() const;  // device handles opened on the unit's number
    // The most commands that were under way at one time (block sent, status
    // not yet read) since the log was last cleared: a host that keeps its
    // commands apart never has more than one.
    unsigned maxExchangesAtOnce() const;

    // --- state ---
    Bytes nvm() const;
    // The flash as last written (UnitCore::firmware).
    Bytes firmware() const;
    // The last whole image stored, which the state folder keeps, and the
    // count of accepted firmware writes (READ 0x6A bytes 14-17).
    Bytes storedFirmware() const;
    std::uint32_t firmwareWrites() const;
    // The second family's flash and calibration state, when the unit acts as one of its models.
    std::optional<FamilyFlash> familyFlash() const;
    // The second family's state (a copy); none when the unit acts as another model.
    std::optional<SecondFamily> secondFamily() const;
    Bytes gammaTable(unsigned qualifier) const;
    Bytes shading(unsigned qualifier) const;
    std::uint8_t lampState() const;
    std::optional<ScanWindow> window() const;
    bool lockSwitch() const;
    UnitConfig config() const;

    // Ends waits of the relay's watcher; call before the pipe server stops.
    void shutdown();

private:
    friend class UnitConnection;

    struct Started {
        std::uint64_t sequence = 0;
        CommandShape shape;
        std::optional<Fault> fault;
    };
    // Called by connections with the lock taken inside.
    bool isPresent(unsigned number) const;
    std::optional<Fault> takeFault(const std::uint8_t* cdb);
    std::uint64_t logCommand(unsigned number, const std::uint8_t* cdb, const CommandShape& shape);
    CommandResult runCommand(std::uint64_t sequence, const std::uint8_t* cdb, const Bytes& dataOut,
                             const std::optional<Fault>& fault);
    void updateLog(std::uint64_t sequence, const std::function<void(CommandRecord&)>& change);
    unsigned readDelayMs() const;
    unsigned model() const;
    bool secondSetFraming() const;
    std::uint32_t dataInPiece() const;
    // A silent data phase of the command `sequence` through device `number`:
    // until clearFaults, shutdown, the unit leaves that number, or ten
    // minutes. False when the unit is gone from it.
    bool waitWhileSilent(unsigned number, std::uint64_t sequence);
    void exchangeBegins();
    void exchangeEnds();
    void bumpGeneration();

    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    UnitCore core_;
    std::uint64_t silenceEnds_ = 0;
    bool plugged_ = true;
    unsigned number_;
    std::vector<unsigned> foreign_;
    std::uint32_t generation_ = 1;
    // The generation each relay's watcher has applied (usbscan, scsiscan).
    std::map<std::uint32_t, std::uint32_t> applied_;
    bool shutdown_ = false;
    std::vector<Fault> faults_;
    std::vector<CommandRecord> log_;
    std::uint64_t nextSequence_ = 1;
    unsigned opens_ = 0;
    unsigned exchanges_ = 0;
    unsigned maxExchanges_ = 0;
};

}  // namespace plt470sim
