/*
 * Writes the settings a device test depends on to the PFS.ini file and the current user's
 * registry, and builds scan requests and blank images. Both settings outlive the test process, so
 * a test that sets one has to remove it again by passing null. The registry helper picks the value
 * type from a prefix in its argument.
 */
#include "DeviceTestSupport.h"

#include <cstring>

#include "FlatbedSettings.h"
#include "RobinDoubleControl.h"

namespace glassbedtest {

void SetPfs(const char* key, const char* value) {
    // The name is appended directly, so the folder must already end in a separator.
    const std::string path = ProgramFolder() + "PFS.ini";
    WritePrivateProfileStringA("PFS", key, value, path.c_str());
}

void ClearPfs() {
    for (const char* key : {glassbed::kReadLineKey, glassbed::kFindScannerLoopKey, glassbed::kBackScanModeKey})
        SetPfs(key, nullptr);
}

void SetAlwaysDoCalibration(const char* value) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, glassbed::kUserSwitchesKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    const char* name = glassbed::kAlwaysDoCalibrationValue;
    // "dword:1" stores the number 1 and "sz:1" stores the text "1" with its terminator, two bytes.
    // Text with neither prefix leaves the registry value as it was.
    if (value == nullptr) {
        RegDeleteValueA(key, name);
    } else if (std::strncmp(value, "dword:", 6) == 0) {
        const DWORD number = static_cast<DWORD>(std::atoi(value + 6));
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
    } else if (std::strncmp(value, "sz:", 3) == 0) {
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value + 3),
                       static_cast<DWORD>(std::strlen(value + 3) + 1));
    }
    RegCloseKey(key);
}

glassbed::FlatbedScanSettings Request(int32_t spp) {
    glassbed::FlatbedScanSettings r{};
    // With 1200 units to the inch, 2400 by 1200 is 2 by 1 inches, or 600 by 300 pixels at 300 dpi.
    r.width = 2400;
    r.length = 1200;
    r.left = 0;
    r.top = 0;
    r.xres = 300;
    r.yres = 300;
    r.spp = spp;
    r.bps = 8;
    r.back = 0;
    r.unit = 1200;
    return r;
}

orv::CImg* NewImage(int32_t width, int32_t length, int32_t bpp) {
    orv::ImageInfo info;
    info.width = width;
    info.length = length;
    info.xres = info.yres = 300;
    info.bpp = bpp;
    return orv::create_image(info);
}

}  // namespace glassbedtest
