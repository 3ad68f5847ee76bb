#include "UnitConnection.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "CommandRecord.h"
#include "ModelPersonality.h"
#include "SimulatedUnit.h"
#include "orv/DeviceIdentity.h"

namespace plt470sim {

namespace {
constexpr std::uint32_t kInvalidDeviceRequest = 0xC0000010u;  // STATUS_INVALID_DEVICE_REQUEST
constexpr std::uint32_t kCommandBlockLength = 10;

RelayAnswer failure(std::uint32_t status)
{
    RelayAnswer answer;
    answer.status = status;
    return answer;
}

RelayAnswer taken(std::size_t count)
{
    RelayAnswer answer;
    answer.value = std::uint32_t(count);
    return answer;
}

// The 8-byte device descriptor, host order.
RelayAnswer descriptor(std::uint32_t code, std::uint16_t vendor, std::uint16_t product, std::uint32_t outputSize)
{
    if (code != ORV_IOCTL_GET_DEVICE_DESCRIPTOR)
        return failure(kInvalidDeviceRequest);
    RelayAnswer answer;
    const std::uint16_t words[4] = {vendor, product, ORV_PLT470_RELEASE, ORV_PLT470_LANGUAGE};
    for (std::uint16_t word : words) {
        answer.payload.push_back(std::uint8_t(word));
        answer.payload.push_back(std::uint8_t(word >> 8));
    }
    answer.payload.resize(std::min<std::size_t>(answer.payload.size(), outputSize));
    return answer;
}
}  // namespace

UnitConnection::~UnitConnection()
{
    endExchange();
}

void UnitConnection::beginExchange()
{
    if (!inExchange_)
        unit_.exchangeBegins();
    inExchange_ = true;
}

void UnitConnection::endExchange()
{
    if (inExchange_)
        unit_.exchangeEnds();
    inExchange_ = false;
}

RelayAnswer UnitConnection::control(std::uint32_t code, const Bytes&, std::uint32_t outputSize)
{
    if (!unit_.isPresent(number_))
        return failure(ORV_RELAY_DISCONNECTED);
    const UsbIdentity identity = usbIdentity(unit_.model());
    return descriptor(code, identity.vendorId, identity.productId, outputSize);
}

RelayAnswer UnitConnection::write(const Bytes& data)
{
    if (!unit_.isPresent(number_)) {
        phase_ = Phase::Command;
        endExchange();
        return failure(ORV_RELAY_DISCONNECTED);
    }
    if (phase_ == Phase::DataOut)
        return continueDataOut(data);
    // Anything else starts a command, also when the host skipped a data or
    // status phase (the unit drops what the host did not take).
    return startCommand(data);
}

RelayAnswer UnitConnection::startCommand(const Bytes& data)
{
    beginExchange();
    std::fill(std::begin(cdb_), std::end(cdb_), 0);
    std::copy_n(data.begin(), std::min<std::size_t>(data.size(), kCommandBlockLength), cdb_);
    shape_ = commandShape(cdb_, unit_.secondSetFraming());
    dataOut_.clear();
    dataIn_.clear();
    dataInPosition_ = 0;
    delayed_ = false;
    fault_ = unit_.takeFault(cdb_);
    sequence_ = unit_.logCommand(number_, cdb_, shape_);
    if (fault_)
        unit_.updateLog(sequence_, [this](CommandRecord& record) { record.fault = fault_->name(); });

    if (hits(FaultKind::FailCommand)) {
        phase_ = Phase::Command;
        endExchange();
        return failure(ORV_RELAY_IO_ERROR);
    }
    if (hits(FaultKind::ShortCommand)) {
        phase_ = Phase::Command;
        endExchange();
        return taken(data.size() > fault_->shortBy ? data.size() - fault_->shortBy : 0);
    }
    if (shape_.direction == Direction::Out && shape_.length > 0) {
        phase_ = Phase::DataOut;
    } else {
        finish(unit_.runCommand(sequence_, cdb_, dataOut_, fault_));
    }
    return taken(data.size());
}

RelayAnswer UnitConnection::continueDataOut(const Bytes& data)
{
    if (hits(FaultKind::Silent)) {
        // The unit takes none of it; what was sent is dropped and the command
        // never runs, also when the unit is unplugged meanwhile.
        const bool present = unit_.waitWhileSilent(number_, sequence_);
        phase_ = Phase::Command;
        endExchange();
        return failure(present ? ORV_RELAY_IO_ERROR : ORV_RELAY_DISCONNECTED);
    }
    if (hits(FaultKind::FailData)) {
        phase_ = Phase::Command;
        endExchange();
        return failure(ORV_RELAY_IO_ERROR);
    }
    std::size_t count = data.size();
    if (hits(FaultKind::ShortData)) {
        // The host sees a short write and gives the command up.
        count = count > fault_->shortBy ? count - fault_->shortBy : 0;
        unit_.updateLog(sequence_, [count](CommandRecord& record) { record.transferred = std::uint32_t(count); });
        phase_ = Phase::Command;
        endExchange();
        return taken(count);
    }
    dataOut_.insert(dataOut_.end(), data.begin(), data.end());
    if (dataOut_.size() >= shape_.length) {
        dataOut_.resize(shape_.length);
        finish(unit_.runCommand(sequence_, cdb_, dataOut_, fault_));
    }
    return taken(count);
}

void UnitConnection::finish(const CommandResult& result)
{
    dataIn_ = result.dataIn;
    dataInPosition_ = 0;
    status_ = result.status;
    phase_ = dataIn_.empty() ? Phase::Status : Phase::DataIn;
}

RelayAnswer UnitConnection::read(std::uint32_t size)
{
    if (!unit_.isPresent(number_)) {
        phase_ = Phase::Command;
        endExchange();
        return failure(ORV_RELAY_DISCONNECTED);
    }
    switch (phase_) {
    case Phase::DataIn:
        return deliverData(size);
    case Phase::Status:
        return deliverStatus();
    default:
        // Nothing to read: a real unit would stall the pipe.
        return failure(ORV_RELAY_IO_ERROR);
    }
}

RelayAnswer UnitConnection::deliverData(std::uint32_t size)
{
    bool imageRead = cdb_[0] == op::kRead10 && cdb_[2] == 0x00;
    if (imageRead && !delayed_) {
        delayed_ = true;
        if (unsigned delay = unit_.readDelayMs())
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }
    if (hits(FaultKind::Silent)) {
        const bool present = unit_.waitWhileSilent(number_, sequence_);
        phase_ = Phase::Command;
        endExchange();
        return failure(present ? ORV_RELAY_IO_ERROR : ORV_RELAY_DISCONNECTED);
    }
    if (hits(FaultKind::FailData)) {
        phase_ = Phase::Command;
        endExchange();
        return failure(ORV_RELAY_IO_ERROR);
    }
    std::size_t count = std::min<std::size_t>(size, dataIn_.size() - dataInPosition_);
    if (std::uint32_t piece = unit_.dataInPiece())
        count = std::min<std::size_t>(count, piece);
    bool shortened = hits(FaultKind::ShortData);
    if (shortened)
        count = count > fault_->shortBy ? count - fault_->shortBy : 0;
    RelayAnswer answer;
    answer.payload.assign(dataIn_.begin() + std::ptrdiff_t(dataInPosition_),
                          dataIn_.begin() + std::ptrdiff_t(dataInPosition_ + count));
    dataInPosition_ += count;
    std::size_t total = dataInPosition_;
    unit_.updateLog(sequence_, [total](CommandRecord& record) { record.transferred = std::uint32_t(total); });
    if (shortened) {
        phase_ = Phase::Command;  // the host gives the command up
        endExchange();
    } else if (dataInPosition_ >= dataIn_.size())
        phase_ = Phase::Status;
    return answer;
}

RelayAnswer UnitConnection::deliverStatus()
{
    phase_ = Phase::Command;
    endExchange();
    if (hits(FaultKind::FailStatus))
        return failure(ORV_RELAY_IO_ERROR);
    std::uint8_t status = hits(FaultKind::StatusByte) ? fault_->statusByte : status_;
    unit_.updateLog(sequence_, [status](CommandRecord& record) {
        record.status = status;
        record.statusDelivered = true;
    });
    RelayAnswer answer;
    answer.payload.push_back(status);
    return answer;
}

RelayAnswer ForeignConnection::control(std::uint32_t code, const Bytes&, std::uint32_t outputSize)
{
    return descriptor(code, kForeignVendorId, kForeignProductId, outputSize);
}

RelayAnswer ForeignConnection::write(const Bytes& data)
{
    std::uint8_t cdb[kCommandBlockLength] = {};
    std::copy_n(data.begin(), std::min<std::size_t>(data.size(), kCommandBlockLength), cdb);
    CommandShape shape = commandShape(cdb);
    pending_ = shape.direction == Direction::In ? shape.length : 0;
    statusDue_ = true;
    return taken(data.size());
}

RelayAnswer ForeignConnection::read(std::uint32_t size)
{
    RelayAnswer answer;
    if (pending_ > 0) {
        std::uint32_t count = std::min(size, pending_);
        answer.payload.assign(count, 0);
        pending_ -= count;
    } else if (statusDue_) {
        statusDue_ = false;
        answer.payload.push_back(kStatusGood);
    } else {
        answer.status = ORV_RELAY_IO_ERROR;
    }
    return answer;
}

}  // namespace plt470sim
