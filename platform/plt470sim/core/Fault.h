// Faults tests inject: each hits the next commands that match it.
#pragma once

#include <cstdint>
#include <string>

#include "Sense.h"

namespace plt470sim {

enum class FaultKind {
    Sense,            // the command is not carried out; CHECK CONDITION with `sense`
    StatusByte,       // the command runs; the status byte is `statusByte` (driver: 123)
    ShortCommand,     // the command block write takes `shortBy` bytes fewer (163)
    FailCommand,      // the command block write fails (250)
    ShortData,        // the data phase moves `shortBy` bytes fewer (157 / 163)
    FailData,         // the data phase fails (250)
    FailStatus,       // reading the status byte fails (250)
    Silent,           // the data phase gets no answer until the faults are cleared or the unit is
                      // unplugged, then fails; data sent out is dropped, the command never runs
};

constexpr int kAnyCode = -1;

struct Fault {
    FaultKind kind = FaultKind::Sense;
    int opcode = kAnyCode;    // command it hits, or any
    int dataType = kAnyCode;  // READ(10)/SEND(10) data type it hits, or any
    unsigned count = 1;       // number of commands it hits
    Sense sense;
    std::uint8_t statusByte = 0x08;  // BUSY
    std::uint32_t shortBy = 1;
    unsigned skip = 0;        // matching commands it lets pass first (a fault in the middle of a page)

    bool matches(const std::uint8_t* cdb) const;
    std::string name() const;
};

}  // namespace plt470sim
