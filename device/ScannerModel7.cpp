// The second family's root: NVM, front panel, application list, buttons and
// the network registration exchange.
#include "ScannerModel7.h"

#include <cstring>
#include <new>
#include <vector>

#include "ByteOrder.h"
#include "ErrorNumbers.h"
#include "InfoLog.h"
#include "Model7Nvm.h"
#include "Model7Panel.h"
#include "NetScanTransport.h"

namespace kestrel {

namespace {

// Carries out the panel, NVM, application list, button and registration calls by turning them into
// vendor commands sent with the inherited Send, Read and Run; several calls only return a fixed
// answer. NVM traffic goes through WriteNvm and ReadNvm, which hold the transport's command lock
// so that an address and its data stay together. Panel reads first fetch the flash sizes, then one
// area that holds the parameters followed by the LCD text. InitializeNVM and SetMemberOfStructure
// check their input before the first write, but a command that fails later leaves the earlier
// writes in place.
constexpr uint32_t kAbilitySuffixOffset = 36;  // after the four revision characters
constexpr uint32_t kCapabilityBit4 = 0x10;
constexpr uint32_t kInquiryGlassMode = 92;
// Data type 0xC1 is used in both directions with separate numbering: 1 selects the LCD information
// in a READ, but marks the list data in a SEND. The two sets of constants must not be exchanged.
constexpr uint8_t kAppListCount = 0;  // READ 0xC1 byte 3
constexpr uint8_t kAppListLcd = 1;
constexpr uint16_t kAppListQualifierCount = 0;
constexpr uint16_t kAppListQualifierData = 1;
constexpr uint16_t kAppListQualifierKey = 2;
constexpr uint8_t kAppListKey[4] = {'e', 'c', 'h', 'o'};
constexpr uint16_t kCheckPushButtonStatus = 131;
constexpr uint32_t kButtonInfoFamilyFlags = 3;
constexpr uint32_t kRegisterInfoBytes = 16;
constexpr uint8_t kRegisterSend = 1;
constexpr uint8_t kRegisterStatus = 2;
constexpr uint32_t kAccessoryReplyBytes = 8;
constexpr uint8_t kLightTransparency = 4;  // mode 0
constexpr uint8_t kLightReflective = 3;    // mode 2

// The default colour matrix record (count 3, nine coefficients in 1/10000)
// sent for gray and colour before the panel parameters are read: unity.
#pragma pack(push, 1)
struct DefaultMatrix {
    // Packed, the record is 2 + 9 * 4 = 38 bytes. With default alignment two padding bytes would
    // follow the count and shift every coefficient that SetColorMatrix copies out.
    uint16_t count;
    int32_t coefficients[9];
};
#pragma pack(pop)
// In units of 1/10000, 10000 is 1.0; the ones sit at indexes 0, 4 and 8, the diagonal of the 3 by
// 3 matrix.
constexpr DefaultMatrix kUnityMatrix = {3, {10000, 0, 0, 0, 10000, 0, 0, 0, 10000}};

}  // namespace

CScannerModel7::CScannerModel7(const char* modelName, uint16_t vendorId, uint16_t productId, int interfaceType)
    : CGenericScanner(modelName, vendorId, productId, interfaceType) {}

// Ownership of the transport moves to the base class; the caller's pointer is empty afterwards.
CScannerModel7::CScannerModel7(std::unique_ptr<CDeviceTransport> transport) : CGenericScanner(std::move(transport)) {}

CScannerModel7::~CScannerModel7() = default;

/* NVM access: every value goes through one address+data pair. */
bool CScannerModel7::WriteNvm(uint16_t address, const uint8_t* data, uint32_t length) {
    if (!m_transport) return false;
    // Some callers run without the API lock: the pair must not be split by another command.
    EnterCriticalSection(&m_transport->CommandLock());
    uint8_t where[2];
    // The address travels high byte first: 0x0180 goes out as 01 80.
    StoreBe16(where, address);
    // The data follows only when the address went through; otherwise it would have no matching
    // address. Both results end in one flag so that the lock is released on failure too.
    const bool ok = Send(kM7SendNvmAddress, 0, where, 2) && Send(kM7SendNvm, kM7NvmQualifier, data, length);
    LeaveCriticalSection(&m_transport->CommandLock());
    return ok;
}

bool CScannerModel7::ReadNvm(uint16_t address, uint8_t* data, uint32_t length) {
    if (!m_transport) return false;
    // The same lock as in WriteNvm: another thread's address sent between these two commands would
    // make the READ return the wrong cells. A Windows critical section may be entered again by its
    // owner, so nested locking on this thread does not block.
    EnterCriticalSection(&m_transport->CommandLock());
    uint8_t where[2];
    StoreBe16(where, address);
    const bool ok = Send(kM7SendNvmAddress, 0, where, 2) && Read(kM7ReadNvm, 0, data, length);
    LeaveCriticalSection(&m_transport->CommandLock());
    return ok;
}

// Each step sends a full piece, so length must be a multiple of kPieceBytes. A 2048-byte image in
// 128-byte pieces takes 16 writes, at addresses 0, 128 and so on up to 1920. The first failure
// ends the loop and leaves the earlier pieces written.
bool CScannerModel7::WriteNvmImage(const uint8_t* image, uint32_t length) {
    for (uint32_t at = 0; at < length; at += nvm7::kPieceBytes)
        if (!WriteNvm(uint16_t(at), image + at, nvm7::kPieceBytes)) return false;
    return true;
}

BOOL CScannerModel7::SetGammaTable(const uint8_t* table, uint32_t channel, uint32_t size) {
    return SendKeptGamma(table, channel, size);
}

// Lets the base class fill the record, then adjusts it for the family. The edits are made whatever
// the base call returned, and its result is passed on unchanged.
BOOL CScannerModel7::FamilyAbility(orv::LldScannerAbility* record) {
    const BOOL result = CGenericScanner::GetScannerAbilityEx(record);
    char* suffix = reinterpret_cast<char*>(record) + kAbilitySuffixOffset;
    // Exactly three characters are copied, so an override of AbilitySuffix must return at least
    // three; the terminator is added below.
    std::memcpy(suffix, AbilitySuffix(), 3);
    suffix[3] = 0;
    // The bit is cleared before the flags and the record are kept, so the caller's record,
    // m_capabilities and m_ability all agree.
    record->CapabilityFlags &= ~kCapabilityBit4;
    m_capabilities = record->CapabilityFlags;
    m_ability = *record;
    // Without INQUIRY data the glass mode keeps its former value.
    if (m_inquiry) m_glassMode = (*m_inquiry)[kInquiryGlassMode];
    return result;
}

BOOL CScannerModel7::GetScannerAbilityEx(orv::LldScannerAbility* record) { return FamilyAbility(record); }

// This and the next four calls answer without sending a command or looking at their arguments.
BOOL CScannerModel7::WriteNVMData(const orv::NvmData*) { return TRUE; }
BOOL CScannerModel7::GetEOPStatus() { return TRUE; }
BOOL CScannerModel7::GetEOPStatusEx(void*) { return FALSE; }
BOOL CScannerModel7::SlowDownScanSpeed() { return FALSE; }
BOOL CScannerModel7::SpeedUpScanSpeed() { return FALSE; }

// Only 1 turns the flag on; 2 or any other value stores 0. Nothing is sent to the unit.
BOOL CScannerModel7::SetSpeedMode(uint32_t flag) {
    m_speedModeFlag = flag == 1 ? 1 : 0;
    return 1;
}

NvmDate CScannerModel7::Today() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wMonth, now.wDay, now.wYear};
}

