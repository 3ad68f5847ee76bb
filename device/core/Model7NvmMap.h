// Where the second model family keeps its values in the unit's 2048-byte NVM.
#pragma once

#include <cstdint>

namespace kestrel::nvm7 {

constexpr uint32_t kBytes = 2048;
constexpr uint32_t kPieceBytes = 128;  // the image goes out in pieces of this size

constexpr uint16_t kEdgeKind0 = 16;     // two 16-bit values, big-endian
constexpr uint16_t kEdgeKind1 = 20;
constexpr uint16_t kEdgeKind5 = 24;
constexpr uint16_t kDate = 28;          // month, day, year: 16 bits each
constexpr uint16_t kTestWord = 36;
constexpr uint16_t kText = 46;          // the text given to InitializeNVM
constexpr uint32_t kTextBytes = 24;
constexpr uint16_t kImageMarker = 71;   // 0x0F in a fresh image
constexpr uint8_t kImageMarkerValue = 0x0F;
constexpr uint16_t kStructureHeader = 72;  // when the record carries no tables
constexpr uint16_t kTableCount = 78;       // n, then 1
constexpr uint16_t kSecondTable = 144;
constexpr uint16_t kFirstTableDefault = 128;
constexpr uint16_t kFirstTableChoices[4] = {0, 80, 96, 112};  // by bits 3-4 of header byte 0
constexpr uint16_t kErasedFrom = 1792;     // 0xFF up to the signature
constexpr uint16_t kSignature = 2044;      // DE AD BE EF
constexpr uint8_t kSignatureBytes[4] = {0xDE, 0xAD, 0xBE, 0xEF};
constexpr uint8_t kNoTablesHeader[8] = {0x00, 0x00, 0x00, 0xFF, 0x00, 0x01, 0x00, 0x01};

// TestNVM's addresses and the value each gets for the test.
struct TestWord {
    uint16_t address;
    uint16_t value;
};
constexpr TestWord kTestWords[3] = {{16, 10}, {28, 20}, {36, 30}};

}  // namespace kestrel::nvm7
