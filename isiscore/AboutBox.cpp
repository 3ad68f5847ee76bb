// CISIS: the kit's About box, filled with the versions, names, firmware texts,
// serial numbers and counters of the driver, the host scanner (the feeder)
// and the flatbed unit; on OK it writes the flatbed's power-off time.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ConfigText.h"
#include "CoreConfig.h"
#include "FlatbedControl.h"
#include "ISIS.h"
#include "InfoLog.h"
#include "ProcessProbes.h"
#include "ScannerInformation.h"
#include "TagAccess.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"
#include "orv/OrvDeviceInfo.h"
#include "orv/EntryGuard.h"

namespace orv::core {

namespace {

using namespace orv::isis;

// Controls of the kit's About dialog.
enum AboutControl : int {
    kDriverVersion = 1148,
    kKelvoVersionText = 1147,
    kHostDriverVersion = 1245,
    kMakerNotice = 1067,
    kDriverName = 1242,
    kFlatbedFirmware = 1110,
    kFlatbedSerial = 1112,
    kFlatbedCounter = 1113,
    kFlatbedFirmwareLabel = 1069,
    kFlatbedSerialLabel = 1078,
    kFlatbedCounterLabel = 1074,
    kPowerOffBox = 1075,
    kHostDriverName = 1243,
    kHostDriverNameLabel = 1072,
    kFeederFirmware = 1111,
    kFeederFirmwareLabel = 1065,
    kFeederCounter = 1115,
    kFeederCounterLabel = 1077,
    kFeederSerial = 1114,
    kFeederSerialLabel = 1076,
    kCertification = 1274,
    kAcknowledgement = 1276,
    kLogSettingsButton = 1073,
};

constexpr int kDriverStringBytes = 128;
constexpr int kHostStringBytes = 128;
// The count includes the closing zero of a C string, so at most 63 characters of the configured
// text are shown.
constexpr int kKelvoVersionChars = 64;
constexpr int kNoticeOwnerString = 1;  // the services' "Copyright" with its sign
constexpr const char* kSimulatedFirmware = "9.9";
constexpr const char* kSimulatedSerial = "SERIAL";
constexpr uint32_t kSimulatedVersion = 0x90009;
constexpr const char* kDriverWord = "Driver";
constexpr const char* kKeptLeftToRight = "QuickDriver Version";
constexpr const char* kLogLibrary = "orvinfolog.dll";
constexpr WORD kPrimaryArabic = 1;
constexpr int kWideShift = 60;
constexpr int kNarrowShift = 10;
constexpr WORD kWideLanguages[] = {3082, 1034, 1046};  // Spanish (both) and Brazilian Portuguese
constexpr char kCopyrightSign = static_cast<char>(169);

constexpr const char* kMakerName = "Norvi Electronics Inc.";
constexpr const char* kStandardOwner = "the owner of the ISIS standard";
constexpr const char* kJpegAcknowledgement =
    "This software is based in part on the work of the Independent JPEG Group.";

void SetText(HWND dialog, int id, const std::string& text) { SetDlgItemTextA(dialog, id, text.c_str()); }

void Hide(HWND dialog, int id) {
    if (HWND control = GetDlgItem(dialog, id)) ShowWindow(control, SW_HIDE);
}

// Disabling matters as well as hiding: AboutDialog_end takes a disabled power-off box to mean that
// nothing may be written.
void HideAndDisable(HWND dialog, int id) {
    if (HWND control = GetDlgItem(dialog, id)) {
        ShowWindow(control, SW_HIDE);
        EnableWindow(control, FALSE);
    }
}

// The text before the first "Driver", found without regard to case.
std::string CutBeforeDriver(const std::string& text) {
    const size_t wordLength = std::strlen(kDriverWord);
    // Text shorter than the word never enters the loop and comes back whole. "Abc Driver 2" gives
    // "Abc ", with the blank before the word kept.
    for (size_t at = 0; at + wordLength <= text.size(); ++at) {
        if (_strnicmp(text.c_str() + at, kDriverWord, wordLength) == 0) return text.substr(0, at);
    }
    return text;
}

// Missing services and a failed call both give an empty string. The last byte is set to zero after
// the call, so at most 127 characters come back.
std::string DriverString(IOrvPxnServices* services, int id) {
    char buffer[kDriverStringBytes] = {};
    if (services == nullptr || !services->GetDriverString(id, buffer)) return std::string();
    buffer[kDriverStringBytes - 1] = '\0';
    return buffer;
}

// Here 0 from DrvSend is success, the reverse of GetDriverString. The buffer's address travels in
// a LONG, which holds it whole only where pointers have 32 bits.
std::string FeederString(IOrvHopper* feeder, int id) {
    char buffer[kHostStringBytes] = {};
    if (feeder == nullptr) return std::string();
    if (feeder->DrvSend(PIX_DRV_GET_STRING, id, static_cast<LONG>(reinterpret_cast<LONG_PTR>(buffer))) != 0) {
        return std::string();
    }
    buffer[kHostStringBytes - 1] = '\0';
    return buffer;
}

// The years come packed in one number, the later one in the high word. 0x07D007C6 prints 2000
// here, while Acknowledgement prints 1990-2000 from the same value.
std::string MakerNotice(uint32_t years) {
    char text[160];
    std::snprintf(text, sizeof text, "Copyright %c %u %s All rights reserved.", kCopyrightSign,
                  static_cast<unsigned>(years >> 16), kMakerName);
    return text;
}

std::string Acknowledgement(const std::string& copyright, uint32_t years) {
    char notice[256];
    std::snprintf(notice, sizeof notice, "%s %u-%u %s. All rights reserved.", copyright.c_str(),
                  static_cast<unsigned>(years & 0xFFFF), static_cast<unsigned>(years >> 16), kStandardOwner);
    return std::string(kJpegAcknowledgement) + "\r\n" + notice + "\r\nISIS and QuickDriver are trademarks of " +
           kStandardOwner + ".";
}

// Widens the button to the left and leaves its right edge in place: left 200 and width 80 with a
// shift of 60 become left 140 and width 140, still ending at 280. Without the log library in the
// process the button is hidden and disabled instead.
void MoveLogSettingsButton(HWND dialog, WORD language) {
    HWND button = GetDlgItem(dialog, kLogSettingsButton);
    if (button == nullptr) return;
    if (!IsModuleLoaded(kLogLibrary)) {
        HideAndDisable(dialog, kLogSettingsButton);
        return;
    }
    int shift = kNarrowShift;
    for (WORD wide : kWideLanguages) {
        if (language == wide) shift = kWideShift;
    }
    RECT rect = {};
    GetWindowRect(button, &rect);
    // GetWindowRect answers in screen coordinates but MoveWindow expects the parent's client
    // coordinates. The rectangle is converted as two points.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    MoveWindow(button, rect.left - shift, rect.top, rect.right - rect.left + shift, rect.bottom - rect.top, TRUE);
}

// A child window and its rectangle in its parent's client coordinates, taken before the layout is
// mirrored.
struct ChildPlace {
    HWND window;
    RECT rect;
};

// EnumChildWindows also reports windows nested in other controls. Their rectangles are relative to
// their own parent, and MirrorDialog skips them. Returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectChild(HWND window, LPARAM places) {
    auto* list = reinterpret_cast<std::vector<ChildPlace>*>(places);
    HWND dialog = GetParent(window);
    ChildPlace place{window, {}};
    GetWindowRect(window, &place.rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place.rect), 2);
    list->push_back(place);
    return TRUE;
}