// On a refused record the detail code is set on the transport's status, so it can be reported only
// when a transport exists.
bool CScannerModel7::TakeNvmRecord(const orv::NvmData* record, NvmInitRecord& parsed) {
    if (ParseNvmInitRecord(reinterpret_cast<const uint8_t*>(record), parsed)) return true;
    orv::LogError("InitializeNVM: the record's size is neither 40 nor 41");
    if (m_transport) m_transport->GetStatus()->SetDetailCode(kDetailBadField);
    return false;
}

/* InitializeNVM: the record is checked before anything is written. */
BOOL CScannerModel7::InitializeNVM(const orv::NvmData* record) {
    NvmInitRecord parsed;
    if (!TakeNvmRecord(record, parsed)) return FALSE;
    const NvmImage image = FreshNvmImage();
    // The default image starts at address 0 and goes first; the date and the text are laid over it
    // afterwards, since the reverse order could let the image overwrite them.
    if (!WriteNvmImage(image.data(), nvm7::kBytes)) return FALSE;
    uint8_t date[6];
    StoreNvmDate(date, Today(), true);
    return WriteNvm(nvm7::kDate, date, sizeof(date)) && WriteNvm(nvm7::kText, parsed.text, nvm7::kTextBytes)
               ? TRUE
               : FALSE;
}

