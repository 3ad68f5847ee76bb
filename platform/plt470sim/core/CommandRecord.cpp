/*
 * Reads the qualifier out of a logged command block and turns the record into one line of text for
 * the command log.
 */
#include "CommandRecord.h"

#include <cstdio>

namespace plt470sim {

unsigned CommandRecord::qualifier() const
{
    if (cdb[0] == op::kRead10)
        return cdb[3];
    // Two bytes here, high byte first: 01 and 02 give 0x0102, or 258.
    if (cdb[0] == op::kSend10)
        return (unsigned(cdb[4]) << 8) | cdb[5];
    return 0;
}

std::string CommandRecord::describe() const
{
    char text[160];
    int n = std::snprintf(text, sizeof(text), "#%llu dev %u cdb", static_cast<unsigned long long>(sequence),
                          device);
    for (auto byte : cdb)
        n += std::snprintf(text + n, sizeof(text) - n, " %02X", byte);
    n += std::snprintf(text + n, sizeof(text) - n, " %s %u/%u status %u", dataOut ? "out" : "in", transferred,
                       dataLength, status);
    if (status == kStatusCheckCondition)
        n += std::snprintf(text + n, sizeof(text) - n, " sense %X/%02X/%02X info %u", sense.key, sense.asc,
                           sense.ascq, sense.information);
    std::string line(text);
    // Added outside the fixed buffer, so a fault name of any length is kept whole.
    if (!fault.empty())
        line += " fault " + fault;
    return line;
}

}  // namespace plt470sim
