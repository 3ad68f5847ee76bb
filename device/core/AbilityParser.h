// The unit's abilities as the INQUIRY data report them.
#pragma once

#include <cstdint>

#include "orv/LldRecords.h"

namespace kestrel {

// Transport interface types as the transport reports them.
enum TransportInterface : int { kIfUsb = 1, kIf1394 = 2, kIfAspi = 3, kIfScsi = 4, kIfNetwork = 5 };

// Limits the unit's maximum sizes must exceed.
constexpr uint16_t kMinLimit1 = 1900;
constexpr uint16_t kMinLimit2 = 2550;
constexpr uint32_t kFeatureFlagsBase = 0x02412BD7;

// Model flags derived from INQUIRY (the internal word of the generic model).
enum ModelFlag : uint32_t {
    kModelAccessoryDetection = 0x20,
    kModelOptionFromParameter = 0x200,  // set by SetScanParameter
    kModelSubtype = 0x800,              // set only by GetScannerAbilityEx
    kModelInterleavedDuplex = 0x2000000,
};

// Prepares the model's INQUIRY copy for use (bytes 15 and 31 become 0).
void PrepareInquiry(uint8_t* inquiry /* 96 bytes */);

// The model flags after an ability call; `extended` for GetScannerAbilityEx.
uint32_t ModelFlagsFromInquiry(const uint8_t* inquiry, uint32_t current, bool extended);

// Fills the record; false when the limits are not above 1900 and 2550 (the
// record is filled all the same).
bool FillScannerAbility(const uint8_t* inquiry, int interfaceType, orv::LldScannerAbility& out);
bool FillScannerAbilityOld(const uint8_t* inquiry, orv::LldScannerAbilityOld& out);

// Copies `length` bytes of text and clears trailing spaces and NULs.
void CopyTrimmed(char* out, const uint8_t* in, int length);

}  // namespace kestrel
