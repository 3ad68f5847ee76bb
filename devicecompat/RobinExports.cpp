// The working exports of the older interface: each one becomes zero or more
// calls of the device driver.
#include <windows.h>

#include <cstring>

#include "DeviceCall.h"
#include "InfoLog.h"
#include "LLDDll.h"
#include "NvmCopy.h"
#include "RobinCore.h"
#include "orv/RobinRecords.h"

using namespace robin;
using orv::LogDetail;
using orv::LogError;
using orv::LogInfo;
using orv::LogTrace;

namespace {

constexpr uint32_t kGammaEntries = 256;
constexpr uint8_t kGammaChannels[] = {1, 2, 3};  // red, green, blue for channel 0

// An export whose device entry is not bound does nothing.
#define REQUIRE_BOUND(entry) \
    if (!Lld().entry) return FALSE

int ReadNvm(orv::NvmData& nvm) {
    std::memset(&nvm, 0, sizeof(nvm));
    return DeviceCall(orv::kLogInfo, "ReadNVMData", [&] { return Lld().ReadNVMData(&nvm); });
}

int WriteNvm(const orv::NvmData& nvm) {
    return DeviceCall(orv::kLogInfo, "WriteNVMData", [&] { return Lld().WriteNVMData(&nvm); });
}

int SendScanParameter(const orv::ScanParameter& older) {
    orv::ScanParameter p = older;
    const int limit = LimitWidth(p);
    if (limit != 0) LogInfo("change width -> MAX_WIDTH_MUD(%d)", limit);
    LogTrace("left(mud) %d top(mud) %d width(mud) %d length(mud) %d", p.Left, p.Top, p.Width, p.Length);

    orv::LldScanParameter lld = TranslateScanParameter(p);
    if (!PixelCountAligned(lld)) {
        LogError("Left %d", p.Left);
        LogError("Top %d", p.Top);
        LogError("Width %d", p.Width);
        LogError("Length %d", p.Length);
        LogError("XRes %d", p.XRes);
        LogError("YRes %d", p.YRes);
        LogError("BackScan %s", p.BackScan ? "YES" : "NO");
        MessageBoxA(nullptr, "internal error", "error", MB_OK);
        return FALSE;
    }

    LogTrace("[LLD][Setting]SetScanParameter() start");
    LogDetail("[LLD][Setting]Left %d", lld.Left);
    LogDetail("[LLD][Setting]Top %d", lld.Top);
    LogDetail("[LLD][Setting]Width %d", lld.Width);
    LogDetail("[LLD][Setting]Length %d", lld.Length);
    LogDetail("[LLD][Setting]PixelNum %d", lld.PixelNum);
    LogDetail("[LLD][Setting]LineNum %d", lld.LineNum);
    LogDetail("[LLD][Setting]BitsPerPixel %d", lld.BitsPerPixel);
    LogDetail("[LLD][Setting]ScanMode %d", lld.ScanMode);
    LogDetail("[LLD][Setting]XRes %d", lld.XRes);
    LogDetail("[LLD][Setting]YRes %d", lld.YRes);
    LogDetail("[LLD][Setting]ExtScanParam 0x%x", lld.ExtScanParam);
    LogDetail("[LLD][Setting]BackScan %d", lld.BackScan);
    LogDetail("[LLD][Setting]BackScanDirection %d", lld.BackScanDirection);
    const int result = Lld().SetScanParameter(&lld);
    if (result) LogTrace("[LLD][Setting]SetScanParameter() end");
    else LogError("[LLD][Setting]SetScanParameter() error");
    return result;
}

int SendGamma(const uint8_t* table, uint32_t channel) {
    return TracedCall("SetGammaTable", [&] { return Lld().SetGammaTable(table, channel, kGammaEntries); });
}

}  // namespace

/* InitializeDriver: the device driver finds the unit itself. */
extern "C" int ORV_STDCALL InitializeDriver() {
    REQUIRE_BOUND(InitializeDriver);
    return TracedCall("InitializeDriver", [] { return Lld().InitializeDriver(); });
}

