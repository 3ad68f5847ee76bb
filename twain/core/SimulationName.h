// The product name that the data source reports in simulation: "Norvi " + the
// hyphenated feeder driver name + " w/flatbed TWAIN".
#pragma once

#include <cstddef>
#include <string>

namespace orv::twain {

constexpr const char* kDefaultFeederDriverName = "KS-Scanner";
constexpr size_t kFeederDriverNameChars = 127;  // "FeederDriverName" as read
constexpr size_t kSimulationNameBuffer = 128;   // the name with its zero

// "KS..." gets a '-' after the "KS", "P..." one after the "P", others stay.
std::string HyphenatedDriverName(const std::string& name);
// The whole name, cut to kSimulationNameBuffer - 1 characters (a long driver
// name would otherwise run past the 128-byte buffer).
std::string SimulationName(const std::string& feederDriverName);

}  // namespace orv::twain