/* TestNVM: each test word is written, read back and always restored. */
BOOL CScannerModel7::TestNVM() {
    for (const nvm7::TestWord& test : nvm7::kTestWords) {
        uint8_t old[2];
        // Nothing is written until the old word is in hand, because it could not be put back
        // otherwise.
        if (!ReadNvm(test.address, old, 2)) return FALSE;
        // A test value of 0x1234 would be written as 34 12, and the comparison below uses the same
        // order.
        const uint8_t value[2] = {uint8_t(test.value), uint8_t(test.value >> 8)};  // low byte first
        uint8_t back[2] = {};
        const bool written = WriteNvm(test.address, value, 2) && ReadNvm(test.address, back, 2);
        // The restore runs even when the write or the read back failed, since a failed write may
        // still have changed the cells. The comparison waits until the old word is back.
        const bool restored = WriteNvm(test.address, old, 2);
        if (!written || !restored) return FALSE;
        if (std::memcmp(back, value, 2) != 0) {
            orv::LogError("TestNVM: address %u read back %02X %02X", test.address, back[0], back[1]);
            if (m_transport) m_transport->GetStatus()->SetDetailCode(kDetailNvmTest);
            return FALSE;
        }
    }
    return TRUE;
}

/* SetMemberOfStructure: the caller's record is read, never changed. */
BOOL CScannerModel7::SetMemberOfStructure(uint32_t, uint32_t, uint32_t record, uint32_t, uint32_t) {
    const uint8_t* data = reinterpret_cast<const uint8_t*>(uintptr_t(record));
    if (!data) return FALSE;
    std::vector<NvmWrite> writes;
    bool noTables = false;
    // The whole plan is made before any command, so a refused record changes neither the NVM nor
    // m_noTables.
    switch (PlanMemberOfStructure(data, writes, noTables)) {
        case StructureVerdict::BadAddress:
            return FALSE;
        case StructureVerdict::Overlap:
            orv::LogError("SetMemberOfStructure: the first table would run into the second");
            SetError(kErrSizeRefused);
            return FALSE;
        case StructureVerdict::Ok:
            break;
    }
    // Kept before the writes go out; TwoTablesCleared reports it.
    m_noTables = noTables ? 1 : 0;
    for (const NvmWrite& write : writes)
        if (!WriteNvm(write.address, write.data.data(), uint32_t(write.data.size()))) return FALSE;
    return TRUE;
}

bool CScannerModel7::ReadFlashSizes(FlashSizes& sizes) {
    uint8_t info[kM7FlashInfoBytes] = {};
    if (!Read(kM7ReadFlashInfo, 0, info, kM7FlashInfoBytes)) return false;
    sizes = ParseFlashSizes(info);
    return true;
}

