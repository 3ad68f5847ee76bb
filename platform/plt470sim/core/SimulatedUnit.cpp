/*
 * Puts one mutex around the unit's core, plugging, faults and log, so that control calls and the
 * connections' commands take turns. One condition variable wakes the waiters in watch,
 * waitForDriver and waitWhileSilent. Each plugging change raises a generation number; watch hands
 * it out and records what each watcher reports back, which is how waitForDriver knows that the
 * relays have caught up. logCommand makes a command's record first, and the sequence number it
 * returns lets the later steps find that record again.
 */
#include "SimulatedUnit.h"

#include <algorithm>
#include <chrono>

#include "UnitConnection.h"

namespace plt470sim {

SimulatedUnit::SimulatedUnit(UnitConfig config)
    : core_(config), number_(config.deviceNumber), foreign_(config.foreignNumbers)
{
}

SimulatedUnit::~SimulatedUnit()
{
    // Wakes the threads still waiting but does not join them; they have to be out of the unit's
    // methods before its members are destroyed.
    shutdown();
}

std::uint32_t SimulatedUnit::open(unsigned number, std::unique_ptr<RelayConnection>& connection)
{
    std::lock_guard<std::mutex> guard(lock_);
    // The unit's own number goes before a foreign one. While the unit is unplugged, its number
    // opens only if it is also in the foreign list.
    if (plugged_ && number == number_) {
        ++opens_;
        connection = std::make_unique<UnitConnection>(*this, number);
        return 0;
    }
    if (std::find(foreign_.begin(), foreign_.end(), number) != foreign_.end()) {
        connection = std::make_unique<ForeignConnection>();
        return 0;
    }
    return ORV_RELAY_NO_DEVICE;
}

RelayAnswer SimulatedUnit::watch(std::uint32_t applied, std::uint32_t watcher)
{
    std::unique_lock<std::mutex> guard(lock_);
    auto known = applied_.find(watcher);
    // The caller passes the generation it has already applied. Only a new value is stored and
    // announced, which may complete a waitForDriver.
    if (known == applied_.end() || known->second != applied) {
        applied_[watcher] = applied;
        changed_.notify_all();
    }
    // Returns at once when the caller is behind: a caller passing 0 to a fresh unit gets
    // generation 1 without waiting. Otherwise the call is held until a change, shutdown or the
    // time limit, and a time-out answers with the unchanged generation.
    changed_.wait_for(guard, std::chrono::milliseconds(ORV_RELAY_WATCH_MS),
                      [&] { return generation_ != applied || shutdown_; });
    RelayAnswer answer;
    answer.value = generation_;
    answer.payload.assign(ORV_RELAY_DEVICE_COUNT, 0);
    // One byte per device number, 1 where a device is present. Numbers beyond the table are left
    // out, since writing them would overrun the payload.
    if (plugged_ && number_ < ORV_RELAY_DEVICE_COUNT)
        answer.payload[number_] = 1;
    for (unsigned number : foreign_)
        if (number < ORV_RELAY_DEVICE_COUNT)
            answer.payload[number] = 1;
    return answer;
}

void SimulatedUnit::bumpGeneration()
{
    // The caller must hold lock_, which is not recursive and so cannot be taken again here.
    ++generation_;
    changed_.notify_all();
}

void SimulatedUnit::unplug()
{
    std::lock_guard<std::mutex> guard(lock_);
    plugged_ = false;
    bumpGeneration();
}

bool SimulatedUnit::withdraw(unsigned timeoutMs)
{
    // unplug has released the lock by the time it returns, so the wait can take it; the wait is
    // then for the generation unplug has just made.
    unplug();
    return waitForDriver(timeoutMs);
}

void SimulatedUnit::replug()
{
    std::lock_guard<std::mutex> guard(lock_);
    plugged_ = true;
    bumpGeneration();
}

void SimulatedUnit::replug(unsigned number)
{
    std::lock_guard<std::mutex> guard(lock_);
    plugged_ = true;
    // A move of a plugged unit is a single generation step, so watchers see the old number go and
    // the new one come in the same answer.
    number_ = number;
    bumpGeneration();
}

bool SimulatedUnit::plugged() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return plugged_;
}

unsigned SimulatedUnit::deviceNumber() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return number_;
}

void SimulatedUnit::setForeignNumbers(std::vector<unsigned> numbers)
{
    std::lock_guard<std::mutex> guard(lock_);
    foreign_ = std::move(numbers);
    bumpGeneration();
}

bool SimulatedUnit::waitForDriver(unsigned timeoutMs) const
{
    std::unique_lock<std::mutex> guard(lock_);
    // Every watcher that has ever asked must match exactly: at generation 4, entries of 4 and 3
    // keep the wait going. Shutdown ends the wait early but gives false.
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                             [&] {
                                 // usbscan's watcher (the device files of the tests), and every
                                 // other relay that watches, has applied the present generation.
                                 return (applied_.count(ORV_RELAY_WATCHER_USB) != 0 &&
                                         std::all_of(applied_.begin(), applied_.end(),
                                                     [&](const auto& w) { return w.second == generation_; })) ||
                                        shutdown_;
                             })
           && !shutdown_;
}

