// The names of the combined device as the scanner information record holds
// them, made from the texts STI and the imaging class keys report (portable:
// no Windows headers). Every text comes out cut to its record field, one byte
// left for the terminator.
#pragma once

#include <cstddef>
#include <string>

namespace orv::core {

// Record field sizes in bytes, terminator included.
constexpr size_t kNameFieldBytes = 128;
constexpr size_t kShortNameFieldBytes = 32;     // feeder scanner and driver names
constexpr size_t kStiNameFieldBytes = 64;       // flatbed_sti_name
constexpr size_t kStiConnectionBytes = 128;     // the "STI - %s" buffer of the monitor

// The texts of one scanner information record.
struct ScannerTexts {
    std::string fullName;
    std::string nameOnNone;
    std::string nameWithFlatbed;
    std::string name;
    std::string feederUsbName;
    std::string twainNameWithFlatbed;
    std::string twainName;
    std::string feederScannerName;
    std::string feederDriverName;
    std::string flatbedStiName;

    // Cuts every text to its field.
    void Bound();
};

// The maker's device kinds of the classification.
enum DeviceKind { kOtherMakerDevice = 0, kMakerAdf = 1, kMakerFlatbed = 2 };

inline constexpr const char* kMakerProvider = "Norvi Electronics Inc.";
inline constexpr const char* kFlatbedMarkAlways = "NORVI Flatbed";
inline constexpr const char* kDefaultFlatbedStiName = "NORVI PLT-470 USB";

// Copies text into a field of size bytes, cut and always terminated.
void PutText(char* field, size_t size, const std::string& text);
// The text as a field of size bytes would hold it.
std::string CutToField(const std::string& text, size_t size);

// "ACME NORVI KS-3482V USB" -> "Norvi KS-3482V USB": whatever stands before
// the first "NORVI" goes; without "NORVI" the description stays.
std::string RewriteMakerName(const std::string& description);
// The description without the " USB" (or else " SCSI") and what follows.
std::string DescriptionBase(const std::string& description);
// The model name in a base: the text 6 characters after "Norvi", or the base.
std::string ScannerNameOfBase(const std::string& base);
// The model name without its first hyphen: KS-3482V -> KS3482V.
std::string DriverNameOfScannerName(const std::string& scannerName);
// The class key's "ISISDriverName" without its file extension.
std::string DriverNameOfIsisDriver(const std::string& fileName);

// The part of an STI internal name after its first backslash; false when there is none.
bool InstanceOfInternalName(const std::string& internalName, std::string* instance);
// The last backslash-separated component of a path.
std::string LastPathComponent(const std::string& path);
// A registry path from the imaging class's identifier on (found ignoring case);
// the path itself when the identifier is not in it.
std::string PathFromImagingClass(const std::string& path);

// The kind of a device whose class key has the provider given.
DeviceKind ClassifyDevice(const std::string& provider, const std::string& description, const std::string& flatbedMark);

// A sibling of a device's class key, as read for the web-camera case.
struct ClassKeyEntry {
    std::string keyName;
    std::string deviceId;
    std::string friendlyName;
    std::string vendor;
};
// Whether the entry is the true key of the device with this internal name,
// local name and vendor description.
bool IsTrueDeviceKey(const ClassKeyEntry& entry, const std::string& internalName, const std::string& localName,
                     const std::string& vendor);

// The host scanner's texts from its STI device description: feeder_usb_name,
// name, name_with_flatbed, twain_name, twain_name_with_flatbed and the feeder
// scanner and driver names. isisDriverName is the class key's "ISISDriverName"
// (null when it has none). *base receives the base of the other names.
void DescribeHostScanner(const std::string& description, const std::string* isisDriverName,
                         const std::string& suffix, ScannerTexts* texts, std::string* base);
// name_on_none and full_name: with an instance "base on STI - instance", without
// one "base on STI -" (instance null).
void DescribeConnection(const std::string& base, const std::string& suffix, const std::string* instance,
                        ScannerTexts* texts);
// full_name of a base, suffix and instance.
std::string FullNameOnSti(const std::string& base, const std::string& suffix, const std::string& instance);
// "STI - " and the instance, as the driver module's STI device is named.
std::string StiConnectionName(const std::string& instance);

// Simulated descriptions from the feeder driver name (such as KS3482V).
ScannerTexts SimulatedScannerTexts(const std::string& driverName, const std::string& suffix);
ScannerTexts SimulatedFlatbedScannerTexts(const std::string& driverName);
// Replaces the texts of a live check for the flatbed-only simulation; the
// flatbed's STI name stays.
void ApplyFlatbedOnlySimulation(const std::string& driverName, ScannerTexts* texts);

}  // namespace orv::core
