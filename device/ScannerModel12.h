// Model 12 of the second family: a multifunction unit with a fax part and a
// keypad. Its NVM gets the fax image; it adds the printable area, simulated
// key presses, panel key codes and the LCD text.
#pragma once

#include "ScannerModel7.h"

namespace kestrel {


class CScannerModel12 : public CScannerModel7 {
public:
    CScannerModel12(const char* modelName, uint16_t vendorId, uint16_t productId, int interfaceType);
    ~CScannerModel12() override;

    BOOL GetScannerAbilityEx(orv::LldScannerAbility* record) override;
    BOOL InitializeNVM(const orv::NvmData* record) override;
    BOOL SendPrintableArea(void* record) override;
    // request: function (4), menu item, sub-choice, two-digit number.
    BOOL SetSimulatePushButton(const uint8_t* request) override;
    BOOL SendButtonID(uint32_t code) override;
    BOOL GetLCDText(void* text) override;

    // The panel key table is read again by the next object that needs it (a
    // unit replaced while the process runs).
    static void ForgetPanelTable();

protected:
    const char* AbilitySuffix() const override { return "-14"; }

private:
    // READ 0x6D once per process; the table and its flag are kept together.
    bool LoadPanelTable();
    // One key of a sequence: SEND 0x6E, qualifier 3, the code big-endian.
    bool PressKey(uint16_t code);
};

}  // namespace kestrel
