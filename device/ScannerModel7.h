// The root of the second model family: units with a larger vendor command set
// (front panel and LCD, application list, NVM filled with a default image,
// flash areas, firmware download, colour matrix, convolution, ASIC registers
// and, on the network, a registration exchange). Every model of the family
// talks through the second transport set (interface type 5).
//
// The operations live in three files: ScannerModel7.cpp (NVM, panel,
// application list, buttons, registration), ScannerModel7Scan.cpp (the scan
// path) and ScannerModel7Flash.cpp (flash, firmware and calibration).
#pragma once

#include <cstdint>
#include <vector>

#include "GenericScanner.h"
#include "Model7Nvm.h"
#include "Model7Panel.h"
#include "ScannerModel7State.h"

namespace kestrel {

// The family's vendor data type codes of READ(10) and SEND(10).
enum Model7DataType : uint8_t {
    kM7SendPrintableArea = 0x42,
    kM7ReadNvm = 0x69,
    kM7ReadFlashInfo = 0x6A,      // 40 bytes
    kM7ReadFlashArea = 0x6B,      // byte 3 selects the area
    kM7ReadPanelTable = 0x6D,     // 40 bytes
    kM7PanelKey = 0x6E,           // SEND: key code; READ (byte 3 = 1): LCD text
    kM7ReadCaliFormat = 0x70,     // 32 bytes
    kM7ReadPrnu = 0x71,
    kM7SendGamma = 0x81,
    kM7ColorMatrix = 0x83,        // 18 bytes
    kM7SendNvm = 0x85,            // qualifier 2
    kM7SendFlash = 0x86,          // qualifier = area; 0 also panel parameters and LCD text
    kM7SendPositionDelta = 0x88,  // 10 bytes
    kM7SendConvolution = 0x89,    // 6 bytes
    kM7Firmware = 0x90,           // READ: status (8 bytes); SEND: image
    kM7SendRawControl = 0x93,     // 16 bytes
    kM7SendLightSwitch = 0xA0,    // 1 byte
    kM7AsicRegister = 0xB0,
    kM7AppList = 0xC1,
    kM7SendNvmAddress = 0xD0,     // 2 bytes, big-endian
};

constexpr uint16_t kM7NvmQualifier = 2;
constexpr uint32_t kM7FlashInfoBytes = 40;
constexpr uint8_t kM7PanelArea = 2;      // panel parameters, then the LCD text
constexpr uint8_t kM7DebugLogArea = 8;
constexpr uint32_t kM7LcdLimit = 80;     // the family's longest LCD text
constexpr uint32_t kM7FlashPieceMax = 0x8000;

class CScannerModel7 : public CGenericScanner {
public:
    // The model name is not used.
    CScannerModel7(const char* modelName, uint16_t vendorId, uint16_t productId, int interfaceType);
    // On a transport made elsewhere (a networked unit's).
    explicit CScannerModel7(std::unique_ptr<CDeviceTransport> transport);
    ~CScannerModel7() override;

    // NVM, panel, application list, buttons, registration (ScannerModel7.cpp).
    BOOL SetGammaTable(const uint8_t* table, uint32_t channel, uint32_t size) override;
    BOOL GetScannerAbilityEx(orv::LldScannerAbility* record) override;
    BOOL WriteNVMData(const orv::NvmData* record) override;
    BOOL GetEOPStatus() override;
    // The record is 40 or 41 bytes: a 32-bit size, 24 bytes of text at 4.
    BOOL InitializeNVM(const orv::NvmData* record) override;
    BOOL TestNVM() override;
    BOOL GetEOPStatusEx(void* record) override;
    BOOL SlowDownScanSpeed() override;
    BOOL SpeedUpScanSpeed() override;
    BOOL SetSpeedMode(uint32_t flag) override;
    BOOL GetLCD_String(void* text, uint8_t* length) override;
    BOOL SetLCD_String(void* text, uint32_t size) override;
    BOOL FlatbedTransLightSwitch(uint32_t mode) override;
    BOOL ResetPushButton() override;
    BOOL CheckPushButton(void* record) override;
    BOOL ReadPushButton(orv::ButtonStatus* status) override;
    BOOL InitialButton(orv::ButtonInfo* info) override;
    BOOL ResetScanner(uint32_t value) override;
    BOOL SetControlPanelParm(uint32_t index, uint32_t value) override;
    BOOL GetControlPanelParm(uint32_t index, uint8_t* value) override;
    BOOL DoPaperFeed() override;
    // `record` carries the address of the caller's record (4-byte header, two tables).
    BOOL SetMemberOfStructure(uint32_t a, uint32_t b, uint32_t record, uint32_t d, uint32_t e) override;
    BOOL ReadLcdInformation(void* record) override;
    BOOL ReadAppList(void* count /* uint16_t */) override;
    BOOL SendAppList(void* count /* const uint16_t */) override;
    BOOL SendApplistAndCheckSum(uint32_t length, const uint8_t* data) override;
    BOOL SendApplistKey() override;
    // request: {kind, 16 bytes}.
    BOOL SendRegisterInfoStatus(const uint8_t* request) override;

    // Scan path (ScannerModel7Scan.cpp).
    BOOL SetScanParameter(orv::LldScanParameter* record) override;
    BOOL ReadScan(uint32_t first, uint8_t* buffer, uint32_t count) override;
    BOOL StartScan() override;
    BOOL StopScan() override;
    void EndBatchPage() override;
    BOOL AllocateScanBuffer() override;

