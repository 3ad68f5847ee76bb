/*
 * Serves a request loop over the pipe: a fixed-size header comes in, the command runs, its data
 * travels, and a status record goes back. CXB360Proc inherits Exec methods that forward to a
 * parent, and the first successful lock attaches a CCmdXB360 as that parent. A session therefore
 * sends the port name, then the lock, then device commands. Data must move in the length the
 * header announced even when a command fails, or the next header would be read from the middle of
 * it.
 */
#include "PipeProc.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "HostLog.h"
#include "orv/EntryGuard.h"

namespace wiahost {

namespace wp = orv::wiapipe;
namespace emu = orv::scsiemu;

namespace {

constexpr uint32_t kCdbDumpMax = 16;   // bytes of a CDB in the log
constexpr uint32_t kDataDumpMax = 64;  // bytes of a command's data in the log
constexpr uint32_t kPieceBytes = 4096;  // data kept in step without a buffer, per piece

}  // namespace

// ---- CCmd: forwards to the parent ----

int CCmd::FromParent(int parentResult) {
    // Only 1 counts as good; other values come back as 0. On 0 the parent's sense is copied here,
    // so that the caller can ask this object for it.
    if (parentResult == 1) return 1;
    if (parentResult == 0) m_parent->GetSense(m_sense, sizeof m_sense);
    return 0;
}

int CCmd::ExecNone(const uint8_t* cdb, int cdbLength) {
    // Before the first successful lock there is no parent, and a command fails with whatever sense
    // this object holds, zeros at the start.
    if (m_parent == nullptr) return 0;
    return FromParent(m_parent->ExecNone(cdb, cdbLength));
}

int CCmd::ExecIn(const uint8_t* cdb, int cdbLength, uint8_t* data, uint32_t length) {
    if (m_parent == nullptr) return 0;
    return FromParent(m_parent->ExecIn(cdb, cdbLength, data, length));
}

int CCmd::ExecOut(const uint8_t* cdb, int cdbLength, const uint8_t* data, uint32_t length) {
    if (m_parent == nullptr) return 0;
    return FromParent(m_parent->ExecOut(cdb, cdbLength, data, length));
}

void CCmd::GetSense(uint8_t* destination, uint32_t length) {
    // Bytes of the destination beyond the sense size stay untouched.
    if (length) std::memcpy(destination, m_sense, std::min<uint32_t>(length, sizeof m_sense));
}

// ---- CCmdXB360: the earlier model's commands on the emulation ----

void CCmdXB360::DumpCdb(const uint8_t* cdb, int cdbLength) {
    // A negative length is taken as 0 before the cast, which would turn it into a huge count.
    const uint32_t n = cdbLength <= 0 ? 0 : std::min<uint32_t>(static_cast<uint32_t>(cdbLength), kCdbDumpMax);
    LogHexDump("CDB : ", cdb, n);
}

int CCmdXB360::ExecNone(const uint8_t* cdb, int cdbLength) {
    // An unlock leaves this object attached as the parent, so commands can still arrive with no
    // device loaded. They stop here with 0.
    if (!m_locked) {
        LogMessage("Sequence error. VS is not locked");
        return 0;
    }
    DumpCdb(cdb, cdbLength);
    return MapResult(m_IF.ExecNone(cdb, cdbLength));
}

int CCmdXB360::ExecIn(const uint8_t* cdb, int cdbLength, uint8_t* data, uint32_t length) {
    if (!m_locked) {
        LogMessage("Sequence error. VS is not locked");
        return 0;
    }
    DumpCdb(cdb, cdbLength);
    // The result is kept so that the data can be logged after the command has filled it, and
    // before any sense dump.
    const int result = m_IF.ExecIn(cdb, data, length);
    LogHexDump("Data : ", data, std::min(length, kDataDumpMax));
    return MapResult(result);
}

int CCmdXB360::ExecOut(const uint8_t* cdb, int cdbLength, const uint8_t* data, uint32_t length) {
    if (!m_locked) {
        LogMessage("Sequence error. VS is not locked");
        return 0;
    }
    DumpCdb(cdb, cdbLength);
    LogHexDump("Data : ", data, std::min(length, kDataDumpMax));
    return MapResult(m_IF.ExecOut(cdb, data, length));
}

// Folds the emulation's results into 1 or 0. A check condition brings its sense along; any other
// failure, such as a refusal, clears the sense so that an earlier error is not reported again.
int CCmdXB360::MapResult(int result) {
    if (result == emu::kGood) return 1;
    if (result == emu::kCheckCondition) {
        m_IF.GetSense(m_sense, sizeof m_sense);
        LogHexDump("Sense : ", m_sense, sizeof m_sense);
        return 0;
    }
    std::memset(m_sense, 0, sizeof m_sense);
    return 0;
}

bool CCmdXB360::Load(const char* portName) {
    LogMessage("Load start");
    // The old device goes first, and m_locked turns true only after a successful load, so a failed
    // reload leaves the object unlocked.
    m_IF.UnloadResource();
    m_locked = false;
    if (!m_IF.LoadResource(portName)) {
        LogMessage("m_IF.LoadResource return FALSE");
        return false;
    }
    m_locked = true;
    LogMessage("Load end");
    return true;
}

void CCmdXB360::Unload() {
    m_IF.UnloadResource();
    m_locked = false;
}

// ---- CBuf ----

bool CBuf::Allocate(uint32_t size, size_t limit) {
    // The old block is released first, so a failure leaves an empty buffer. Size 0 succeeds with a
    // null data(), which is why callers test size() before moving data.
    m_data.reset();
    m_size = 0;
    if (size == 0) return true;
    if (size > limit) return false;
    // The nothrow form turns a shortage into false instead of an exception, and the trailing
    // parentheses zero the block.
    m_data.reset(new (std::nothrow) uint8_t[size]());
    if (!m_data) return false;
    m_size = size;
    return true;
}

// ---- CPipeProc: the command loop ----

bool CPipeProc::WaitSeverCommandInformation(wp::WiaPipeHeader* header) {
    LogMessage("WaitSeverCommandInformation...");
    if (!m_stream->Read(header, sizeof *header)) {
        LogMessage("ReadFile failed. ERROR(%08X)", m_stream->LastError());
        return false;
    }
    LogMessage("WaitSeverCommandInformation succeeded.");
    return true;
}

void CPipeProc::SendStatusToServer(const wp::WiaPipeStatus& status) {
    LogMessage("SendStatusToServer...");
    // A failed write is only logged; it is a failed header read that ends the loop.
    if (!m_stream->Write(&status, sizeof status))
        LogMessage("SendStatusToServer failed. ERROR(%08X). Server closed the pipe?", m_stream->LastError());
}

bool CPipeProc::DropData(uint32_t length) {
    uint8_t piece[kPieceBytes];
    // Reads and discards in pieces, so the announced length needs no matching memory: 10000 bytes
    // go as 4096, 4096 and 1808.
    while (length) {
        const uint32_t n = std::min(length, kPieceBytes);
        if (!m_stream->Read(piece, n)) return false;
        length -= n;
    }
    return true;
}

bool CPipeProc::SendZeros(uint32_t length) {
    static const uint8_t kZeros[kPieceBytes] = {};
    while (length) {
        const uint32_t n = std::min(length, kPieceBytes);
        if (!m_stream->Write(kZeros, n)) return false;
        length -= n;
    }
    return true;
}

namespace {

// A fault inside one command fails that command alone: its data still
// travels, so that the next header is read as a header.
int32_t FaultStatus(orv::EntryFault fault) {
    LogMessage("The command failed: %s.", fault == orv::EntryFault::kNoMemory ? "no memory" : "fault");
    return fault == orv::EntryFault::kNoMemory ? wp::kStatusNoBuffer : wp::kStatusPipeFailed;
}

}  // namespace

// Relies on the caller passing a zeroed status: a good result leaves it as it is, and only
// failures write to it. Data for the device is read before the command runs, data from the device
// is written after it.
void CPipeProc::OnExecCommand(const wp::WiaPipeHeader& header, wp::WiaPipeStatus* status) {
    LogMessage("OnExecCommand...");
    bool faulted = false;
    auto guarded = [&](auto exec) {
        return orv::GuardEntry(exec, [&](orv::EntryFault fault) {
            status->status = FaultStatus(fault);
            // Keeps the test at the end from replacing the fault's status with a check condition.
            faulted = true;
            return 1;
        });
    };
    int result = 0;
    if (header.code == wp::kCodeNoData) {
        result = guarded([&] { return ExecNone(header.cdb, header.cdb_length); });
    } else {
        CBuf buffer;
        if (!buffer.Allocate(header.data_length, m_limit)) {
            LogMessage("Memory allocation error.");
            status->status = wp::kStatusNoBuffer;
            // The data still travels, so that the next header is read as a header.
            const bool inStep =
                header.code == wp::kCodeDataOut ? DropData(header.data_length) : SendZeros(header.data_length);
            if (!inStep) LogMessage("ReadFile failed. ERROR(%08X). Server closes the pipe?", m_stream->LastError());
            LogMessage("OnExecCommand finished.");
            return;
        }
        if (header.code == wp::kCodeDataOut) {
            // If the data does not arrive in full, the command is not run at all.
            if (buffer.size() && !m_stream->Read(buffer.data(), buffer.size())) {
                LogMessage("ReadFile failed. ERROR(%08X). Server closes the pipe?", m_stream->LastError());
                status->status = wp::kStatusPipeFailed;
                return;
            }
            result = guarded([&] { return ExecOut(header.cdb, header.cdb_length, buffer.data(), buffer.size()); });
        } else {
            result = guarded([&] { return ExecIn(header.cdb, header.cdb_length, buffer.data(), buffer.size()); });
            // The whole announced length goes out even after a failure or a short READ, with zeros
            // where nothing was filled in. The peer learns the outcome from the status that
            // follows.
            if (buffer.size() && !m_stream->Write(buffer.data(), buffer.size())) {
                LogMessage("WriteFile failed. ERROR(%08X). Server closes the pipe?", m_stream->LastError());
                status->status = wp::kStatusPipeFailed;
                return;
            }
        }
    }
    // Refused commands were mapped to 0 as well, so they are reported as a check condition with
    // the zeroed sense from MapResult.
    if (result == 0 && !faulted) {
        LogMessage("The device returned the check condition status.");
        GetSense(status->sense, wp::kSenseBytes);
        status->status = wp::kStatusCheckCondition;
    }
    LogMessage("OnExecCommand finished.");
}

void CPipeProc::OnLockDevice(wp::WiaPipeStatus*) { LogMessage("CPipeProc::OnLockDevice"); }

void CPipeProc::OnUnlockDevice(wp::WiaPipeStatus*) { LogMessage("CPipeProc::OnUnlockDevice"); }

// The base class has no use for the name but must still take its bytes off the stream.
void CPipeProc::OnPortName(const wp::WiaPipeHeader& header, wp::WiaPipeStatus*) { DropData(header.data_length); }

void CPipeProc::PipeProc() {
    LogMessage("PipeProc...");
    for (;;) {
        // Both records start zeroed on each pass, so a command that sets nothing is answered with
        // a zero status.
        wp::WiaPipeStatus status{};
        wp::WiaPipeHeader header{};
        if (!WaitSeverCommandInformation(&header)) break;
        // The end code gets no status reply.
        if (header.code == wp::kCodeEnd) {
            LogMessage("PipeProc finished");
            return;
        }
        // Catches faults outside a command's own guard, such as one while loading the device, so
        // that the peer still gets its answer.
        orv::GuardEntry(
            [&] {
                switch (header.code) {
                case wp::kCodeNoData:
                case wp::kCodeDataOut:
                case wp::kCodeDataIn: OnExecCommand(header, &status); break;
                case wp::kCodeLock: OnLockDevice(&status); break;
                case wp::kCodeUnlock: OnUnlockDevice(&status); break;
                case wp::kCodePortName: OnPortName(header, &status); break;
                default: break;
                }
            },
            [&](orv::EntryFault fault) { status.status = FaultStatus(fault); });
        SendStatusToServer(status);
    }
    LogMessage("PipeProc loop finished.");
    LogMessage("PipeProc finished");
}

// ---- CXB360Proc ----

void CXB360Proc::OnLockDevice(wp::WiaPipeStatus* status) {
    LogMessage("OnLockDevice");
    // A repeated lock keeps the loaded device along with its page and read position.
    if (m_CmdInstance.locked()) {
        LogMessage("VS is already loaded");
    } else {
        // Neither this return nor the one after a failed Load touches the status. Commands sent
        // afterwards come back as check conditions.
        if (m_portName[0] == '\0') return;
        LogMessage("Load(%s)", m_portName);
        if (!m_CmdInstance.Load(m_portName)) return;
        LogMessage("SetCmdParent m_CmdInstance");
        SetParent(&m_CmdInstance);
    }
    CPipeProc::OnLockDevice(status);
}

void CXB360Proc::OnUnlockDevice(wp::WiaPipeStatus* status) {
    // Drops the device and any page not yet read. The port name stays, so a later lock can load
    // again without a new one.
    if (m_CmdInstance.locked()) m_CmdInstance.Unload();
    CPipeProc::OnUnlockDevice(status);
}

void CXB360Proc::OnPortName(const wp::WiaPipeHeader& header, wp::WiaPipeStatus*) {
    LogMessage("CXB360Proc::OnPortName");
    // Every announced byte is read, so that the stream stays in step; the name
    // is what comes before the first zero, at most 259 characters.
    char name[kPortNameChars] = {};
    uint32_t kept = 0;
    uint32_t left = header.data_length;
    bool ended = false;
    char piece[kPieceBytes];
    while (left) {
        const uint32_t n = std::min<uint32_t>(left, sizeof piece);
        if (!m_stream->Read(piece, n)) break;
        for (uint32_t i = 0; i < n && !ended; ++i) {
            // Stopping at 259 characters leaves the last element of the zeroed array as the
            // terminator. The outer loop goes on reading after that, only without storing.
            if (piece[i] == '\0' || kept == kPortNameChars - 1) {
                ended = true;
            } else {
                name[kept++] = piece[i];
            }
        }
        left -= n;
    }
    // Copying the whole array leaves no tail of a longer earlier name. A device already loaded
    // keeps running on the old name until it is unlocked and locked again.
    std::memcpy(m_portName, name, sizeof m_portName);
    LogMessage("PortName = %s", m_portName);
}

}  // namespace wiahost
