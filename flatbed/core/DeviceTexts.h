// The texts that the device object answers from the older ability record:
// firmware version (two forms) and serial number. No Windows header.
#pragma once

#include "orv/RobinRecords.h"

namespace glassbed {

constexpr int kFirmwareTextBytes = 8;   // at most 7 characters and the terminator
constexpr int kSerialTextBytes = 24;    // at most 23 characters and the terminator

// `Revision`, at most 7 characters.
void FirmwareText(const orv::ScannerAbility& ability, char (&out)[kFirmwareTextBytes]);

// The first form: the text that starts at `Revision`, cut at its first "USB",
// from its seventh character on, at most 7 characters (empty when the text is
// shorter than seven characters).
void FirmwareTextFirstForm(const orv::ScannerAbility& ability, char (&out)[kFirmwareTextBytes]);

// `SerialNumber` with its last byte taken as the terminator.
void SerialNumberText(const orv::ScannerAbility& ability, char (&out)[kSerialTextBytes]);

}  // namespace glassbed
