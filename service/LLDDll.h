// The holder of robin.dll for the service tool: "<install folder>PLT470\robin.dll"
// and the 21 names the tool binds (it calls eight of them).
#pragma once

#include <windows.h>

#include "OrvDll.h"
#include "orv/RobinRecords.h"

namespace heron {

// Install folder (kind 0) into a zeroed buffer of MAX_PATH characters, with a
// trailing backslash: HKLM "SOFTWARE\Norvi Electronics Inc." default value, else
// "ProgramFilesDir" plus "\Norvi Electronics\". 0 or the failing read's error.
int GetInstallFolder(int kind, wchar_t* buffer);

class CLLDDll : public orv::COrvDllW {
public:
    int32_t resolve() override;
    const wchar_t* dll_path(wchar_t* buffer) override;

    orv::robin::OneArgFn FindScannerEx = nullptr;
    orv::robin::NoArgFn InitializeDriver = nullptr;
    orv::robin::NoArgFn InitializeScanner = nullptr;
    orv::robin::NoArgFn TerminateDriver = nullptr;
    orv::robin::GetScannerAbilityExFn GetScannerAbilityEx = nullptr;
    orv::robin::NoArgFn GetTPUMode = nullptr;
    orv::robin::OneArgFn SetTPUMode = nullptr;
    orv::robin::ScanParameterFn SetScanParameter = nullptr;
    orv::robin::ScanParameterFn GetScanParameter = nullptr;
    orv::robin::NoArgFn DoCalibration = nullptr;
    orv::robin::NoArgFn GetCalibrationStatus = nullptr;
    orv::robin::OneArgFn StartScanEx = nullptr;
    orv::robin::ReadScanFn ReadScan = nullptr;
    orv::robin::OneArgFn StopScanEx = nullptr;
    orv::robin::GetScannerStatusFn GetScannerStatus = nullptr;
    orv::robin::ReadPushButtonFn ReadPushButton = nullptr;
    orv::robin::SetSecondGammaFn SetSecondGamma = nullptr;
    orv::robin::NoArgFn GetDataStatus = nullptr;
    orv::robin::ServiceParameterFn SetServiceParameter = nullptr;
    orv::robin::ServiceParameterFn GetServiceParameter = nullptr;
    orv::robin::SetPowerOffTimeFn SetPowerOffTime = nullptr;
};

}  // namespace heron