bool CScannerModel7::ReadPanelArea(const FlashSizes& sizes, std::vector<uint8_t>& area) {
    // The sizes come from the unit, so they are checked before they decide an allocation and a
    // transfer length.
    if (!PanelAreaUsable(sizes)) {
        orv::LogError("panel area of %u + %u bytes cannot be read", sizes.panel, sizes.lcd);
        SetError(kErrSizeRefused);
        return false;
    }
    try {
        area.assign(size_t(sizes.panel) + sizes.lcd, 0);
    } catch (const std::bad_alloc&) {
        SetError(kErrAllocation, kDetailAllocation);
        return false;
    }
    return Read(kM7ReadFlashArea, kM7PanelArea, area.data(), uint32_t(area.size()));
}

BOOL CScannerModel7::GetLCD_String(void* text, uint8_t* length) {
    if (!text || !length) return FALSE;
    FlashSizes sizes;
    if (!ReadFlashSizes(sizes)) return FALSE;
    // On entry length is the room in the caller's buffer, on success the bytes copied. It is one
    // byte wide, so passing this test also proves that the LCD size fits the cast below. No
    // terminator is added.
    if (*length < sizes.lcd) return FALSE;
    std::vector<uint8_t> area;
    if (!ReadPanelArea(sizes, area)) return FALSE;
    std::memcpy(text, area.data() + sizes.panel, sizes.lcd);
    *length = uint8_t(sizes.lcd);
    return TRUE;
}

BOOL CScannerModel7::SetLCD_String(void* text, uint32_t size) {
    if (size > kM7LcdLimit) {
        orv::LogError("SetLCD_String: %u bytes, at most %u", size, kM7LcdLimit);
        SetError(kErrSizeRefused);
        return FALSE;
    }
    if (!text && size) return FALSE;
    // Four header bytes, the last being the text length, precede the text: a 5-byte text goes out
    // as 00 FF FF 05 and the text, 9 bytes in all. The limit checked above keeps both the length
    // byte and the copy within bounds.
    uint8_t block[4 + kM7LcdLimit] = {0x00, 0xFF, 0xFF, uint8_t(size)};
    if (size) std::memcpy(block + 4, text, size);
    return Send(kM7SendFlash, 0, block, size + 4) ? TRUE : FALSE;
}

BOOL CScannerModel7::FlatbedTransLightSwitch(uint32_t mode) {
    uint8_t accessory[kAccessoryReplyBytes] = {};
    // Byte 1 of the accessory reply must be 1, or no light command is sent. This query also runs
    // for a mode that is refused below.
    if (!DetectOtherAccessories(accessory, sizeof(accessory)) || accessory[1] != 1) return FALSE;
    uint8_t light;
    if (mode == 0)
        light = kLightTransparency;
    else if (mode == 2)
        light = kLightReflective;
    else
        return FALSE;
    return Send(kM7SendLightSwitch, 0, &light, 1) ? TRUE : FALSE;
}

BOOL CScannerModel7::ResetPushButton() { return TRUE; }

BOOL CScannerModel7::CheckPushButton(void* record) {
    if (!record) return FALSE;
    const uint16_t status = kCheckPushButtonStatus;
    std::memcpy(record, &status, sizeof(status));
    return TRUE;
}

BOOL CScannerModel7::ReadPushButton(orv::ButtonStatus*) { return TRUE; }

BOOL CScannerModel7::InitialButton(orv::ButtonInfo* info) {
    // Zeroed first, so the button count is 0 if the query leaves it unfilled. The query also
    // refreshes the kept ability and glass mode.
    orv::LldScannerAbility ability{};
    const BOOL result = GetScannerAbilityEx(&ability);
    info->Flags = kButtonInfoFamilyFlags;
    info->ButtonCount = ability.ButtonCount;
    return result;
}

BOOL CScannerModel7::ResetScanner(uint32_t) { return TRUE; }

BOOL CScannerModel7::SetControlPanelParm(uint32_t index, uint32_t value) {
    uint8_t parameters[kPanelParameterCount] = {0xFF, 0xFF, 0xFF};
    // Parameters lie in reverse order, index 0 in the last byte. An index out of range changes
    // nothing here, and the block goes out as all 0xFF.
    if (index < kPanelParameterCount) parameters[kPanelParameterCount - 1 - index] = uint8_t(value);
    return Send(kM7SendFlash, 0, parameters, sizeof(parameters)) ? TRUE : FALSE;
}

