// The unit's commands: one function per command block, dispatched through
// CommandTable. Data type codes of READ(10) and SEND(10) are in
// UnitDataTypes.cpp.
#include <algorithm>
#include <fstream>

#include "BigEndian.h"
#include "CommandRecord.h"
#include "CommandTable.h"
#include "FirmwareImage.h"
#include "TestPage.h"
#include "UnitCore.h"
#include "UnitState.h"
#include "orv/ModelTable.h"

namespace plt470sim {

namespace {
constexpr std::uint8_t kInterleaveBit = 0x10;  // INQUIRY byte 94 bit 4

// Status read items (byte 3) and their reply lengths (byte 4).
constexpr std::uint8_t kItemFeederPaper = 0;
constexpr std::uint8_t kItemPaperSize = 1;
constexpr std::uint8_t kItemPinStatus = 4;
}  // namespace

CommandShape commandShape(const std::uint8_t* cdb, bool secondSet)
{
    switch (cdb[0]) {
    case op::kRequestSense:
    case op::kInquiry:
    case op::kStatusRead:
        return {Direction::In, cdb[4]};
    case op::kRead10:
        if (secondSet && cdb[2] == 0x00)
            return {Direction::In, readBe32(cdb + 6)};
        return {Direction::In, readBe24(cdb + 6)};
    case op::kSetWindow:
    case op::kSend10:
        return {Direction::Out, readBe24(cdb + 6)};
    default:
        return {Direction::None, 0};
    }
}

UnitCore::UnitCore(UnitConfig config) : config_(std::move(config))
{
    config_.inquiry.resize(kInquiryLength, 0);
    config_.calibrationInfo.resize(kCalibrationInfoLength, 0);
    nvm_ = config_.nvm;
    nvm_.resize(kNvmLength, 0);
    if (!config_.nvmFile.empty()) {
        std::ifstream file(config_.nvmFile, std::ios::binary);
        Bytes stored(kNvmLength);
        if (file.read(reinterpret_cast<char*>(stored.data()), kNvmLength))
            nvm_ = stored;
    }
    loadState();
    powerOff_ = std::uint16_t(readBe16(&nvm_[nvm::kPowerOffTime]));
    lamp_ = config_.lampState;
    attentionPending_ = config_.powerOnAttention;
    syncSecondFamily();
}

void UnitCore::syncSecondFamily()
{
    const orv::ModelEntry* entry = orv::FindModel(int(config_.model));
    if (!entry || !orv::IsSecondFamily(entry->kind)) {
        family_.reset();
        familyFlash_.reset();
        return;
    }
    if (!family_ || familyModel_ != config_.model || !(familySetup_ == config_.secondFamily)) {
        family_ = std::make_unique<SecondFamily>(config_.secondFamily, config_.model);
        familySetup_ = config_.secondFamily;
    }
    if (!familyFlash_ || familyModel_ != config_.model || !(familyFlashSetup_ == config_.familyFlash)) {
        familyFlash_ = std::make_unique<FamilyFlash>(config_.familyFlash);
        familyFlashSetup_ = config_.familyFlash;
    }
    familyModel_ = config_.model;
}

const PageSource& UnitCore::page() const
{
    return config_.page ? *config_.page : TestPage::instance();
}

void UnitCore::loadState()
{
    if (config_.stateFolder.empty())
        return;
    if (!config_.nvmFile.empty())
        throw UnitStateError("the NVM lives in the state folder or in an NVM file, not in both");
    std::optional<UnitState> stored = loadUnitState(config_.stateFolder);
    if (!stored)
        return;
    nvm_ = stored->nvm;
    firmwareWrites_ = stored->firmwareWrites;
    firmware_ = stored->firmware;
    // The unit runs the stored image from its start on.
    if (std::optional<FirmwareImageInfo> image = checkFirmwareImage(firmware_))
        std::copy(image->revision.begin(), image->revision.end(), config_.inquiry.begin() + inquiry::kRevision);
}

bool UnitCore::persist(Command& command, const Bytes& nvm, const Bytes& firmware, std::uint32_t firmwareWrites)
{
    bool saved = true;
    if (!config_.stateFolder.empty())
        saved = replaceFileWith(unitStatePath(config_.stateFolder), encodeUnitState({nvm, firmwareWrites, firmware}));
    else if (!config_.nvmFile.empty() && nvm != nvm_)
        saved = replaceFileWith(config_.nvmFile, nvm);
    if (!saved) {
        command.fail(sense::kKeyHardwareError, sense::kAscInternalFailure);
        return false;
    }
    nvm_ = nvm;
    firmware_ = firmware;
    firmwareWrites_ = firmwareWrites;
    powerOff_ = std::uint16_t(readBe16(&nvm_[nvm::kPowerOffTime]));
    return true;
}

CommandResult UnitCore::execute(const std::uint8_t* cdb, const Bytes& dataOut)
{
    CommandResult result;
    CommandShape shape = commandShape(cdb, config_.secondSetFraming);
    result.dataIn.assign(shape.direction == Direction::In ? shape.length : 0, 0);
    Command command{cdb, dataOut, result.dataIn};
    std::uint8_t opcode = cdb[0];

    // INQUIRY and REQUEST SENSE answer whatever state the unit is in.
    bool alwaysAnswered = opcode == op::kInquiry || opcode == op::kRequestSense;
    if (!alwaysAnswered && attentionPending_) {
        attentionPending_ = false;
        command.fail(sense::kKeyUnitAttention, sense::kAscPowerOn);
    } else if (!alwaysAnswered && lockSwitch_) {
        command.fail(config_.lockSwitchSenseKey, sense::kAscLockSwitch, sense::kAscqLockSwitch);
    } else if (familyCommand(command)) {
        // the second family's flash and calibration state answered
    } else if (const CommandEntry* entry = findCommand(opcode)) {
        (this->*entry->handler)(command);
    } else {
        command.fail(sense::kKeyIllegalRequest, sense::kAscInvalidOpcode);
    }

    if (command.failed) {
        result.status = kStatusCheckCondition;
        result.sense = command.sense;
        pendingSense_ = command.sense;
    } else if (opcode != op::kRequestSense) {
        pendingSense_ = Sense{};
    }
    return result;
}

CommandResult UnitCore::refuse(const std::uint8_t* cdb, const Sense& sense)
{
    CommandResult result;
    CommandShape shape = commandShape(cdb, config_.secondSetFraming);
    result.dataIn.assign(shape.direction == Direction::In ? shape.length : 0, 0);
    result.status = kStatusCheckCondition;
    result.sense = sense;
    pendingSense_ = sense;
    return result;
}

/* TEST UNIT READY */
void UnitCore::testUnitReady(Command&)
{
}

/* REQUEST SENSE: the sense of the last CHECK CONDITION, once. */
void UnitCore::requestSense(Command& command)
{
    Bytes data = pendingSense_.encode();
    std::copy_n(data.begin(), std::min(data.size(), command.dataIn.size()), command.dataIn.begin());
    pendingSense_ = Sense{};
}

/* STATUS READ (0x08): feeder paper, paper size, pin status. */
void UnitCore::statusRead(Command& command)
{
    std::uint8_t item = command.cdb[3];
    Bytes& data = command.dataIn;
    if (item == kItemFeederPaper && data.size() >= 1) {
        data[0] = (config_.feederPaper || config_.feederPages > 0) ? 1 : 0;
    } else if (item == kItemPinStatus && data.size() >= 1) {
        data[0] = config_.pinStatus;
    } else if (item == kItemPaperSize && data.size() >= 8) {
        data[5] = config_.paperSize[0];
        data[6] = config_.paperSize[1];
    } else {
        command.fail(sense::kKeyIllegalRequest, sense::kAscInvalidField);
    }
}

/* INQUIRY */
void UnitCore::inquiryData(Command& command)
{
    std::copy_n(config_.inquiry.begin(), std::min<std::size_t>(kInquiryLength, command.dataIn.size()),
                command.dataIn.begin());
}

/* RESERVE UNIT */
void UnitCore::reserveUnit(Command&)
{
    reserved_ = true;
}

/* RELEASE UNIT: ends the page. */
void UnitCore::releaseUnit(Command&)
{
    reserved_ = false;
    finishScan();
}

void UnitCore::finishScan()
{
    stream_.reset();
}

/* SCAN: the page of the last window starts. */
void UnitCore::scan(Command& command)
{
    if (!window_) {
        command.fail(sense::kKeyIllegalRequest, sense::kAscSequenceError);
        return;
    }
    Bytes nvm = nvm_;
    writeBe32(&nvm[nvm::kTotalCounter], readBe32(&nvm[nvm::kTotalCounter]) + 1);
    if (!persist(command, nvm, firmware_, firmwareWrites_))
        return;
    bool interleave = (config_.inquiry[94] & kInterleaveBit) != 0;
    stream_ = std::make_unique<ImageStream>(page(), *window_, config_.documentLines, interleave,
                                            config_.endOfPageCount, currentTone(), config_.model);
    stream_->setLineFormat(config_.lineFormat);
    if (window_->feeder && config_.feederPages > 0)
        --config_.feederPages;
}

/* SET WINDOW */
void UnitCore::setWindow(Command& command)
{
    WindowError error{};
    std::optional<ScanWindow> window = decodeWindow(command.dataOut, error, config_.model);
    if (!window) {
        command.fail(sense::kKeyIllegalRequest, error.asc);
        return;
    }
    window_ = window;
}

/* READ(10): by data type code. */
void UnitCore::read10(Command& command)
{
    if (family_) {
        if (!family_->knowsRead(command.cdb[2])) {
            command.fail(sense::kKeyIllegalRequest, sense::kAscInvalidOpcode);
            return;
        }
        if (family_->read(command))
            return;
    }
    if (const CommandEntry* entry = findReadType(command.cdb[2]))
        (this->*entry->handler)(command);
    else
        command.fail(sense::kKeyIllegalRequest, sense::kAscInvalidOpcode);
}

/* SEND(10): by data type code. */
void UnitCore::send10(Command& command)
{
    if (family_) {
        if (!family_->knowsSend(command.cdb[2])) {
            command.fail(sense::kKeyIllegalRequest, sense::kAscInvalidOpcode);
            return;
        }
        if (family_->send(command))
            return;
    }
    if (const CommandEntry* entry = findSendType(command.cdb[2]))
        (this->*entry->handler)(command);
    else
        command.fail(sense::kKeyIllegalRequest, sense::kAscInvalidOpcode);
}

/* OBJECT POSITION */
void UnitCore::objectPosition(Command&)
{
}

void UnitCore::pressButton(std::uint8_t number)
{
    button_[0] = 0x80;
    button_[1] = number;
}

void UnitCore::releaseButton()
{
    button_ = {};
}

std::uint8_t UnitCore::lampState() const
{
    if (lamp_ == 2 && std::chrono::steady_clock::now() >= warmEnd_)
        lamp_ = 1;
    return lamp_;
}

Bytes UnitCore::gammaTable(unsigned qualifier) const
{
    auto found = gamma_.find(qualifier);
    return found == gamma_.end() ? Bytes{} : found->second;
}

Bytes UnitCore::shading(unsigned qualifier) const
{
    auto found = shading_.find(qualifier);
    return found == shading_.end() ? Bytes{} : found->second;
}

}  // namespace plt470sim
