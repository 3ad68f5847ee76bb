// Exports of the older interface with no counterpart on this unit: they touch
// nothing and answer a fixed result. Each keeps its argument count, so that
// callers' stacks stay balanced.
#include <cstdint>

#include "orv/Abi.h"

#define ROBIN_STUB0(name, result) \
    extern "C" int ORV_STDCALL name() { return result; }
#define ROBIN_STUB1(name, result) \
    extern "C" int ORV_STDCALL name(uint32_t) { return result; }
#define ROBIN_STUB2(name, result) \
    extern "C" int ORV_STDCALL name(uint32_t, uint32_t) { return result; }
#define ROBIN_STUB3(name, result) \
    extern "C" int ORV_STDCALL name(uint32_t, uint32_t, uint32_t) { return result; }
#define ROBIN_STUB4(name, result) \
    extern "C" int ORV_STDCALL name(uint32_t, uint32_t, uint32_t, uint32_t) { return result; }
#define ROBIN_STUB6(name, result) \
    extern "C" int ORV_STDCALL name(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return result; }

constexpr int kDone = 1;    // the device driver does this itself
constexpr int kAbsent = 0;  // the unit has no such function

// The device driver finds the unit in InitializeDriver and calibrates when the
// scan parameters ask for it.
ROBIN_STUB1(FindScannerEx, kDone)
ROBIN_STUB3(DoCalibration, kDone)
ROBIN_STUB1(GetDataStatus, kDone)
ROBIN_STUB1(GetCalibrationStatus, kDone)

// Callers scan with StartScanEx and StopScanEx.
ROBIN_STUB0(StartScan, kAbsent)
ROBIN_STUB0(StopScan, kAbsent)
ROBIN_STUB0(SetSwStopButton, kAbsent)

ROBIN_STUB1(GetADFMode, kAbsent)
ROBIN_STUB1(GetTPUMode, kAbsent)
ROBIN_STUB1(SetTPUMode, kAbsent)
ROBIN_STUB1(ResetScannerParameter, kAbsent)
ROBIN_STUB1(SetAGData, kAbsent)
ROBIN_STUB1(GetAGData, kAbsent)
ROBIN_STUB1(InitialButton, kAbsent)
ROBIN_STUB1(SetMaskingTable, kAbsent)
ROBIN_STUB1(GetCarriagePosition, kAbsent)
ROBIN_STUB1(SetLCDBackLight, kAbsent)
ROBIN_STUB1(GetSensorStatus, kAbsent)
ROBIN_STUB1(SwitchSolenoid, kAbsent)
ROBIN_STUB1(GetUsbPowerOnStatus, kAbsent)
ROBIN_STUB1(SetUsbPowerOnStatus, kAbsent)

ROBIN_STUB2(SetBitmapData, kAbsent)
ROBIN_STUB2(SendLogInUserInfo, kAbsent)

ROBIN_STUB3(SetFirstGamma, kAbsent)

ROBIN_STUB4(TestScanner, kAbsent)
ROBIN_STUB4(DuplexReadScan, kAbsent)

ROBIN_STUB6(GetShadingData, kAbsent)
ROBIN_STUB6(SetShadingData, kAbsent)
