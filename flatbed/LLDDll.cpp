/*
 * Gives the base library holder the path of robin and binds its entries, failing when a required
 * one is missing.
 */
#include "LLDDll.h"

#include "GlassbedFolder.h"

namespace glassbed {

const char* CLLDDll::dll_path(char* buffer) { return GlassbedPathInto(buffer, orv::robin::kLibraryName); }

int32_t CLLDDll::resolve() {
    // The chain stops at the first missing entry, so no later lookup can overwrite the last error
    // that is returned below. The entries after it keep their earlier value, which is null in a
    // new holder.
    const bool all = bind(FindScannerEx, "FindScannerEx") && bind(InitializeDriver, "InitializeDriver") &&
                     bind(InitializeScanner, "InitializeScanner") && bind(TerminateDriver, "TerminateDriver") &&
                     bind(GetScannerAbilityEx, "GetScannerAbilityEx") && bind(GetTPUMode, "GetTPUMode") &&
                     bind(SetTPUMode, "SetTPUMode") && bind(SetScanParameter, "SetScanParameter") &&
                     bind(GetScanParameter, "GetScanParameter") && bind(DoCalibration, "DoCalibration") &&
                     bind(GetCalibrationStatus, "GetCalibrationStatus") && bind(StartScanEx, "StartScanEx") &&
                     bind(ReadScan, "ReadScan") && bind(StopScanEx, "StopScanEx") &&
                     bind(GetScannerStatus, "GetScannerStatus") && bind(ReadPushButton, "ReadPushButton") &&
                     bind(SetSecondGamma, "SetSecondGamma") && bind(GetDataStatus, "GetDataStatus");
    if (!all) return orv::LastErrorAsHresult();
    // Older robin builds have no power-off time: the entry stays null.
    bind(SetPowerOffTime, "SetPowerOffTime");
    return 0;
}

}  // namespace glassbed
