// The holder of robin.dll (the older low-level driver interface), loaded from
// Glassbed's own folder.
#pragma once

#include <cstdint>

#include "OrvDll.h"
#include "orv/RobinRecords.h"

namespace glassbed {

// The data-status record that calibration reads (only logged).
struct DataStatus {
    uint32_t MagnifiedWidth;
    uint32_t MagnifiedLength;
    uint32_t ScanDataAvailable;
};
// Three 32-bit fields make 3 x 4 = 12 bytes. Robin gets a pointer to this record, so its size and
// field order must stay as they are.
ORV_CHECK_SIZE(DataStatus, 12);

namespace lld {
using NoArgFn = int(ORV_STDCALL*)();
using FindScannerExFn = int(ORV_STDCALL*)(const char* deviceName);
using OneArgFn = int(ORV_STDCALL*)(uint32_t);
using GetScannerAbilityExFn = int(ORV_STDCALL*)(orv::ScannerAbility*);
using ScanParameterFn = int(ORV_STDCALL*)(orv::ScanParameter*);
using DoCalibrationFn = int(ORV_STDCALL*)(uint32_t, uint32_t, uint32_t);
using GetCalibrationStatusFn = int(ORV_STDCALL*)(uint32_t* status);
using ScanControlFn = int(ORV_STDCALL*)(void* eightZeroBytes);
using ReadScanFn = int(ORV_STDCALL*)(uint8_t* status, uint8_t* buffer, uint32_t bytes);
using GetScannerStatusFn = int(ORV_STDCALL*)(uint8_t* status);
using ReadPushButtonFn = int(ORV_STDCALL*)(void* record);
using SetSecondGammaFn = int(ORV_STDCALL*)(const uint16_t* table, uint32_t channel, uint32_t entries);
using GetDataStatusFn = int(ORV_STDCALL*)(DataStatus*);
using SetPowerOffTimeFn = int(ORV_STDCALL*)(uint16_t time);
}  // namespace lld

// The pointers are null until resolve binds them, so they may be called only after a successful
// load. Each type must match the library's entry exactly, calling convention included, because
// nothing checks a mismatch at run time. CLLDCtrl takes a nonzero return as success.
class CLLDDll : public orv::COrvDll {
public:
    // The 18 entries in their order, each required; then SetPowerOffTime, optional.
    int32_t resolve() override;
    const char* dll_path(char* buffer) override;

    lld::FindScannerExFn FindScannerEx = nullptr;
    // Starts the driver for the whole process; CLLDCtrl counts its users so that TerminateDriver
    // is called by the last one only.
    lld::NoArgFn InitializeDriver = nullptr;
    lld::NoArgFn InitializeScanner = nullptr;
    lld::NoArgFn TerminateDriver = nullptr;
    lld::GetScannerAbilityExFn GetScannerAbilityEx = nullptr;
    lld::OneArgFn GetTPUMode = nullptr;  // bound, never called
    lld::OneArgFn SetTPUMode = nullptr;  // bound, never called
    lld::ScanParameterFn SetScanParameter = nullptr;
    lld::ScanParameterFn GetScanParameter = nullptr;
    lld::DoCalibrationFn DoCalibration = nullptr;
    lld::GetCalibrationStatusFn GetCalibrationStatus = nullptr;
    // Needs a StopScanEx afterwards even when it answers FALSE.
    lld::ScanControlFn StartScanEx = nullptr;
    lld::ReadScanFn ReadScan = nullptr;
    lld::ScanControlFn StopScanEx = nullptr;
    // Asked after another entry has failed, to learn the reason: the other entries' return values
    // say only yes or no.
    lld::GetScannerStatusFn GetScannerStatus = nullptr;
    lld::ReadPushButtonFn ReadPushButton = nullptr;
    lld::SetSecondGammaFn SetSecondGamma = nullptr;
    lld::GetDataStatusFn GetDataStatus = nullptr;
    // May still be null after a successful resolve, so test it before calling.
    lld::SetPowerOffTimeFn SetPowerOffTime = nullptr;
};

}  // namespace glassbed
