// The device driver (kestrel.dll beside this module) and the 16 of its exports
// that the older interface is built on.
#pragma once

#include <windows.h>

#include "OrvDll.h"
#include "orv/KestrelApi.h"

namespace robin {

class CLLDDll : public orv::COrvDll {
public:
    // The folder of the module `owner` names the driver's location.
    void set_owner(HMODULE owner) { m_owner = owner; }

    int32_t resolve() override;
    const char* dll_path(char* buffer) override;

    orv::kestrel::InitializeDriverFn InitializeDriver = nullptr;
    orv::kestrel::InitializeScannerFn InitializeScanner = nullptr;
    orv::kestrel::TerminateDriverFn TerminateDriver = nullptr;
    orv::kestrel::GetScannerAbilityExFn GetScannerAbilityEx = nullptr;
    orv::kestrel::SetScanParameterFn SetScanParameter = nullptr;
    orv::kestrel::StartScanFn StartScan = nullptr;
    orv::kestrel::ReadScanFn ReadScan = nullptr;
    orv::kestrel::StopScanFn StopScan = nullptr;
    orv::kestrel::SetGammaTableFn SetGammaTable = nullptr;
    orv::kestrel::GetScannerStatusExFn GetScannerStatusEx = nullptr;
    orv::kestrel::ReadNVMDataFn ReadNVMData = nullptr;
    orv::kestrel::WriteNVMDataFn WriteNVMData = nullptr;
    orv::kestrel::SetPowerOffTimeFn SetPowerOffTime = nullptr;
    orv::kestrel::InitialButtonFn InitialButton = nullptr;
    orv::kestrel::ReadPushButtonFn ReadPushButton = nullptr;
    orv::kestrel::LampFn ResetPushButton = nullptr;

private:
    HMODULE m_owner = nullptr;
};

// The process's one instance, made at module start and gone at module end.
CLLDDll& Lld();

}  // namespace robin