BOOL CScannerModel7::GetControlPanelParm(uint32_t index, uint8_t* value) {
    if (!value || index >= kPanelParameterCount) return FALSE;
    // In these two scan modes a matrix must have been set before the parameters are read.
    // SetColorMatrix raises the flag itself, so unity is sent at most until one matrix has been
    // accepted and never replaces the caller's own.
    if (!m_colorMatrixSet && (m_param.ScanMode == 2 || m_param.ScanMode == 4)) {
        DefaultMatrix matrix = kUnityMatrix;
        if (!SetColorMatrix(&matrix)) return FALSE;
    }
    FlashSizes sizes;
    std::vector<uint8_t> area;
    if (!ReadFlashSizes(sizes) || !ReadPanelArea(sizes, area)) return FALSE;
    *value = area[kPanelParameterCount - 1 - index];
    return TRUE;
}

BOOL CScannerModel7::DoPaperFeed() {
    constexpr uint8_t kFeedPaper = 2;
    return Run(ObjectPositionBlock(kFeedPaper)) ? TRUE : FALSE;
}

BOOL CScannerModel7::ReadLcdInformation(void* record) {
    if (!record) return FALSE;
    uint8_t reply[kLcdInformationBytes] = {};
    if (!Read(kM7AppList, kAppListLcd, reply, sizeof(reply))) return FALSE;
    DecodeLcdInformation(reply, static_cast<uint8_t*>(record));
    return TRUE;
}

BOOL CScannerModel7::ReadAppList(void* count) {
    if (!count) return FALSE;
    uint8_t reply[4] = {};
    if (!Read(kM7AppList, kAppListCount, reply, sizeof(reply))) return FALSE;
    // The count is the first two of four bytes, high byte first: 00 05 00 00 gives 5. It is copied
    // bytewise because the caller's pointer may be unaligned.
    const uint16_t value = LoadBe16(reply);
    std::memcpy(count, &value, sizeof(value));
    return TRUE;
}

BOOL CScannerModel7::SendAppList(void* count) {
    if (!count) return FALSE;
    uint16_t value;
    std::memcpy(&value, count, sizeof(value));
    uint8_t data[4] = {};
    StoreBe16(data, value);
    return Send(kM7AppList, kAppListQualifierCount, data, sizeof(data)) ? TRUE : FALSE;
}

// The bytes pass through as given; no checksum is computed here, so the caller's data must already
// contain it.
BOOL CScannerModel7::SendApplistAndCheckSum(uint32_t length, const uint8_t* data) {
    if (!data && length) return FALSE;
    return Send(kM7AppList, kAppListQualifierData, data, length) ? TRUE : FALSE;
}

BOOL CScannerModel7::SendApplistKey() {
    return Send(kM7AppList, kAppListQualifierKey, kAppListKey, sizeof(kAppListKey)) ? TRUE : FALSE;
}

/* SendRegisterInfoStatus: one exchange on the register port (the network transport only). */
BOOL CScannerModel7::SendRegisterInfoStatus(const uint8_t* request) {
    if (!request || !m_transport) return FALSE;
    const uint8_t kind = request[0];
    if (kind != kRegisterSend && kind != kRegisterStatus) return FALSE;
    // Opened only after the kind was checked; from here on each path reaches CloseSocket.
    const uintptr_t socket = m_transport->OpenSocket(kNetRegisterPort);
    if (!socket) return FALSE;
    bool ok = m_transport->SendSocket(socket, &kind, 1) == 1;
    // A status request ends after its kind byte. A send request goes on with the 16 bytes after it
    // and waits for a one-byte answer.
    if (ok && kind == kRegisterSend) {
        uint8_t answer = 0;
        ok = m_transport->SendSocket(socket, request + 1, kRegisterInfoBytes) == 1 &&
             m_transport->ReceiveSocket(socket, &answer, 1) == 1;
    }
    m_transport->CloseSocket(socket);
    return ok ? TRUE : FALSE;
}

}  // namespace kestrel
