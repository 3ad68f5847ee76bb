// The scanner information record that the ISIS core's GetScannerInformation
// fills (callers: the core, the TWAIN data source, the WIA driver object).
#pragma once

#include <cstdint>

#include "orv/Abi.h"

namespace orv {

#pragma pack(push, 1)
struct ORVSCANNERINFO {
    uint32_t size;                        // 1288, set by the caller
    uint8_t simulation;                   // set by the caller: non-zero asks for a simulated description
    char full_name[128];
    char name_on_none[128];
    char name_with_flatbed[128];
    char name[128];
    char feeder_usb_name[128];            // empty: no host scanner
    char twain_name_with_flatbed[128];
    char twain_name[128];
    char feeder_scanner_name[32];
    char feeder_driver_name[32];
    char flatbed_sti_name[64];            // empty: no flatbed
    uint8_t reserved1;
    wchar_t device_key[128];
    uint8_t reserved2[2];
};
#pragma pack(pop)
static_assert(sizeof(wchar_t) == 2, "the record holds 16-bit wide text");
ORV_CHECK_SIZE(ORVSCANNERINFO, 1288);
ORV_CHECK_OFFSET(ORVSCANNERINFO, full_name, 5);
ORV_CHECK_OFFSET(ORVSCANNERINFO, name_with_flatbed, 261);
ORV_CHECK_OFFSET(ORVSCANNERINFO, feeder_usb_name, 517);
ORV_CHECK_OFFSET(ORVSCANNERINFO, twain_name_with_flatbed, 645);
ORV_CHECK_OFFSET(ORVSCANNERINFO, feeder_scanner_name, 901);
ORV_CHECK_OFFSET(ORVSCANNERINFO, feeder_driver_name, 933);
ORV_CHECK_OFFSET(ORVSCANNERINFO, flatbed_sti_name, 965);
ORV_CHECK_OFFSET(ORVSCANNERINFO, device_key, 1030);

constexpr uint32_t kScannerInfoSize = 1288;

}  // namespace orv
