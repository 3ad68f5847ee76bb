// Which function of the unit answers which opcode and data type code.
#pragma once

#include <cstdint>

#include "UnitCore.h"

namespace plt470sim {

struct CommandEntry {
    std::uint8_t code;
    const char* name;
    UnitCore::Handler handler;
};

// nullptr when the unit does not know the code.
const CommandEntry* findCommand(std::uint8_t opcode);
const CommandEntry* findReadType(std::uint8_t dataType);
const CommandEntry* findSendType(std::uint8_t dataType);

}  // namespace plt470sim
