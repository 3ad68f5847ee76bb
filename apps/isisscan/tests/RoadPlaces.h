// What the dialog roads share: the installed isisscan run in a process of its
// own on a thread of this test, the host scanner pulled out and put back
// under the core's device-change monitor, and files in the temporary folder.
#pragma once

#include <windows.h>

#include <string>

#include "ProgramRun.h"
#include "RegistryGuard.h"

namespace orvtest {

constexpr const char* kIsisScan = "C:\\NorviTools\\isisscan.exe";
constexpr DWORD kRoadRunTimeoutMs = 10 * 60 * 1000;
// The host scanner's imaging class key (the feeder side) and the core's
// device-change monitor with the change sent to it.
constexpr const char* kHostClassKey =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000";
// The simulated unit's (the flatbed's) imaging class key.
constexpr const char* kUnitClassKey =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0001";
constexpr const char* kMonitorClass = "NORVI Flatbed Scanner Unit 470 STI Monitoring class";
constexpr WPARAM kDevNodesChanged = 7;
constexpr const char* kHostDriverDesc = "NORVI KS-3482V USB";

inline std::string TempPath(const char* name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + name;
}

// The core's monitor told of a device change.
inline void TellMonitor() {
    if (HWND monitor = FindWindowA(kMonitorClass, nullptr)) SendMessageA(monitor, WM_DEVICECHANGE, kDevNodesChanged, 0);
}

// The host scanner out (its class key loses "DriverDesc") or back, and the
// core's monitor told of the change. The caller guards kHostClassKey.
inline void PlugHost(bool plugged) {
    if (plugged) SetHklmString(kHostClassKey, "DriverDesc", kHostDriverDesc);
    else DeleteHklmValue(kHostClassKey, "DriverDesc");
    TellMonitor();
}

// isisscan with `arguments`, run on a thread so that this one can drive its
// dialogs; Wait gives its run (the time limit ends it, never a box).
class IsisScanInBackground {
public:
    IsisScanInBackground(const std::string& arguments, const char* outputName)
        : m_command(std::string("\"") + kIsisScan + "\" " + arguments), m_output(TempPath(outputName)) {
        m_thread = CreateThread(nullptr, 0, Go, this, 0, nullptr);
    }
    ~IsisScanInBackground() { Wait(); }
    IsisScanInBackground(const IsisScanInBackground&) = delete;
    IsisScanInBackground& operator=(const IsisScanInBackground&) = delete;

    bool started() const { return m_thread != nullptr; }
    // True when the run ended within its time limit and a minute.
    bool Wait() {
        if (!m_thread) return true;
        const bool ended = WaitForSingleObject(m_thread, kRoadRunTimeoutMs + 60000) == WAIT_OBJECT_0;
        CloseHandle(m_thread);
        m_thread = nullptr;
        return ended;
    }
    const ProgramRun& result() const { return m_result; }

private:
    static DWORD WINAPI Go(void* self) {
        auto* me = static_cast<IsisScanInBackground*>(self);
        me->m_result = RunProgram(me->m_command, me->m_output, kRoadRunTimeoutMs, false);
        return 0;
    }
    std::string m_command;
    std::string m_output;
    ProgramRun m_result;
    HANDLE m_thread = nullptr;
};

}  // namespace orvtest
