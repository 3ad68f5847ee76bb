// robin.dll loaded from the installed image, with its exports bound by name,
// and the log file this process writes (robin's lines included).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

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

// Answers the message box titled `title` by pressing its button, from a
// thread of its own, until stopped or answered `expected` times.
class BoxAnswerer {
public:
    explicit BoxAnswerer(const char* title);
    ~BoxAnswerer();
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    int answered() const { return m_answered; }
    std::string text() const { return m_text; }

private:
    static DWORD WINAPI Run(void* self);
    std::string m_title;
    HANDLE m_thread = nullptr;
    volatile LONG m_stop = 0;
    volatile LONG m_answered = 0;
    std::string m_text;  // the box's message text, as found
};

}  // namespace robintest
