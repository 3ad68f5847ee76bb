// robin.dll loaded from the installed image, with its exports bound by name,
// and the log file this process writes (robin's lines included).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "DialogDriver.h"
#include "orv/RobinRecords.h"

namespace robintest {

constexpr const char* kProductFolder = "C:\\Program Files\\Norvi Electronics\\PLT470";
constexpr const char* kInstalledRobin = "C:\\Program Files\\Norvi Electronics\\PLT470\\robin.dll";

class RobinLibrary {
public:
    explicit RobinLibrary(const char* path = kInstalledRobin);
    ~RobinLibrary();
    RobinLibrary(const RobinLibrary&) = delete;
    RobinLibrary& operator=(const RobinLibrary&) = delete;

    bool loaded() const { return m_module != nullptr; }
    HMODULE module() const { return m_module; }
    DWORD loadError() const { return m_loadError; }

    orv::robin::NoArgFn InitializeDriver = nullptr;
    orv::robin::NoArgFn InitializeScanner = nullptr;
    orv::robin::NoArgFn TerminateDriver = nullptr;
    orv::robin::GetScannerAbilityExFn GetScannerAbilityEx = nullptr;
    orv::robin::ScanParameterFn SetScanParameter = nullptr;
    orv::robin::ScanParameterFn GetScanParameter = nullptr;
    orv::robin::OneArgFn StartScanEx = nullptr;
    orv::robin::ReadScanFn ReadScan = nullptr;
    orv::robin::OneArgFn StopScanEx = nullptr;
    orv::robin::GetScannerStatusFn GetScannerStatus = nullptr;
    orv::robin::ReadPushButtonFn ReadPushButton = nullptr;
    orv::robin::SetSecondGammaFn SetSecondGamma = nullptr;
    orv::robin::SetPowerOffTimeFn SetPowerOffTime = nullptr;
    orv::robin::ServiceParameterFn GetServiceParameter = nullptr;
    orv::robin::ServiceParameterFn SetServiceParameter = nullptr;

    // The status byte GetScannerStatus reports (-1 when the call fails).
    int StatusByte();

private:
    HMODULE m_module = nullptr;
    DWORD m_loadError = 0;
};

// The process's log file, read from `offset` on; the logging library is
// opened for this process once.
class ProcessLog {
public:
    ProcessLog();
    size_t Size();
    std::string TextSince(size_t offset);

private:
    std::string m_path;
};

// The message-box answerer is the dialog driver's.
using orvtest::BoxAnswerer;

}  // namespace robintest
