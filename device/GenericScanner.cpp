/*
 * Runs a scanner through a command transport: opens the device, reads its abilities, stored data
 * and status, loads gamma tables, sets the scan window and computes shading. Requests go through
 * small helpers that keep the transport's answer in m_lastResult and reduce it to a bool.
 * InitializeScanner comes first, because the ability calls work on the inquiry data it caches.
 * GetScannerAbilityEx then fills m_ability, from which SetScanParameter derives line sizes and
 * source checks and DoCalibration takes its white target. Failures are left as codes in the
 * transport's status, where GetScannerStatus or GetScannerStatusEx fetches and resets them.
 */
#include "GenericScanner.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "AbilityParser.h"
#include "AspiTransport.h"
#include "BatchSettings.h"
#include "ByteOrder.h"
#include "Calibration.h"
#include "CriticalSectionLock.h"
#include "DriverState.h"
#include "ErrorNumbers.h"
#include "InfoLog.h"
#include "NvmCodec.h"
#include "NetScanTransport.h"
#include "ScsiScanTransport.h"
#include "SpoolFile.h"
#include "UsbScanTransport.h"
#include "UsbScanTransport2.h"

namespace kestrel {

namespace {

constexpr uint32_t kSegmentCountDefault = 6;
constexpr uint32_t kGammaEntries = 256;
constexpr uint32_t kGamma16Bytes = kGammaEntries * 2;  // the generic model's gamma SEND
constexpr uint8_t kStatusItemPaper = 0;
constexpr uint8_t kStatusItemPaperSize = 1;
constexpr uint8_t kStatusItemPin = 4;
constexpr uint32_t kAccessoryBytes = 8;
constexpr uint32_t kButtonStatusBytes = 16;
constexpr uint32_t kBackImageInfoBytes = 16;
constexpr uint8_t kAdfBitsAnyFeeder = 0x04 | 0x10 | 0x20 | 0x40;  // INQUIRY byte 62
constexpr uint32_t kButtonInfoFlags = 3;
// A multiple of 512 is also a multiple of 64, so a nonzero count that passes this test in
// GetBackImage is then split by ReadImageData. A count of 576 fits 64 but not 512 and goes as one
// READ.
constexpr uint32_t kSplitReadUnit = 512;   // GetBackImage splits counts that are multiples of this
constexpr uint32_t kSplitSegmentUnit = 64;  // image READs of multiples of this go in two
constexpr uint32_t kWindowBlockBytes = 80;
constexpr int kSerialSourceOffset = 4;
constexpr int kSerialChars = 24;
constexpr const char* kBatchRegistryValue = "BATCHSCAN";

}  // namespace

CGenericScanner::CGenericScanner(const char* modelName, uint16_t vendorId, uint16_t productId, int interfaceType)
    : m_segmentCount(kSegmentCountDefault) {
    InitializeCriticalSection(&m_buttonLock);
    // This leaves m_transport null for an interface type that MakeTransport does not know. That is
    // why the command helpers, SetError and the status calls test the pointer before using it.
    m_transport = MakeTransport(vendorId, productId, interfaceType);
}

// The constructor's interface types number the transports otherwise than their
// own GetInterfaceType. Any other type makes none.
std::unique_ptr<CDeviceTransport> CGenericScanner::MakeTransport(uint16_t vendorId, uint16_t productId,
                                                                 int interfaceType) {
    switch (interfaceType) {
        case kModelIfScsiPassThrough:
            return std::make_unique<CScsiScanTransport>();
        case kModelIfUsb:
        case kModelIfUsbAlternate:
            return std::make_unique<CUsbScanTransport>(vendorId, productId);
        case kModelIfNetwork:
        case kModelIfSecondSet: {
            DWORD network = 0, port = 0;
            if (interfaceType == kModelIfSecondSet) {
                ReadRegistryDword("NETWORKSCAN", network);
                // For the second set a NETWORKSCAN value of 0 selects USB, and port and host are
                // not looked up. Another value falls through to the network settings below, shared
                // with the plain network type.
                if (network == 0) return std::make_unique<CUsbScanTransport2>(vendorId, productId);
            }
            ReadRegistryDword("PORT", port);
            const std::string host = ReadBatchString("HOSTADDRESS");
            if (interfaceType == kModelIfNetwork)
                return std::make_unique<CNetScanTransport>(host.c_str(), static_cast<uint16_t>(port));
            return std::make_unique<CNetScanTransport2>(host.c_str(), static_cast<uint16_t>(port));
        }
        default:
            return nullptr;
    }
}

CGenericScanner::CGenericScanner(std::unique_ptr<CDeviceTransport> transport)
    : m_transport(std::move(transport)), m_segmentCount(kSegmentCountDefault) {
    InitializeCriticalSection(&m_buttonLock);
}

// A scanner dropped while it scans (TerminateDriver without StopScan) first ends its reading thread.
CGenericScanner::~CGenericScanner() {
    // The thread has to end before the handles are closed and the buffer is freed, so that nothing
    // is released while it still runs. The button lock goes last.
    EndReadingThread();
    CloseScanHandles();
    CloseHandleIfOpen(m_eventBatch);
    FreeScanBuffer();
    DeleteCriticalSection(&m_buttonLock);
}

// Clearing and copying take the same lock, so a copy sees the cache either before or after a clear
// and not half of each.
void CGenericScanner::ClearButtonCache() {
    orv::CriticalSectionLock guard(m_buttonLock);
    m_buttonCache.fill(0);
}

void CGenericScanner::CopyButtonCache(uint8_t* out, uint32_t bytes) {
    orv::CriticalSectionLock guard(m_buttonLock);
    // Copies no more than the cache holds. When a caller asks for more, the bytes of out beyond
    // the cache's size keep their old content.
    std::memcpy(out, m_buttonCache.data(), bytes < m_buttonCache.size() ? bytes : m_buttonCache.size());
}

void CGenericScanner::SetError(uint8_t error, int32_t detail) {
    if (!m_transport) return;
    m_transport->GetStatus()->SetErrorCode(error);
    // A negative detail means that there is none, and the detail code stored earlier stays in
    // place.
    if (detail >= 0) m_transport->GetStatus()->SetDetailCode(detail);
    KESTREL_LOG_ERROR(error);
}

bool CGenericScanner::Run(const CommandBlock10& block) {
    if (!m_transport) return false;
    m_lastResult = m_transport->Command(block.data(), kCdbBytes);
    // Command, CommandIn and CommandOut report success as 0, whereas Read10 and Send10 report it
    // as 1. The same m_lastResult value therefore means opposite things after Run and after Read;
    // use the bool unless the last helper is known.
    return m_lastResult == 0;
}

bool CGenericScanner::RunIn(const CommandBlock10& block, uint8_t* buffer, uint32_t length) {
    if (!m_transport) return false;
    uint32_t residual = 0;
    m_lastResult = m_transport->CommandIn(block.data(), kCdbBytes, buffer, length, &residual);
    return m_lastResult == 0;
}

bool CGenericScanner::RunOut(const CommandBlock10& block, const uint8_t* buffer, uint32_t length) {
    if (!m_transport) return false;
    m_lastResult = m_transport->CommandOut(block.data(), kCdbBytes, buffer, length);
    return m_lastResult == 0;
}

bool CGenericScanner::Read(uint8_t dataType, uint8_t qualifier, uint8_t* buffer, uint32_t length) {
    if (!m_transport) return false;
    uint32_t residual = 0;
    // The transport gets the address of this function's own copy of the length, so a count it
    // changes does not reach the caller.
    m_lastResult = m_transport->Read10(dataType, &length, qualifier, buffer, &residual);
    return m_lastResult == 1;
}

bool CGenericScanner::Send(uint8_t dataType, uint16_t qualifier, const uint8_t* buffer, uint32_t length) {
    if (!m_transport) return false;
    m_lastResult = m_transport->Send10(dataType, qualifier, length, buffer);
    return m_lastResult == 1;
}

bool CGenericScanner::SendBe16(uint8_t dataType, uint16_t value) {
    uint8_t data[2];
    // The unit takes the high byte first: 300, which is 0x012C, goes out as 01 2C.
    StoreBe16(data, value);
    return Send(dataType, 0, data, sizeof(data));
}

bool CGenericScanner::StatusRead(uint8_t item, uint8_t* buffer, uint8_t length) {
    // The length stands in the command block and also sizes the transfer, so the buffer must hold
    // at least that many bytes.
    return RunIn(StatusReadBlock(item, length), buffer, length);
}

// Reads image data in one or two READs. When the second of two fails, *before tells how many bytes
// the first one had already delivered; in the other cases it is 0. The pointer may be null.
bool CGenericScanner::ReadImageData(uint8_t* buffer, uint32_t count, uint32_t* before) {
    if (before) *before = 0;
    if (count % kSplitSegmentUnit != 0 || count == 0) return Read(kReadImage, 0, buffer, count);
    // The first part is half the count less two bytes: 64 gives 30 and then 34, 512 gives 254 and
    // then 258. Since the count is at least 64 here, neither part is empty.
    const uint32_t first = (count / 4) * 2 - 2;
    if (!Read(kReadImage, 0, buffer, first)) return false;
    if (Read(kReadImage, 0, buffer + first, count - first)) return true;
    if (before) *before = first;
    return false;
}

/* InitializeScanner: TEST UNIT READY, INQUIRY once per scanner object. */
BOOL CGenericScanner::InitializeScanner() {
    orv::LogTrace("CGenericScanner::InitializeScanner() start");
    if (!m_transport) return FALSE;
    // A network transport has to be connected before the first command can go out. Its DriverError
    // is turned into FALSE here and does not reach the caller.
    if (m_transport->GetInterfaceType() == kIfNetwork) {
        try {
            m_transport->Connect();
        } catch (const DriverError& error) {
            orv::LogError("CGenericScanner::InitializeScanner() cannot connect: %d", error.number);
            return FALSE;
        }
    }
    if (!Run(TestUnitReadyBlock())) return FALSE;
    // The data are read into a local buffer and moved to the member after success. A failed
    // INQUIRY thus leaves m_inquiry null, and the next call tries again.
    if (!m_inquiry) {
        auto inquiry = std::make_unique<std::array<uint8_t, kInquiryBytes>>();
        if (!RunIn(InquiryBlock(), inquiry->data(), kInquiryBytes)) return FALSE;
        m_inquiry = std::move(inquiry);
    }
    // Both values are reset on each successful call, also when the inquiry data come from an
    // earlier one.
    m_backgroundKnown = 0;
    InterlockedExchange(&g_Shared.ScanInProgress, 0);
    orv::LogTrace("CGenericScanner::InitializeScanner() end");
    return TRUE;
}

BOOL CGenericScanner::GetScannerAbilityEx(orv::LldScannerAbility* record) {
    if (!m_inquiry || !m_transport) return FALSE;
    uint8_t* inquiry = m_inquiry->data();
    PrepareInquiry(inquiry);
    // The flags gathered so far go in as well, so the result may build on them; the last argument
    // tells this call from the one in GetScannerAbility.
    m_modelFlags = ModelFlagsFromInquiry(inquiry, m_modelFlags, true);
    BOOL result = FillScannerAbility(inquiry, m_transport->GetInterfaceType(), *record) ? TRUE : FALSE;
    m_capabilities = record->CapabilityFlags;
    if (!result) SetError(kErrAbilityLimits);
    // The record is kept even when filling it failed, as are the capability flags above. A caller
    // that ignores the FALSE goes on with these values in SetScanParameter.
    m_ability = *record;
    return result;
}

// Unlike GetScannerAbilityEx this updates neither m_ability nor m_capabilities. SetScanParameter
// works from m_ability, so this call alone does not prepare a scan.
BOOL CGenericScanner::GetScannerAbility(orv::LldScannerAbilityOld* record) {
    if (!m_inquiry) return FALSE;
    uint8_t* inquiry = m_inquiry->data();
    PrepareInquiry(inquiry);
    m_modelFlags = ModelFlagsFromInquiry(inquiry, m_modelFlags, false);
    const BOOL result = FillScannerAbilityOld(inquiry, *record) ? TRUE : FALSE;
    if (!result) SetError(kErrAbilityLimits);
    return result;
}

BOOL CGenericScanner::ReadNVMData(orv::NvmData* record) {
    uint8_t data[kNvmBytes];
    if (!Read(kReadNvm, 0, data, kNvmBytes)) return FALSE;
    SwapNvmFields(data);
    // The record is copied byte for byte, so orv::NvmData must keep the layout and the length of
    // the unit's kNvmBytes block.
    std::memcpy(record, data, kNvmBytes);
    return TRUE;
}

BOOL CGenericScanner::WriteNVMData(const orv::NvmData* record) {
    uint8_t data[kNvmBytes];
    std::memcpy(data, record, kNvmBytes);
    // The same swap serves reading and writing, so applying it twice must give the original back.
    // It works on a copy because the caller's record is const.
    SwapNvmFields(data);
    return Send(kSendNvm, kNvmQualifierWhole, data, kNvmBytes) ? TRUE : FALSE;
}

BOOL CGenericScanner::InitializeNVM(const orv::NvmData* record) {
    orv::NvmData current{};
    // Without the stored edge data a fresh record would wipe them.
    if (!ReadNVMData(&current)) return FALSE;
    // Starts from zeros, so counters and other fields not set below are cleared. What survives is
    // the edge data; the date is today's and the serial number comes from the caller.
    orv::NvmData fresh{};
    std::memcpy(fresh.EdgeKind0, current.EdgeKind0, sizeof(fresh.EdgeKind0));
    fresh.LeadingEdge = current.LeadingEdge;
    fresh.SideEdge = current.SideEdge;
    std::memcpy(fresh.EdgeKind5, current.EdgeKind5, sizeof(fresh.EdgeKind5));
    SYSTEMTIME today;
    GetLocalTime(&today);
    fresh.Month = today.wMonth;
    fresh.Day = today.wDay;
    fresh.Year = today.wYear;
    // Takes 24 raw bytes from offset 4 of the caller's record, bytes 4 to 27, and not through its
    // SerialNumber field. The caller has to place the number there.
    std::memcpy(fresh.SerialNumber, reinterpret_cast<const uint8_t*>(record) + kSerialSourceOffset, kSerialChars);
    return WriteNVMData(&fresh);
}

BOOL CGenericScanner::TestNVM() {
    orv::NvmData saved{};
    if (!ReadNVMData(&saved)) return FALSE;
    orv::NvmData test = saved;
    test.Value0 = 0;
    test.Value4 = 0x100;
    test.Value8 = 0x200;
    test.TotalCounter = 0x300;
    test.EdgeKind0[0] = 0x400;
    test.EdgeKind0[1] = 0x500;
    test.LeadingEdge = 0x600;
    test.Month = 0x700;
    test.SerialNumber[0] = 0;
    test.SerialNumber[1] = 1;
    test.SerialNumber[23] = 23;
    orv::NvmData back{};
    // The chain stops at the first failure, so back is compared after both the write and the read
    // have succeeded.
    const bool same = WriteNVMData(&test) && ReadNVMData(&back) && back.Value0 == test.Value0 &&
                      back.Value4 == test.Value4 && back.Value8 == test.Value8 &&
                      back.TotalCounter == test.TotalCounter && back.EdgeKind0[0] == test.EdgeKind0[0] &&
                      back.EdgeKind0[1] == test.EdgeKind0[1] && back.LeadingEdge == test.LeadingEdge &&
                      back.Month == test.Month;
    // The saved data are written back whatever the test gave, since the test pattern may already
    // be in the unit. After a good comparison the result of this write is the result of the
    // method.
    const BOOL restored = WriteNVMData(&saved);
    if (!same) {
        // The transport cannot be null here: without one the first ReadNVMData would have failed
        // and returned.
        m_transport->GetStatus()->SetDetailCode(kDetailNvmTest);
        KESTREL_LOG_ERROR(kDetailNvmTest);
        return FALSE;
    }
    return restored;
}

BOOL CGenericScanner::GetLightStatus(uint8_t* status) { return Read(kReadLamp, 0, status, 1) ? TRUE : FALSE; }

BOOL CGenericScanner::SetGammaTable(const uint8_t* table, uint32_t channel, uint32_t size) {
    // The whole table is read: a shorter one is refused, not read past its end.
    if (!table || size < kGammaEntries) {
        orv::LogError("gamma table of %u entries, %u needed", size, kGammaEntries);
        SetError(kErrBadParameter, kDetailBadField);
        return FALSE;
    }
    uint16_t wide[kGammaEntries];
    // The mode is the one left by the last SetScanParameter, so that call has to come before this
    // one; otherwise the table is inverted or not by an earlier scan's mode.
    const bool inverted = m_scanMode <= 1;  // lineart and halftone
    for (uint32_t i = 0; i < kGammaEntries; ++i) {
        // Widens 8 bits to 16 by moving them to the high byte: 255 becomes 0xFF00. Inverted, 255
        // becomes 0x00FF and 0 becomes 0xFFFF.
        const uint16_t value = static_cast<uint16_t>(table[i] * 256);
        wide[i] = inverted ? static_cast<uint16_t>(0xFFFF - value) : value;
    }
    return SetGamma16BitTable(wide, channel, kGamma16Bytes);
}

BOOL CGenericScanner::SetGamma16BitTable(const uint16_t* table, uint32_t channel, uint32_t size) {
    const uint8_t ch = static_cast<uint8_t>(channel);
    // Channels 1 to 3 become qualifiers 0 to 2; other values, 0 among them, become 1, the same as
    // channel 2.
    const uint16_t qualifier = (ch >= 1 && ch <= 3) ? ch - 1 : 1;
    // The size is the caller's bytes: a table shorter than the unit's 256 entries is refused.
    if (!table || size < kGamma16Bytes) {
        orv::LogError("16-bit gamma table of %u bytes, %u needed", size, kGamma16Bytes);
        SetError(kErrBadParameter, kDetailBadField);
        return FALSE;
    }
    uint8_t data[kGamma16Bytes];
    for (uint32_t i = 0; i < kGammaEntries; ++i) StoreBe16(data + 2 * i, table[i]);
    // The table is kept before it is sent and in the unit's byte order, so the kept copy changes
    // even when the SEND fails.
    KeepGammaTable(qualifier, data, kGamma16Bytes);
    return Send(kSendGamma, qualifier, data, kGamma16Bytes) ? TRUE : FALSE;
}

BOOL CGenericScanner::SetSpeedMode(uint32_t flag) {
    m_speedMode = flag == 1;
    return TRUE;
}

BOOL CGenericScanner::DetectOtherAccessories(uint8_t* buffer, uint32_t size) {
    std::memset(buffer, 0, size);
    // A model without accessory detection also returns TRUE, with the buffer zeroed. Callers must
    // look at the bytes to learn whether something is attached.
    if (!(m_modelFlags & kModelAccessoryDetection)) return TRUE;
    uint8_t reply[kAccessoryBytes] = {};
    if (!Read(kReadAccessory, 0, reply, kAccessoryBytes)) return FALSE;
    // Bit 0 of the first two reply bytes is passed on. GetADFStatus tests the first byte,
    // SetScanParameter tests the second for source 2.
    if (size > 0) buffer[0] = reply[0] & 1;
    if (size > 1) buffer[1] = reply[1] & 1;
    return TRUE;
}

BOOL CGenericScanner::SetPowerSaveTime(uint32_t time) {
    return SendBe16(kSendPowerSave, static_cast<uint16_t>(time)) ? TRUE : FALSE;
}

BOOL CGenericScanner::SetPowerOffTime(uint32_t time) {
    return SendBe16(kSendPowerOff, static_cast<uint16_t>(time)) ? TRUE : FALSE;
}

BOOL CGenericScanner::ResetPushButton() {
    ClearButtonCache();
    return TRUE;
}

// These three do nothing here: they report success and leave the caller's record as it was.
// CFlatbedModel overrides the last two.
BOOL CGenericScanner::CheckPushButton(void*) { return TRUE; }
BOOL CGenericScanner::ReadPushButton(orv::ButtonStatus*) { return TRUE; }
BOOL CGenericScanner::ReadScanEx(void*) { return TRUE; }

BOOL CGenericScanner::LampOn() {
    const uint8_t on = 1;
    // TRUE takes both steps: the lamp command accepted and the unit ready afterwards.
    return Send(kSendLamp, 0, &on, 1) && Run(TestUnitReadyBlock()) ? TRUE : FALSE;
}

BOOL CGenericScanner::LampOff() {
    const uint8_t off = 0;
    return Send(kSendLamp, 0, &off, 1) ? TRUE : FALSE;
}

BOOL CGenericScanner::InitialButton(orv::ButtonInfo* info) {
    orv::LldScannerAbility ability{};
    // This also refreshes m_ability and the model flags. The local record starts zeroed, so
    // without inquiry data the button count is reported as 0 along with FALSE.
    const BOOL result = GetScannerAbilityEx(&ability);
    info->Flags = kButtonInfoFlags;
    info->ButtonCount = ability.ButtonCount;
    ResetPushButton();
    return result;
}

BOOL CGenericScanner::GetADFStatus(uint8_t* status) {
    if (m_modelFlags & kModelAccessoryDetection) {
        uint8_t accessory[kAccessoryBytes] = {};
        if (!DetectOtherAccessories(accessory, sizeof(accessory))) return FALSE;
        // A missing feeder is not a failure: the status is 0 and the result TRUE, which
        // SetScanParameter turns into kErrNoPaper.
        if (accessory[0] != 1) {
            *status = 0;
            return TRUE;
        }
        return StatusRead(kStatusItemPaper, status, 1) ? TRUE : FALSE;
    }
    if (m_inquiry && ((*m_inquiry)[62] & kAdfBitsAnyFeeder)) return StatusRead(kStatusItemPaper, status, 1) ? TRUE : FALSE;
    // Reached when the inquiry data are absent or show none of the feeder bits. The status is not
    // written and no error code is set here.
    return FALSE;
}

BOOL CGenericScanner::SendEdgeData(const uint16_t* record, uint32_t kind) {
    EdgeDataPlan plan;
    if (!PlanEdgeData(record, kind, plan)) return FALSE;
    uint8_t values[4];
    StoreBe16(values, plan.first);
    StoreBe16(values + 2, plan.second);
    // The address has to go first, because the partial write carries just the two 16-bit values
    // and does not say where they belong.
    return SendBe16(kSendNvmAddress, plan.address) && Send(kSendNvm, kNvmQualifierPartial, values, sizeof(values))
               ? TRUE
               : FALSE;
}

BOOL CGenericScanner::GetBackImageInfo(orv::BackImageInfo* record) {
    uint8_t reply[kBackImageInfoBytes] = {};
    if (!Read(kReadBackImageInfo, 0, reply, kBackImageInfoBytes)) return FALSE;
    // The three values are big-endian at offsets 0, 4 and 8; the last four bytes of the 16-byte
    // reply are not passed on.
    for (int i = 0; i < 3; ++i) record->Value[i] = LoadBe32(reply + 4 * i);
    return TRUE;
}

BOOL CGenericScanner::GetBackImage(uint8_t* buffer, uint32_t size) {
    const bool read = size % kSplitReadUnit == 0 ? ReadImageData(buffer, size) : Read(kReadImage, 0, buffer, size);
    if (!read) return FALSE;
    // The unit is released after the image has been read completely, and the method succeeds when
    // the release does too.
    return Run(ReleaseUnitBlock()) ? TRUE : FALSE;
}

BOOL CGenericScanner::SetPosition(const uint8_t* code) { return Run(ObjectPositionBlock(*code)) ? TRUE : FALSE; }

BOOL CGenericScanner::GetPinStatus(uint8_t* status) { return StatusRead(kStatusItemPin, status, 1) ? TRUE : FALSE; }

BOOL CGenericScanner::GetPaperSize(uint16_t* size) {
    constexpr uint8_t kPaperSizeBytes = 8;
    uint8_t reply[kPaperSizeBytes] = {};
    if (!StatusRead(kStatusItemPaperSize, reply, kPaperSizeBytes)) return FALSE;
    std::memcpy(size, reply + 5, 2);
    return TRUE;
}

/* TerminateDriver: a scan still running is stopped, which releases the unit. */
BOOL CGenericScanner::TerminateDriver() {
    // Either a scan buffer or a thread counts as a scan in progress. StopScan is the model's own
    // where the model overrides it.
    if (m_scanBuffer || m_thread) StopScan();
    return TRUE;
}

/* GetScannerStatus: the transport's last failure as one byte; reading it resets it. */
BOOL CGenericScanner::GetScannerStatus(uint8_t* ppAddress, uint8_t* ppType, uint8_t* scanMode, uint8_t* errorCode) {
    *ppAddress = *ppType = *scanMode = 0;
    if (!m_transport) return FALSE;
    CTransportStatus* status = m_transport->GetStatus();
    // The error code has priority, and the detail code steps in when the error is kErrStatusNone.
    // Just its low byte fits: a detail of 0x1234 would come out as 0x34.
    const uint8_t error = status->GetErrorCode();
    if (error == 0)
        *errorCode = kErrStatusByte;
    else if (error == kErrStatusNone)
        *errorCode = static_cast<uint8_t>(status->GetDetailCode());
    else
        *errorCode = error;
    status->Reset();
    return TRUE;
}

BOOL CGenericScanner::GetScannerStatusEx(uint8_t* ppAddress, uint8_t* ppType, uint8_t* scanMode, int32_t* errorCode) {
    *ppAddress = *ppType = *scanMode = 0;
    if (!m_transport) return FALSE;
    CTransportStatus* status = m_transport->GetStatus();
    // Here the detail code has priority and the error code is the fallback, the reverse of
    // GetScannerStatus, and the detail keeps its full width.
    const int32_t detail = status->GetDetailCode();
    if (detail == 0)
        *errorCode = kErrStatusByte;
    else if (detail == kDetailNone)
        *errorCode = status->GetErrorCode();
    else
        *errorCode = detail;
    // Both status calls reset the same object, so after a failure the first of them gets the codes
    // and a second one finds the reset state.
    status->Reset();
    return TRUE;
}

/* SetScanParameter: source checks, derived values, SET WINDOW, lamp check. */
BOOL CGenericScanner::SetScanParameter(orv::LldScanParameter* record) {
    orv::LogTrace("CGenericScanner::SetScanParameter() start");
    m_param = *record;
    // Points at the member copy, so it stays valid after the caller's record is gone. The batch
    // request is cleared in that copy too, before SetWindow reads it, and the caller's record is
    // left alone.
    m_paramPointer = &m_param;
    if (!(m_ability.ExtraFlags1 & orv::kExtra1BatchAbility)) m_param.BatchRequest = 0;

    m_scanMode = m_param.ScanMode;
    m_source = m_param.Source;
    if (m_source == 1) {
        uint8_t paper = 0;
        if (!GetADFStatus(&paper)) return FALSE;
        if (paper != 1) {
            SetError(kErrNoPaper);
            return FALSE;
        }
    } else if (m_source == 2) {
        uint8_t accessory[kAccessoryBytes] = {};
        if (!DetectOtherAccessories(accessory, sizeof(accessory))) return FALSE;
        // On a model without accessory detection these bytes stay 0, so source 2 ends here with
        // kErrAccessoryMissing.
        if (accessory[1] != 1) {
            SetError(kErrAccessoryMissing);
            return FALSE;
        }
    }

    const ScanValues values = DeriveScanValues(m_param, m_ability);
    // Invalid values do not return at once. The later steps still run, and the FALSE comes out at
    // the end unless one of them fails earlier.
    BOOL result = values.valid ? TRUE : FALSE;
    if (m_param.ScanMode > kMaxScanMode) SetError(kErrBadParameter);
    m_bitClass = values.bitClass;
    m_channels = values.channels;
    m_lineart = m_param.ScanMode <= 1;
    m_resolution = m_param.XRes;
    m_scanControlOption = (m_param.ExtScanParam & orv::kExtScanValid) && (m_param.ExtScanParam & orv::kExtScanControlOption);
    // The bit is set or cleared on each pass, so an option from the previous scan does not linger
    // in the model flags.
    if ((m_param.ExtScanParam & orv::kExtScanValid) && (m_param.ExtScanParam & orv::kExtScanModelOption))
        m_modelFlags |= kModelOptionFromParameter;
    else
        m_modelFlags &= ~kModelOptionFromParameter;
    m_pixelStep = values.pixelStep;
    if (m_pixelStep == 0) {
        // Lines are aligned to this step; a unit that reports none cannot be scanned from.
        orv::LogError("the unit reports no pixel step for scan mode %u", m_param.ScanMode);
        SetError(kErrAbilityLimits);
        return FALSE;
    }
    // Requested and device sizes start out equal. They are kept apart because a model may change
    // the device line, for which CFlatbedModel has its WidenDeviceLine hook and pad bytes.
    m_requestedPixels = m_devicePixels = m_param.PixelNum;
    m_requestedLines = m_deviceLines = m_param.LineNum;
    m_callerBytesPerLine = m_deviceBytesPerLine = values.bytesPerLine;
    if (m_deviceBytesPerLine == 0) return FALSE;

    // SetWindow also decides the batch mode and sets m_planeBytes. With m_sendWindow other than 1
    // these keep their earlier values.
    if (m_sendWindow == 1 && !SetWindow(m_param)) return FALSE;

    uint8_t lamp = 0;
    if (!GetLightStatus(&lamp)) {
        SetError(kErrStatusByte);
        return FALSE;
    }
    // A lamp that is off is switched on, but the call still fails with the same error as for a
    // warming lamp. The caller has to repeat SetScanParameter once the lamp is ready.
    if (lamp == kLampOff) {
        LampOn();
        SetError(kErrLampNotReady);
        return FALSE;
    }
    if (lamp == kLampWarming) {
        SetError(kErrLampNotReady);
        return FALSE;
    }
    orv::LogTrace("CGenericScanner::SetScanParameter() end");
    return result;
}

/* SET WINDOW from a scan parameter record. */
BOOL CGenericScanner::SetWindow(const orv::LldScanParameter& p) {
    const ColorPercent percent = ChooseColorPercent(p, m_ability, m_gains);
    // Just m_source changes from 4 to 1. The record p still says 4, so the test below and the
    // window data follow the original source.
    if (m_source == 4 && m_inquiry && ((*m_inquiry)[94] & 0x08)) m_source = 1;
    if (p.Source == 1 || p.Source == 4 || p.Source == 5) m_frontPass = 1;

    const WindowData window = BuildWindowData(p, m_ability.HalftonePatternCount, percent);
    std::vector<uint8_t> block(kWindowBlockBytes, 0);
    // The block is larger than the data sent and zero beyond the window. BuildWindowData must not
    // return more than kWindowBlockBytes, or this copy would run past the end.
    std::memcpy(block.data(), window.data(), window.size());
    DecideBatchMode(p, block);
    if (!RunOut(SetWindowBlock(kWindowDataBytes), block.data(), kWindowDataBytes)) return FALSE;

    m_scanMode = p.ScanMode;
    // In mode 4 a line holds three equal planes: 7650 bytes give 2550 for each. In other modes the
    // plane is the whole line.
    m_planeBytes = p.ScanMode == 4 ? m_deviceBytesPerLine / 3 : m_deviceBytesPerLine;
    return TRUE;
}

/* Batch mode: the caller's request, or the registry's "BATCHSCAN" when present; never glass or accessory. */
void CGenericScanner::DecideBatchMode(const orv::LldScanParameter& p, const std::vector<uint8_t>& block) {
    // The request seeds the variable that the registry read may overwrite, and the next step
    // reduces it to 0 or 1. A request of 1 with a registry value of 0 gives no batch; a registry
    // value of 5 gives 1.
    DWORD batch = p.BatchRequest != 0;
    ReadRegistryDword(kBatchRegistryValue, batch);
    batch = batch != 0;
    if (p.Source == 0 || p.Source == 2) batch = 0;
    m_batchMode = batch;
    // Cleared before the early return, so a copy from an earlier batch does not outlast a scan
    // without one.
    m_windowCopy.clear();
    if (!batch) return;
    m_pagesExpected = m_pagesDone = 0;
    m_batchActive = 0;
    if (!(m_capabilities & orv::kCapNoWindowCopyInBatch)) m_windowCopy.assign(block.begin(), block.begin() + kWindowDataBytes);
}

/* DoCalibration: dark and white reference lines to shading tables. */
BOOL CGenericScanner::DoCalibration(uint32_t, uint32_t, uint32_t) {
    orv::LogTrace("CGenericScanner::DoCalibration() start");
    uint8_t raw[kCalibrationInfoBytes] = {};
    if (!Read(kReadCalibrationInfo, 0, raw, kCalibrationInfoBytes)) return FALSE;
    const CalibrationInfo info = ParseCalibrationInfo(raw);
    // Sizes come from the unit: a sample size other than 1 or 2 bytes, or a
    // transfer beyond what one READ carries, is refused instead of sized blindly.
    CalibrationShape shape;
    // The plan fills the shape and picks the outcome before memory is sized from it. Skip counts
    // as success: nothing is read or sent.
    switch (PlanCalibration(info, m_scanMode, m_scanControlOption, &shape)) {
    case CalibrationStep::Skip: return TRUE;
    case CalibrationStep::BadSampleSize:
        orv::LogError("calibration samples of %u bytes", info.bytesPerSample);
        SetError(kErrBadParameter, kDetailBadField);
        return FALSE;
    case CalibrationStep::TooLarge:
        orv::LogError("calibration data of %u lines of %u samples does not fit one transfer", shape.lines,
                      shape.samples);
        SetError(kErrBadParameter, kDetailBadField);
        return FALSE;
    case CalibrationStep::Calibrate: break;
    }
    std::vector<uint8_t> dark, white;
    try {
        // Without the dark step this buffer stays empty; the dark READ is then skipped and
        // ComputeShading receives a null pointer in its place.
        if (info.flags & kCalDarkStep) dark.resize(shape.transferBytes);
        white.resize(shape.transferBytes);
    } catch (const std::bad_alloc&) {
        SetError(kErrAllocation, kDetailAllocation);
        return FALSE;
    }
    if ((info.flags & kCalDarkStep) && !Read(kReadDark, 0, dark.data(), shape.transferBytes)) return FALSE;
    if (!Read(shape.color ? kReadWhiteThreeChannels : kReadWhiteOneChannel, 0, white.data(), shape.transferBytes))
        return FALSE;

    const std::vector<ShadingSend> sends = ComputeShading(info, shape, dark.empty() ? nullptr : dark.data(),
                                                          white.data(), m_ability.WhiteTarget);
    // The dark shading goes first; the debug file is written before the white.
    const auto sendTable = [this](const ShadingSend& t) {
        return Send(kSendShading, t.qualifier, t.data.data(), uint32_t(t.data.size()));
    };
    // The index runs on through both loops: with the order dark, dark, white the first loop sends
    // 0 and 1 and the second starts at 2. This relies on ComputeShading putting the dark tables in
    // front.
    size_t next = 0;
    for (; next < sends.size() && IsDarkShading(sends[next].qualifier); ++next)
        if (!sendTable(sends[next])) return FALSE;
    // A dump that cannot be built or written is logged, and the calibration carries on with the
    // remaining tables.
    if (m_debugFlag) KeepCalibrationDump(raw, shape, sends);
    for (; next < sends.size(); ++next)
        if (!sendTable(sends[next])) return FALSE;
    orv::LogTrace("CGenericScanner::DoCalibration() end");
    return TRUE;
}

void CGenericScanner::KeepCalibrationDump(const uint8_t* info, const CalibrationShape& shape,
                                          const std::vector<ShadingSend>& sends) {
    const std::string path = TempFolder() + kCalibrationDumpName;
    std::vector<uint8_t> dump;
    try {
        dump = CalibrationDump(info, shape, sends);
    } catch (const std::bad_alloc&) {
        orv::LogError("no memory for the calibration's debug file");
        return;
    }
    // The file is emptied before the data are appended, so it holds the latest calibration and
    // does not grow from run to run.
    if (!TruncateFile(path) || !AppendToFile(dump.data(), uint32_t(dump.size()), path))
        orv::LogError("\"%s\" cannot be written (%lu)", path.c_str(), GetLastError());
}

}  // namespace kestrel
