// The second model family's front panel: the flash information record's
// sizes, the panel area, model 12's panel key table and key sequences, and
// the LCD records. Every length the unit reports is checked before use.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrel {

constexpr uint32_t kFlashInfoBytes = 40;
constexpr uint32_t kPanelParameterCount = 3;   // parameters 2, 1 and 0, in that order
constexpr uint32_t kPanelLcdLimit = 80;        // the family's longest LCD text
constexpr uint32_t kFlashAreaLimit = 0xFFFFFF; // a READ(10) length field

// The first four sizes of the flash information record (bytes 2-17, big-endian).
struct FlashSizes {
    uint32_t panel;   // A: panel parameters
    uint32_t lcd;     // B: LCD text
    uint32_t prnu;    // C
    uint32_t debug;   // D
    uint8_t flags;    // byte 1
};
FlashSizes ParseFlashSizes(const uint8_t* info /* 40 bytes */);

// The panel area (A + B bytes) can be read: A holds the three parameters and
// A + B fits a READ. Computed in 64 bits.
bool PanelAreaUsable(const FlashSizes& sizes);

// Model 12's 40-byte panel key table: words 1 to 16 turned to host order.
constexpr uint32_t kPanelTableBytes = 40;
void DecodePanelTable(const uint8_t* raw, uint8_t* table /* 40 bytes */);
uint16_t PanelTableWord(const uint8_t* table, unsigned index);

// ReadLcdInformation's 8-byte record from the unit's 32 bytes.
constexpr uint32_t kLcdInformationBytes = 32;
void DecodeLcdInformation(const uint8_t* reply, uint8_t* record /* 8 bytes */);

// SendPrintableArea: the first four 16-bit values big-endian, the rest as given.
constexpr uint32_t kPrintableAreaBytes = 12;
void EncodePrintableArea(const uint8_t* area, uint8_t* out /* 12 bytes */);

// Model 12's panel key codes.
enum PanelKey : uint16_t {
    kKeyMenu = 0xFBF7,
    kKeyNext = 0xFBFB,
    kKeyEnter = 0xFBFE,
    kKeyOpen = 0xEFEF,
    kKeyStart = 0xEFFB,
};
constexpr uint16_t kDigitKeys[10] = {0xF7F7, 0xF7FB, 0xF7FE, 0xF7EF, 0xFBDF,
                                     0xF7FD, 0xF7DF, 0xFBBF, 0xF77F, 0xF7BF};
// The keys SetSimulatePushButton presses for its four request bytes
// (function, menu item, sub-choice, number); false for an unlisted function,
// item or sub-choice, so nothing is pressed.
bool PlanSimulatedKeys(const uint8_t* request, std::vector<uint16_t>& keys);

}  // namespace kestrel
