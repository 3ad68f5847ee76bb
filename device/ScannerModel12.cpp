// Model 12: the fax NVRAM image, the printable area, simulated key presses,
// panel key codes and the LCD text.
#include "ScannerModel12.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "BatchSettings.h"
#include "ByteOrder.h"
#include "ErrorNumbers.h"
#include "FaxNvramImage.h"
#include "InfoLog.h"

namespace kestrel {

namespace {

constexpr uint16_t kPanelKeyQualifier = 3;
// Equal to kPanelKeyQualifier but passed to a different call: PressKey uses Send, SendButtonID
// uses Send10Ex. Change them separately.
constexpr uint8_t kButtonIdByte3 = 3;
constexpr uint8_t kLcdTextByte3 = 1;
constexpr unsigned kLcdLengthWord = 2;
constexpr const char* kNvramDumpSwitch = "GETNVRAMDATA";
constexpr const char* kNvramSentFile = "c:\\SendNVRamData.txt";
constexpr const char* kNvramReadFile = "c:\\NVRamDataFromScanner.txt";
constexpr uint32_t kSettingTextBytes = 64;

// The panel key table is read once per process; it lives beside its flag so
// that every later object sees the table that was read.
struct PanelTableCache {
    // Set only after the table has been decoded, so a failed read never leaves a half-filled table
    // marked as usable.
    bool loaded = false;
    uint8_t table[kPanelTableBytes] = {};
};
PanelTableCache g_panelTable;

// One setting of the defaults file; false when the key is missing or holds no number.
bool ReadSetting(const char* section, const char* key, int32_t& value) {
    char text[kSettingTextBytes] = {};
    const DWORD length = GetPrivateProfileStringA(section, key, "", text, sizeof(text), kFaxDefaultsFile);
    // A missing key yields the empty default and length 0, and the parser is then not called, so
    // value keeps what the caller had in it.
    return length > 0 && ParseFaxSetting(text, length, value);
}

FaxSettings ReadFaxSettings() {
    FaxSettings settings;
    int32_t value = 0;
    // Goes through value because the words are 16 bits wide: just the low half is kept, so 65537
    // would be stored as 1. A key that cannot be read leaves the default from FaxSettings.
    for (unsigned i = 0; i < kFaxWordCount; ++i)
        if (ReadSetting(kFaxSection, kFaxWordKeys[i], value)) settings.words[i] = uint16_t(value);
    ReadSetting(kFaxDelaySection, kFaxDelayHourKey, settings.delayHour);
    ReadSetting(kFaxDelaySection, kFaxDelayMinuteKey, settings.delayMinute);
    for (unsigned i = 0; i < kFaxValueCount; ++i) ReadSetting(kFaxSection, kFaxValueKeys[i].name, settings.values[i]);
    if (ReadSetting(kFaxSection, kFaxUseKey, value)) settings.use = uint8_t(value);
    return settings;
}

bool WriteWholeFile(const char* path, const uint8_t* data, uint32_t length) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    const bool written = std::fwrite(data, 1, length, file) == length;
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // because buffered bytes may reach the disk only at that point.
    return std::fclose(file) == 0 && written;
}

}  // namespace

CScannerModel12::CScannerModel12(const char* modelName, uint16_t vendorId, uint16_t productId, int interfaceType)
    : CScannerModel7(modelName, vendorId, productId, interfaceType) {}

CScannerModel12::~CScannerModel12() = default;

BOOL CScannerModel12::GetScannerAbilityEx(orv::LldScannerAbility* record) {
    const BOOL result = FamilyAbility(record);
    // Set whether or not FamilyAbility succeeded.
    m_glassMode = 1;
    return result;
}

