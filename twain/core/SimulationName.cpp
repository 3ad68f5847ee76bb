/*
 * Composes the reported name from a prefix, the hyphenated driver name and a suffix, cutting the
 * input first and the result last.
 */
#include "SimulationName.h"

namespace orv::twain {

std::string HyphenatedDriverName(const std::string& name) {
    if (name.rfind("KS", 0) == 0) return "KS-" + name.substr(2);
    if (name.rfind("P", 0) == 0) return "P-" + name.substr(1);
    return name;
}

std::string SimulationName(const std::string& feederDriverName) {
    std::string driver = feederDriverName.substr(0, kFeederDriverNameChars);
    std::string name = "Norvi " + HyphenatedDriverName(driver) + " w/flatbed TWAIN";
    // The fixed text takes 22 characters, so a hyphenated name above 105 loses the end of the
    // suffix.
    if (name.size() > kSimulationNameBuffer - 1) name.resize(kSimulationNameBuffer - 1);
    return name;
}

}  // namespace orv::twain
