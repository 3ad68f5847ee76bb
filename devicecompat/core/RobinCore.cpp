/*
 * Translates records between the older interface and the device driver purely in memory, with no
 * device calls and no state kept between calls. For a scan, LimitWidth has to run before
 * TranslateScanParameter, because the pixel count is computed from the width.
 */
#include "RobinCore.h"

#include <cstring>

namespace robin {

namespace {

constexpr uint16_t kLimitedResolution1 = 200;  // dpi
constexpr uint16_t kLimitedResolution2 = 150;
constexpr uint32_t kUnitsPerInch = 1200;       // the older record's length unit
constexpr int kToDeviceUnitsShift = 2;         // 1/1200 inch to the device's 1/300 inch
constexpr uint8_t kSourceGlass = 0;

}  // namespace

int LimitWidth(orv::ScanParameter& p) {
    // A width equal to the limit passes unchanged and reports 0; the caller's record is altered
    // just when a limit applies.
    if (p.Width > kMaxWidth200Dpi && p.XRes == kLimitedResolution1) {
        p.Width = kMaxWidth200Dpi;
        return 1;
    }
    if (p.Width > kMaxWidth150Dpi && p.XRes == kLimitedResolution2) {
        p.Width = kMaxWidth150Dpi;
        return 2;
    }
    return 0;
}

orv::LldScanParameter TranslateScanParameter(const orv::ScanParameter& in) {
    orv::LldScanParameter out;
    std::memset(&out, 0, sizeof(out));
    out.Left = static_cast<uint16_t>(in.Left >> kToDeviceUnitsShift);
    out.Top = static_cast<uint16_t>(in.Top >> kToDeviceUnitsShift);
    out.Width = static_cast<uint16_t>(in.Width >> kToDeviceUnitsShift);
    out.Length = static_cast<uint16_t>(in.Length >> kToDeviceUnitsShift);
    out.XRes = in.XRes;
    out.YRes = in.YRes;
    // The product needs 32 bits: 14160 * 200 = 2832000, and divided by 1200 that gives 2360
    // pixels. The division drops fractions.
    out.PixelNum = static_cast<uint16_t>(uint32_t(in.Width) * in.XRes / kUnitsPerInch);
    out.LineNum = static_cast<uint16_t>(uint32_t(in.Length) * in.YRes / kUnitsPerInch);
    out.Source = kSourceGlass;
    out.ScanMode = in.ScanMode;
    out.BitsPerPixel = in.BitsPerPixel;
    out.MonoChannel = 0;
    // Nonzero inputs become exactly 1. Without a back-side scan the direction keeps the zero from
    // memset, whatever the caller set.
    if (in.BackScan != 0) {
        out.BackScan = 1;
        out.BackScanDirection = in.BackScanDirection != 0 ? 1 : 0;
    }
    out.ExtScanParam = orv::kExtScanValid;
    if (in.SkipCalibration != 0) out.ExtScanParam |= orv::kExtScanSkipCalibration;
    return out;
}

void CopyAbility(orv::ScannerAbility& out, const orv::LldScannerAbility& ability) {
    // Copies just the leading identity bytes, so the rest of the caller's record survives.
    std::memcpy(&out, &ability, orv::kAbilityIdentityBytes);
    out.DeviceFlags = ability.CapabilityFlags;
}

void CopyNvm(orv::ScannerAbility& out, const orv::NvmData& nvm) {
    out.TotalCounter = nvm.TotalCounter;
    static_assert(sizeof(out.SerialNumber) == sizeof(nvm.SerialNumber));
    std::memcpy(out.SerialNumber, nvm.SerialNumber, sizeof(out.SerialNumber));
    out.PowerOffTime = nvm.PowerOffTime;
}

void MarkButton(orv::RobinButton& out, uint8_t buttonNumber) {
    out.Pressed |= orv::kRobinButtonPressed;
    // Numbers other than 2 and 3 set the pressed bit alone.
    if (buttonNumber == 3) out.Buttons |= orv::kRobinButton3;
    else if (buttonNumber == 2) out.Buttons |= orv::kRobinButton2;
}

void ReadServiceParameter(orv::ServiceParameter& out, const orv::NvmData& nvm) {
    out.LeadingEdge = nvm.LeadingEdge;
    out.SideEdge = nvm.SideEdge;
}

void WriteServiceParameter(orv::NvmData& nvm, const orv::ServiceParameter& in) {
    // Changes two words of a record read beforehand, so writing it back preserves the others;
    // 0x12345 is stored as 0x2345.
    nvm.LeadingEdge = static_cast<uint16_t>(in.LeadingEdge & 0xFFFF);
    nvm.SideEdge = static_cast<uint16_t>(in.SideEdge & 0xFFFF);
}

}  // namespace robin
