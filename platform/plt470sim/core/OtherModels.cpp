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

}  // namespace plt470sim