    // Flash, firmware and calibration (ScannerModel7Flash.cpp).
    BOOL SendRawDataControl(const uint8_t* block) override;
    BOOL ShadingCalibration(uint32_t value) override;
    BOOL GetRawDataInfo(void* record) override;
    BOOL GetColorMatrix(void* matrix) override;
    BOOL WriteFlashRAMData(const uint8_t* data, uint32_t size, uint32_t area) override;
    BOOL ReadFlashRAMData(uint8_t* buffer, uint32_t size, uint32_t area) override;
    BOOL ReadFlashRAMInfo(void* record) override;
    BOOL SetColorMatrix(void* matrix) override;
    BOOL DetectFirmwareStatus(void* record) override;
    BOOL SendAsicRegister(uint32_t reg, uint32_t value) override;
    BOOL DownLoadFirmware(void* record) override;
    BOOL WriteAsicRegister(uint32_t reg, uint32_t value) override;
    BOOL ReadAsicRegister(uint32_t reg, uint8_t* value) override;
    BOOL SetConvolution(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t c5, uint32_t extra) override;
    BOOL ReadCaliFormat(void* record) override;
    BOOL ReadPRNURaw(uint8_t* buffer, uint32_t* length) override;
    BOOL SaveFirmDebug() override;

    uint8_t GlassMode() const { return m_glassMode; }
    bool TwoTablesCleared() const { return m_noTables != 0; }

protected:
    // The model's ability suffix: a hyphen and two digits.
    virtual const char* AbilitySuffix() const { return "-20"; }
    // The family's ability record: suffix, capability bit 4 cleared, the glass mode.
    BOOL FamilyAbility(orv::LldScannerAbility* record);

    // The InitializeNVM record's text; a size other than 40 or 41 sets detail 2005.
    bool TakeNvmRecord(const orv::NvmData* record, NvmInitRecord& parsed);
    static NvmDate Today();

    // One NVM write: SEND 0xD0 with the address, then SEND 0x85 (qualifier 2)
    // with the data, the pair under the transport's command lock.
    bool WriteNvm(uint16_t address, const uint8_t* data, uint32_t length);
    // SEND 0xD0, then READ 0x69 of `length` bytes.
    bool ReadNvm(uint16_t address, uint8_t* data, uint32_t length);
    // A 2048-byte image in 128-byte pieces from address 0.
    bool WriteNvmImage(const uint8_t* image, uint32_t length);
    // READ 0x6A: the sizes of the flash information record.
    bool ReadFlashSizes(FlashSizes& sizes);
    // Flash area 2: the panel parameters, then the LCD text. Refuses (151)
    // sizes that cannot hold the parameters or fit one READ.
    bool ReadPanelArea(const FlashSizes& sizes, std::vector<uint8_t>& area);

    // The scan path (ScannerModel7Scan.cpp): the family's SetScanParameter
    // for a variant of the resolution tables, the work of StartScan, and
    // ReadScan's lines: from the ring (stagger repaired), enlarged, averaged.
    BOOL SetFamilyScanParameter(orv::LldScanParameter* record, ScanPathVariant variant);
    // What every model of the family asks of the unit's ability for the planner.
    ScanPathUnit FamilyUnit(ScanPathVariant variant) const;
    // False (117) when the planner found no window or packed pixels would
    // have to be resampled.
    bool AcceptPlan(PlanResult result, const orv::LldScanParameter& caller, bool packedResampled);
    // The planned window as the scan's: sizes kept, SET WINDOW, calibration when the unit asks for it.
    BOOL SendFamilyWindow(const orv::LldScanParameter& window, uint32_t deviceBytesPerLine, uint16_t callerPixels,
                          uint16_t callerLines, uint32_t callerBytesPerLine);
    // The scan buffer: `bytes` in whole-line slots, or the batch ring.
    BOOL AllocateFamilyRing(uint32_t bytes);
    BOOL StartDelivery();
    void ResetDelivery();
    // A new page (the rear page, a batch's next page): delivery and resampling from its start.
    virtual bool RestartDelivery();

    // The page's slots of the ring, as ReadScan takes them. ArriveSlot waits
    // for the next filled slot of the page (while the reading thread's reads
    // succeed) and counts the lines it makes ready; false when a read failed
    // or no slot will come.
    bool ArriveSlot();
    // At 1200 dpi in gray and colour: `lines` lines of the page from `from`
    // get their odd pixels from the lines the stagger distance on, which
    // have arrived (CorrectPixelStagger across the ring's whole-line slots).
    virtual void RepairStagger(uint32_t from, uint32_t lines);
    // Counted lines of the delivery slot made current; in gray and colour a
    // whole slot's capacity at a time until the last slot has arrived, then
    // what is carried. False when none are due.
    bool TakeCountedLines(const uint8_t*& data, uint32_t& lines);
    // Releases the delivery slots whose lines were all made current (and,
    // the caller says so, worked): the reading thread may fill them again.
    void ReleaseDeliveredSlots();
    // Every held slot given back, and the page's slots the caller left
    // skipped, so that the next page starts with its own.
    void DropHeldSlots();
    void SkipRestOfPage();
    // A held line of the page by its index; null when it is not held.
    uint8_t* HeldLine(uint32_t pageLine) const;

    // Scan path state (ScannerModel7Scan.cpp).
    Model7ScanState m_scan;
    // Flash, firmware and calibration state (ScannerModel7Flash.cpp).
    Model7FlashState m_flash;

    int32_t m_noTables = 0;        // SetMemberOfStructure: the record carries no tables
    int32_t m_colorMatrixSet = 0;  // SetColorMatrix ran
    int32_t m_speedModeFlag = 0;
    uint8_t m_glassMode = 0;       // INQUIRY byte 92 (model 12: 1)
};

}  // namespace kestrel
