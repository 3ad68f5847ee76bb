// Rules of the message dispatch that do not need a core object.
#pragma once

#include <cstdint>

namespace orv::core {

// A handler's negative result with the driver identifier in the low word: a
// plain ISIS code moves into the high word, an already composed result keeps
// its high word.
int32_t ComposeHandlerResult(int32_t result, uint16_t driverId);

// What a settings dialog receives for a message result: 0, a plain ISIS code
// unchanged, or the code in the high word of a composed result.
int32_t ResultForDialog(int32_t result);

// Writes a result's log line: -4502 (plain or composed) at the trace level,
// every other error at the error level.
void LogHandlerResult(int32_t result, const char* file, int line);

// The registry switch "NotUseQuarnel": read once per process.
bool IsCoreBypassed();
// The switch as the registry holds it now (for the one read).
bool ReadCoreBypassSwitch();

}  // namespace orv::core
