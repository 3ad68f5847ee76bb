// The [PFS] keys of the core's PFS.ini with their defaults.
#pragma once

namespace orv::core {

// Name and default travel in one constant, so a caller such as the save handler, which passes
// kAdminCanSave to GetInt, cannot pair a key with another key's default.
struct PfsIntKey {
    const char* name;
    int fallback;
};

// A fallback must obey the size too: "magpieUI.dll" has 12 characters and needs 13 with its
// terminator, so it fits the 16 of kUIModuleName, where a value may have at most 15.
struct PfsStringKey {
    const char* name;
    int bufferChars;  // terminator included: a longer value is cut to bufferChars - 1
    const char* fallback;
};

inline constexpr const char* kPfsFileName = "PFS.ini";
inline constexpr const char* kPfsSection = "PFS";

inline constexpr PfsIntKey kPowerOffTime{"PowerOffTime", 240};  // minutes, flatbed tag 1985
inline constexpr PfsIntKey kSupportAutosizeArea{"SupportAutosizeArea", 0};
inline constexpr PfsStringKey kUIModuleName{"UIModuleName", 16, "magpieUI.dll"};
inline constexpr PfsStringKey kResolutionFlatbed{"Resolution(Flatbed)", 256, "100,150,200,240,300,400,600"};
// The value is text in the form of a quotient, not a plain number: 14176/1200 is about 11.81, and
// the 20400/1200 of the length is exactly 17.
inline constexpr PfsStringKey kMaximumWidthInch{"MaximumWidthInch", 256, "14176/1200"};
inline constexpr PfsStringKey kMaximumLengthInch{"MaximumLengthInch", 256, "20400/1200"};
inline constexpr PfsStringKey kSupportedSize{
    "SupportedSize", 256, "A3,A4,A4R,A5,A5R,A6,A6R,B4,B5,B5R,B6,B6R,DOUBLE LETTER,LEGAL,LETTER,LETTERR"};
// Nonzero makes a profile save write the scan-ahead value as well when the host core pair is
// loaded, and the TWAIN scan mode too if the TWAIN bridge is there.
inline constexpr PfsIntKey kScanningOption{"ScanningOption", 0};
// Nonzero keeps saving for administrators: for other users the save handler writes nothing and
// still answers 0.
inline constexpr PfsIntKey kAdminCanSave{"AdminCanSave", 0};
inline constexpr PfsIntKey kDriverIniFileLocationType{"DriverINIFileLocationType", 0};
inline constexpr PfsStringKey kDriverIniFileLocation{"DriverINIFileLocation", 260, ""};
inline constexpr PfsIntKey kHideDeviceDialog{"HideDeviceDialog", 0};
inline constexpr PfsIntKey kSmp396{"SMP396", 0};
inline constexpr PfsIntKey kSmp417{"SMP417", 0};
inline constexpr PfsStringKey kWithName{"withName", 128, "w/flatbed"};
// Marks the flatbed's STI device description; the flatbed's STI name.
inline constexpr PfsStringKey kDeviceDescription{"DeviceDescription", 128, "PLT-470"};
inline constexpr PfsStringKey kStiName{"StiName", 64, "NORVI PLT-470 USB"};
inline constexpr PfsIntKey kCopyrightYearStart{"CopyrightYearStart", 1998};
inline constexpr PfsIntKey kCopyrightYearEnd{"CopyrightYearEnd", 2016};
inline constexpr PfsStringKey kKelvoVersion{"KelvoVersion", 64, ""};

// Files the derived values name.
inline constexpr const char* kSetscanIni = "setscan.ini";
inline constexpr const char* kDefaultIni = "magpiedefault.ini";
inline constexpr const char* kDefaultIniForKs3482v = "magpiedefault_for_ks3482v.ini";
// Differs from kDefaultIniForKs3482v only in letter case, which Windows file lookups normally
// ignore but a string comparison would not.
inline constexpr const char* kChangeDefaultIniForKs3482v = "magpiedefault_for_KS3482V.ini";
inline constexpr const char* kChangeDefaultSection = "Default";
inline constexpr const char* kDefaultWithName = "w/flatbed";

}  // namespace orv::core
