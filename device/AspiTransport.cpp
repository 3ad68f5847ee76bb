/*
 * Sends SCSI commands through an ASPI manager DLL. The constructor loads the manager and has
 * FindTarget send an INQUIRY to one target after another until a product name matches; that
 * adapter and target then address the later requests. Command, CommandOut and CommandIn hold the
 * command lock while Execute fills a request, sends it and waits on m_event, which they share. An
 * object made without a manager has a null m_send, and its commands fail at once.
 */
#include "AspiTransport.h"

#include <cstring>
#include <string>

#include "ByteOrder.h"
#include "CriticalSectionLock.h"
#include "DriverState.h"
#include "ErrorNumbers.h"
#include "InfoLog.h"

namespace kestrel {

namespace {

constexpr uint8_t kSenseFixed = 0x70, kSenseVendor = 0x7F;
constexpr uint8_t kMediumError = 3;
constexpr uint8_t kAscEndOfMedium = 0x80;
// Standard INQUIRY data holds the product identification in bytes 16 to 31.
constexpr uint32_t kProductOffset = 16;
constexpr uint32_t kProductChars = 16;

// Operation codes 0x20 to 0x5F (groups 1 and 2) have 10-byte blocks with a length in bytes 7-8.
bool IsTenByteCommand(uint8_t opcode) { return opcode >= 0x20 && opcode < 0x60; }

// Callers mask off the top bit of sense byte 0, which only flags the information field as valid:
// 0xF0 is tested as 0x70.
bool SenseAccepted(uint8_t responseCode) { return responseCode == kSenseFixed || responseCode == kSenseVendor; }

}  // namespace

CAspiTransport::CAspiTransport() = default;

CAspiTransport::CAspiTransport(const char* productPrefix, const char* managerName) {
    char folder[MAX_PATH] = {};
    GetWindowsDirectoryA(folder, MAX_PATH);
    const std::string path = std::string(folder) + (managerName ? managerName : kAspiManagerPath);
    m_module = LoadLibraryA(path.c_str());
    if (!m_module || m_module == INVALID_HANDLE_VALUE) {
        m_module = nullptr;
        orv::LogError("ASPI manager %s cannot be loaded", path.c_str());
        throw DriverError{kErrNoAspiManager};
    }
    m_supportInfo = reinterpret_cast<OrvGetAspi32SupportInfo>(reinterpret_cast<void*>(GetProcAddress(m_module, "GetASPI32SupportInfo")));
    m_send = reinterpret_cast<OrvSendAspi32Command>(reinterpret_cast<void*>(GetProcAddress(m_module, "SendASPI32Command")));
    // The module is freed by hand here because the destructor does not run for an object whose
    // constructor throws.
    if (!m_supportInfo || !m_send || !FindTarget(productPrefix ? productPrefix : "")) {
        m_supportInfo = nullptr;
        m_send = nullptr;
        FreeLibrary(m_module);
        m_module = nullptr;
        throw DriverError{kErrNoDevice};
    }
}

CAspiTransport::~CAspiTransport() {
    if (m_event) CloseHandle(m_event);
    if (m_module) FreeLibrary(m_module);
}

int CAspiTransport::GetInterfaceType() { return 3; }

bool CAspiTransport::FindTarget(const char* productPrefix) {
    // The low byte of the answer is the number of adapters.
    const uint32_t adapters = m_supportInfo() & 0xFF;
    const size_t prefixChars = std::strlen(productPrefix);
    for (uint32_t ha = 0; ha < adapters && m_target == kAspiTargetNone; ++ha) {
        OrvSrbHaInquiry inquiry{};
        inquiry.SRB_Cmd = ORV_SC_HA_INQUIRY;
        inquiry.SRB_HaId = static_cast<uint8_t>(ha);
        if (m_send(&inquiry) != ORV_SS_COMP) continue;
        m_adapter = static_cast<uint8_t>(ha);
        for (int target = ORV_ASPI_MAX_TARGET; target >= 0; --target) {
            uint8_t data[kInquiryBytes] = {};
            OrvSrbExecScsiCmd srb{};
            // Execute addresses whatever m_target holds, so the candidate is stored before the
            // probe and taken back after a miss. The outer loop relies on that reset to go on to
            // the next adapter.
            m_target = static_cast<uint8_t>(target);
            const CommandBlock10 block = InquiryBlock();
            // INQUIRY is a 6-byte command, so only the first 6 bytes of the 10-byte block are
            // sent.
            const bool done = Execute(srb, ORV_SRB_DIR_IN | ORV_SRB_EVENT_NOTIFY, block.data(), 6, data, kInquiryBytes);
            // Closing the event makes the next Execute create a new, unsignalled one.
            if (m_event) CloseHandle(m_event);
            m_event = nullptr;
            // Execute may answer true for a request that ended in an error, so the completion
            // status is checked as well. A prefix of more than 16 characters matches nothing.
            if (done && srb.SRB_Status == ORV_SS_COMP && prefixChars <= kProductChars &&
                _strnicmp(reinterpret_cast<const char*>(data + kProductOffset), productPrefix, prefixChars) == 0) {
                orv::LogDetail("ASPI target %u:%d matches \"%s\"", ha, target, productPrefix);
                return true;
            }
            m_target = kAspiTargetNone;
        }
    }
    return false;
}

bool CAspiTransport::Execute(OrvSrbExecScsiCmd& srb, uint8_t flags, const uint8_t* cdb, uint32_t cdbLength,
                             uint8_t* buffer, uint32_t length) {
    if (!m_send) return false;
    if (!m_event) m_event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::memset(&srb, 0, sizeof(srb));
    srb.SRB_Cmd = ORV_SC_EXEC_SCSI_CMD;
    srb.SRB_HaId = m_adapter;
    srb.SRB_Flags = flags;
    srb.SRB_Target = m_target;
    srb.SRB_BufLen = length;
    srb.SRB_BufPointer = buffer;
    srb.SRB_SenseLen = ORV_ASPI_SENSE_ASKED;
    srb.SRB_CDBLen = static_cast<uint8_t>(cdbLength < sizeof(srb.CDBByte) ? cdbLength : sizeof(srb.CDBByte));
    // With ORV_SRB_EVENT_NOTIFY this field carries the event that the manager signals when the
    // request is finished.
    srb.SRB_PostProc = m_event;
    std::memcpy(srb.CDBByte, cdb, srb.SRB_CDBLen);
    const unsigned int sent = m_send(&srb);
    if (sent == ORV_SS_PENDING && WaitForSingleObject(m_event, AspiWaitMs()) != WAIT_OBJECT_0) {
        orv::LogError("ASPI request 0x%02X did not complete", cdb[0]);
        Abort(srb);
        return false;
    }
    // Refused (or failed) with neither the adapter's nor the target's status:
    // nothing ran, the buffer holds nothing.
    if (srb.SRB_Status != ORV_SS_COMP && srb.SRB_HaStat == 0 && srb.SRB_TargStat == 0) {
        orv::LogError("ASPI request 0x%02X refused: status 0x%02X", cdb[0], srb.SRB_Status);
        return false;
    }
    // True says that the request was not refused and did not time out, not that it succeeded;
    // callers judge the adapter and target status themselves.
    return true;
}

// The request, the caller's buffer and the event stay the manager's until it
// gives the request back: none of them may go before.
void CAspiTransport::Abort(OrvSrbExecScsiCmd& srb) {
    OrvSrbAbort abort{};
    abort.SRB_Cmd = ORV_SC_ABORT_SRB;
    abort.SRB_HaId = srb.SRB_HaId;
    abort.SRB_ToAbort = &srb;
    m_send(&abort);
    // This is the event of the original request, signalled when the manager returns it. The
    // bounded wait only decides whether a log line is written before the unbounded one.
    if (WaitForSingleObject(m_event, kAspiGiveBackWaitMs) != WAIT_OBJECT_0) {
        orv::LogError("the ASPI manager keeps the aborted request; waiting for it");
        WaitForSingleObject(m_event, INFINITE);
    }
}

int CAspiTransport::Command(const uint8_t* cdb, uint32_t cdbLength) {
    if (!m_send) return Fail(kErrNoDevice);
    orv::CriticalSectionLock guard(CommandLock());
    OrvSrbExecScsiCmd srb;
    Execute(srb, ORV_SRB_DIR_OUT | ORV_SRB_EVENT_NOTIFY, cdb, cdbLength, nullptr, 0);
    return 0;
}

int CAspiTransport::CommandOut(const uint8_t* cdb, uint32_t cdbLength, const uint8_t* buffer, uint32_t length) {
    if (!m_send) return Fail(kErrNoDevice);
    orv::CriticalSectionLock guard(CommandLock());
    OrvSrbExecScsiCmd srb;
    // The request has one buffer pointer for both directions; a transfer out only reads from it,
    // hence the cast.
    if (!Execute(srb, ORV_SRB_DIR_OUT | ORV_SRB_EVENT_NOTIFY, cdb, cdbLength, const_cast<uint8_t*>(buffer), length))
        return Fail(kErrNoDevice);
    if (srb.SRB_HaStat == 0 && srb.SRB_TargStat == 0) return 0;
    // Byte 0 of 0xF0 becomes 0x70 and counts as success here, 0x71 is returned as 113, and 0 means
    // that no sense came.
    const uint8_t code = srb.SenseArea[0] & 0x7F;
    if (SenseAccepted(code)) return 0;
    // A failure without any sense (no device at the target) is not a success.
    return code != 0 ? code : Fail(kErrNoDevice);
}

/* CommandIn: pieces of at most 65535 bytes, each length in the request's own copy of the block. */
int CAspiTransport::CommandIn(const uint8_t* cdb, uint32_t cdbLength, uint8_t* buffer, uint32_t length,
                              uint32_t* residual) {
    if (!m_send) return Fail(kErrNoDevice);
    orv::CriticalSectionLock guard(CommandLock());
    if (residual) *residual = length;
    m_pieces = 0;
    uint8_t block[16] = {};
    const uint32_t blockLength = cdbLength < sizeof(block) ? cdbLength : sizeof(block);
    std::memcpy(block, cdb, blockLength);
    int result = 0;
    // A length of 100000 goes out as pieces of 65535 and 34465 bytes. A length of 0 still sends
    // one request, which the m_pieces test allows and the break below ends.
    for (uint32_t done = 0; done < length || (length == 0 && m_pieces == 0);) {
        const uint32_t piece = length - done < kAspiPieceBytes ? length - done : kAspiPieceBytes;
        // Each piece needs its own length in the block. Bytes 7 and 8 hold at most 65535, the
        // piece limit, and byte 6 is cleared so that no high part of the full length stays in
        // front of them. Blocks shorter than 9 bytes have no byte 8 and are left alone, as are
        // commands of other groups.
        if (blockLength >= 9 && IsTenByteCommand(block[0])) {
            block[6] = 0;
            StoreBe16(block + 7, static_cast<uint16_t>(piece));
        }
        OrvSrbExecScsiCmd srb;
        ++m_pieces;
        if (!Execute(srb, ORV_SRB_DIR_IN | ORV_SRB_EVENT_NOTIFY, block, blockLength, buffer + done, piece)) {
            result = Fail(kErrNoDevice);
            break;
        }
        done += piece;
        if (length == 0) break;
        if (srb.SRB_HaStat == 0 && srb.SRB_TargStat == 0) continue;
        if (!SenseAccepted(srb.SenseArea[0] & 0x7F)) {
            result = Fail(kErrNoDevice);
            break;
        }
        // Accepted sense stops the transfer only for this pair of sense key and additional code;
        // with other accepted sense the next piece is read.
        if ((srb.SenseArea[2] & 0x0F) == kMediumError && srb.SenseArea[12] == kAscEndOfMedium) {
            static constexpr int kByQualifier[4] = {kErrNoDevice, 103, 104, 105};
            const uint8_t q = srb.SenseArea[13];
            // Qualifier 2, for example, gives error 104; 0 or anything above 3 gives kErrNoDevice,
            // and entry 0 of the table is not used.
            result = Fail(q >= 1 && q <= 3 ? kByQualifier[q] : kErrNoDevice);
            break;
        }
    }
    if (m_event) CloseHandle(m_event);
    m_event = nullptr;
    return result;
}

int CAspiTransport2::Read10(uint8_t dataType, uint32_t* length, uint8_t qualifier, uint8_t* buffer,
                            uint32_t* residual) {
    // The length is only read through the pointer; nothing is written back to it.
    return ReadSecondSet(dataType, *length, qualifier, buffer, residual);
}

int CAspiTransport2::Read10Ex(uint8_t dataType, uint32_t length, uint8_t* buffer, uint16_t qualifier) {
    return ReadExtended(dataType, length, buffer, qualifier);
}

}  // namespace kestrel
