// The WIA driver side as far as xb360host sees it: the server end of its pipe,
// the start of xb360host with the pipe's name, and the commands header by
// header (raw bytes too), every wait bounded.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "orv/WiaPipe.h"

namespace wiaside {

constexpr DWORD kDefaultWaitMs = 60000;

// What one command brought back.
struct Reply {
    bool ok = false;             // everything announced was read in time
    std::vector<uint8_t> data;   // code 2: the data before the status
    orv::wiapipe::WiaPipeStatus status{};
    std::vector<uint8_t> Sense() const { return std::vector<uint8_t>(status.sense, status.sense + 14); }
};

class CWiaSession {
public:
    CWiaSession() = default;
    ~CWiaSession();
    CWiaSession(const CWiaSession&) = delete;
    CWiaSession& operator=(const CWiaSession&) = delete;

    // Creates a pipe of a name unique to this process ("\\.\pipe\wiaside-<pid>-<n>").
    bool CreatePipe();
    const std::string& pipe_name() const { return m_name; }
    // Starts the program with the pipe's name as its command line.
    bool StartHost(const std::string& program, const std::string& argument);
    bool StartHost(const std::string& program) { return StartHost(program, m_name); }
    bool WaitConnected(DWORD ms = kDefaultWaitMs);

    // Raw bytes, each call bounded.
    bool Write(const void* bytes, size_t n, DWORD ms = kDefaultWaitMs);
    bool Read(void* bytes, size_t n, DWORD ms = kDefaultWaitMs);
    bool SendHeader(int32_t code, uint32_t length, const std::vector<uint8_t>& cdb = {}, int32_t cdbLength = -1);
    bool ReadStatus(orv::wiapipe::WiaPipeStatus* status, DWORD ms = kDefaultWaitMs);

    // One whole command: the header, the data to the device (code 1, 101), the
    // data from it (code 2, `inLength` bytes) and the status.
    Reply Command(int32_t code, const std::vector<uint8_t>& cdb, const std::vector<uint8_t>& out = {},
                  uint32_t inLength = 0, DWORD ms = kDefaultWaitMs);
    Reply PortName(const std::string& name);
    Reply Lock() { return Command(orv::wiapipe::kCodeLock, {}); }
    Reply Unlock() { return Command(orv::wiapipe::kCodeUnlock, {}); }
    bool End() { return SendHeader(orv::wiapipe::kCodeEnd, 0); }
    void ClosePipe();

    // The program's end; false when it did not end in time (then it is ended).
    bool WaitHostExit(DWORD ms, DWORD* exitCode);
    HANDLE host() const { return m_process; }

private:
    bool Transfer(bool write, void* bytes, size_t n, DWORD ms);

    std::string m_name;
    HANDLE m_pipe = INVALID_HANDLE_VALUE;
    HANDLE m_event = nullptr;
    HANDLE m_process = nullptr;
    bool m_connected = false;
};

// The CDBs wiascan sends.
std::vector<uint8_t> CdbInquiry(uint8_t allocation, bool vitalPage = false, uint8_t page = 0);
std::vector<uint8_t> CdbRead10(uint32_t transfer);
std::vector<uint8_t> CdbRequestSense(uint8_t allocation);
std::vector<uint8_t> CdbModeSelect(uint8_t length);
std::vector<uint8_t> CdbSetWindow(uint32_t length);
std::vector<uint8_t> CdbScan();
std::vector<uint8_t> CdbTestUnitReady();

// MODE SELECT's parameters: the header and a measurement units page with `divisor`.
std::vector<uint8_t> ModeSelectUnits(uint16_t divisor);

// A SET WINDOW parameter list (header and one window descriptor).
struct Window {
    uint16_t xres = 300, yres = 300;
    int32_t left = 0, top = 0, width = 0, length = 0;  // 1/1200 inch
    uint8_t brightness = 128, contrast = 4;
    uint8_t composition = 2;  // 0 lineart, 2 gray, 5 colour
    uint8_t bpp = 8;
};
std::vector<uint8_t> WindowParameters(const Window& window);

}  // namespace wiaside
