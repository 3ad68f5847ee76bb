// wnaspi32.dll stand-in: an ASPI for Win32 manager whose SCSI buses are the
// simulated unit's device files. Adapter a, target t is \\.\USBSCAN(8a + t);
// a target without a device file answers a selection time-out. Commands run
// the still-image protocol (block, data, status byte, REQUEST SENSE after a
// check condition) on a worker thread of their own and complete through the
// request's event.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "orv/AspiApi.h"

// The linker's symbol at this library's own base: its module handle.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

constexpr unsigned kAdapters = 2;
constexpr unsigned kTargetsPerAdapter = 8;
constexpr unsigned kBlockBytes = 10;
constexpr unsigned kSenseBytes = 22;
constexpr unsigned char kStatusGood = 0, kStatusCheck = 2;

void Complete(OrvSrbExecScsiCmd* srb, unsigned char status) {
    srb->SRB_Status = status;
    if ((srb->SRB_Flags & ORV_SRB_EVENT_NOTIFY) && srb->SRB_PostProc) SetEvent(static_cast<HANDLE>(srb->SRB_PostProc));
}

// The requests under way, each with the event that aborts it (SC_ABORT_SRB).
struct InFlight {
    OrvSrbExecScsiCmd* srb;
    HANDLE abort;
};
std::mutex g_lock;
std::vector<InFlight> g_inFlight;

// One transfer of a request on its device file (overlapped): false when it
// failed or the request was aborted (the transfer is cancelled and given back
// first, so the caller's buffer is not written afterwards).
struct Transfer {
    HANDLE device;
    HANDLE abort;
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    bool aborted = false;
    ~Transfer() {
        if (done) CloseHandle(done);
    }
    bool run(bool reading, unsigned char* data, DWORD length, DWORD* moved) {
        *moved = 0;
        if (!done || aborted) return false;
        OVERLAPPED ov = {};
        ResetEvent(done);
        ov.hEvent = done;
        const BOOL started = reading ? ReadFile(device, data, length, nullptr, &ov) : WriteFile(device, data, length, nullptr, &ov);
        if (!started && GetLastError() != ERROR_IO_PENDING) return false;
        HANDLE waits[2] = {done, abort};
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
            aborted = true;
            CancelIo(device);
            GetOverlappedResult(device, &ov, moved, TRUE);
            return false;
        }
        return GetOverlappedResult(device, &ov, moved, FALSE) != FALSE;
    }
};

bool ReadAll(Transfer& t, unsigned char* data, DWORD length) {
    DWORD done = 0;
    while (done < length) {
        DWORD moved = 0;
        if (!t.run(true, data + done, length - done, &moved) || moved == 0) return false;
        done += moved;
    }
    return true;
}

bool WriteAll(Transfer& t, const unsigned char* data, DWORD length) {
    DWORD moved = 0;
    return t.run(false, const_cast<unsigned char*>(data), length, &moved) && moved == length;
}

// Takes the request off the list: no abort reaches it after this.
void Settle(OrvSrbExecScsiCmd* srb) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_inFlight.erase(std::remove_if(g_inFlight.begin(), g_inFlight.end(),
                                    [srb](const InFlight& f) { return f.srb == srb; }),
                     g_inFlight.end());
}

void Execute(OrvSrbExecScsiCmd* srb, HANDLE abort) {
    char path[32];
    std::snprintf(path, sizeof(path), "\\\\.\\USBSCAN%u", srb->SRB_HaId * kTargetsPerAdapter + srb->SRB_Target);
    HANDLE device = srb->SRB_Target < kTargetsPerAdapter
                        ? CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr)
                        : INVALID_HANDLE_VALUE;
    if (device == INVALID_HANDLE_VALUE) {
        Settle(srb);
        srb->SRB_HaStat = ORV_HASTAT_SEL_TO;
        Complete(srb, ORV_SS_ERR);
        return;
    }
    Transfer t{device, abort};
    unsigned char block[kBlockBytes] = {};
    std::memcpy(block, srb->CDBByte, srb->SRB_CDBLen < kBlockBytes ? srb->SRB_CDBLen : kBlockBytes);
    bool ok = WriteAll(t, block, kBlockBytes);
    if (ok && srb->SRB_BufLen && srb->SRB_BufPointer) {
        if (srb->SRB_Flags & ORV_SRB_DIR_IN)
            ok = ReadAll(t, srb->SRB_BufPointer, srb->SRB_BufLen);
        else if (srb->SRB_Flags & ORV_SRB_DIR_OUT)
            ok = WriteAll(t, srb->SRB_BufPointer, srb->SRB_BufLen);
    }
    unsigned char status = 0xFF;
    ok = ok && ReadAll(t, &status, 1);
    if (ok && status == kStatusCheck) {
        const unsigned char requestSense[kBlockBytes] = {0x03, 0, 0, 0, kSenseBytes, 0, 0, 0, 0, 0};
        unsigned char sense[kSenseBytes] = {}, senseStatus = 0;
        if (WriteAll(t, requestSense, kBlockBytes) && ReadAll(t, sense, kSenseBytes) && ReadAll(t, &senseStatus, 1)) {
            const unsigned n = srb->SRB_SenseLen < ORV_ASPI_SENSE_BYTES ? srb->SRB_SenseLen : ORV_ASPI_SENSE_BYTES;
            std::memcpy(srb->SenseArea, sense, n < kSenseBytes ? n : kSenseBytes);
        }
    }
    CloseHandle(device);
    Settle(srb);
    if (t.aborted) {
        Complete(srb, ORV_SS_ABORTED);
    } else if (!ok) {
        srb->SRB_HaStat = ORV_HASTAT_SEL_TO;
        Complete(srb, ORV_SS_ERR);
    } else if (status != kStatusGood) {
        srb->SRB_TargStat = status;
        Complete(srb, ORV_SS_ERR);
    } else {
        Complete(srb, ORV_SS_COMP);
    }
}

