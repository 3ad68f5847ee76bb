// How the unit starts when it acts as a model of the second family (models 7,
// 11 to 15 and 19 to 21): its NVM, flash sizes, panel and application list.
#pragma once

#include <cstdint>
#include <optional>

#include "Relay.h"

namespace plt470sim {

constexpr std::uint32_t kFamilyNvmLength = 2048;
constexpr std::uint32_t kFamilyPanelTableLength = 40;
constexpr std::uint32_t kFamilyLcdInformationLength = 32;

struct SecondFamilySetup {
    Bytes nvm;                 // 2048 bytes (shorter: zero-filled)
    // NVM cells that keep their bytes whatever is written (a worn cell).
    std::uint16_t nvmStuckFrom = 0, nvmStuckTo = 0;
    Bytes panelParameters;     // flash area 2 starts with these (A bytes)
    Bytes lcdText;             // then the LCD text (B bytes)
    // Sizes READ 0x6A reports instead of the real ones (a unit that lies).
    std::optional<std::uint32_t> reportedPanelSize, reportedLcdSize;
    std::uint8_t flashFlags = 0;  // READ 0x6A byte 1
    Bytes panelTable;          // READ 0x6D: 40 bytes (model 12); word 2 the LCD display's length
    Bytes lcdDisplay;          // READ 0x6E byte 3 = 1 (model 12)
    Bytes lcdInformation;      // READ 0xC1 byte 3 = 1: 32 bytes
    std::uint16_t appListCount = 0;

    SecondFamilySetup();
    bool operator==(const SecondFamilySetup&) const = default;
};

}  // namespace plt470sim
