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
constexpr uint32_t kWindowBits = 11100;
constexpr uint32_t kMaxPages = 11101;
constexpr uint32_t kStiIdLength = 12000;       // bytes of INQUIRY data compared
constexpr uint32_t kStiIdBytes = 12001;        // text: hexadecimal expected bytes
constexpr uint32_t kStiIdMask = 12002;         // text: '1' for each byte that counts
constexpr uint32_t kStiOpenTimeout = 12003;    // ms
constexpr uint32_t kStiWaitTimeout = 12004;    // ms
constexpr int kListMax = 64;                   // entries a numbered list may have

}  // namespace orv::kit::cap