// The caller may free this library as soon as the request's event is set,
// while the worker still runs here: the worker holds a reference of its own
// (taken by SendASPI32Command) and gives it back from kernel32's code.
DWORD WINAPI Run(void* request) {
    OrvSrbExecScsiCmd* srb = static_cast<OrvSrbExecScsiCmd*>(request);
    HANDLE abort = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        for (const InFlight& f : g_inFlight)
            if (f.srb == srb) abort = f.abort;
    }
    Execute(srb, abort);
    if (abort) CloseHandle(abort);
    FreeLibraryAndExitThread(reinterpret_cast<HMODULE>(&__ImageBase), 0);
}

// SC_ABORT_SRB: ends the request's transfer; its worker gives it back.
unsigned int AbortRequest(OrvSrbAbort* request) {
    std::lock_guard<std::mutex> guard(g_lock);
    for (const InFlight& f : g_inFlight) {
        if (f.srb != request->SRB_ToAbort) continue;
        SetEvent(f.abort);
        request->SRB_Status = ORV_SS_COMP;
        return ORV_SS_COMP;
    }
    request->SRB_Status = ORV_SS_ABORT_FAIL;
    return ORV_SS_ABORT_FAIL;
}

}  // namespace

extern "C" unsigned int __cdecl GetASPI32SupportInfo(void) { return (ORV_SS_COMP << 8) | kAdapters; }

extern "C" unsigned int __cdecl SendASPI32Command(void* request) {
    if (!request) return ORV_SS_INVALID_CMD;
    unsigned char* header = static_cast<unsigned char*>(request);
    if (header[2] >= kAdapters) {
        header[1] = ORV_SS_INVALID_HA;
        return ORV_SS_INVALID_HA;
    }
    if (header[0] == ORV_SC_HA_INQUIRY) {
        OrvSrbHaInquiry* inquiry = static_cast<OrvSrbHaInquiry*>(request);
        inquiry->HA_Count = kAdapters;
        inquiry->HA_SCSI_ID = 7;
        std::memcpy(inquiry->HA_ManagerId, "ASPI for WIN32  ", 16);
        std::memcpy(inquiry->HA_Identifier, "PLT470 SIM BUS  ", 16);
        inquiry->SRB_Status = ORV_SS_COMP;
        return ORV_SS_COMP;
    }
    if (header[0] == ORV_SC_ABORT_SRB) return AbortRequest(static_cast<OrvSrbAbort*>(request));
    if (header[0] != ORV_SC_EXEC_SCSI_CMD) {
        header[1] = ORV_SS_INVALID_CMD;
        return ORV_SS_INVALID_CMD;
    }
    OrvSrbExecScsiCmd* srb = static_cast<OrvSrbExecScsiCmd*>(request);
    srb->SRB_Status = ORV_SS_PENDING;
    srb->SRB_HaStat = 0;
    srb->SRB_TargStat = 0;
    HMODULE self = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&Run), &self)) {
        srb->SRB_Status = ORV_SS_ERR;
        return ORV_SS_ERR;
    }
    HANDLE abort = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!abort) {
        FreeLibrary(self);
        srb->SRB_Status = ORV_SS_ERR;
        return ORV_SS_ERR;
    }
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_inFlight.push_back({srb, abort});
    }
    HANDLE worker = CreateThread(nullptr, 0, Run, srb, 0, nullptr);
    if (!worker) {
        Settle(srb);
        CloseHandle(abort);
        FreeLibrary(self);
        srb->SRB_Status = ORV_SS_ERR;
        return ORV_SS_ERR;
    }
    CloseHandle(worker);
    return ORV_SS_PENDING;
}