extern "C" int ORV_STDCALL TerminateDriver() {
    REQUIRE_BOUND(TerminateDriver);
    return TracedCall("TerminateDriver", [] { return Lld().TerminateDriver(); });
}

/* InitializeScanner: then the abilities and the buttons, whose results only go to the log. */
extern "C" int ORV_STDCALL InitializeScanner() {
    REQUIRE_BOUND(InitializeScanner);
    const int result = TracedCall("InitializeScanner", [] { return Lld().InitializeScanner(); });
    if (!result) return result;
    if (Lld().GetScannerAbilityEx) {
        orv::LldScannerAbility ability{};
        TracedCall("GetScannerAbilityEx", [&] { return Lld().GetScannerAbilityEx(&ability); });
    }
    if (Lld().InitialButton) {
        orv::ButtonInfo info{};
        TracedCall("InitialButton", [&] { return Lld().InitialButton(&info); });
    }
    return result;
}

/* GetScannerAbilityEx: the device's abilities with the counter, serial number and power-off time of its NVM. */
extern "C" int ORV_STDCALL GetScannerAbilityEx(orv::ScannerAbility* record) {
    REQUIRE_BOUND(GetScannerAbilityEx);
    REQUIRE_BOUND(ReadNVMData);
    if (!record) return FALSE;
    orv::LldScannerAbility ability{};
    if (!TracedCall("GetScannerAbilityEx", [&] { return Lld().GetScannerAbilityEx(&ability); })) {
        LogError("GetScannerAbility() end FALSE(1)");
        return FALSE;
    }
    CopyAbility(*record, ability);

    NvmCopy& copy = ModuleNvm();
    if (!copy.Fresh(GetTickCount())) {
        orv::NvmData nvm;
        if (!ReadNvm(nvm)) {
            LogTrace("GetScannerAbility() end FALSE(2)");
            return FALSE;
        }
        copy.data = nvm;
        copy.readAt = GetTickCount();
        copy.powerOffKnown = true;
    }
    CopyNvm(*record, copy.data);
    return TRUE;
}

/* SetScanParameter: the older record in the device driver's units. */
extern "C" int ORV_STDCALL SetScanParameter(orv::ScanParameter* parameter) {
    REQUIRE_BOUND(SetScanParameter);
    if (!parameter) return FALSE;
    return SendScanParameter(*parameter);
}

extern "C" int ORV_STDCALL GetScanParameter(orv::ScanParameter* parameter) {
    if (!parameter) return FALSE;
    parameter->ExtendedFlags |= orv::kScanParameterReported;
    return TRUE;
}

/* ReadScan: whole lines of the running scan; the status byte is the caller's. */
extern "C" int ORV_STDCALL ReadScan(uint8_t* status, uint8_t* buffer, uint32_t count) {
    REQUIRE_BOUND(ReadScan);
    const int result = Lld().ReadScan(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(status)), buffer, count);
    if (!result) LogError("ReadScan() status is %d error", result);
    return result;
}

/* GetScannerStatus: the low byte of the driver's last error, or of the unit's status. */
extern "C" int ORV_STDCALL GetScannerStatus(uint8_t* status) {
    REQUIRE_BOUND(GetScannerStatusEx);
    uint8_t ppAddress = 0, ppType = 0, scanMode = 0;
    int32_t errorCode = 0;
    LogError("[LLD]GetScannerStatusEx() start");
    const int result = Lld().GetScannerStatusEx(&ppAddress, &ppType, &scanMode, &errorCode);
    LogError("[LLD]PPAddress is %d", ppAddress);
    LogError("[LLD]PPType is %d", ppType);
    LogError("[LLD]ScanMode is %d", scanMode);
    LogError("[LLD]ErrorCode is %d", errorCode);
    LogError("[LLD]GetScannerStatusEx() end %s", result ? "Succeeded" : "Failed");
    if (status) *status = static_cast<uint8_t>(errorCode & 0xFF);
    return result;
}

