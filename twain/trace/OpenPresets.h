// The two identity calls' own work: the presets after MSG_OPENDS and the
// product name of MSG_GET (the combined device's TWAIN name from the ISIS core,
// or the simulation name from setscan.ini).
#pragma once

#include <windows.h>

#include <string>

#include "TwainValue.h"
#include "orv/ScannerInfo.h"
#include "orv/Twain.h"

namespace orv::twain {

// Where a data source of base name B finds its files: "<install>B\".
struct SourcePlaces {
    std::string installFolder;  // with its trailing backslash
    std::string baseName;       // the module's file name without folder and extension ("PLT470")

    std::string Folder() const { return installFolder + baseName + "\\"; }
    std::string PfsIni() const { return Folder() + "PFS.ini"; }
    std::string MagpiePath() const { return Folder() + "magpie.dll"; }
};

// What the open presets need of the wrapper.
class IPresetTarget {
public:
    virtual ~IPresetTarget() = default;
    // SetCapabilityOneValue to the wrapped source under the application's origin.
    virtual TW_UINT16 SetCapabilityOneValue(TW_UINT16 cap, const TwainValue& value) = 0;
    // The temporary-file redirection's install; the target decides whether SMP396 is on.
    virtual void InstallRedirection() = 0;
};

// DG_CONTROL/DAT_IDENTITY/MSG_OPENDS after the wrapped source opened with
// TWRC_SUCCESS: the file presets when "SMP_FromCN_projectQUAVEapp" is set, the
// redirection's install, the file presets and the 200 dpi ones when
// "ZOVrequest20170811" is set ([PFS] of PFS.ini). Preset results are ignored.
// Returns TWRC_SUCCESS.
TW_UINT16 ApplyOpenPresets(const SourcePlaces& places, IPresetTarget& target);

// DG_CONTROL/DAT_IDENTITY/MSG_GET after the wrapped source answered with
// TWRC_SUCCESS: sets ProductName (cut to its 34-byte field) to the simulation
// name when setscan.ini [<base>] "Simulation" is set, else to the core's
// twain_name_with_flatbed. TWRC_FAILURE when the core cannot answer or
// answers no name. A null identity is left alone (TWRC_SUCCESS).
TW_UINT16 SetIdentityProductName(TW_IDENTITY* identity, const SourcePlaces& places);

// Loads "<install><base>\magpie.dll", calls its GetScannerInformation with the
// record and frees it again; the HRESULT of the call, or of the failed load or
// look-up (0x80070000 | last error).
HRESULT CallGetScannerInformation(const SourcePlaces& places, ORVSCANNERINFO* info);

}  // namespace orv::twain
