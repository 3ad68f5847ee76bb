// The scanner model interface: one operation per export of the driver API, in
// slot order. Every default fails without effect.
#pragma once

#include <windows.h>

#include <cstdint>

#include "orv/LldRecords.h"

namespace kestrel {

// Lets a caller drive a scanner model through a base pointer, while a derived class overrides just
// the operations its unit supports. A default body ignores its arguments, so after its FALSE the
// output buffers and records still hold what the caller put there and must not be read as results.
// Slots 82 and 83 return nothing, so a caller cannot tell whether the model reacted. Declaration
// order fixes the virtual table layout: an operation inserted in the middle would shift each later
// slot for code built against the old order. The virtual destructor lets a model be deleted
// through this type.
class CScannerDevice {
public:
    /* 0 */ virtual BOOL InitializeScanner() { return FALSE; }
    /* 1 */ virtual BOOL SetGammaTable(const uint8_t* table, uint32_t channel, uint32_t size) { return FALSE; }
    /* 2 */ virtual BOOL GetScannerAbility(orv::LldScannerAbilityOld* record) { return FALSE; }
    /* 3 */ virtual BOOL GetScannerAbilityEx(orv::LldScannerAbility* record) { return FALSE; }
    /* 4 */ virtual BOOL ReadNVMData(orv::NvmData* record) { return FALSE; }
    /* 5 */ virtual BOOL WriteNVMData(const orv::NvmData* record) { return FALSE; }
    /* 6 */ virtual BOOL SetScanParameter(orv::LldScanParameter* record) { return FALSE; }
    /* 7 */ virtual BOOL ReadScan(uint32_t first, uint8_t* buffer, uint32_t count) { return FALSE; }
    /* 8 */ virtual BOOL ReadScanEx(void* record) { return FALSE; }
    /* 9 */ virtual BOOL StartScan() { return FALSE; }
    /* 10 */ virtual BOOL StopScan() { return FALSE; }
    /* 11 */ virtual BOOL TerminateDriver() { return FALSE; }
    /* 12 */ virtual BOOL GetScannerStatus(uint8_t* ppAddress, uint8_t* ppType, uint8_t* scanMode,
                                           uint8_t* errorCode) { return FALSE; }
    /* 13 */ virtual BOOL GetScannerStatusEx(uint8_t* ppAddress, uint8_t* ppType, uint8_t* scanMode,
                                             int32_t* errorCode) { return FALSE; }
    /* 14 */ virtual BOOL GetEOPStatus() { return FALSE; }
    /* 15 */ virtual BOOL SetPrintPortMode(uint32_t mode) { return FALSE; }
    /* 16 */ virtual BOOL SendRawDataControl(const uint8_t* block) { return FALSE; }
    /* 17 */ virtual BOOL InitializeNVM(const orv::NvmData* record) { return FALSE; }
    /* 18 */ virtual BOOL TestNVM() { return FALSE; }
    /* 19 */ virtual BOOL ShadingCalibration(uint32_t value) { return FALSE; }
    /* 20 */ virtual BOOL GetLightStatus(uint8_t* status) { return FALSE; }
    /* 21 */ virtual BOOL TruncateScanLength(uint32_t value) { return FALSE; }
    /* 22 */ virtual BOOL GetEOPStatusEx(void* record) { return FALSE; }
    /* 23 */ virtual BOOL SlowDownScanSpeed() { return FALSE; }
    /* 24 */ virtual BOOL SpeedUpScanSpeed() { return FALSE; }
    /* 25 */ virtual BOOL SetGamma16BitTable(const uint16_t* table, uint32_t channel, uint32_t size) { return FALSE; }
    /* 26 */ virtual BOOL GetRawDataInfo(void* record) { return FALSE; }
    /* 27 */ virtual BOOL DoHousekeeping(uint32_t value) { return FALSE; }
    /* 28 */ virtual BOOL SetSpeedMode(uint32_t flag) { return FALSE; }
    /* 29 */ virtual BOOL DoCalibration(uint32_t a, uint32_t b, uint32_t c) { return FALSE; }
    /* 30 */ virtual BOOL GetColorMatrix(void* matrix) { return FALSE; }
    /* 31 */ virtual BOOL GetLCD_String(void* text, uint8_t* length) { return FALSE; }
    /* 32 */ virtual BOOL SetLCD_String(void* text, uint32_t size) { return FALSE; }
    /* 33 */ virtual BOOL DetectOtherAccessories(uint8_t* buffer, uint32_t size) { return FALSE; }
    /* 34 */ virtual BOOL SetPowerSaveTime(uint32_t time) { return FALSE; }
    /* 35 */ virtual BOOL SetPowerOffTime(uint32_t time) { return FALSE; }
    /* 36 */ virtual BOOL FlatbedTransLightSwitch(uint32_t on) { return FALSE; }
    /* 37 */ virtual BOOL ResetPushButton() { return FALSE; }
    /* 38 */ virtual BOOL CheckPushButton(void* record) { return FALSE; }
    /* 39 */ virtual BOOL LampOn() { return FALSE; }
    /* 40 */ virtual BOOL LampOff() { return FALSE; }
    /* 41 */ virtual BOOL TuneScanLength(uint32_t a, uint32_t b, uint32_t c) { return FALSE; }
    /* 42 */ virtual BOOL SwitchStrip(uint32_t value) { return FALSE; }
    /* 43 */ virtual BOOL WriteFlashRAMData(const uint8_t* data, uint32_t size, uint32_t mode) { return FALSE; }
    /* 44 */ virtual BOOL ReadFlashRAMData(uint8_t* buffer, uint32_t size, uint32_t mode) { return FALSE; }
    /* 45 */ virtual BOOL ReadFlashRAMInfo(void* record) { return FALSE; }
    /* 46 */ virtual BOOL ReadPushButton(orv::ButtonStatus* status) { return FALSE; }
    /* 47 */ virtual BOOL InitialButton(orv::ButtonInfo* info) { return FALSE; }
    /* 48 */ virtual BOOL GetADFStatus(uint8_t* status) { return FALSE; }
    /* 49 */ virtual BOOL SetColorMatrix(void* matrix) { return FALSE; }
    /* 50 */ virtual BOOL DetectFirmwareStatus(void* record) { return FALSE; }
    /* 51 */ virtual BOOL SendAsicRegister(uint32_t a, uint32_t b) { return FALSE; }
    /* 52 */ virtual BOOL ResetScanner(uint32_t value) { return FALSE; }
    /* 53 */ virtual BOOL DownLoadFirmware(void* record) { return FALSE; }
    /* 54 */ virtual BOOL SetControlPanelParm(uint32_t a, uint32_t b) { return FALSE; }
    /* 55 */ virtual BOOL GetControlPanelParm(uint32_t index, uint8_t* value) { return FALSE; }
    /* 56 */ virtual BOOL WriteAsicRegister(uint32_t a, uint32_t b) { return FALSE; }
    /* 57 */ virtual BOOL ReadAsicRegister(uint32_t reg, uint8_t* value) { return FALSE; }
    /* 58 */ virtual BOOL DoPaperFeed() { return FALSE; }
    /* 59 */ virtual BOOL SetConvolution(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f) {
        // Reached when a model does not override SetConvolution: the six values are dropped and no
        // error number is recorded, so the caller learns of the refusal from FALSE alone. An
        // override needs the same six uint32_t parameters. With a different list it would be a
        // separate function that hides this one, and calls through the base class would still end
        // here; the override keyword makes the compiler catch that.
        return FALSE;
    }
    /* 60 */ virtual BOOL ReadCaliFormat(void* record) { return FALSE; }
    /* 61 */ virtual BOOL ReadPRNURaw(uint8_t* buffer, uint32_t* length) { return FALSE; }
    /* 62 */ virtual BOOL SaveFirmDebug() { return FALSE; }
    /* 63 */ virtual BOOL DoCancel() { return FALSE; }
    /* 64 */ virtual BOOL SendEdgeData(const uint16_t* record, uint32_t kind) { return FALSE; }
    /* 65 */ virtual BOOL SetMemberOfStructure(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) {
        // The same contract with five values: none is checked or stored, so a model that
        // implements this operation has to validate them itself before it changes its state. FALSE
        // from here means that the model lacks the operation, but an override may also return
        // FALSE for a failed attempt, so the return value alone does not tell the two apart.
        return FALSE;
    }
    /* 66 */ virtual BOOL ReadLcdInformation(void* record) { return FALSE; }
    /* 67 */ virtual BOOL ReadAppList(void* record) { return FALSE; }
    /* 68 */ virtual BOOL SendAppList(void* record) { return FALSE; }
    /* 69 */ virtual BOOL SendApplistAndCheckSum(uint32_t length, const uint8_t* data) { return FALSE; }
    /* 70 */ virtual BOOL SendApplistKey() { return FALSE; }
    /* 71 */ virtual BOOL SendRegisterInfoStatus(const uint8_t* request) { return FALSE; }
    /* 72 */ virtual BOOL SendPrintableArea(void* record) { return FALSE; }
    /* 73 */ virtual BOOL SetSimulatePushButton(const uint8_t* request) { return FALSE; }
    /* 74 */ virtual BOOL SendButtonID(uint32_t value) { return FALSE; }
    /* 75 */ virtual BOOL GetLCDText(void* record) { return FALSE; }
    /* 76 */ virtual BOOL GetBackImageInfo(orv::BackImageInfo* record) { return FALSE; }
    /* 77 */ virtual BOOL GetBackImage(uint8_t* buffer, uint32_t size) { return FALSE; }
    /* 78 */ virtual BOOL GetBackgroundRaster(uint8_t* buffer, uint32_t length) { return FALSE; }
    /* 79 */ virtual BOOL SetPosition(const uint8_t* code) { return FALSE; }
    /* 80 */ virtual BOOL GetPinStatus(uint8_t* status) { return FALSE; }
    /* 81 */ virtual BOOL GetPaperSize(uint16_t* size) { return FALSE; }
    /* 82 */ virtual void EndBatchPage() {}
    /* 83 */ virtual void CountBatchPage() {}
    /* 84 */ virtual ~CScannerDevice() = default;
};

}  // namespace kestrel
