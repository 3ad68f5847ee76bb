// The panel buttons as the device object reports them. No Windows header.
#pragma once

#include <cstdint>

#include "orv/RobinRecords.h"

namespace glassbed {

struct BUTTONINFO {
    uint8_t button2;  // 1: the unit's button 2 was pressed
    uint8_t button3;  // 1: the unit's button 3 was pressed
};

// The older interface's button record (its first 3 bytes) as BUTTONINFO; both 0 unless pressed.
inline BUTTONINFO DecodeButtons(const orv::RobinButton& record) {
    BUTTONINFO info{0, 0};
    if (record.Pressed & orv::kRobinButtonPressed) {
        if (record.Buttons & orv::kRobinButton2) info.button2 = 1;
        if (record.Buttons & orv::kRobinButton3) info.button3 = 1;
    }
    return info;
}

}  // namespace glassbed
