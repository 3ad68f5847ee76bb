// The test side of the scriptable robin.dll: loads the double that lies in
// the test program's folder (where the device object finds robin) and keeps
// it loaded while the object lives, so that scripts survive the device
// object's own loads and frees.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "orv/RobinRecords.h"

namespace glassbedtest {

class RobinDoubleControl {
public:
    explicit RobinDoubleControl(const std::string& path);
    RobinDoubleControl();  // robin.dll in the test program's folder
    ~RobinDoubleControl();
    RobinDoubleControl(const RobinDoubleControl&) = delete;
    RobinDoubleControl& operator=(const RobinDoubleControl&) = delete;

    bool loaded() const { return m_module != nullptr; }

    // The next `times` calls of `entry` answer FALSE (-1: every call).
    void Fail(const char* entry, int times = -1) { m_fail(entry, times); }
    // What GetScannerStatus reports after a failed call; below 0 the status read fails too.
    void SetStatus(int status) { m_setStatus(status); }
    void SetFoundName(const char* name) { m_setFoundName(name); }
    void SetPage(const std::vector<uint8_t>& page) { m_setPage(page.data(), static_cast<uint32_t>(page.size())); }
    void SetAbility(const orv::ScannerAbility& ability) { m_setAbility(&ability); }
    void PressButton(int number) { m_pressButton(number); }
    void SetCalibrationStatus(uint32_t status) { m_setCalibrationStatus(status); }
    void SetExtendedFlags(uint8_t flags) { m_setExtendedFlags(flags); }
    // `hook` gets the number of each ReadScan from now on (null: none); only the main double has it.
    void OnRead(void(WINAPI* hook)(int)) {
        if (m_onRead) m_onRead(hook);
    }

    // The calls since the last take, one line each ("ReadScan 1200").
    std::vector<std::string> TakeCalls();
    // How many of the lines begin with `prefix`.
    static int Count(const std::vector<std::string>& calls, const std::string& prefix);
    std::vector<orv::ScanParameter> ScanParameters();

private:
    HMODULE m_module = nullptr;
    void(WINAPI* m_fail)(const char*, int) = nullptr;
    void(WINAPI* m_setStatus)(int) = nullptr;
    void(WINAPI* m_setFoundName)(const char*) = nullptr;
    void(WINAPI* m_setPage)(const uint8_t*, uint32_t) = nullptr;
    void(WINAPI* m_setAbility)(const orv::ScannerAbility*) = nullptr;
    void(WINAPI* m_pressButton)(int) = nullptr;
    void(WINAPI* m_setCalibrationStatus)(uint32_t) = nullptr;
    void(WINAPI* m_setExtendedFlags)(uint8_t) = nullptr;
    uint32_t(WINAPI* m_takeCalls)(char*, uint32_t) = nullptr;
    void(WINAPI* m_onRead)(void(WINAPI*)(int)) = nullptr;
    uint32_t(WINAPI* m_scanParameters)(orv::ScanParameter*, uint32_t) = nullptr;
};

// The test program's folder with a trailing backslash.
std::string ProgramFolder();

}  // namespace glassbedtest