// Builds the whole image from the defaults file, today's date and the caller's parsed text, then
// writes it in one go. The record is parsed first, so a refused one leaves the unit's memory as it
// was.
BOOL CScannerModel12::InitializeNVM(const orv::NvmData* record) {
    NvmInitRecord parsed;
    if (!TakeNvmRecord(record, parsed)) return FALSE;
    const NvmImage image = BuildFaxNvramImage(ReadFaxSettings(), Today(), parsed.text);
    if (!WriteNvmImage(image.data(), nvm7::kBytes)) return FALSE;
    DWORD dump = 0;
    ReadRegistryDword(kNvramDumpSwitch, dump);
    if (dump == 0) return TRUE;
    // From here on the image is already in the unit: FALSE can mean that just the dump or the read
    // back failed.
    if (!WriteWholeFile(kNvramSentFile, image.data(), nvm7::kBytes)) return FALSE;
    // Read back from the unit rather than copied from image, so that the two files can be
    // compared.
    NvmImage back{};
    if (!ReadNvm(0, back.data(), nvm7::kBytes)) return FALSE;
    return WriteWholeFile(kNvramReadFile, back.data(), nvm7::kBytes) ? TRUE : FALSE;
}

BOOL CScannerModel12::SendPrintableArea(void* record) {
    if (!record) return FALSE;
    uint8_t area[kPrintableAreaBytes];
    // The caller's record is encoded into a local array and stays unchanged.
    EncodePrintableArea(static_cast<const uint8_t*>(record), area);
    return Send(kM7SendPrintableArea, 0, area, sizeof(area)) ? TRUE : FALSE;
}

bool CScannerModel12::PressKey(uint16_t code) {
    uint8_t data[2];
    // High byte first: code 0x0102 goes out as 01 02.
    StoreBe16(data, code);
    return Send(kM7PanelKey, kPanelKeyQualifier, data, sizeof(data));
}

/* SetSimulatePushButton: the whole request is checked before the first key is pressed. */
BOOL CScannerModel12::SetSimulatePushButton(const uint8_t* request) {
    if (!request) return FALSE;
    std::vector<uint16_t> keys;
    // Needs at least the three bytes that the log line prints: function, item and choice.
    if (!PlanSimulatedKeys(request, keys)) {
        orv::LogError("SetSimulatePushButton: function %u, item %u, choice %u not listed", request[0], request[1],
                      request[2]);
        SetError(kErrSizeRefused);
        return FALSE;
    }
    // Keys go out in planned order, and the first failed one ends the run; those before it stay
    // pressed.
    for (uint16_t key : keys)
        if (!PressKey(key)) return FALSE;
    return TRUE;
}

bool CScannerModel12::LoadPanelTable() {
    if (g_panelTable.loaded) return true;
    // Read into a local array first, so the shared table changes only after a successful read.
    uint8_t raw[kPanelTableBytes] = {};
    if (!Read(kM7ReadPanelTable, 0, raw, sizeof(raw))) return false;
    DecodePanelTable(raw, g_panelTable.table);
    g_panelTable.loaded = true;
    return true;
}

// Replaces flag and table together, so the next call that needs the table reads it from the unit
// again.
void CScannerModel12::ForgetPanelTable() { g_panelTable = PanelTableCache(); }

BOOL CScannerModel12::SendButtonID(uint32_t code) {
    // The table's contents are not used here, but the key code is sent only once the table could
    // be loaded.
    if (!LoadPanelTable() || !m_transport) return FALSE;
    uint8_t data[2];
    // Just the low 16 bits of code are sent: 0x10002 goes out as 0x0002.
    StoreBe16(data, uint16_t(code));
    m_lastResult = m_transport->Send10Ex(kM7PanelKey, kButtonIdByte3, 0, sizeof(data), data);
    return m_lastResult == 1 ? TRUE : FALSE;
}

BOOL CScannerModel12::GetLCDText(void* text) {
    if (!text || !LoadPanelTable()) return FALSE;
    // The length comes from the unit, so it is checked before the read; otherwise a large value
    // would run past the caller's buffer. No terminating null is added after the text.
    const uint16_t length = PanelTableWord(g_panelTable.table, kLcdLengthWord);
    // Callers pass room for the family's longest text.
    if (length > kM7LcdLimit) {
        orv::LogError("GetLCDText: the panel table asks for %u bytes, at most %u", length, kM7LcdLimit);
        SetError(kErrSizeRefused);
        return FALSE;
    }
    return Read(kM7PanelKey, kLcdTextByte3, static_cast<uint8_t*>(text), length) ? TRUE : FALSE;
}

}  // namespace kestrel
