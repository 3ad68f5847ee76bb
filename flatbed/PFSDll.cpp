/*
 * Builds the library's path from the configured name and Glassbed's folder; resolve fails only
 * when the first of its two entry points is missing.
 */
#include "PFSDll.h"

#include "GlassbedFolder.h"
#include "WiaSettings.h"

namespace glassbed {

const char* CPFSDll::dll_path(char* buffer) {
    const std::string name = PfsText(kPfsCoreDllName, kPfsCoreDllDefault, kPfsCoreDllChars);
    return GlassbedPathInto(buffer, name.c_str());
}

int32_t CPFSDll::resolve() {
    if (!bind(GetScannerInformation, "GetScannerInformation")) return orv::LastErrorAsHresult();
    bind(GetFlatbedScannerInformation, "GetFlatbedScannerInformation");
    return 0;
}

}  // namespace glassbed