/* ReadPushButton: a pressed button is reset on the unit and reported in the older bits. */
extern "C" int ORV_STDCALL ReadPushButton(orv::RobinButton* record) {
    REQUIRE_BOUND(ReadPushButton);
    REQUIRE_BOUND(ResetPushButton);
    if (!record) return FALSE;
    orv::ButtonStatus status{};
    if (!TracedCall("ReadPushButton", [&] { return Lld().ReadPushButton(&status); }))
        std::memset(&status, 0, sizeof(status));
    if (!(status.Pressed & orv::kButtonPressedBit)) {
        record->Pressed &= static_cast<uint8_t>(~orv::kRobinButtonPressed);
        return TRUE;
    }
    TracedCall("ResetPushButton", [] { return Lld().ResetPushButton(); });
    MarkButton(*record, status.ButtonNumber);
    return TRUE;
}

/* SetSecondGamma: an identity table, for one channel or for all three. */
extern "C" int ORV_STDCALL SetSecondGamma(const uint8_t*, uint32_t channel, uint32_t) {
    REQUIRE_BOUND(SetGammaTable);
    uint8_t identity[kGammaEntries];
    for (uint32_t i = 0; i < kGammaEntries; ++i) identity[i] = static_cast<uint8_t>(i);
    const uint8_t one = static_cast<uint8_t>(channel & 0xFF);
    if (one != 0) return SendGamma(identity, one);
    int result = FALSE;
    for (uint8_t c : kGammaChannels) result = SendGamma(identity, c);
    return result;
}

extern "C" int ORV_STDCALL StartScanEx(uint32_t) {
    REQUIRE_BOUND(StartScan);
    return TracedCall("StartScan", [] { return Lld().StartScan(); });
}

extern "C" int ORV_STDCALL StopScanEx(uint32_t) {
    REQUIRE_BOUND(StopScan);
    return TracedCall("StopScan", [] { return Lld().StopScan(); });
}

/* SetPowerOffTime: nothing is sent when the unit already has that time. */
extern "C" int ORV_STDCALL SetPowerOffTime(uint16_t time) {
    REQUIRE_BOUND(SetPowerOffTime);
    NvmCopy& copy = ModuleNvm();
    // Before the record was ever read its zero says nothing of the unit.
    if (copy.powerOffKnown && time == copy.data.PowerOffTime) {
        LogInfo("PowerOffTime(2) %d", time);
        return TRUE;
    }
    LogInfo("PowerOffTime(1) %d", time);
    if (time == 0) LogError("debug code TIME is 0 --> SKIP.");
    LogInfo("[LLD]SetPowerOffTime(%d) start", time);
    const int result = Lld().SetPowerOffTime(time);
    if (result) {
        LogInfo("[LLD]SetPowerOffTime() end");
        // The unit now holds this time: the next comparison must see it.
        copy.data.PowerOffTime = time;
        copy.powerOffKnown = true;
    } else {
        LogError("[LLD]SetPowerOffTime() error");
    }
    return result;
}

/* GetServiceParameter: the leading and side edge adjustments of the unit's NVM. */
extern "C" int ORV_STDCALL GetServiceParameter(orv::ServiceParameter* record) {
    REQUIRE_BOUND(ReadNVMData);
    if (!record || record->Size != kServiceParameterSize) return FALSE;
    orv::NvmData nvm;
    if (!ReadNvm(nvm)) {
        LogError("GetServiceParameter() ReadNVMData end FALSE(2)");
        return FALSE;
    }
    ReadServiceParameter(*record, nvm);
    return TRUE;
}

/* SetServiceParameter: rewrites only the two edge words of the unit's NVM. */
extern "C" int ORV_STDCALL SetServiceParameter(orv::ServiceParameter* record) {
    REQUIRE_BOUND(ReadNVMData);
    REQUIRE_BOUND(WriteNVMData);
    if (!record || record->Size != kServiceParameterSize) return FALSE;
    orv::NvmData nvm;
    if (!ReadNvm(nvm)) {
        LogError("SetServiceParameter() ReadNVMData end FALSE(2)");
        return FALSE;
    }
    WriteServiceParameter(nvm, *record);
    if (!WriteNvm(nvm)) {
        LogError("SetServiceParameter() WriteNVMData end FALSE(2)");
        return FALSE;
    }
    return TRUE;
}
