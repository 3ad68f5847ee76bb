/*
 * Does the wrapper's extra work on two identity calls: sending presets after an open and replacing
 * the product name. Both are steered by ini files that are read anew on each call, where a missing
 * file or key counts as 0. The name comes from setscan.ini in simulation, otherwise from the core,
 * which is loaded just for that one question.
 */
#include "OpenPresets.h"

#include <algorithm>
#include <cstring>

#include "InfoLog.h"
#include "OpenPresetList.h"
#include "SimulationName.h"

namespace orv::twain {

namespace {

constexpr const char* kPfsSection = "PFS";
constexpr const char* kKeyQuavePresets = "SMP_FromCN_projectQUAVEapp";
constexpr const char* kKeyZovPresets = "ZOVrequest20170811";
constexpr const char* kSetscanFile = "setscan.ini";
constexpr const char* kKeySimulation = "Simulation";
constexpr const char* kKeyFeederDriverName = "FeederDriverName";
constexpr const char* kGetScannerInformation = "GetScannerInformation";

using GetScannerInformationFn = HRESULT(ORV_STDCALL*)(ORVSCANNERINFO* info);

void SendPresets(const std::vector<Preset>& presets, IPresetTarget& target) {
    // A refused preset stops neither the others nor the open.
    for (const Preset& preset : presets) target.SetCapabilityOneValue(preset.cap, preset.value);
}

// Gives "C:\Windows\setscan.ini" for "C:\Windows". If the folder can't be had or doesn't fit, the
// bare name is returned, which the profile functions look up in the Windows folder themselves.
std::string SetscanPath() {
    char windows[MAX_PATH] = "";
    const UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return kSetscanFile;
    std::string path = windows;
    if (path.back() != '\\') path += '\\';
    return path + kSetscanFile;
}

// Error 126 becomes 0x8007007E. Call it right after the failure, before logging or FreeLibrary can
// change the last error.
HRESULT LastErrorResult() {
    const DWORD error = GetLastError();
    return error == 0 ? S_OK : static_cast<HRESULT>(0x80070000u | (error & 0xFFFF));
}

void SetProductName(TW_IDENTITY* identity, const std::string& name) {
    // The field keeps 33 characters and its zero.
    const size_t n = std::min(name.size(), sizeof identity->ProductName - 1);
    std::memcpy(identity->ProductName, name.data(), n);
    // Clears the rest of the field, so nothing of a longer old name stays behind: a 6-character
    // name is followed by 28 zeros.
    std::memset(identity->ProductName + n, 0, sizeof identity->ProductName - n);
}

}  // namespace

TW_UINT16 ApplyOpenPresets(const SourcePlaces& places, IPresetTarget& target) {
    const std::string pfs = places.PfsIni();
    if (GetPrivateProfileIntA(kPfsSection, kKeyQuavePresets, 0, pfs.c_str()) != 0) SendPresets(FilePresets(), target);
    // Sits between the two preset groups: the first is sent before the redirection is installed,
    // the second after it.
    target.InstallRedirection();
    if (GetPrivateProfileIntA(kPfsSection, kKeyZovPresets, 0, pfs.c_str()) != 0)
        SendPresets(Resolution200Presets(), target);
    return TWRC_SUCCESS;
}

HRESULT CallGetScannerInformation(const SourcePlaces& places, ORVSCANNERINFO* info) {
    LogTrace("GetScannerInfo start");
    const std::string path = places.MagpiePath();
    HMODULE core = LoadLibraryA(path.c_str());
    if (!core) {
        const HRESULT hr = LastErrorResult();
        LogTrace("LoadLibrary(%s) Error", path.c_str());
        return hr;
    }
    auto get = reinterpret_cast<GetScannerInformationFn>(
        reinterpret_cast<void*>(GetProcAddress(core, kGetScannerInformation)));
    if (!get) {
        const HRESULT hr = LastErrorResult();
        LogTrace("GetProcAddress Error");
        FreeLibrary(core);
        return hr;
    }
    const HRESULT hr = get(info);
    // The answer lies in the caller's record, so it outlives the core.
    FreeLibrary(core);
    LogTrace("GetScannerInfo end hr = %08X", static_cast<unsigned>(hr));
    return hr;
}

TW_UINT16 SetIdentityProductName(TW_IDENTITY* identity, const SourcePlaces& places) {
    if (!identity) return TWRC_SUCCESS;
    const std::string setscan = SetscanPath();
    const char* section = places.baseName.c_str();
    if (GetPrivateProfileIntA(section, kKeySimulation, 0, setscan.c_str()) != 0) {
        char driver[kFeederDriverNameChars + 1] = "";
        GetPrivateProfileStringA(section, kKeyFeederDriverName, kDefaultFeederDriverName, driver, sizeof driver,
                                 setscan.c_str());
        SetProductName(identity, SimulationName(driver));
        return TWRC_SUCCESS;
    }

    // Zeroed, so a core that fills in nothing is caught below as an empty name.
    ORVSCANNERINFO info{};
    info.size = sizeof info;
    info.simulation = 0;
    const HRESULT hr = CallGetScannerInformation(places, &info);
    if (hr < 0) {
        LogTrace("GetScannerInfo hr = %08X", static_cast<unsigned>(hr));
        return TWRC_FAILURE;
    }
    if (info.twain_name_with_flatbed[0] == '\0') {
        LogTrace("twain_name_with_flatbed = NULL");
        return TWRC_FAILURE;
    }
    // The field may be full without a closing zero, so its size bounds the length.
    const std::string name(info.twain_name_with_flatbed,
                           strnlen(info.twain_name_with_flatbed, sizeof info.twain_name_with_flatbed));
    // Logged before the change, while the old name is still in the identity.
    LogTrace("Set Name [before = %s], [after = %s]",
             std::string(identity->ProductName, strnlen(identity->ProductName, sizeof identity->ProductName)).c_str(),
             name.c_str());
    SetProductName(identity, name);
    return TWRC_SUCCESS;
}

}  // namespace orv::twain
