// Records and exports of the older low-level driver interface (robin.dll):
// standard call, a TRUE/FALSE result, lengths in 1/1200 inch.
#pragma once

#include <cstdint>

#include "orv/Abi.h"

namespace orv {

#pragma pack(push, 1)

// The older scan-parameter record (SetScanParameter, GetScanParameter).
struct ScanParameter {
    uint16_t XRes;              // dpi
    uint16_t YRes;
    uint16_t Left;              // 1/1200 inch
    uint16_t Top;
    uint16_t Width;
    uint16_t Length;
    uint8_t Reserved12[4];
    uint8_t ScanMode;           // the device driver's codes: 0 line art .. 4 colour
    uint8_t Reserved17;
    uint8_t BitsPerPixel;       // 1, 8 or 24
    uint8_t Reserved19[7];
    uint8_t BackScanDirection;
    uint8_t BackScan;           // non-zero: a back-side scan
    uint8_t Reserved28[3];
    uint8_t SkipCalibration;    // non-zero: no calibration needed before this scan
    uint8_t Reserved32[2];
    uint8_t ExtendedFlags;      // bit 0 set by GetScanParameter
    uint8_t Reserved35;
};
ORV_CHECK_SIZE(ScanParameter, 36);
ORV_CHECK_OFFSET(ScanParameter, ScanMode, 16);
ORV_CHECK_OFFSET(ScanParameter, BitsPerPixel, 18);
ORV_CHECK_OFFSET(ScanParameter, BackScanDirection, 26);
ORV_CHECK_OFFSET(ScanParameter, BackScan, 27);
ORV_CHECK_OFFSET(ScanParameter, SkipCalibration, 31);
ORV_CHECK_OFFSET(ScanParameter, ExtendedFlags, 34);

constexpr uint8_t kScanParameterReported = 0x01;  // ExtendedFlags bit of GetScanParameter

// The older ability record. Only the named fields are written; the rest keeps
// what the caller put there.
constexpr uint32_t kAbilityIdentityBytes = 60;  // the device ability's texts, copied as they are
struct ScannerAbility {
    char Identity[32];          // vendor and product texts
    char Revision[8];           // firmware version text
    uint8_t Identity40[20];     // interface texts
    uint8_t Reserved60[12];
    uint32_t DeviceFlags;
    uint8_t Reserved76[4];
    uint32_t TotalCounter;
    uint8_t Reserved84[56];
    char SerialNumber[24];
    uint16_t PowerOffTime;
    uint8_t Reserved166[2];
};
ORV_CHECK_SIZE(ScannerAbility, 168);
ORV_CHECK_OFFSET(ScannerAbility, Revision, 32);
ORV_CHECK_OFFSET(ScannerAbility, DeviceFlags, 72);
ORV_CHECK_OFFSET(ScannerAbility, TotalCounter, 80);
ORV_CHECK_OFFSET(ScannerAbility, SerialNumber, 140);
ORV_CHECK_OFFSET(ScannerAbility, PowerOffTime, 164);

// The service parameters kept in the unit's NVM.
struct ServiceParameter {
    uint32_t Size;         // must be sizeof(ServiceParameter)
    uint32_t LeadingEdge;  // NVM u16 at 20
    uint32_t SideEdge;     // NVM u16 at 22
};
ORV_CHECK_SIZE(ServiceParameter, 12);

// The older button record.
struct RobinButton {
    uint8_t Pressed;   // bit 7: a button was pressed
    uint8_t Reserved;
    uint8_t Buttons;   // kRobinButton2, kRobinButton3
};
ORV_CHECK_SIZE(RobinButton, 3);
constexpr uint8_t kRobinButtonPressed = 0x80;
constexpr uint8_t kRobinButton2 = 0x08;
constexpr uint8_t kRobinButton3 = 0x10;

#pragma pack(pop)

namespace robin {

constexpr const char* kLibraryName = "robin.dll";

using NoArgFn = int(ORV_STDCALL*)();
using OneArgFn = int(ORV_STDCALL*)(uint32_t);
using GetScannerAbilityExFn = int(ORV_STDCALL*)(ScannerAbility*);
using ScanParameterFn = int(ORV_STDCALL*)(ScanParameter*);
using ReadScanFn = int(ORV_STDCALL*)(uint8_t* status, uint8_t* buffer, uint32_t count);
using GetScannerStatusFn = int(ORV_STDCALL*)(uint8_t* status);
using ReadPushButtonFn = int(ORV_STDCALL*)(RobinButton*);
using SetSecondGammaFn = int(ORV_STDCALL*)(const uint8_t* table, uint32_t channel, uint32_t third);
using SetPowerOffTimeFn = int(ORV_STDCALL*)(uint16_t time);
using ServiceParameterFn = int(ORV_STDCALL*)(ServiceParameter*);

}  // namespace robin

}  // namespace orv
