// The unit's state as a model of the second family: its 2048-byte NVM (5/26
// beyond it), the flash information record and panel area, the panel key
// table, the LCD, the application list and the keys pressed on the panel.
// The flash areas other than the panel's, the calibration data, the colour
// matrix, the ASIC registers and the firmware are FamilyFlash's, which
// answers first.
#pragma once

#include <cstdint>
#include <vector>

#include "SecondFamilySetup.h"

namespace plt470sim {

struct Command;

// One panel key the host sent: SEND 0x6E with qualifier 3 (a simulated press)
// or with byte 3 = 3 (a button identity).
struct PanelKeyPress {
    std::uint16_t code;
    bool buttonId;
};

class SecondFamily {
public:
    SecondFamily(const SecondFamilySetup& setup, unsigned model);

    // Whether the family knows the data type at all (others: 5/20).
    bool knowsRead(std::uint8_t dataType) const;
    bool knowsSend(std::uint8_t dataType) const;
    // True when the command was this state's to answer.
    bool read(Command& command);
    bool send(Command& command);

    const Bytes& nvm() const { return nvm_; }
    const Bytes& panelParameters() const { return panelParameters_; }
    const Bytes& lcdText() const { return lcdText_; }
    const std::vector<PanelKeyPress>& keys() const { return keys_; }
    std::uint16_t appListCount() const { return appListCount_; }
    const Bytes& appListData() const { return appListData_; }
    bool appListKeyAccepted() const { return appListKey_; }
    const Bytes& printableArea() const { return printableArea_; }
    int lightMode() const { return lightMode_; }

private:
    bool model12() const;
    void writeNvm(Command& command);

    unsigned model_;
    Bytes nvm_;
    std::uint16_t nvmAddress_ = 0;
    std::uint16_t stuckFrom_, stuckTo_;
    Bytes panelParameters_;
    Bytes lcdText_;
    std::optional<std::uint32_t> reportedPanel_, reportedLcd_;
    std::uint8_t flashFlags_;
    Bytes panelTable_;
    Bytes lcdDisplay_;
    Bytes lcdInformation_;
    std::uint16_t appListCount_;
    Bytes appListData_;
    bool appListKey_ = false;
    std::vector<PanelKeyPress> keys_;
    Bytes printableArea_;
    int lightMode_ = -1;
};

}  // namespace plt470sim
