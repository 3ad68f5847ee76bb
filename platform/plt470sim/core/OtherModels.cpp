// What the unit answers for the other device models: their ramp records.
#include <algorithm>

#include "UnitCore.h"

namespace plt470sim {

/* READ 0x6C: the next ramp record, in turn; a unit without records knows no such type. */
void UnitCore::readRampRecord(Command& command)
{
    const auto& records = config_.rampRecords;
    if (records.empty()) {
        command.fail(sense::kKeyIllegalRequest, sense::kAscInvalidOpcode);
        return;
    }
    const Bytes& record = records[rampNext_++ % records.size()];
    std::copy_n(record.begin(), std::min(record.size(), command.dataIn.size()), command.dataIn.begin());
}

/* SEND 0x6C: a ramp table; the command log keeps it. */
void UnitCore::sendRampTable(Command& command)
{
    if (config_.rampRecords.empty())
        command.fail(sense::kKeyIllegalRequest, sense::kAscInvalidOpcode);
}

/* READ 0x90: firmware status; byte 0 1 when the second family's unit takes a
   firmware, bytes 1-2 the first pixel of the sensor's raw data */
void UnitCore::readFirmwareStatus(Command& command)
{
    if (config_.sensorRaw.width == 0) {
        command.fail(sense::kKeyIllegalRequest, sense::kAscInvalidField);
        return;
    }
    Bytes status(8, 0);
    status[0] = familyFlash_ && familyFlash_->downloadPossible() ? 1 : 0;
    status[1] = std::uint8_t(config_.sensorRaw.start >> 8);
    status[2] = std::uint8_t(config_.sensorRaw.start);
    std::copy_n(status.begin(), std::min(status.size(), command.dataIn.size()), command.dataIn.begin());
}

}  // namespace plt470sim
