/*
 * Decides whether an injected fault applies to a command block, and gives each kind of fault a
 * printable name.
 */
#include "Fault.h"

#include "CommandRecord.h"

namespace plt470sim {

bool Fault::matches(const std::uint8_t* cdb) const
{
    if (opcode != kAnyCode && cdb[0] != opcode)
        return false;
    // Byte 2 is compared only for READ(10) and SEND(10), so a fault with a data type never hits
    // another opcode, even one whose byte 2 has the same value.
    if (dataType != kAnyCode && !((cdb[0] == op::kRead10 || cdb[0] == op::kSend10) && cdb[2] == dataType))
        return false;
    // REQUEST SENSE belongs to the command it follows; only a fault aimed at it hits it.
    return opcode != kAnyCode || cdb[0] != op::kRequestSense;
}

std::string Fault::name() const
{
    switch (kind) {
    case FaultKind::Sense:
        return "sense";
    case FaultKind::StatusByte:
        return "status-byte";
    case FaultKind::ShortCommand:
        return "short-command";
    case FaultKind::FailCommand:
        return "fail-command";
    case FaultKind::ShortData:
        return "short-data";
    case FaultKind::FailData:
        return "fail-data";
    case FaultKind::FailStatus:
        return "fail-status";
    case FaultKind::Silent:
        return "silent";
    }
    return "?";
}

}  // namespace plt470sim