bool IsStaticText(HWND window) {
    char className[32] = {};
    GetClassNameA(window, className, sizeof className);
    return lstrcmpiA(className, "Static") == 0;
}

std::string WindowText(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The dialog laid out right to left. Each static text but the kit's version
// line is put back at the place it had, which the mirrored dialog counts from
// its right edge: those texts mirror with it. The other controls, and the
// version line, keep their places on the screen.
void MirrorDialog(HWND dialog) {
    std::vector<ChildPlace> places;
    // The places must be read before the style changes: afterwards client coordinates count from
    // the right edge, and the saved numbers would no longer describe the old layout.
    EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&places));
    // With a client width of 400, a text saved at left 20 and width 100 is later put at 20 from
    // the right edge, so it covers 280 to 380 as seen from the left.
    SetWindowLongA(dialog, GWL_EXSTYLE, GetWindowLongA(dialog, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
    for (const ChildPlace& place : places) {
        if (GetParent(place.window) != dialog) continue;
        if (IsStaticText(place.window) && WindowText(place.window).find(kKeptLeftToRight) == std::string::npos) {
            MoveWindow(place.window, place.rect.left, place.rect.top, place.rect.right - place.rect.left,
                       place.rect.bottom - place.rect.top, TRUE);
        }
        // Windows passes the layout style on only to children created later, so each existing
        // control needs it set by itself.
        SetWindowLongA(place.window, GWL_EXSTYLE, GetWindowLongA(place.window, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
    }
    // Changing the style does not redraw what is already on the screen.
    InvalidateRect(dialog, nullptr, TRUE);
}

}  // namespace

// Fills the dialog in a fixed order: driver texts, flatbed, host scanner, notices, and last the
// layout steps, which need the controls in their first places. A text that cannot be had leaves
// its field empty or hides its label; it does not stop the rest.
LONG STDMETHODCALLTYPE CISIS::AboutDialog(HWND dialog) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogInfo("AboutDialog start");
        const bool simulation = SimulationValue() != 0;
        const uint32_t years = CoreConfig().NoticeYears();

        SetText(dialog, kDriverVersion, DriverString(m_services, kStringVersion));
        const std::string kelvo = CoreConfig().GetString(kKelvoVersion).substr(0, kKelvoVersionChars - 1);
        if (kelvo.empty()) {
            Hide(dialog, kKelvoVersionText);
        } else {
            SetText(dialog, kKelvoVersionText, kelvo);
        }
        SetText(dialog, kHostDriverVersion, FeederString(m_feeder, kStringVersion));
        SetText(dialog, kMakerNotice, MakerNotice(years));
        SetText(dialog, kDriverName, CutBeforeDriver(DriverString(m_services, kStringName)));

        // The flatbed unit.
        ORVDEVICEINFO info = {};
        info.dwSize = kDeviceInfoSize;
        // Set before the call, so the power-off box stays on offer when GetInfo leaves this field
        // alone.
        info.power_off_available = 1;
        if (m_flatbed) m_flatbed->AsGlassbed()->GetInfo(&info);
        // Simulation replaces the texts but not the counter or the power-off time. With no flatbed
        // object the dialog then shows "9.9", "SERIAL", counter 0 and an unticked power-off box.
        if (simulation) {
            std::snprintf(info.firmware, sizeof info.firmware, "%s", kSimulatedFirmware);
            std::snprintf(info.serial, sizeof info.serial, "%s", kSimulatedSerial);
            info.version = kSimulatedVersion;
        }
        // Both arrays are closed with a zero before they are used as C strings, whatever GetInfo
        // put in them.
        info.firmware[sizeof info.firmware - 1] = '\0';
        info.serial[sizeof info.serial - 1] = '\0';
        // The firmware text decides whether a flatbed counts as present; an empty one hides all
        // three labels, even if a serial number was filled in.
        if (info.firmware[0] != '\0') {
            SetText(dialog, kFlatbedFirmware, info.firmware);
            SetText(dialog, kFlatbedSerial, info.serial);
            SetText(dialog, kFlatbedCounter, std::to_string(info.total_counter));
        } else {
            for (int label : {kFlatbedFirmwareLabel, kFlatbedSerialLabel, kFlatbedCounterLabel}) Hide(dialog, label);
        }
        if (info.firmware[0] == '\0' || info.power_off_available == 0) {
            HideAndDisable(dialog, kPowerOffBox);
        } else {
            // Any time other than 0 ticks the box; the number of minutes is not shown.
            CheckDlgButton(dialog, kPowerOffBox, info.power_off_time != 0 ? BST_CHECKED : BST_UNCHECKED);
        }

        // The host scanner.
        const std::string hostName = CutBeforeDriver(FeederString(m_feeder, kStringName));
        SetText(dialog, kHostDriverName, hostName);
        if (hostName.empty()) Hide(dialog, kHostDriverNameLabel);
        const CTagTarget feeder = CTagTarget::Feeder(m_feeder);
        const std::string firmware = simulation ? kSimulatedFirmware : DeviceGetAscii(feeder, TAG_FIRMWARE_TEXT);
        SetText(dialog, kFeederFirmware, firmware);
        if (firmware.empty()) Hide(dialog, kFeederFirmwareLabel);
        // The counter depends on the feeder object alone, so simulation without a feeder shows a
        // firmware text but no counter label.
        if (m_feeder) {
            SetText(dialog, kFeederCounter, std::to_string(DeviceGetLong(feeder, TAG_TOTAL_COUNTER, 0, 0)));
        } else {
            Hide(dialog, kFeederCounterLabel);
        }
        const std::string serial = simulation ? kSimulatedSerial : DeviceGetAscii(feeder, TAG_SERIAL_NUMBER);
        if (serial.empty()) {
            Hide(dialog, kFeederSerial);
            Hide(dialog, kFeederSerialLabel);
        } else {
            SetText(dialog, kFeederSerial, serial);
        }

        SetText(dialog, kCertification, "Not certified");
        SetText(dialog, kAcknowledgement, Acknowledgement(DriverString(m_services, kNoticeOwnerString), years));

        // Without services the language is 0, which gives the narrow shift and no mirroring.
        const WORD language = m_services ? m_services->GetLanguageId() : 0;
        // Must come before MirrorDialog, because the shift to the left assumes coordinates that
        // count from the left edge.
        MoveLogSettingsButton(dialog, language);
        // The primary language is the low ten bits of the identifier, so each Arabic variant
        // matches: 1025 gives 1.
        if (PRIMARYLANGID(language) == kPrimaryArabic) MirrorDialog(dialog);
        LogInfo("AboutDialog end");
        return 0;
    });
}

// Writes only after OK and only if AboutDialog left the power-off box enabled; otherwise it
// returns 0 and the unit's time is untouched.
LONG STDMETHODCALLTYPE CISIS::AboutDialog_end(HWND dialog, BOOL ok) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        HWND box = GetDlgItem(dialog, kPowerOffBox);
        if (!ok || box == nullptr || !IsWindowEnabled(box)) return 0;
        // A ticked box writes the configured minutes, not the time the unit reported. If the unit
        // had 30 and the configuration says 240, OK without any change sets 240. An unticked box
        // writes 0.
        const LONG minutes = IsDlgButtonChecked(dialog, kPowerOffBox) == BST_CHECKED ? CoreConfig().GetInt(kPowerOffTime) : 0;
        DeviceSetLong(CTagTarget::Flatbed(m_flatbed ? m_flatbed->AsGlassbed() : nullptr), TAG_POWER_OFF_TIME, minutes);
        return 0;
    });
}

}  // namespace orv::core
