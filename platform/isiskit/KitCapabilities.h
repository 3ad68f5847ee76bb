// Capability identifiers the kit itself reads from a driver's capability
// table (section 150; a text capability n is asked as n | 0x80000000).
#pragma once

#include <cstdint>

namespace orv::kit::cap {

constexpr uint32_t kSectionRow = 0xFFFFFFFFu;  // opens a section; value: its number
constexpr uint32_t kFreeRow = 0xFFFFFFFEu;
constexpr uint32_t kSection = 150;             // the section the kit reads
constexpr uint32_t kText = 0x80000000u;

constexpr uint32_t kResolutionLow = 5001;
constexpr uint32_t kResolutionHigh = 5002;
constexpr uint32_t kResolutionDefault = 5004;
constexpr uint32_t kResolutionList = 5010;     // 5010, 5011, ... while present
constexpr uint32_t kPageSizeDefault = 3000;    // text "name,width,length"
constexpr uint32_t kPageSizeList = 3001;       // texts, 3001, 3002, ... while present
constexpr uint32_t kDitherList = 1050;         // texts, 1050, 1051, ...
constexpr uint32_t kWindowBits = 11100;        // any of 0x380: windows (tag 1690)
constexpr uint32_t kWindowBitsAny = 0x380;
constexpr uint32_t kManualTimeoutBits = 0x11000;  // both: a manual-feed timeout (tag 1702)
constexpr uint32_t kMaxPages = 11101;
// The feeder the driver describes: the value of its Feeder tag (1 a feeder,
// 2 a flatbed; bits may combine).
constexpr uint32_t kFeeder = 13200;
// Nonzero: the driver writes CCITT Group 3 data (tag 292 gets its number).
constexpr uint32_t kGroup3 = 2003;
// The identification of the STI device: the first kStiIdLength bytes of its
// INQUIRY data against the expected bytes where the mask has a '1'. An
// expected byte 0x20 (a blank) stands for a position the driver left open and
// matches any byte: a table whose expected bytes are all blanks, as a driver
// writes it before it names its device, lets every device of the driver's
// STI names pass.
constexpr uint32_t kStiIdLength = 12000;       // bytes of INQUIRY data compared
constexpr uint32_t kStiIdBytes = 12001;        // text: hexadecimal expected bytes
constexpr uint32_t kStiIdMask = 12002;         // text: '1' for each byte that counts
constexpr uint8_t kStiIdAnyByte = 0x20;
constexpr uint32_t kStiOpenTimeout = 12003;    // ms
constexpr uint32_t kStiWaitTimeout = 12004;    // ms
// The longest the application side waits for the scan thread's next message
// of a page (PIX_DRV_FORWARD, PIX_DRV_DATA with wait, PIX_DRV_EPAGE), ms; it
// must exceed the longest silence of the driver's own steps (a flatbed may
// scan a whole page before its first data, for minutes under emulation).
constexpr uint32_t kScanWaitTimeout = 12005;
constexpr uint32_t kScanWaitDefaultMs = 10 * 60 * 1000;
constexpr int kListMax = 64;                   // entries a numbered list may have

}  // namespace orv::kit::cap