bool SimulatedUnit::isPresent(unsigned number) const
{
    std::lock_guard<std::mutex> guard(lock_);
    return plugged_ && number == number_;
}

void SimulatedUnit::pressButton(std::uint8_t number)
{
    std::lock_guard<std::mutex> guard(lock_);
    core_.pressButton(number);
}

void SimulatedUnit::releaseButton()
{
    std::lock_guard<std::mutex> guard(lock_);
    core_.releaseButton();
}

void SimulatedUnit::setLockSwitch(bool on)
{
    std::lock_guard<std::mutex> guard(lock_);
    core_.setLockSwitch(on);
}

bool SimulatedUnit::lockSwitch() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return core_.lockSwitch();
}

void SimulatedUnit::injectFault(const Fault& fault)
{
    std::lock_guard<std::mutex> guard(lock_);
    // takeFault lowers the count before it tests for zero, so an entry starting at 0 would not be
    // removed by its first hit.
    if (fault.count > 0)
        faults_.push_back(fault);
}

void SimulatedUnit::injectSense(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq, int opcode, int dataType)
{
    Fault fault;
    fault.kind = FaultKind::Sense;
    fault.sense = Sense{key, asc, ascq, 0};
    fault.opcode = opcode;
    fault.dataType = dataType;
    // injectFault takes the lock itself, so it must not be held here.
    injectFault(fault);
}

void SimulatedUnit::clearFaults()
{
    std::lock_guard<std::mutex> guard(lock_);
    faults_.clear();
    // A counter and not a flag: each silent wait compares it with the value it saw at its start,
    // so this ends the waits under way and leaves later ones alone.
    ++silenceEnds_;
    changed_.notify_all();
}

void SimulatedUnit::powerOn()
{
    std::lock_guard<std::mutex> guard(lock_);
    core_.raiseAttention();
}

bool SimulatedUnit::waitWhileSilent(unsigned number, std::uint64_t sequence)
{
    std::unique_lock<std::mutex> guard(lock_);
    const std::uint64_t silence = silenceEnds_;
    // Looks the record up afresh each time, because the log can grow or be cleared during the wait
    // and a kept iterator would no longer be valid. A cleared record is simply not found.
    auto mark = [&](bool held) {
        for (auto it = log_.rbegin(); it != log_.rend(); ++it)
            if (it->sequence == sequence) {
                it->held = held;
                break;
            }
    };
    mark(true);
    changed_.wait_for(guard, std::chrono::minutes(10), [&] {
        return silenceEnds_ != silence || shutdown_ || !plugged_ || number_ != number;
    });
    mark(false);
    // True says only that the unit is still on this number; the wait may have ended through
    // clearFaults, shutdown or the time limit.
    return plugged_ && number_ == number;
}

void SimulatedUnit::setReadDelay(unsigned ms)
{
    std::lock_guard<std::mutex> guard(lock_);
    core_.config().readDelayMs = ms;
}

unsigned SimulatedUnit::readDelayMs() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return core_.config().readDelayMs;
}

unsigned SimulatedUnit::model() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return core_.config().model;
}

bool SimulatedUnit::secondSetFraming() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return core_.config().secondSetFraming;
}

std::uint32_t SimulatedUnit::dataInPiece() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return core_.config().dataInPiece;
}

void SimulatedUnit::configure(const std::function<void(UnitConfig&)>& change)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Runs with the lock held, so the callback must not call back into this object. Changing
    // deviceNumber or foreignNumbers here moves nothing, as both were copied at construction;
    // replug and setForeignNumbers do that.
    change(core_.config());
    // Has to follow the change, so that the core syncs with the new settings.
    core_.syncSecondFamily();
}

UnitConfig SimulatedUnit::config() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return core_.config();
}

std::optional<Fault> SimulatedUnit::takeFault(const std::uint8_t* cdb)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (!it->matches(cdb))
            continue;
        // A skipping fault lets the search go on, so one command can lower the skip of several
        // faults and still be hit by a later one. With skip 2 and count 1, two matching commands
        // pass, the third is hit and the entry goes.
        if (it->skip > 0) {
            --it->skip;
            continue;
        }
        // Copied first, because erase destroys the entry.
        Fault hit = *it;
        if (--it->count == 0)
            faults_.erase(it);
        return hit;
    }
    return std::nullopt;
}

