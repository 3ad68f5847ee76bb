// kestrel.dll loaded from the installed image, with its exports bound by name.
// Each instance is a fresh load: the sticky last error starts at 0 again.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "orv/LldRecords.h"

namespace kestreltest {

constexpr const char* kInstalledKestrel = "C:\\Program Files\\Norvi Electronics\\PLT470\\kestrel.dll";

// Owns one module handle from construction to destruction. Construction does not throw when the
// DLL is absent, so check loaded() first, and test an individual pointer for null before calling
// an export that may be missing.
class KestrelLibrary {
public:
    explicit KestrelLibrary(const char* path = kInstalledKestrel);
    ~KestrelLibrary();
    // A copy would hold the same handle, and its destructor would call TerminateDriver and
    // FreeLibrary a second time.
    KestrelLibrary(const KestrelLibrary&) = delete;
    KestrelLibrary& operator=(const KestrelLibrary&) = delete;

    bool loaded() const { return m_module != nullptr; }
    // The handle stays owned by this object; callers must not free it.
    HMODULE module() const { return m_module; }

    // The data section every process shares: the stored device path.
    std::string DevicePath() const;
    // Keeps at most 15 bytes of the path, clears the rest of the field, and does nothing if the
    // section is not found. Because the section is shared, the change outlives this call and is
    // visible to other processes using the DLL.
    void SetDevicePath(const std::string& path);

    // GetScannerStatusEx's error code, and GetScannerStatus's byte.
    int32_t StatusEx();
    // Both return -2 when the export itself returns zero. They call through their pointers without
    // a null check.
    int StatusByte();

    using Fn0 = int(__stdcall*)();
    using Fn1 = int(__stdcall*)(void*);
    using Fn2 = int(__stdcall*)(void*, uint32_t);
    using Fn3 = int(__stdcall*)(const void*, uint32_t, uint32_t);
    using ReadScanFn = int(__stdcall*)(uint32_t, uint8_t*, uint32_t);
    using StatusFn = int(__stdcall*)(uint8_t*, uint8_t*, uint8_t*, uint8_t*);
    using StatusExFn = int(__stdcall*)(uint8_t*, uint8_t*, uint8_t*, int32_t*);
    using ValueFn = int(__stdcall*)(uint32_t);
    using EdgeFn = int(__stdcall*)(const uint16_t*, uint32_t);
    using BufferFn = int(__stdcall*)(uint8_t*, uint32_t);
    using Gamma16Fn = int(__stdcall*)(const uint16_t*, uint32_t, uint32_t);

    // The pointer types carry the calling convention and argument list. GetProcAddress checks
    // neither, so a wrong type here still binds and fails only when called; on 32-bit x86 a
    // __stdcall callee pops its own arguments, so a wrong count also unbalances the stack.
    Fn0 InitializeDriver = nullptr;
    Fn0 InitializeScanner = nullptr;
    Fn0 TerminateDriver = nullptr;
    Fn1 GetScannerAbility = nullptr;
    Fn1 GetScannerAbilityEx = nullptr;
    Fn1 SetScanParameter = nullptr;
    Fn1 GetADFStatus = nullptr;
    Fn0 StartScan = nullptr;
    Fn0 StopScan = nullptr;
    ReadScanFn ReadScan = nullptr;
    Fn1 GetPinStatus = nullptr;
    Fn3 SetGammaTable = nullptr;
    Gamma16Fn SetGamma16BitTable = nullptr;
    Fn3 DoCalibration = nullptr;
    ValueFn SetSpeedMode = nullptr;
    Fn1 ReadNVMData = nullptr;
    Fn1 WriteNVMData = nullptr;
    Fn1 InitializeNVM = nullptr;
    Fn0 TestNVM = nullptr;
    Fn1 GetBackImageInfo = nullptr;
    BufferFn GetBackImage = nullptr;
    Fn1 GetPaperSize = nullptr;
    // Differs from the Ex form only in the last argument: a single byte here, a 32-bit integer
    // there.
    StatusFn GetScannerStatus = nullptr;
    StatusExFn GetScannerStatusEx = nullptr;
    BufferFn DetectOtherAccessories = nullptr;
    Fn0 LampOn = nullptr;
    Fn0 LampOff = nullptr;
    ValueFn SetPowerSaveTime = nullptr;
    ValueFn SetPowerOffTime = nullptr;
    Fn0 ResetPushButton = nullptr;
    Fn1 InitialButton = nullptr;
    Fn1 GetLightStatus = nullptr;
    EdgeFn SendEdgeData = nullptr;
    Fn1 SetPosition = nullptr;
    Fn1 ReadScanEx = nullptr;
    Fn0 DoCancel = nullptr;
    Fn1 ReadPushButton = nullptr;
    Fn3 WriteFlashRAMData = nullptr;
    using FlashReadFn = int(__stdcall*)(uint8_t*, uint32_t, uint32_t);
    // The buffer is writable here, unlike the const one WriteFlashRAMData takes through Fn3.
    FlashReadFn ReadFlashRAMData = nullptr;
    Fn1 ReadFlashRAMInfo = nullptr;
    Fn1 SendRawDataControl = nullptr;
    ValueFn ShadingCalibration = nullptr;
    Fn1 GetRawDataInfo = nullptr;
    BufferFn GetBackgroundRaster = nullptr;

private:
    // Returns a pointer into the mapped image, or null if no section matches; it is valid only
    // while the module stays loaded.
    char* SharedSection() const;
    // Null means the load failed, and the destructor then does nothing.
    HMODULE m_module = nullptr;
};

}  // namespace kestreltest
