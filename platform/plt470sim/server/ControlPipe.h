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

// Sends one command to a running plt470sim.exe; false when none answers.
bool sendControlCommand(const std::string& line, std::string& reply);

}  // namespace plt470sim
