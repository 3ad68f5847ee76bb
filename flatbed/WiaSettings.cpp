/*
 * Reads switches from the machine's registry and texts from an ini file, each time anew.
 */
#include "WiaSettings.h"

#include <vector>

#include "GlassbedFolder.h"
#include "Registry.h"

namespace glassbed {

bool WiaSwitch(const char* valueName) {
    DWORD value = 0;
    return orv::ReadMachineDword(kWiaSwitchKey, valueName, &value) && value != 0;
}

std::string PfsText(const char* key, const char* defaultValue, DWORD chars) {
    std::vector<char> text(chars, '\0');
    // The call always terminates the text, so at most chars - 1 characters come back.
    GetPrivateProfileStringA("PFS", key, defaultValue, text.data(), chars, PfsIniPath());
    return std::string(text.data());
}

}  // namespace glassbed
