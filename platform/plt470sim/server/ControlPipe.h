// The control pipe of plt470sim.exe: one text command per connection (see
// ControlCommands.h), answered and closed.
#pragma once

#include <string>

namespace plt470sim {

class SimulatedUnit;

constexpr char kControlPipeName[] = "\\\\.\\pipe\\plt470sim_control";

// Answers control connections until a "quit" command; false when the pipe
// cannot be created.
bool serveControlPipe(SimulatedUnit& unit);

// The time a command waits for the unit by default.
constexpr unsigned long kControlConnectWaitMs = 5000;

// Sends one command to a running plt470sim.exe; false when none answers
// within waitMs (the unit makes its pipe anew after every command, which a
// starved unit process may take long to do).
bool sendControlCommand(const std::string& line, std::string& reply,
                        unsigned long waitMs = kControlConnectWaitMs);

}  // namespace plt470sim
