// The SCSI-2 scanner commands of the earlier flatbed model that the WIA side
// sends, and the sense data the emulation answers with.
#pragma once

#include <cstdint>

namespace wiahost::scsi {

// Opcodes (CDB byte 0).
constexpr uint8_t kTestUnitReady = 0x00;
constexpr uint8_t kRequestSense = 0x03;
constexpr uint8_t kInquiry = 0x12;
constexpr uint8_t kModeSelect6 = 0x15;
constexpr uint8_t kScan = 0x1B;
constexpr uint8_t kSetWindow = 0x24;
constexpr uint8_t kRead10 = 0x28;
constexpr uint8_t kObjectPosition = 0x31;
constexpr uint8_t kVendorD6 = 0xD6;

// Fixed-format sense data.
constexpr uint32_t kSenseBytes = 14;
constexpr uint8_t kSenseValidCurrent = 0xF0;  // byte 0
constexpr uint8_t kSenseIllegalRequest = 0x05;  // byte 2
constexpr uint8_t kSenseIncorrectLength = 0x20;  // byte 2: ILI flag, sense key 0
constexpr uint8_t kSenseAdditionalLength = 6;  // byte 7

// Additional sense codes (byte 12).
constexpr uint8_t kAscInvalidFieldInCdb = 0x24;
constexpr uint8_t kAscInvalidFieldInParameters = 0x26;
constexpr uint8_t kAscSequenceError = 0x2C;

// The shortest parameter lists whose fields are read.
constexpr uint32_t kModeSelectMinimum = 10;  // the unit divisor at bytes 8 and 9
constexpr uint32_t kSetWindowMinimum = 35;   // up to the bits per pixel at byte 34

constexpr uint16_t kMeasurementDivisor = 1200;  // 1/1200 inch
constexpr uint32_t kInquiryBytes = 64;

}  // namespace wiahost::scsi
