// The command blocks the unit understands. Every command goes to the unit as
// exactly 10 bytes; shorter (6-byte) commands are zero-padded.
#pragma once

#include <array>
#include <cstdint>

namespace kestrel {

constexpr int kCdbBytes = 10;
using CommandBlock10 = std::array<uint8_t, kCdbBytes>;

enum ScsiOpcode : uint8_t {
    kOpTestUnitReady = 0x00,
    kOpRequestSense = 0x03,
    kOpStatusRead = 0x08,  // the unit's vendor 6-byte status read
    kOpInquiry = 0x12,
    kOpReserveUnit = 0x16,
    kOpReleaseUnit = 0x17,
    kOpScan = 0x1B,
    kOpSetWindow = 0x24,
    kOpRead10 = 0x28,
    kOpSend10 = 0x2A,
    kOpObjectPosition = 0x31,
};

constexpr uint8_t kSenseBytes = 22;          // REQUEST SENSE allocation length
// The fixed-format sense data the unit returns to REQUEST SENSE: byte 0 the
// response code, byte 2 bits 0-3 the sense key, bytes 3-6 the information
// (big-endian), bytes 12 and 13 ASC and ASCQ; the rest is not read.
using LldSenseData = uint8_t[kSenseBytes];
constexpr uint8_t kInquiryBytes = 96;        // INQUIRY allocation length
constexpr uint32_t kWindowDataBytes = 70;    // SET WINDOW: 8-byte header + one 62-byte window
// READ(10)/SEND(10) carry their length in 24 bits: 16 MiB and more cannot be said.
constexpr uint32_t kMaxTransferLength = 0xFFFFFF;
// READ(10) carries these two constant bytes where SEND(10) has its qualifier.
constexpr uint8_t kRead10Byte4 = 0x0A;
constexpr uint8_t kRead10Byte5 = 0x0D;

CommandBlock10 SixByteCommand(uint8_t opcode, uint8_t byte4 = 0);
inline CommandBlock10 TestUnitReadyBlock() { return SixByteCommand(kOpTestUnitReady); }
inline CommandBlock10 RequestSenseBlock() { return SixByteCommand(kOpRequestSense, kSenseBytes); }
inline CommandBlock10 InquiryBlock() { return SixByteCommand(kOpInquiry, kInquiryBytes); }
inline CommandBlock10 ReserveUnitBlock() { return SixByteCommand(kOpReserveUnit); }
inline CommandBlock10 ReleaseUnitBlock() { return SixByteCommand(kOpReleaseUnit); }
CommandBlock10 SetWindowBlock(uint32_t length = kWindowDataBytes);
CommandBlock10 ObjectPositionBlock(uint8_t code);
// Status read: byte 3 selects the item, byte 4 the length.
CommandBlock10 StatusReadBlock(uint8_t item, uint8_t length);
// SCAN: byte 4 = 1, byte 5 = option bits; bytes 6-9 the transfer size (network only).
CommandBlock10 ScanBlock(uint8_t control, uint32_t totalBytes = 0);

// False when the length does not fit the 24-bit field (the block is left zeroed).
bool BuildRead10(uint8_t dataType, uint8_t qualifier, uint32_t length, CommandBlock10& block);
bool BuildSend10(uint8_t dataType, uint16_t qualifier, uint32_t length, CommandBlock10& block);

// The second transport set: an image READ (type 0) carries its whole 32-bit
// length in bytes 6-9; any other type the 24-bit length and a zero byte 9.
bool BuildRead10Second(uint8_t dataType, uint8_t byte3, uint32_t length, CommandBlock10& block);
// The second set's extended READ: the 16-bit qualifier in bytes 4-5 low byte first.
bool BuildRead10Ex(uint8_t dataType, uint16_t qualifier, uint32_t length, CommandBlock10& block);
// The extended SEND: byte 3 given, the qualifier big-endian.
bool BuildSend10Ex(uint8_t dataType, uint8_t byte3, uint16_t qualifier, uint32_t length, CommandBlock10& block);

// Copies a command block of any length (at most 10 bytes used) into a zeroed 10-byte block.
CommandBlock10 PadCommandBlock(const uint8_t* cdb, uint32_t length);

}  // namespace kestrel