std::uint64_t SimulatedUnit::logCommand(unsigned number, const std::uint8_t* cdb, const CommandShape& shape)
{
    std::lock_guard<std::mutex> guard(lock_);
    CommandRecord record;
    // Numbering goes on across clearCommandLog, so a late update for a cleared record cannot land
    // on a newer command.
    record.sequence = nextSequence_++;
    record.device = number;
    // Reads the whole size of the record's block, so cdb must point to at least that many bytes.
    std::copy_n(cdb, record.cdb.size(), record.cdb.begin());
    record.dataOut = shape.direction == Direction::Out;
    record.dataLength = shape.length;
    log_.push_back(std::move(record));
    return log_.back().sequence;
}

void SimulatedUnit::updateLog(std::uint64_t sequence, const std::function<void(CommandRecord&)>& change)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = log_.rbegin(); it != log_.rend(); ++it) {
        if (it->sequence == sequence) {
            change(*it);
            return;
        }
    }
}

CommandResult SimulatedUnit::runCommand(std::uint64_t sequence, const std::uint8_t* cdb, const Bytes& dataOut,
                                        const std::optional<Fault>& fault)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Only a Sense fault replaces the execution; with a fault of another kind the core still runs
    // the command. The lock is held until the record is filled in, so a log reader never sees the
    // effect without the status.
    CommandResult result = (fault && fault->kind == FaultKind::Sense) ? core_.refuse(cdb, fault->sense)
                                                                       : core_.execute(cdb, dataOut);
    for (auto it = log_.rbegin(); it != log_.rend(); ++it) {
        if (it->sequence != sequence)
            continue;
        it->status = result.status;
        it->sense = result.sense;
        if (it->dataOut) {
            // Keeps the full size, while the logged copy stops at kLoggedDataBytes.
            it->transferred = std::uint32_t(dataOut.size());
            it->data.assign(dataOut.begin(), dataOut.begin() + std::ptrdiff_t(std::min(dataOut.size(), kLoggedDataBytes)));
        }
        break;
    }
    return result;
}

std::vector<CommandRecord> SimulatedUnit::commandLog() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return log_;
}

std::vector<CommandRecord> SimulatedUnit::commandLog(std::uint8_t opcode) const
{
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<CommandRecord> matching;
    for (const auto& record : log_)
        if (record.opcode() == opcode)
            matching.push_back(record);
    return matching;
}

void SimulatedUnit::clearCommandLog()
{
    std::lock_guard<std::mutex> guard(lock_);
    log_.clear();
    opens_ = 0;
    // Restarts from the commands still under way: with one in progress the maximum becomes 1, not
    // 0.
    maxExchanges_ = exchanges_;
}

void SimulatedUnit::exchangeBegins()
{
    std::lock_guard<std::mutex> guard(lock_);
    // Raises the count before comparing, so a second command that begins during the first makes
    // the maximum 2.
    maxExchanges_ = std::max(maxExchanges_, ++exchanges_);
}

void SimulatedUnit::exchangeEnds()
{
    std::lock_guard<std::mutex> guard(lock_);
    // An end without a beginning would otherwise wrap the unsigned count to a huge value.
    if (exchanges_ > 0)
        --exchanges_;
}

unsigned SimulatedUnit::maxExchangesAtOnce() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return maxExchanges_;
}

unsigned SimulatedUnit::openCount() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return opens_;
}

Bytes SimulatedUnit::nvm() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return core_.nvm();
}

std::optional<FamilyFlash> SimulatedUnit::familyFlash() const
{
    std::lock_guard<std::mutex> guard(lock_);
    // Returned as a copy, since the core's own object may change as soon as the lock is released.
    if (const FamilyFlash* flash = core_.familyFlash())
        return *flash;
    return std::nullopt;
}

std::optional<SecondFamily> SimulatedUnit::secondFamily() const
{
    std::lock_guard<std::mutex> guard(lock_);
    if (const SecondFamily* family = core_.secondFamily())
        return *family;
    return std::nullopt;
}

Bytes SimulatedUnit::firmware() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return core_.firmware();
}

Bytes SimulatedUnit::storedFirmware() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return core_.storedFirmware();
}

std::uint32_t SimulatedUnit::firmwareWrites() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return core_.firmwareWrites();
}

Bytes SimulatedUnit::gammaTable(unsigned qualifier) const
{
    std::lock_guard<std::mutex> guard(lock_);
    return core_.gammaTable(qualifier);
}

Bytes SimulatedUnit::shading(unsigned qualifier) const
{
    std::lock_guard<std::mutex> guard(lock_);
    return core_.shading(qualifier);
}

std::uint8_t SimulatedUnit::lampState() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return core_.lampState();
}

std::optional<ScanWindow> SimulatedUnit::window() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return core_.window();
}

void SimulatedUnit::shutdown()
{
    std::lock_guard<std::mutex> guard(lock_);
    // Nothing sets this back: from here on watch answers without waiting and waitForDriver gives
    // false.
    shutdown_ = true;
    changed_.notify_all();
}

}  // namespace plt470sim
